#pragma once
// The colour dialog's palette file ("color_option_info.config" in the user data folder):
// its preset colours and the colours the user collected. A missing or unreadable user file
// is replaced by the shipped copy; an unreadable one is kept aside first.

#include <cstdint>
#include <string>
#include <vector>

namespace tr527 {

inline constexpr int kPaletteSlots = 20;

struct CollectedColour {
  uint32_t colour = 0xFFFFFFFF;
  std::string userData;  // "1": the slot holds a colour; anything else: empty
  bool Filled() const { return userData == "1"; }
};

struct PaletteData {
  std::vector<uint32_t> presets;  // one per element, at most kPaletteSlots
  int presetIndex = -1;           // -1 when the file has none
  std::vector<CollectedColour> collected;
};

// "FFFF0000" for opaque pure red.
std::string ColourHex(uint32_t colour);
// Unsigned hexadecimal conversion; what does not parse reads as 0.
uint32_t ParseColourHex(const std::string& text);

class PaletteFile {
 public:
  // `userPath` is where the user's file lives, `defaultPath` the shipped copy.
  PaletteFile(std::string userPath, std::string defaultPath);
  // The user's file, set up from the shipped copy when it is missing or does not parse.
  PaletteData Read();
  // Re-reads the file and replaces its preset part, or its collected part.
  bool WritePresets(const std::vector<uint32_t>& colours, int presetIndex);
  bool WriteCollected(const std::vector<CollectedColour>& colours, int collectedIndex);

  // user data folder + "color_option_info.config"; the shipped copy in DefaultData.
  static std::string DefaultUserPath();
  static std::string ShippedPath();

 private:
  std::string userPath_;
  std::string defaultPath_;
};

}  // namespace tr527
