/*
 * Reads, edits, validates and copies the mouse's four recoil-pattern files, and turns them into
 * the macro steps of the image the mouse stores. Each bullet is six steps at a fixed place in the
 * file's "Events" array. ReadBullet and WriteBullet map those steps to and from a Bullet, and
 * GunFiles applies them to the user copy, falling back to the factory copy when the user file is
 * missing or unreadable. Import checks that the whole four-gun image would still fit the area,
 * using the other guns' current step counts, before it writes the new text over the user file.
 * Blocks reads every user file into the step lists the image is built from.
 */
#include "macros/gun_patterns.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/atomic_file.h"
#include "base/debug_channel.h"
#include "macros/device_images.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace tr527::macros {

namespace {

// An integer member, or a text holding a decimal number; nullopt for anything else.
std::optional<int64_t> NumberOf(const Json::Value* v) {
  // Numbers may be stored as JSON integers or as texts; a null pointer, as returned for a missing
  // member, reads as no number.
  if (!v) return std::nullopt;
  if (v->isString()) {
    const std::string s = v->asString();
    int64_t n = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, n);
    // The whole text must be digits with an optional leading minus sign; "12", "-3" and "0" pass,
    // while "12 " and "" give nullopt.
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
    return n;
  }
  // Bools and nulls are turned away here, so an explicit true or null reads as no number.
  if (v->isBool() || v->isNull()) return std::nullopt;
  return json::ToInteger(*v);
}

int64_t NumberMember(const Json::Value& step, const char* key) {
  return NumberOf(json::Find(step, key)).value_or(0);
}

// A missing "Events" member or a missing element yields a shared null value, so every read from it
// gives 0 or false.
const Json::Value& EventAt(const Json::Value& file, size_t index) {
  static const Json::Value kNull;
  const Json::Value* events = json::Find(file, "Events");
  const Json::Value* e = events ? json::At(*events, static_cast<Json::ArrayIndex>(index)) : nullptr;
  return e ? *e : kNull;
}

// The comparison ignores case, so "Down" and "DOWN" count as down; any other or missing Action
// counts as up.
bool IsDown(const Json::Value& step) {
  std::string action = json::StringMember(step, "Action");
  std::transform(action.begin(), action.end(), action.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return action == "down";
}

Json::Value Step(int type, int64_t button, bool down, int64_t delay) {
  Json::Value s(Json::objectValue);
  s["Type"] = type;
  s["Button"] = static_cast<Json::Int64>(button);
  s["Action"] = down ? "down" : "up";
  s["Delay"] = static_cast<Json::Int64>(delay);
  return s;
}

MacroEvent GunStep(const Json::Value& step) {
  MacroEvent e;
  // Type is cut to 7 bits and Button to 8. A negative Delay is raised to 0 before ClampDelay, and
  // a step that is null or lacks a member reads 0 for it.
  e.type = static_cast<int>(NumberMember(step, "Type") & 0x7F);
  e.button = static_cast<int>(NumberMember(step, "Button") & 0xFF);
  e.down = IsDown(step);
  e.delay = ClampDelay(std::max<int64_t>(NumberMember(step, "Delay"), 0));
  return e;
}

// The button of the left click: row 0 of the macro mouse table.
constexpr int kLeftButton = 1;

}  // namespace

// The gun number is used as given; the GunFiles paths clamp it before they call this.
std::string GunFileName(int gun) { return "ShootData_" + std::to_string(gun) + ".Shoot"; }

int64_t NumberFromText(const std::string& text) {
  const Json::Value v(text);
  return NumberOf(&v).value_or(0);
}

Bullet ReadBullet(const Json::Value& gunFile, int bullet) {
  // Bullet numbers are clamped to 0-29, so bullet 2 starts at element 12 and is read from elements
  // 14 (horizontal) and 15 (vertical).
  const size_t base =
      static_cast<size_t>(std::clamp(bullet, 0, kBulletCount - 1)) * kStepsPerBullet;
  const Json::Value& x = EventAt(gunFile, base + 2);
  const Json::Value& y = EventAt(gunFile, base + 3);
  Bullet b;
  b.horizontal = NumberMember(x, "Button");
  b.left = IsDown(x);
  b.vertical = NumberMember(y, "Button");
  b.up = IsDown(y);
  b.pause = NumberMember(y, "Delay");
  return b;
}

// Writes the fixed six-step layout and overwrites whatever those elements held; the bullet number
// is clamped as in ReadBullet.
void WriteBullet(Json::Value& gunFile, int bullet, const Bullet& b) {
  Json::Value& events = json::ArrayMember(gunFile, "Events");
  const auto base =
      static_cast<Json::ArrayIndex>(std::clamp(bullet, 0, kBulletCount - 1) * kStepsPerBullet);
  json::Element(events, base) = Step(kStepMouseButton, kLeftButton, true, kBulletClickDelay);
  json::Element(events, base + 1) = Step(kStepMouseButton, kLeftButton, false, 0);
  json::Element(events, base + 2) = Step(kStepMoveX, b.horizontal, b.left, kBulletMoveDelay);
  json::Element(events, base + 3) = Step(kStepMoveY, b.vertical, b.up, b.pause);
  // The two trailing zero moves repeat the direction flags of the real moves.
  json::Element(events, base + 4) = Step(kStepMoveX, 0, b.left, 0);
  json::Element(events, base + 5) = Step(kStepMoveY, 0, b.up, 0);
}

bool IsValidGunText(const std::string& text, size_t* steps, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // The size limit is checked before parsing, so an oversized file is refused without being read
  // as JSON.
  if (text.size() > kMaxGunFileBytes) return fail("file too large");
  Json::Value root;
  if (!ParseJsonText(text, root)) return fail("not JSON");
  if (!root.isObject()) return fail("not a JSON object");
  const Json::Value* events = json::Find(root, "Events");
  if (!events || !events->isArray()) return fail("no \"Events\" list");
  for (Json::ArrayIndex i = 0; i < events->size(); ++i) {
    const Json::Value& s = (*events)[i];
    if (s.isNull()) continue;  // a bullet written into a file without the earlier ones
    const std::string at = "step " + std::to_string(i) + ": ";
    if (!s.isObject()) return fail(at + "not an object");
    for (const char* key : {"Type", "Button", "Delay"}) {
      if (!NumberOf(json::Find(s, key))) return fail(at + "\"" + key + "\" is not a number");
    }
    const Json::Value* action = json::Find(s, "Action");
    if (!action || !action->isString()) return fail(at + "\"Action\" is not a text");
  }
  // The count includes null elements, because each one still becomes a step in the image.
  if (steps) *steps = events->size();
  return true;
}

// Always reserves kGunCount block heads, whatever the vector's size. Four guns of 180 steps give
// 16 + 24 + 4 × 720 = 2920 bytes.
size_t ShootImageLength(const std::vector<size_t>& stepCounts) {
  size_t steps = 0;
  for (size_t n : stepCounts) steps += n;
  return kMacroHeaderSize + 6 * static_cast<size_t>(kGunCount) + 4 * steps;
}

GunFiles::GunFiles(std::string userFolder, std::string factoryFolder)
    : user_(std::move(userFolder)), factory_(std::move(factoryFolder)) {}

int GunFiles::Clamp(int gun) { return std::clamp(gun, 0, kGunCount - 1); }

std::string GunFiles::UserPath(int gun) const { return user_ + GunFileName(Clamp(gun)); }

std::string GunFiles::FactoryPath(int gun) const { return factory_ + GunFileName(Clamp(gun)); }

// A file that parses is left alone; a missing one is simply reset, and an unparsable one is kept
// as a backup first. A failed reset is only logged by Reset.
void GunFiles::EnsureFiles() {
  for (int g = 0; g < kGunCount; ++g) {
    Json::Value root;
    const JsonFileState state = ReadJsonFileState(UserPath(g), root);
    if (state == JsonFileState::kValid) continue;
    if (state == JsonFileState::kInvalid) KeepAsBackup(UserPath(g), "gun file does not parse");
    Reset(g);
  }
}

Bullet GunFiles::LoadBullet(int gun, int bullet) const {
  return ReadBullet(ReadJsonDocument(UserPath(gun)), bullet);
}

std::vector<Bullet> GunFiles::LoadPattern(int gun) const {
  const Json::Value root = ReadJsonDocument(UserPath(gun));
  std::vector<Bullet> bullets;
  for (int b = 0; b < kBulletCount; ++b) bullets.push_back(ReadBullet(root, b));
  return bullets;
}

bool GunFiles::SaveBullet(int gun, int bullet, const Bullet& b) {
  const std::string path = UserPath(gun);
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(path, root);
  // A file that parses but is not an object is backed up too; a missing file has nothing to keep.
  if (state != JsonFileState::kValid || !root.isObject()) {
    // Never written over: what the user had stays beside the new file.
    if (state == JsonFileState::kInvalid || state == JsonFileState::kValid)
      KeepAsBackup(path, "gun file unreadable");
    root = ReadJsonDocument(FactoryPath(gun));
    // When the factory copy is no object either, WriteBullet builds "Events" from nothing and
    // leaves the earlier elements null.
    if (!root.isObject()) root = Json::Value(Json::objectValue);
  }
  WriteBullet(root, bullet, b);
  return WriteJsonDocument(path, root);
}

bool GunFiles::Reset(int gun) {
  std::string text;
  // An unreadable factory copy leaves text empty, so an empty user file is written.
  if (!ReadWholeFile(FactoryPath(gun), text)) text.clear();
  std::string error;
  if (!WriteFileAtomically(UserPath(gun), text, &error)) {
    DebugPrintf("gun file %d not reset: %s", Clamp(gun), error.c_str());
    return false;
  }
  return true;
}

bool GunFiles::Import(int gun, const std::string& path, size_t areaBytes, std::string* why) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    if (why) *why = "cannot be read";
    return false;
  }
  size_t steps = 0;
  if (!IsValidGunText(text, &steps, why)) return false;
  std::vector<size_t> counts;
  // The other guns count with the steps their user files hold now; only the imported gun takes the
  // new count.
  for (int g = 0; g < kGunCount; ++g) counts.push_back(g == Clamp(gun) ? steps : StepCount(g));
  // The smaller of the device's area and the 16-bit image limit is the real ceiling.
  const size_t limit = std::min(areaBytes, kMaxShootImageBytes);
  if (ShootImageLength(counts) > limit) {
    if (why)
      *why = "the four patterns would not fit the mouse's " + std::to_string(limit) + " bytes";
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(UserPath(gun), text, &error)) {
    if (why) *why = error;
    return false;
  }
  return true;
}

// Refuses to write over the program's default data or over the gun's own user file, and copies the
// user file's text unchanged.
bool GunFiles::Export(int gun, const std::string& path) const {
  // The factory copies ship with the program and are never written.
  if (IsDefaultDataFile(path) || IsSameFile(path, UserPath(gun))) return false;
  std::string text;
  if (!ReadWholeFile(UserPath(gun), text)) return false;
  std::string error;
  if (!WriteFileAtomically(path, text, &error)) {
    DebugPrintf("gun file %d not exported: %s", Clamp(gun), error.c_str());
    return false;
  }
  return true;
}

std::vector<std::vector<MacroEvent>> GunFiles::Blocks() const {
  std::vector<std::vector<MacroEvent>> blocks(kGunCount);
  for (int g = 0; g < kGunCount; ++g) {
    const Json::Value root = ReadJsonDocument(UserPath(g));
    const Json::Value* events = json::Find(root, "Events");
    // A file that is missing or holds no "Events" array leaves its block empty, so the four blocks
    // keep their gun positions.
    if (!events || !events->isArray()) continue;
    for (const Json::Value& s : *events) blocks[static_cast<size_t>(g)].push_back(GunStep(s));
  }
  return blocks;
}

// Null elements count as steps, matching IsValidGunText; an unreadable file counts 0.
size_t GunFiles::StepCount(int gun) const {
  const Json::Value root = ReadJsonDocument(UserPath(gun));
  const Json::Value* events = json::Find(root, "Events");
  return events && events->isArray() ? events->size() : 0;
}

}  // namespace tr527::macros
