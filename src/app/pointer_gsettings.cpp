/*
 * Keeps the pointer speed, acceleration profile and double-click time in the GNOME mouse schema
 * through GIO. MakeGSettingsPointer checks that the schema is installed before creating the
 * GSettings object, which the backend then owns and unrefs on destruction. Read and Write convert
 * between the 1-20 speed level and GSettings' -1 to 1 range through SpeedFromLevel and
 * LevelFromSpeed.
 */
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/pointer_settings.h"

namespace tr527 {

namespace {
constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";

class GSettingsPointer : public PointerSettingsBackend {
 public:
  explicit GSettingsPointer(GSettings* settings) : settings_(settings) {}
  ~GSettingsPointer() override { g_object_unref(settings_); }
  GSettingsPointer(const GSettingsPointer&) = delete;
  GSettingsPointer& operator=(const GSettingsPointer&) = delete;

  const char* Name() const override { return "gsettings"; }

  std::optional<DesktopPointer> Read() override {
    DesktopPointer p;
    p.speedLevel = LevelFromSpeed(g_settings_get_double(settings_, "speed"));
    gchar* profile = g_settings_get_string(settings_, "accel-profile");
    // Any profile other than "flat", "default" included, counts as acceleration on.
    p.precision = std::strcmp(profile, "flat") != 0;
    g_free(profile);
    p.doubleClickMs = g_settings_get_int(settings_, "double-click");
    p.scrollLines = 0;  // not a GSettings value
    return p;
  }

  bool Write(const DesktopPointer& p) override {
    // Each setting is attempted even after an earlier one fails; ok ends false if any failed.
    // g_settings_sync then flushes the pending writes.
    bool ok = g_settings_set_double(settings_, "speed", SpeedFromLevel(p.speedLevel));
    ok = g_settings_set_string(settings_, "accel-profile", p.precision ? "adaptive" : "flat") && ok;
    ok =
        g_settings_set_int(settings_, "double-click", std::clamp(p.doubleClickMs, 100, 2000)) && ok;
    g_settings_sync();
    return ok;
  }

 private:
  GSettings* settings_;
};

}  // namespace

// Level 1 gives -0.9, 10 gives 0 and 20 gives 1.0; levels outside 1-20 are clamped first, so the
// result never reaches -1.
double SpeedFromLevel(int level) {
  return std::clamp((std::clamp(level, 1, 20) - 10) / 10.0, -1.0, 1.0);
}

// Rounded inverse of SpeedFromLevel: speed 0.26 gives 12.6, rounded to level 13; -1 gives 0,
// clamped up to 1. NaN or infinite speeds fall back to the middle level 10.
int LevelFromSpeed(double speed) {
  if (!std::isfinite(speed)) return 10;
  return std::clamp(static_cast<int>(std::lround(speed * 10.0 + 10.0)), 1, 20);
}

std::unique_ptr<PointerSettingsBackend> MakeGSettingsPointer() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  // TRUE makes the lookup search parent schema sources as well.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kMouseSchema, TRUE);
  if (!schema) return nullptr;  // g_settings_new would abort on a missing schema
  g_settings_schema_unref(schema);
  return std::make_unique<GSettingsPointer>(g_settings_new(kMouseSchema));
}

}  // namespace tr527
