// Arbitrary bytes as the files of one device family (the input's length picks which): the
// profile file through load (backup and re-creation of a broken file), the section getters
// and a save; the same bytes as a name file. The in-memory target (profile_documents)
// covers the documents' trees, the configuration and the effect steps in depth; this one
// keeps to the files.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "profiles/device_libraries.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_paths.h"

namespace fs = std::filesystem;
using namespace tr527;

namespace {

// tmpfs when there is one: every save flushes to disk. The richest name file is a link to
// the profile file, so one write of the input feeds both. Kept alive past static
// destruction so the exit handler can still remove the folder.
const std::string& Folder() {
  static const std::string* folder = [] {
    std::string pattern =
        (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/tr527-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    const std::string f = pattern + "/";
    fs::create_symlink("p.Json", f + kDefaultLightFile);
    fs::create_directory(f + "factory");
    if (!WriteJsonDocument(f + "factory/f.Json", Json::Value(Json::objectValue))) abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*folder, ec);
    });
    return new std::string(f);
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
  const std::string& folder = Folder();
  const std::string profile = folder + "p.Json";
  WriteInput(profile, data, size);

  const int family = static_cast<int>(size % 4);
  std::unique_ptr<CBasicProfiledata> doc;
  switch (family) {
    case 0:
      doc = std::make_unique<CMouseProfiledata>();
      break;
    case 1:
      doc = std::make_unique<CKeyboardProfiledata>();
      break;
    case 2:
      doc = std::make_unique<CBasicProfiledata>();  // the mousepad's
      break;
    default:
      doc = std::make_unique<CHs6533Profiledata>();
      break;
  }
  doc->SetProfilePath(profile);
  doc->SetDefaultProfilePath(folder + "factory/f.Json");
  doc->LoadDeviceData(profile);
  doc->GetLightInfo();
  doc->GetKeyList();
  if (auto* mouse = dynamic_cast<CMouseProfiledata*>(doc.get())) {
    mouse->GetDpiStages();
    mouse->GetMouseSystemSettings();
  } else if (auto* keyboard = dynamic_cast<CKeyboardProfiledata*>(doc.get())) {
    keyboard->GetCustomLightColors(keyboard->GetCustomGroupIndex(), 8);
  } else if (auto* headset = dynamic_cast<CHs6533Profiledata*>(doc.get())) {
    headset->GetEqBands(headset->GetHeadsetSystemSettings().EqType);
  }
  doc->Save();

  DeviceLibraries lists;
  LoadLibraries(lists, folder, folder, family, kMacroConfigFile);  // the user files are missing

  // A broken input was kept as a backup; the next one starts from a clean folder.
  std::error_code ec;
  fs::remove(profile + ".bak", ec);
  return 0;
}
