// The headset's audio actions against a library fake and page fakes: what reaches the library,
// the page and the profile.
#include "audio/headset_audio.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_conf_lib.h"
#include "fake_views.h"
#include "profiles/hs6533_profiledata.h"

namespace tr527::audio {
namespace {

using test::FakeConfLib;
using test::FakeMagicView;
using test::FakeVoiceView;
using test::FakeWrite;

// Endpoint types (w1) of the fake's default render and capture endpoints; the fake keys its
// properties by these.
constexpr uint32_t kRenderType = 1;
constexpr uint32_t kCaptureType = 2;

// Wires a fake library, a bridge, a profile document, the two page fakes and HeadsetAudio
// together. Bridge messages go to messages, and every call of the save callback counts in saves.
struct Rig {
  // With the default 131072 feature answer the voice changer is available;
  // VoiceSelectionAndFeatureBit shows that 65536 marks it unavailable.
  explicit Rig(const std::wstring& captureFeatures = L"131072,0,0,0,0,0,0") {
    auto owned = std::make_unique<FakeConfLib>();
    lib = owned.get();
    // Both feature answers are preset before any InitAudio call reads them.
    lib->values[{kCaptureType, L"GetSupportFeature"}] = captureFeatures;
    lib->values[{kRenderType, L"GetSupportFeature"}] = L"0,0,0,0,0,0,0";
    bridge = std::make_unique<AudioSdkBridge>(
        [o = std::shared_ptr<FakeConfLib>(owned.release())]() mutable {
          // The bridge owns the library; the fake stays reachable through `lib`.
          return std::unique_ptr<AudioConfLib>(new Forward(o));
        },
        [this](const std::string& m) { messages.push_back(m); });
    audio = std::make_unique<HeadsetAudio>(*bridge, doc, [this] { ++saves; });
    audio->SetViews(&voice, &magic);
  }

  // Forwards to a fake the test keeps.
  struct Forward : AudioConfLib {
    explicit Forward(std::shared_ptr<FakeConfLib> f) : fake(std::move(f)) {}
    int ConfLibInit() override { return fake->ConfLibInit(); }
    int CreateDeviceList() override { return fake->CreateDeviceList(); }
    int GetDeviceCount(int f, uint32_t* c) override { return fake->GetDeviceCount(f, c); }
    int GetDeviceById(int f, int i, EndpointDescription* o) override {
      return fake->GetDeviceById(f, i, o);
    }
    int PropertyControl(EndpointDescription e, const wchar_t* n, void** v, void** i,
                        int op) override {
      return fake->PropertyControl(e, n, v, i, op);
    }
    std::shared_ptr<FakeConfLib> fake;
  };

  FakeConfLib* lib = nullptr;
  std::unique_ptr<AudioSdkBridge> bridge;
  CHs6533Profiledata doc;
  FakeVoiceView voice;
  FakeMagicView magic;
  // Declared last, so it is destroyed before the document, bridge and page fakes it refers to.
  std::unique_ptr<HeadsetAudio> audio;
  std::vector<std::string> messages;
  int saves = 0;
};

// Preset types are 1-based: type 1 reads row 0 of the table.
std::vector<int32_t> Row(int type) {
  const auto& r = EqPresetTable()[size_t(type - 1)];
  return {r.begin(), r.end()};
}

TEST(HeadsetAudio, PresetChoice) {
  struct Case {
    int type;
    bool acts;
  };
  // Types 1, 5 and 12 act; 0, 14 and -1 must neither write nor save.
  for (const Case c : {Case{5, true}, Case{1, true}, Case{12, true}, Case{0, false},
                       Case{14, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.type);
    Rig rig;
    rig.audio->InitAudio();
    // The writes made by InitAudio are cleared, so only the preset choice's writes are checked.
    rig.lib->writes.clear();
    rig.audio->SelectEqPreset(c.type);
    if (!c.acts) {
      EXPECT_TRUE(rig.lib->writes.empty());
      EXPECT_EQ(rig.saves, 0);
      continue;
    }
    const std::vector<int32_t> row = Row(c.type);
    EXPECT_EQ(rig.audio->Bands(), row);
    EXPECT_EQ(rig.audio->Settings().EqType, c.type);
    EXPECT_EQ(rig.voice.eqChoice, c.type);
    EXPECT_FALSE(rig.voice.customEnabled);
    ASSERT_NE(rig.lib->LastWrite(L"Enable_EQ_GFX"), nullptr);
    EXPECT_EQ(rig.lib->LastWrite(L"Enable_EQ_GFX")->asInt, 1);
    for (int i = 0; i < 10; ++i) {
      // Slider names are 1-based: band 0 is EQ_Slider1.
      const FakeWrite* w = rig.lib->LastWrite(L"EQ_Slider" + std::to_wstring(i + 1));
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->type, kRenderType);
      EXPECT_EQ(w->asInt, row[size_t(i)]);
      EXPECT_EQ(rig.voice.bands[size_t(i)], row[size_t(i)]);
    }
    EXPECT_EQ(rig.doc.GetHeadsetSystemSettings().EqType, c.type);
    EXPECT_EQ(rig.doc.GetEqBands(c.type), row);
    EXPECT_EQ(rig.saves, 1);
  }
}

// Moving band 4 under preset 3 switches to custom type 13 and clears the name edit and the
// selection. The slider is written at once, but nothing is saved, and the document still says 3.
TEST(HeadsetAudio, BandMovedUnderPresetBecomesCustomAndIsStoredOnlyBySave) {
  Rig rig;
  rig.audio->InitAudio();
  rig.audio->SelectEqPreset(3);
  const int savesBefore = rig.saves;
  rig.voice.edit = "left over";
  // Page band 4 goes to library property EQ_Slider5.
  rig.voice.bands[4] = 9;
  rig.audio->SetEqBand(4);
  EXPECT_EQ(rig.audio->Settings().EqType, 13);
  EXPECT_EQ(rig.voice.eqChoice, 13);
  EXPECT_TRUE(rig.voice.customEnabled);
  EXPECT_EQ(rig.voice.edit, "");
  EXPECT_EQ(rig.voice.selected, -1);
  EXPECT_EQ(rig.lib->LastWrite(L"EQ_Slider5")->asInt, 9);
  EXPECT_EQ(rig.saves, savesBefore);
  EXPECT_EQ(rig.doc.GetHeadsetSystemSettings().EqType, 3);
}

TEST(HeadsetAudio, SaveCustomEq) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    int selected;
    int result;
  };
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back("eq" + std::to_string(i));
  const Case cases[] = {
      {"", {}, -1, -1},                  // no name and nothing selected
      {"", {"Mine"}, 0, 1},              // no name: the selected setting takes the sliders
      {"MINE", {"Mine"}, -1, 0},         // same name without case
      {"Twenty-first", twenty, -1, -1},  // at most twenty
      {"Second", {"Mine"}, -1, 1},       // appended and selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.audio->InitAudio();
    rig.voice.names = c.existing;
    rig.voice.selected = c.selected;
    rig.voice.edit = c.name;
    // Bands -3 to 6 make the stored values easy to recognise.
    for (int i = 0; i < 10; ++i) rig.voice.bands[size_t(i)] = i - 3;
    EXPECT_EQ(rig.audio->SaveCustomEq(), c.result);
    if (c.result != 1) {
      EXPECT_EQ(rig.saves, 0);
      EXPECT_EQ(rig.voice.names, c.existing);
      continue;
    }
    // A named save appends, so with {"Mine"} present the new entry is index 1; a save without a
    // name overwrites the selected entry.
    const int index = c.name[0] ? int(c.existing.size()) : c.selected;
    EXPECT_EQ(rig.audio->Settings().CustomEqSeletIndex, index);
    EXPECT_EQ(rig.doc.GetCustomEqBands(index),
              (std::vector<int32_t>{-3, -2, -1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rig.saves, 1);
    if (c.name[0]) {
      EXPECT_EQ(rig.voice.names.back(), c.name);
      EXPECT_EQ(rig.voice.selected, index);
      EXPECT_EQ(rig.voice.edit, "");
      EXPECT_EQ(rig.doc.GetCustomEqNames().back(), c.name);
    }
  }
}

// Names and their bands stay paired when one is deleted; the last one gone gives preset 1.
TEST(HeadsetAudio, DeleteCustomEq) {
  struct Case {
    int count;
    int remove;
    std::vector<std::string> names;
    int eqType;
  };
  for (const Case& c : {Case{3, 0, {"b", "c"}, 13}, Case{3, 1, {"a", "c"}, 13},
                        Case{3, 2, {"a", "b"}, 13}, Case{1, 0, {}, 1}}) {
    SCOPED_TRACE(c.remove);
    Rig rig;
    rig.audio->InitAudio();
    rig.audio->SelectEqPreset(13);
    const char* all[] = {"a", "b", "c"};
    for (int k = 0; k < c.count; ++k) {
      // Entry k gets bands k*10 to k*10+9, so "b" starts at 10; the loop below maps each remaining
      // name back to its first band.
      for (int i = 0; i < 10; ++i) rig.voice.bands[size_t(i)] = k * 10 + i;
      rig.voice.edit = all[k];
      ASSERT_EQ(rig.audio->SaveCustomEq(), 1);
    }
    rig.voice.selected = c.remove;
    rig.audio->DeleteCustomEq();
    EXPECT_EQ(rig.voice.names, c.names);
    EXPECT_EQ(rig.doc.GetCustomEqNames(), c.names);
    EXPECT_EQ(rig.audio->Settings().EqType, c.eqType);
    for (size_t k = 0; k < c.names.size(); ++k) {
      const int original = c.names[k][0] - 'a';
      EXPECT_EQ(rig.doc.GetCustomEqBands(int(k))[0], original * 10) << c.names[k];
    }
    // After the shift, the last slot of the old count must hold zeros.
    EXPECT_EQ(rig.doc.GetCustomEqBands(c.count - 1), std::vector<int32_t>(10, 0));
    if (c.names.empty()) {
      EXPECT_EQ(rig.voice.eqChoice, 1);
      EXPECT_FALSE(rig.voice.customEnabled);
      EXPECT_EQ(rig.audio->Bands(), rig.doc.GetEqBands(1));
    } else {
      EXPECT_EQ(rig.voice.selected, 0);
      EXPECT_EQ(rig.audio->Settings().CustomEqSeletIndex, 0);
    }
  }
}

TEST(HeadsetAudio, VoiceSelectionAndFeatureBit) {
  struct Case {
    std::wstring features;
    std::wstring selection;
    int magicType;
    int magicEnable;
    bool unavailable;
  };
  // The library's selection is one below the page's voice: "2" reads as type 3, and SelectVoice(3)
  // below writes 2; "4" reads as 0. With feature 65536 the changer is unavailable and MagicEnable
  // stays 0, even though Enable_MAGICVOICE is "1".
  for (const Case& c : {Case{L"131072,0,0,0,0,0,0", L"2", 3, 1, false},
                        Case{L"131072,0,0,0,0,0,0", L"4", 0, 1, false},
                        Case{L"65536,0,0,0,0,0,0", L"0", 1, 0, true}}) {
    SCOPED_TRACE(c.selection);
    Rig rig(c.features);
    rig.lib->values[{kCaptureType, L"MagicVoice_Selection"}] = c.selection;
    rig.lib->values[{kCaptureType, L"Enable_MAGICVOICE"}] = L"1";
    rig.audio->InitAudio();
    EXPECT_EQ(rig.audio->Settings().MagicType, c.magicType);
    EXPECT_EQ(rig.audio->Settings().MagicEnable, c.magicEnable);
    EXPECT_EQ(rig.magic.unavailable, c.unavailable);
  }
  Rig rig;
  rig.audio->InitAudio();
  rig.audio->SelectVoice(3);
  EXPECT_EQ(rig.lib->LastWrite(L"MagicVoice_Selection")->asInt, 2);
  EXPECT_EQ(rig.magic.voice, 3);
  EXPECT_EQ(rig.doc.GetHeadsetSystemSettings().MagicType, 3);
  // Toggling reads the page's state, so with it on the changer is enabled and mic echo turned off.
  rig.magic.on = true;
  rig.audio->ToggleVoiceChanger();
  EXPECT_EQ(rig.lib->LastWrite(L"Enable_MAGICVOICE")->asInt, 1);
  EXPECT_EQ(rig.lib->LastWrite(L"Enable_MICECHO")->asInt, 0);
}

TEST(HeadsetAudio, LevelsAreWrittenAsHundredthsAndReadBackTruncated) {
  Rig rig;
  // 0.559999 × 100 = 55.9999 is truncated to 55; 0.25 against a maximum of 100 gives 25, and an
  // AAMuteControl of 1 gives MicMoniterSelect 0.
  rig.lib->values[{kCaptureType, L"VolumeScalarControl"}] = L"0.559999";
  rig.lib->values[{kCaptureType, L"GetAAMaxVol"}] = L"100";
  rig.lib->values[{kCaptureType, L"AAVolumeScalarControl"}] = L"0.25";
  rig.lib->values[{kCaptureType, L"AAMuteControl"}] = L"1";
  rig.audio->InitAudio();
  EXPECT_EQ(rig.audio->Settings().MicInValue, 55);
  EXPECT_EQ(rig.audio->Settings().MicMoniterValue, 25);
  EXPECT_EQ(rig.audio->Settings().MicMoniterSelect, 0);
  rig.voice.micLevel = 37;
  rig.audio->SetMicVolume();
  const FakeWrite* w = rig.lib->LastWrite(L"VolumeScalarControl");
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->asFloat, 0.37f);
  // The mic level is written with index word -1 and the monitor level with 0, both as a float in
  // hundredths: 37 becomes 0.37.
  EXPECT_EQ(w->index[0], -1);
  EXPECT_EQ(rig.doc.GetHeadsetSystemSettings().MicInValue, 37);
  rig.voice.monitorLevel = 80;
  rig.audio->SetMonitorVolume();
  EXPECT_FLOAT_EQ(rig.lib->LastWrite(L"AAVolumeScalarControl")->asFloat, 0.8f);
  EXPECT_EQ(rig.lib->LastWrite(L"AAVolumeScalarControl")->index[0], 0);
}

// A mute that the library refuses changes neither the flag, the settings nor the page.
TEST(HeadsetAudio, MuteFlipsOnlyOnSuccess) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Rig rig;
    rig.lib->values[{kCaptureType, L"MuteControl"}] = L"0";
    rig.audio->InitAudio();
    ASSERT_EQ(rig.audio->MicMute(), 0);
    // The page shows the new choice before the toggle. On failure the page is set back to on,
    // MicInSelect stays 1 and nothing is saved.
    rig.voice.micOn = false;  // the option the user just clicked
    if (fails) rig.lib->failing.insert(L"MuteControl");
    rig.audio->ToggleMicMute();
    EXPECT_EQ(rig.audio->MicMute(), fails ? 0 : 1);
    EXPECT_EQ(rig.audio->Settings().MicInSelect, fails ? 1 : 0);
    EXPECT_EQ(rig.voice.micOn, fails);
    EXPECT_EQ(rig.saves, fails ? 0 : 1);
  }
}

TEST(HeadsetAudio, DefaultsWrittenOnlyForPropertiesThatCannotBeRead) {
  // MuteControl can be read, so it is never written. VirtualSurroundEffectControl and
  // AAVolumeControl have no stored values, so their defaults are written, with the index words
  // shown.
  Rig rig;
  rig.lib->values[{kCaptureType, L"MuteControl"}] = L"1";
  rig.audio->InitAudio();
  for (const FakeWrite& w : rig.lib->writes) EXPECT_NE(w.name, L"MuteControl");
  const FakeWrite* surround = rig.lib->LastWrite(L"VirtualSurroundEffectControl");
  ASSERT_NE(surround, nullptr);
  EXPECT_EQ(surround->index, (std::vector<int32_t>{4, -1, 0}));
  EXPECT_EQ(surround->type, kRenderType);
  ASSERT_NE(rig.lib->LastWrite(L"AAVolumeControl"), nullptr);
  EXPECT_EQ(rig.lib->LastWrite(L"AAVolumeControl")->index[0], 0);
}

TEST(HeadsetAudio, NoLibraryLeavesThePagesInert) {
  CHs6533Profiledata doc;
  // A factory that returns no library leaves both pages marked unavailable. A null save callback
  // is accepted on this path.
  AudioSdkBridge bridge([] { return nullptr; }, nullptr);
  HeadsetAudio audio(bridge, doc, nullptr);
  FakeVoiceView voice;
  FakeMagicView magic;
  audio.SetViews(&voice, &magic);
  audio.InitAudio();
  EXPECT_TRUE(voice.unavailable);
  EXPECT_TRUE(magic.unavailable);
  EXPECT_FALSE(audio.Available());
}

}  // namespace
}  // namespace tr527::audio
