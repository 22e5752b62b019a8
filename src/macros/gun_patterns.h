#pragma once
// The mouse's four recoil patterns ("ShootData_<gun>.Shoot"): 30 bullets of six macro steps
// each (click down, click up, horizontal move, vertical move with the pause, two zero
// moves), kept in the mouse's user folder with factory copies beside the program, and the
// image of all four that the mouse stores.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "macros/macro_file.h"

namespace tr527::macros {

inline constexpr int kGunCount = 4;
inline constexpr int kBulletCount = 30;
inline constexpr int kStepsPerBullet = 6;
inline constexpr int kBulletClickDelay = 10;
inline constexpr int kBulletMoveDelay = 5;
// Far above four guns of 30 bullets; anything larger is no gun file.
inline constexpr size_t kMaxGunFileBytes = 1u << 20;
// The image's lengths and offsets are 16-bit: no image may be longer.
inline constexpr size_t kMaxShootImageBytes = 0xFFFF;

// "ShootData_" + gun + ".Shoot".
std::string GunFileName(int gun);

// One bullet as the page edits it. Numbers are stored as typed; only their low 8 (distances)
// or 16 bits (pause) reach the mouse.
struct Bullet {
  int64_t horizontal = 0;
  int64_t vertical = 0;
  bool left = false;  // horizontal move to the left ("down"), else to the right
  bool up = false;    // vertical move upward ("down"), else downward
  int64_t pause = 0;

  friend bool operator==(const Bullet&, const Bullet&) = default;
};

// A decimal integer as an edit holds it; 0 when empty or not a number.
int64_t NumberFromText(const std::string& text);

// Bullet b (0-29) of a gun file: elements 6b + 2 and 6b + 3 of "Events". "Button" and
// "Delay" may be integers or decimal texts; anything else reads 0.
Bullet ReadBullet(const Json::Value& gunFile, int bullet);
// Writes elements 6b to 6b + 5, growing "Events" as needed; other members stay.
void WriteBullet(Json::Value& gunFile, int bullet, const Bullet& b);

// Whether text is a gun file the program takes: a JSON object of at most kMaxGunFileBytes
// whose "Events" is an array of step objects (or nulls) with integer or decimal-text
// "Type", "Button" and "Delay" and a text "Action". `steps` gets the step count.
bool IsValidGunText(const std::string& text, size_t* steps = nullptr, std::string* why = nullptr);

// 16 + 6 × 4 + 4 × (all steps).
size_t ShootImageLength(const std::vector<size_t>& stepCounts);

// The four gun files of the mouse's user folder and their factory copies.
class GunFiles {
 public:
  // Both folders end with a separator.
  GunFiles(std::string userFolder, std::string factoryFolder);

  std::string UserPath(int gun) const;
  std::string FactoryPath(int gun) const;

  // A user file that is missing or does not parse is replaced by its factory copy (the
  // unparsable one is kept as .bak).
  void EnsureFiles();
  Bullet LoadBullet(int gun, int bullet) const;
  // All 30 bullets of a gun, read at once.
  std::vector<Bullet> LoadPattern(int gun) const;
  // An unreadable user file is kept as .bak and the bullet goes into the factory file.
  bool SaveBullet(int gun, int bullet, const Bullet& b);
  // The factory copy over the user file (an empty file when there is none).
  bool Reset(int gun);
  // Another gun file over the user file of `gun` when it is a gun file and the image of all
  // four would fit `areaBytes` (at most kMaxShootImageBytes); `why` tells the refusal.
  bool Import(int gun, const std::string& path, size_t areaBytes, std::string* why = nullptr);
  bool Export(int gun, const std::string& path) const;

  // The steps of each gun in order (empty for a file that does not parse).
  std::vector<std::vector<MacroEvent>> Blocks() const;
  size_t StepCount(int gun) const;

 private:
  static int Clamp(int gun);
  std::string user_;
  std::string factory_;
};

}  // namespace tr527::macros
