// Our library against a private sound server: the headset's actions change the server's
// filters, default sink, voice source and microphone as the user asked, and nothing of ours
// outlives the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "audio/headset_audio.h"
#include "audio/linux_conf_lib.h"
#include "fake_views.h"
#include "profiles/hs6533_profiledata.h"
#include "support/pulse_test_server.h"

namespace tr527::audio {
namespace {

using test_support::PulseTestServer;

class PulseFiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(
        server_.Start({"module-null-sink sink_name=other_out",
                       "module-null-sink sink_name=hs_out sink_properties='device.vendor.id=0c76 "
                       "device.product.id=1630'",
                       "module-null-sink sink_name=hs_in",
                       "module-remap-source source_name=hs_mic master=hs_in.monitor "
                       "source_properties='device.vendor.id=0c76 device.product.id=1630'"},
                      &error))
        << error;
    setenv("PULSE_SERVER", server_.Server().c_str(), 1);
  }
  void TearDown() override { unsetenv("PULSE_SERVER"); }

  std::string Modules() const { return server_.PactlOutput("list modules short"); }

  PulseTestServer server_;
};

TEST_F(PulseFiltersTest, HeadsetActionsChangeTheServer) {
  // A filter of an earlier run that ended without removing it.
  ASSERT_EQ(server_.Pactl("load-module module-null-sink sink_name=tr527_headset_eq_1 >/dev/null"),
            0);
  server_.Pactl("set-default-sink other_out");
  LinuxConfLib* lib = nullptr;
  auto bridge = std::make_unique<AudioSdkBridge>(
      [&lib]() -> std::unique_ptr<AudioConfLib> {
        auto made = LinuxConfLib::Create(nullptr);
        lib = made.get();
        return made;
      },
      nullptr);
  CHs6533Profiledata doc;
  HeadsetAudio audio(*bridge, doc, nullptr);
  test::FakeVoiceView voice;
  test::FakeMagicView magic;
  audio.SetViews(&voice, &magic);
  audio.InitAudio();
  ASSERT_NE(lib, nullptr);
  ASSERT_TRUE(audio.Available());
  EXPECT_FALSE(magic.unavailable);
  lib->Flush();
  EXPECT_EQ(Modules().find("tr527_headset_eq_1"), std::string::npos);

  audio.SelectEqPreset(1);
  lib->Flush();
  std::string modules = Modules();
  EXPECT_NE(modules.find("master=hs_out plugin=caps label=Eq10X2 control=7,11,2,-3,-1,4,9,12,9,5"),
            std::string::npos)
      << modules;
  EXPECT_EQ(server_.PactlOutput("get-default-sink").rfind("tr527_headset_eq", 0), 0u);

  voice.bands[9] = -6;
  audio.SetEqBand(9);
  lib->Flush();
  modules = Modules();
  EXPECT_NE(modules.find("control=7,11,2,-3,-1,4,9,12,9,-6"), std::string::npos) << modules;
  EXPECT_EQ(server_.PactlOutput("list sinks short").find("control=7,11,2,-3,-1,4,9,12,9,5"),
            std::string::npos);

  magic.on = true;
  audio.ToggleVoiceChanger();
  audio.SelectVoice(2);
  lib->Flush();
  EXPECT_NE(server_.PactlOutput("list sources short").find(kVoiceSource), std::string::npos);
  EXPECT_NE(Modules().find("label=pitchScale control=1.5"), std::string::npos) << Modules();
  magic.on = false;
  audio.ToggleVoiceChanger();
  lib->Flush();
  EXPECT_EQ(server_.PactlOutput("list sources short").find(kVoiceSource), std::string::npos);

  voice.micLevel = 37;
  audio.SetMicVolume();
  audio.ToggleMicMute();
  lib->Flush();
  const std::string volume = server_.PactlOutput("get-source-volume hs_mic");
  EXPECT_NE(volume.find("37%"), std::string::npos) << volume;
  EXPECT_NE(server_.PactlOutput("get-source-mute hs_mic").find("yes"), std::string::npos);

  bridge.reset();  // the library goes, and our filters with it
  EXPECT_EQ(Modules().find("tr527_"), std::string::npos) << Modules();
  EXPECT_EQ(server_.PactlOutput("get-default-sink"), "other_out\n");
}

TEST_F(PulseFiltersTest, NoServerMeansNoLibrary) {
  setenv("PULSE_SERVER", "unix:/nonexistent/tr527-no-server", 1);
  EXPECT_EQ(LinuxConfLib::Create(nullptr, std::chrono::milliseconds(500)), nullptr);
}

}  // namespace
}  // namespace tr527::audio
