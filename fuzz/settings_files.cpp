// Arbitrary bytes as one of the settings files a user folder holds (the first byte picks
// which): the profile list, the macro list with a macro file, a macro file on its own, the
// music styles. Each goes through the same load path the program takes, then one change
// and a save, so the repair of a broken file (kept as .bak, rebuilt) is covered too.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "macros/macro_file.h"
#include "macros/macro_library.h"
#include "profiles/audio_styles.h"
#include "profiles/json_file.h"
#include "profiles/profile_list.h"

namespace fs = std::filesystem;
using namespace tr527;

namespace {

// tmpfs when there is one: every save flushes. Kept alive past static destruction so the
// exit handler can still remove the folder.
const std::string& Folder() {
  static const std::string* folder = [] {
    std::string pattern =
        (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/tr527-fuzz-settings-XXXXXX";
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

// A clean folder per input, with a small valid profile for the list to point at.
std::string FreshFolder() {
  const std::string f = Folder() + "u/";
  std::error_code ec;
  fs::remove_all(f, ec);
  fs::create_directories(f);
  return f;
}

void ProfileListFile(const uint8_t* data, size_t size) {
  const std::string f = FreshFolder();
  Json::Value factory(Json::objectValue);
  factory["profilename"] = "factory";
  if (!WriteJsonDocument(f + "factory.Json", factory)) abort();
  WriteInput(f + kProfileListFile, data, size);
  ProfileList list(f, f + "factory.Json", 2);
  list.Load();
  list.TakeRebuildNotice();
  for (int i = 0; i < list.Count(); ++i) {
    if (!IsPlainProfileId(list.Entries()[static_cast<size_t>(i)].id)) abort();
    list.ProfilePath(i);
  }
  list.Select(list.SavedSelection());
  list.Create();
  if (list.Count() > 0) list.Rename(list.Count() - 1, "fuzz");
}

void MacroListFile(const uint8_t* data, size_t size) {
  const std::string f = FreshFolder();
  // Half the bytes as the list, the rest as a macro file the list may name.
  const size_t half = size / 2;
  WriteInput(f + macros::kMacroListFile, data, half);
  WriteInput(f + "m.mac", data + half, size - half);
  macros::MacroLibrary library(f);
  library.Load();
  for (int i = 0; i < library.Count(); ++i) {
    // An entry may name anything; its path must stay in the folder or be empty.
    const std::string path = library.MacroPath(i);
    if (!path.empty() && (path.rfind(f, 0) != 0 || path.find('/', f.size()) != std::string::npos))
      abort();
    library.LoadEvents(i);
  }
  library.Add();
}

void MacroFileText(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!macros::IsValidMacroText(text)) return;
  Json::Value root;
  if (!ParseJsonText(text, root)) return;
  for (const macros::MacroEvent& e : macros::EventsOf(root)) {
    if (e.delay < 0 || e.delay > macros::kMaxDelay) abort();
    macros::StepBytes(e);
  }
}

void AudioStylesFile(const uint8_t* data, size_t size) {
  const std::string f = FreshFolder();
  Json::Value factory(Json::objectValue);
  if (!WriteJsonDocument(f + "factory.json", factory)) abort();
  WriteInput(f + "AudioFile.json", data, size);
  AudioStyleStore store(f + "factory.json", f + "AudioFile.json");
  store.Load();
  store.Store(store.Read());
  store.Save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t which = data[0] % 4;
  ++data;
  --size;
  switch (which) {
    case 0:
      ProfileListFile(data, size);
      break;
    case 1:
      MacroListFile(data, size);
      break;
    case 2:
      MacroFileText(data, size);
      break;
    default:
      AudioStylesFile(data, size);
      break;
  }
  return 0;
}
