// Arbitrary bytes as a gun file: read as the shooting page reads it, imported, built into
// the mouse's image and written back with one bullet. An import that is taken never makes
// the image of the four guns larger than the area it was checked against, and a file that
// does not parse is kept as .bak when a bullet is saved into it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "macros/device_images.h"
#include "macros/gun_patterns.h"
#include "profiles/json_file.h"

namespace fs = std::filesystem;
using namespace tr527;

namespace {

constexpr size_t kArea = 4096;

const std::string& Folder() {
  static const std::string* folder = [] {
    std::string pattern =
        (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/tr527-fuzz-guns-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*folder, ec);
    });
    return new std::string(pattern + "/");
  }();
  return *folder;
}

void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) abort();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t steps = 0;
  const bool valid = macros::IsValidGunText(text, &steps);

  const std::string user = Folder() + "user/";
  const std::string factory = Folder() + "factory/";
  std::error_code ec;
  fs::remove_all(user, ec);
  fs::create_directories(user);
  if (!fs::exists(factory)) {
    fs::create_directories(factory);
    Json::Value gun(Json::objectValue);
    for (int b = 0; b < macros::kBulletCount; ++b)
      macros::WriteBullet(gun, b, {1, 3, false, false, 90});
    for (int g = 0; g < macros::kGunCount; ++g)
      if (!WriteJsonDocument(factory + macros::GunFileName(g), gun)) abort();
  }
  macros::GunFiles guns(user, factory);
  guns.EnsureFiles();

  const std::string input = Folder() + "input.shoot";
  WriteInput(input, data, size);
  const bool taken = guns.Import(1, input, kArea);
  if (taken && !valid) abort();
  if (taken) {
    if (guns.StepCount(1) != steps) abort();
    if (macros::BuildMacroImage(guns.Blocks()).size() > kArea) abort();
  }

  // The input as the user file of gun 0, as the page meets it.
  WriteInput(guns.UserPath(0), data, size);
  for (int b : {0, 7, 29}) guns.LoadBullet(0, b);
  guns.LoadPattern(0);
  const auto blocks = guns.Blocks();
  const auto image = macros::BuildMacroImage(blocks);
  if (!image.empty() && image.size() != macros::MacroImageLength(blocks)) abort();

  Json::Value root;
  const JsonFileState state = ReadJsonFileState(guns.UserPath(0), root);
  const bool unreadable =
      state == JsonFileState::kInvalid || (state == JsonFileState::kValid && !root.isObject());
  if (!guns.SaveBullet(0, static_cast<int>(size % 30), {2, 5, true, false, 40})) abort();
  if (unreadable && !fs::exists(guns.UserPath(0) + ".bak")) abort();
  if (ReadJsonDocument(guns.UserPath(0))["Events"].size() < 6) abort();
  return 0;
}
