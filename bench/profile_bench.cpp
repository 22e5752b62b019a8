// Load and save of a full keyboard profile (170 keys, five colour groups), as the device
// does on every profile switch and after every change.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/atomic_file.h"
#include "profiles/keyboard_profiledata.h"

namespace {

namespace fs = std::filesystem;

void BM_KeyboardProfileLoadSave(benchmark::State& state) {
  std::string folder = (fs::temp_directory_path() / "tr527-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  // The shipped factory profile, found from this source file.
  const std::string factory =
      (fs::path(__FILE__).parent_path().parent_path() / "DefaultData" / "keyboard.Json").string();
  const std::string path = folder + "/p.Json";
  std::string text;
  if (!tr527::ReadWholeFile(factory, text) || !tr527::WriteFileAtomically(path, text)) {
    state.SkipWithError("no factory keyboard profile");
    return;
  }
  for (auto _ : state) {
    tr527::CKeyboardProfiledata doc;
    doc.SetDefaultProfilePath(factory);
    doc.SetProfilePath(path);
    doc.LoadDeviceData(path);
    auto keys = doc.GetKeyList();
    doc.GetLightInfo();
    doc.GetAudioLightInfo();
    doc.GetLightList();
    doc.GetKeyboardSystemSettings();
    auto colours = doc.GetCustomLightColors(doc.GetCustomGroupIndex(), 170);
    keys[0].assignment.param ^= 1;
    doc.SetKeyList(keys);
    if (!doc.Save()) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(colours);
  }
  state.counters["keys"] = 170;
  fs::remove_all(folder);
}
BENCHMARK(BM_KeyboardProfileLoadSave)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
