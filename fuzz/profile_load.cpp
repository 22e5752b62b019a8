// Arbitrary bytes as a profile file (and as the configuration and name files) through
// load, every getter and save of the four documents.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "profiles/device_libraries.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_paths.h"

namespace fs = std::filesystem;
using namespace tr527;

namespace {

// tmpfs when there is one: every save flushes to disk. Kept alive past static
// destruction so the exit handler can still remove the folder.
const std::string& Folder() {
  static const std::string* folder = [] {
    std::string pattern =
        (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/tr527-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*folder, ec);
    });
    return new std::string(pattern + "/");
  }();
  return *folder;
}

void Reset(std::string_view data) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
  WriteFileAtomically(Folder() + "p.Json", data);
  WriteFileAtomically(Folder() + "p.light", data);  // the custom effect "p"
}

void Common(CBasicProfiledata& doc) {
  doc.SetProfilePath(Folder() + "p.Json");
  doc.SetDefaultProfilePath(Folder() + "factory.Json");
  doc.SetConfigPath(Folder() + "p.Json");
  doc.LoadDeviceData(doc.GetProfilePath());
  doc.LoadPeerData(doc.GetProfilePath());
  LightSetting light = doc.GetLightInfo();
  doc.GetAudioLightInfo();
  doc.GetLightList();
  doc.SetKeyList(doc.GetKeyList());
  doc.GetPeerKeyList();
  doc.LoadConfig(doc.GetConfigPath());
  for (int select : {0, 1, int{light.SelectItem}}) {
    light.SelectItem = static_cast<uint8_t>(select);
    doc.SetLightInfo(light);
    doc.GetCustomLightEffects();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Reset(bytes);
  CMouseProfiledata mouse;
  Common(mouse);
  mouse.GetDpiStages();
  mouse.SetActiveStage(mouse.GetActiveStage());
  mouse.SetMouseSystemSettings(mouse.GetMouseSystemSettings());
  mouse.GetCorrectList();
  mouse.Save();

  Reset(bytes);
  CKeyboardProfiledata keyboard;
  Common(keyboard);
  keyboard.SetKeyboardSystemSettings(keyboard.GetKeyboardSystemSettings());
  const int group = keyboard.GetCustomGroupIndex();
  keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, 170), group);
  keyboard.Save();

  Reset(bytes);
  CHs6533Profiledata headset;
  Common(headset);
  const HeadsetSystemSettings s = headset.GetHeadsetSystemSettings();
  headset.SetEqBands(s.EqType, headset.GetEqBands(s.EqType));
  headset.SetCustomEqBands(s.CustomEqSeletIndex, headset.GetCustomEqBands(s.CustomEqSeletIndex));
  headset.SetCustomEqNames(headset.GetCustomEqNames());
  headset.Save();
  headset.SavePeerData(Folder() + "peer.Json");

  // The same bytes as the name files of a device.
  Reset(bytes);
  WriteFileAtomically(Folder() + kDefaultLightFile, bytes);
  WriteFileAtomically(Folder() + kMacroConfigFile, bytes);
  WriteFileAtomically(Folder() + "tavik_light.config", bytes);
  DeviceLibraries lists;
  for (int index = 0; index < 4; ++index)
    LoadLibraries(lists, Folder(), Folder(), index, kMacroConfigFile);
  return 0;
}
