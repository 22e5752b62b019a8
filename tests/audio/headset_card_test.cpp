// The headset's card: found by its USB parent in a sysfs tree, and its mixer driven through
// the library's properties (a fake mixer: no sound card here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/alsa_headset_mixer.h"
#include "audio/audio_sdk_bridge.h"
#include "audio/linux_conf_lib.h"
#include "support/pulse_test_server.h"

namespace tr527::audio {
namespace {

namespace fs = std::filesystem;

// One simulated sound card; a null vendor or product leaves that id file unwritten, so the card
// has no USB parent carrying ids.
struct Card {
  int number;
  const char* vendor;
  const char* product;
};

// sysfs shape: class/sound/cardN/device → devices/usbN/N-1/N-1:1.0 (the interface); the USB
// device with idVendor and idProduct is the interface's parent.
fs::path MakeSysfs(const std::vector<Card>& cards) {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; each call gives
  // a fresh folder.
  char pattern[] = "/tmp/tr527-sysfs-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  for (const Card& c : cards) {
    const std::string n = std::to_string(c.number);
    // For card 2 the USB device is root/devices/usb2/2-1 and its interface is
    // root/devices/usb2/2-1/2-1:1.0.
    const fs::path usb = root / "devices" / ("usb" + n) / (n + "-1");
    fs::create_directories(usb / (n + "-1:1.0"));
    if (c.vendor) std::ofstream(usb / "idVendor") << c.vendor << "\n";
    if (c.product) std::ofstream(usb / "idProduct") << c.product << "\n";
    const fs::path card = root / "class" / "sound" / ("card" + n);
    fs::create_directories(card);
    // The card's device link names the interface, so the lookup has to climb to the link target's
    // parent to reach idVendor and idProduct.
    fs::create_directory_symlink(usb / (n + "-1:1.0"), card / "device");
  }
  // Made even with no cards, so the empty case gives an empty class/sound folder rather than a
  // missing one.
  fs::create_directories(root / "class" / "sound");
  return root;
}

TEST(HeadsetCard, FoundByItsUsbParentOnly) {
  struct Case {
    const char* what;
    std::vector<Card> cards;
    std::optional<int> expected;
  };
  // Expected is the matching card number, or nullopt for no match; the upper-case case shows ids
  // are compared without regard to case.
  const Case cases[] = {
      {"headset among others", {{0, "8086", "a170"}, {2, "0c76", "1630"}, {3, "0c76", "1631"}}, 2},
      {"upper-case ids", {{1, "0C76", "1630"}}, 1},
      {"same maker, other product", {{1, "0c76", "1631"}}, std::nullopt},
      {"no USB parent", {{1, nullptr, nullptr}}, std::nullopt},
      {"no cards", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own tree and removes it afterwards, so no case sees another's cards.
    const fs::path root = MakeSysfs(c.cards);
    EXPECT_EQ(FindHeadsetCard(root), c.expected);
    fs::remove_all(root);
  }
  // A root that does not exist has to yield nullopt; an exception would fail the test.
  EXPECT_EQ(FindHeadsetCard("/nonexistent/sysfs"), std::nullopt);
}

// Every level and mute flag lives in Shared, so the test can still read what the library wrote
// after the bridge has taken ownership of the mixer.
struct FakeMixer : HeadsetMixer {
  struct Shared {
    double capture = 0.5, monitor = 0.2;
    bool captureMuted = false, monitorMuted = false;
    bool hasMonitor = true;
  };
  explicit FakeMixer(std::shared_ptr<Shared> s) : s(std::move(s)) {}
  std::optional<MixerRange> CaptureRange() override { return MixerRange{0, 127, 1}; }
  std::optional<double> CaptureLevel() override { return s->capture; }
  // The comma operator stores the value and then returns true, so every write succeeds.
  bool SetCaptureLevel(double v) override { return s->capture = v, true; }
  std::optional<bool> CaptureMuted() override { return s->captureMuted; }
  bool SetCaptureMuted(bool m) override { return s->captureMuted = m, true; }
  std::optional<MixerRange> MonitorRange() override {
    // Without a monitor there is no range; the test expects the monitor properties to be
    // unreadable then and their writes to fail.
    if (!s->hasMonitor) return std::nullopt;
    return MixerRange{0, 31, 1};
  }
  std::optional<double> MonitorLevel() override { return s->monitor; }
  bool SetMonitorLevel(double v) override { return s->monitor = v, true; }
  std::optional<bool> MonitorMuted() override { return s->monitorMuted; }
  bool SetMonitorMuted(bool m) override { return s->monitorMuted = m, true; }
  std::shared_ptr<Shared> s;
};

TEST(HeadsetCard, MixerThroughTheLibrary) {
  test_support::PulseTestServer server;
  std::string error;
  // The sink carries the same vendor and product properties as the headset's USB ids, so the
  // library takes it as the headset's endpoint.
  ASSERT_TRUE(server.Start({"module-null-sink sink_name=hs_out "
                            "sink_properties='device.vendor.id=0c76 device.product.id=1630'"},
                           &error))
      << error;
  // The last argument, 1, overwrites any PULSE_SERVER already set, so the library's connections
  // reach only this private server.
  setenv("PULSE_SERVER", server.Server().c_str(), 1);
  for (const bool hasMonitor : {true, false}) {
    SCOPED_TRACE(hasMonitor);
    auto shared = std::make_shared<FakeMixer::Shared>();
    shared->hasMonitor = hasMonitor;
    // This raw pointer is set by the factory so the test can call Flush; the bridge owns the
    // library.
    LinuxConfLib* lib = nullptr;
    AudioSdkBridge bridge(
        [&]() -> std::unique_ptr<AudioConfLib> {
          auto made =
              LinuxConfLib::Create([shared] { return std::make_unique<FakeMixer>(shared); });
          lib = made.get();
          return made;
        },
        nullptr);
    ASSERT_EQ(bridge.LoadAudioLibrary(), 1);
    bridge.Library()->CreateDeviceList();
    bridge.SelectAudioEndpoints();
    ASSERT_EQ(bridge.capture.Type(), 2u);
    // 0.5 is Shared's default capture level, so the read reaches the mixer.
    EXPECT_DOUBLE_EQ(*bridge.ReadNumber(bridge.capture, L"VolumeScalarControl", -1), 0.5);
    EXPECT_EQ(bridge.Read(bridge.capture, L"GetAAMaxVol").has_value(), hasMonitor);
    EXPECT_TRUE(bridge.WriteFloat(bridge.capture, L"VolumeScalarControl", 0.37f, -1));
    EXPECT_TRUE(bridge.WriteInt(bridge.capture, L"MuteControl", 1));
    EXPECT_EQ(bridge.WriteFloat(bridge.capture, L"AAVolumeScalarControl", 0.8f, 0), hasMonitor);
    EXPECT_EQ(bridge.WriteInt(bridge.capture, L"AAMuteControl", 1), hasMonitor);
    // Out of range levels are held to the scale.
    EXPECT_TRUE(bridge.WriteFloat(bridge.capture, L"VolumeScalarControl", 7.0f, -1));
    // Shared is checked only after Flush, which the test relies on to bring the writes to the
    // mixer.
    lib->Flush();
    EXPECT_DOUBLE_EQ(shared->capture, 1.0);
    EXPECT_TRUE(shared->captureMuted);
    // EXPECT_NEAR because 0.8f widened to double is not exactly 0.8; without a monitor the level
    // keeps Shared's default of 0.2.
    EXPECT_NEAR(shared->monitor, hasMonitor ? 0.8 : 0.2, 1e-6);
    EXPECT_EQ(shared->monitorMuted, hasMonitor);
  }
  // Unset so later tests do not reach this server after it has stopped.
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace tr527::audio
