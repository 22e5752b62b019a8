/*
 * Maps families and memories to and from their lower-case names by position. The tables are
 * indexed by each enum's underlying value, so their order must follow the enum's declaration
 * order. Parsing compares exactly and is case-sensitive, and an unknown name gives nullopt.
 * LinkName names anything other than kCable "receiver".
 */
#include "sim/sim_types.h"

#include <array>

namespace tr527::sim {

namespace {

constexpr std::array<std::string_view, kFamilyCount> kFamilyNames = {"keyboard", "mouse",
                                                                     "mousepad", "headset"};
constexpr std::array<std::string_view, kMemoryCount> kMemoryNames = {
    "info",    "keytable", "keytable_b", "leds",  "settings",
    "colours", "macros",   "shoot",      "power", "frame"};

}  // namespace

std::string_view FamilyName(Family family) { return kFamilyNames[static_cast<size_t>(family)]; }

std::optional<Family> ParseFamily(std::string_view name) {
  for (size_t i = 0; i < kFamilyNames.size(); ++i) {
    if (kFamilyNames[i] == name) return static_cast<Family>(i);
  }
  return std::nullopt;
}

std::string_view LinkName(LinkKind link) { return link == LinkKind::kCable ? "cable" : "receiver"; }

std::string_view MemoryName(Memory memory) { return kMemoryNames[static_cast<size_t>(memory)]; }

std::optional<Memory> ParseMemory(std::string_view name) {
  for (size_t i = 0; i < kMemoryNames.size(); ++i) {
    if (kMemoryNames[i] == name) return static_cast<Memory>(i);
  }
  return std::nullopt;
}

}  // namespace tr527::sim
