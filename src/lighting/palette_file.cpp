/*
 * Reads and writes the palette dialog's colours in a JSON file: preset colours with a selected
 * index, and collected colours, each with a text. Every read and write first loads the document
 * through LoadDocument, so a user file that is not a JSON object is replaced from the shipped copy
 * before use. Colours are stored as eight hex digits, and at most kPaletteSlots entries are read
 * or written. Writes replace entries by index and keep the rest of the document.
 */
#include "lighting/palette_file.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace tr527 {
namespace {

constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kPresets = "palletDialogcoloroption";
constexpr const char* kPresetIndex = "palletDialogcoloroption_selectitem";
constexpr const char* kCollected = "palletDialogcollectcoloroption";
constexpr const char* kCollectedIndex = "palletDialogcollectcoloroption_selectitem";

// The user's document: the user file when it parses, else the shipped copy, written to the
// user path (an unreadable user file is kept as a backup first, never overwritten).
Json::Value LoadDocument(const std::string& userPath, const std::string& defaultPath) {
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(userPath, root);
  if (state == JsonFileState::kValid && root.isObject()) return root;
  // A file that does not parse, or parses to a non-object, is moved aside first. Any other
  // non-valid state goes straight to the shipped copy.
  if (state == JsonFileState::kInvalid || (state == JsonFileState::kValid && !root.isObject())) {
    if (KeepAsBackup(userPath, "palette file does not parse").empty()) {
      // It cannot be moved aside: work from the shipped copy without touching it.
      return ReadJsonDocument(defaultPath);
    }
  }
  root = ReadJsonDocument(defaultPath);
  // A shipped copy that is not an object still yields an empty object, which is written out, so
  // callers can always index kRoot.
  if (!root.isObject()) root = Json::Value(Json::objectValue);
  WriteJsonDocument(userPath, root);
  return root;
}

}  // namespace

std::string ColourHex(uint32_t colour) {
  char text[9];
  // %08X writes exactly eight upper-case digits for any uint32_t, which with the terminator fills
  // the nine-byte buffer; 0xFF00FF00 gives "FF00FF00".
  std::snprintf(text, sizeof text, "%08X", colour);
  return text;
}

uint32_t ParseColourHex(const std::string& text) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  // Text with no leading hex digit reads 0. Parsing stops at the first non-hex character, so
  // "FF0000zz" reads 0xFF0000.
  if (end == text.c_str() || v > 0xFFFFFFFFul) return 0;
  return static_cast<uint32_t>(v);
}

PaletteFile::PaletteFile(std::string userPath, std::string defaultPath)
    : userPath_(std::move(userPath)), defaultPath_(std::move(defaultPath)) {}

std::string PaletteFile::DefaultUserPath() { return UserDataFolder() + kPaletteFile; }
std::string PaletteFile::ShippedPath() { return DefaultDataFolder() + kPaletteFile; }

PaletteData PaletteFile::Read() {
  // Reading loads through LoadDocument too, so it may write the shipped copy to the user path.
  const Json::Value info = LoadDocument(userPath_, defaultPath_)[kRoot];
  PaletteData out;
  if (!info.isObject()) return out;
  const Json::Value& presets = info[kPresets];
  if (presets.isArray()) {
    for (Json::ArrayIndex i = 0; i < presets.size() && i < kPaletteSlots; ++i)
      out.presets.push_back(ParseColourHex(presets[i]["color"].asString()));
  }
  // presetIndex keeps its PaletteData default unless the file holds an int.
  if (info[kPresetIndex].isInt()) out.presetIndex = info[kPresetIndex].asInt();
  const Json::Value& collected = info[kCollected];
  if (collected.isArray()) {
    for (Json::ArrayIndex i = 0; i < collected.size() && i < kPaletteSlots; ++i) {
      const Json::Value& e = collected[i];
      CollectedColour c;
      // A missing or non-string colour reads 0, and a missing or non-string UserData reads as an
      // empty string.
      c.colour = ParseColourHex(e["color"].isString() ? e["color"].asString() : std::string());
      c.userData = e["UserData"].isString() ? e["UserData"].asString() : std::string();
      out.collected.push_back(c);
    }
  }
  return out;
}

bool PaletteFile::WritePresets(const std::vector<uint32_t>& colours, int presetIndex) {
  Json::Value root = LoadDocument(userPath_, defaultPath_);
  Json::Value& info = root[kRoot];
  // Entries are written by index, so stored entries beyond colours.size() stay as they were; a
  // shorter vector does not shorten the stored array.
  for (size_t i = 0; i < colours.size() && i < kPaletteSlots; ++i)
    info[kPresets][static_cast<Json::ArrayIndex>(i)]["color"] = ColourHex(colours[i]);
  info[kPresetIndex] = presetIndex;
  return WriteJsonDocument(userPath_, root);
}

bool PaletteFile::WriteCollected(const std::vector<CollectedColour>& colours, int collectedIndex) {
  Json::Value root = LoadDocument(userPath_, defaultPath_);
  Json::Value& info = root[kRoot];
  for (size_t i = 0; i < colours.size() && i < kPaletteSlots; ++i) {
    Json::Value& e = info[kCollected][static_cast<Json::ArrayIndex>(i)];
    e["color"] = ColourHex(colours[i].colour);
    e["UserData"] = colours[i].userData;
  }
  info[kCollectedIndex] = collectedIndex;
  return WriteJsonDocument(userPath_, root);
}

}  // namespace tr527
