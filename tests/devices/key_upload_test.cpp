// Macros and key tables written to the simulated keyboard and mouse over the virtual bus:
// afterwards the device holds exactly the images, and failures stop what must not follow.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>

#include "devices/family_devices.h"
#include "devices/mouse_device.h"
#include "devices/shoot_upload.h"
#include "devices/ui_queue.h"
#include "macros/device_images.h"
#include "macros/gun_patterns.h"
#include "macros/macro_library.h"
#include "sim/sim_test_support.h"

namespace tr527 {
namespace {

using Bytes = std::vector<uint8_t>;
using sim::Family;
using sim::LinkKind;

// Builds n deterministic events. The second field is (seed + i) & 0xFF, the third alternates
// starting with true, and the fourth is 20 * i + seed. For example, Steps(3, 1) gives second
// fields 1, 2, 3 and fourth fields 1, 21, 41.
std::vector<macros::MacroEvent> Steps(int n, int seed) {
  std::vector<macros::MacroEvent> s;
  for (int i = 0; i < n; ++i) s.push_back({10, (seed + i) & 0xFF, i % 2 == 0, 20 * i + seed});
  return s;
}

class KeyUpload : public ::testing::Test {
 protected:
  // Points XDG_DATA_HOME into a folder beside the bus folder so macro libraries land in a per-test
  // place, keeping the old value to restore in TearDown. Streaming is turned off on both devices.
  void SetUp() override {
    ASSERT_FALSE(bus_.folder().empty());
    if (const char* old = getenv("XDG_DATA_HOME")) oldData_ = old;
    setenv("XDG_DATA_HOME", (bus_.folder() + "-data").c_str(), 1);
    for (CQuilletFamilyDevice* d : {static_cast<CQuilletFamilyDevice*>(&keyboard_),
                                    static_cast<CQuilletFamilyDevice*>(&mouse_)}) {
      d->SetUiPoster(ui_.Poster());
      d->SetStreamingEnabled(0);
    }
    keyboard_.SetDeviceFolder("keyboard");
    mouse_.SetDeviceFolder("mouse");
  }
  // Stops both devices' workers before the environment is restored.
  void TearDown() override {
    keyboard_.StopWorkers();
    mouse_.StopWorkers();
    if (oldData_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
  }
  CQuilletFamilyDevice& Device(Family f) {
    return f == Family::kKeyboard ? static_cast<CQuilletFamilyDevice&>(keyboard_) : mouse_;
  }
  // Plugs the device on one link, opens its channel there and runs its start.
  sim::SimDevice& Start(Family f, LinkKind link) {
    // Cable opens the wired link with mode 1 and the receiver opens the wireless link with mode 2.
    // The light thread that the start leaves running is then stopped.
    EXPECT_TRUE(sim_.Plug(
        f, link == LinkKind::kCable ? sim::LinkChoice::kCable : sim::LinkChoice::kReceiver));
    sim::SimDevice& device = sim_.device(f);
    CQuilletFamilyDevice& d = Device(f);
    auto& ch = d.CommandChannel();
    auto& l = link == LinkKind::kCable ? ch.WiredLink() : ch.WirelessLink();
    EXPECT_TRUE(l.Open(sim::testing::InterfacePath(device, link, 4), true, true));
    ch.SetWirelessMode(link == LinkKind::kCable ? 1 : 2);
    ch.SetOpen(true);
    d.StartDevice();
    ui_.RunAll(d);
    d.StopLightThread();
    return device;
  }
  // Checks that the upload is accepted and running, then drains the UI queue until it ends. got
  // stays empty if the callback never ran, which callers catch with ASSERT_TRUE(r).
  std::optional<KeyUploadResult> Upload(CQuilletFamilyDevice& d) {
    std::optional<KeyUploadResult> got;
    EXPECT_TRUE(d.UploadKeys([&](const KeyUploadResult& r) { got = r; }));
    EXPECT_TRUE(d.UploadRunning());
    ui_.RunAll(d);
    EXPECT_FALSE(d.UploadRunning());
    return got;
  }
  // A library of macros with these step counts.
  void MakeLibrary(CQuilletFamilyDevice& d, std::initializer_list<int> sizes) {
    // Existing macros are loaded first and new ones appended, with seeds 1, 2, 3 in order, so
    // macro i of a fresh library holds Steps(sizes[i], i + 1).
    macros::MacroLibrary lib(d.MacroFolder());
    lib.Load();
    int seed = 1;
    for (int n : sizes) {
      int index = -1;
      ASSERT_EQ(lib.Add(&index), macros::LibraryResult::kOk);
      ASSERT_EQ(lib.SaveEvents(index, Steps(n, seed++)), macros::LibraryResult::kOk);
    }
  }
  // Copies the key's record, replaces only the assignment and stores it. The key must be below
  // KeyList().size().
  void Assign(CQuilletFamilyDevice& d, int key, KeyAssignment a) {
    std::vector<KeyRecord> keys = d.KeyList();
    ASSERT_LT(static_cast<size_t>(key), keys.size());
    KeyRecord k = keys[static_cast<size_t>(key)];
    k.assignment = a;
    ASSERT_TRUE(d.StoreKey(key, k));
  }
  // Returns -1 for a key that KeySlotList does not list.
  static int SlotOf(CQuilletFamilyDevice& d, int key) {
    for (const auto& [k, s] : d.KeySlotList())
      if (k == key) return s;
    return -1;
  }
  // Counts request frames whose byte 3, the command, matches. Frames of three bytes or fewer are
  // skipped.
  static size_t CountRequests(sim::SimDevice& device, uint8_t command) {
    size_t n = 0;
    for (const auto& e : device.Trace())
      if (e.kind == sim::TraceKind::kRequest && e.bytes.size() > 3 && e.bytes[3] == command) ++n;
    return n;
  }

  // bus_ comes first because variable_ and sim_ are built from its folder.
  sim::testing::TempBus bus_;
  sim::testing::BusVariable variable_{bus_.folder()};
  sim::Simulator sim_{bus_.folder()};
  std::string oldData_;
  UiQueue ui_;
  CQuilletKeyboardDevice keyboard_;
  CQuilletMouseDevice mouse_;
};

TEST_F(KeyUpload, TheDeviceHoldsExactlyTheImages) {
  struct Case {
    Family family;
    LinkKind link;
  };
  const Case cases[] = {{Family::kKeyboard, LinkKind::kCable},
                        {Family::kKeyboard, LinkKind::kReceiver},
                        {Family::kMouse, LinkKind::kCable},
                        {Family::kMouse, LinkKind::kReceiver}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.family == Family::kKeyboard ? "keyboard" : "mouse") +
                 (tc.link == LinkKind::kCable ? " cable" : " receiver"));
    sim::SimDevice& device = Start(tc.family, tc.link);
    CQuilletFamilyDevice& d = Device(tc.family);
    MakeLibrary(d, {3, 4, 5});
    // Keys 1 and 3 on library macro 2, key 4 on macro 0 repeated, key 5 on a macro the
    // library lacks, key 6 a plain function.
    Assign(d, 1, {0x70, 2, 1});
    Assign(d, 3, {0x70, 2, 3});
    Assign(d, 4, {0x71, 0, 9});
    Assign(d, 5, {0x70, 7, 0});
    Assign(d, 6, {0x30, 0xCD, 0x00});
    // Snapshot of the device table before the upload, used to check its size and to count changed
    // bytes.
    const Bytes before = device.Bytes(sim::Memory::kKeyTable);

    // A macros result of 0 and a keyTable result of 1 are what a successful upload reports in
    // these tests.
    const auto r = Upload(d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->macros, 0);
    EXPECT_EQ(r->keyTable, 1);

    // Only used macros are sent, in order of first use and renumbered. Key 1 uses macro 2
    // (Steps(5, 3)), which becomes 0. Key 4 uses macro 0 (Steps(3, 1)), which becomes 1. That is
    // why the slots read 0x70 0 1 and 0x71 1 9.
    const Bytes image = macros::BuildMacroImage({Steps(5, 3), Steps(3, 1)});
    const Bytes area = device.Bytes(sim::Memory::kMacros);
    ASSERT_GE(area.size(), image.size());
    EXPECT_EQ(Bytes(area.begin(), area.begin() + static_cast<ptrdiff_t>(image.size())), image);

    const Bytes table = device.Bytes(sim::Memory::kKeyTable);
    ASSERT_EQ(table.size(), before.size());
    EXPECT_EQ(table, r->table);
    // Each slot holds a three-byte triple starting at 3 * s.
    auto slot = [&](int key) {
      const int s = SlotOf(d, key);
      EXPECT_GE(s, 0) << key;
      return Bytes(table.begin() + 3 * s, table.begin() + 3 * s + 3);
    };
    EXPECT_EQ(slot(1), (Bytes{0x70, 0, 1}));
    EXPECT_EQ(slot(3), (Bytes{0x70, 0, 3}));
    EXPECT_EQ(slot(4), (Bytes{0x71, 1, 9}));
    // Key 5 names macro 7, which a three-macro library lacks, so it gets its default assignment.
    const KeyAssignment def5 = d.KeyList()[5].defaultAssignment;
    EXPECT_EQ(slot(5), (Bytes{def5.type, def5.code, def5.param}));
    EXPECT_EQ(slot(6), (Bytes{0x30, 0xCD, 0x00}));
    // Every other slot keeps the device's own bytes.
    size_t changed = 0;
    // Five keys changed at three bytes each bounds the changed bytes at 15.
    for (size_t i = 0; i < table.size(); ++i) changed += table[i] != before[i];
    EXPECT_LE(changed, 5u * 3);

    // The device keeps its memory over a replug: give the next case its factory keys.
    ASSERT_TRUE(device.Poke(sim::Memory::kKeyTable, 0, before));
    // Closes the channel and both links before unplugging so the next case opens fresh. Removing
    // the macro folder makes the next MakeLibrary start from an empty library.
    d.CommandChannel().SetOpen(false);
    d.CommandChannel().WiredLink().Close();
    d.CommandChannel().WirelessLink().Close();
    sim_.Unplug(tc.family);
    std::error_code ec;
    std::filesystem::remove_all(d.MacroFolder(), ec);
  }
}

TEST_F(KeyUpload, FailuresStopWhatMustNotFollow) {
  struct Case {
    const char* what;
    Family family;
    LinkKind link;
    std::initializer_list<int> library;
    bool assignMacros;
    int areaUnits;  // byte 6 of the information block; -1 as the device has it
    int slots;      // byte 5; -1 as the device has it
    std::optional<sim::Fault> fault;
    bool switchedOff;
    int wantMacros;
    int wantKeyTable;
    size_t wantMacroWrites;
    size_t wantKeyWrites;
  };
  const Case cases[] = {
      // 16 + 12 + 120 = 148 bytes in a 128-byte area: 6, and nothing written.
      {"area too small",
       Family::kKeyboard,
       LinkKind::kCable,
       {10, 20},
       true,
       1,
       -1,
       std::nullopt,
       false,
       6,
       0,
       0,
       0},
      {"no macro used",
       Family::kKeyboard,
       LinkKind::kCable,
       {10},
       false,
       -1,
       -1,
       std::nullopt,
       false,
       0,
       1,
       0,
       1},
      {"macro write refused",
       Family::kKeyboard,
       LinkKind::kCable,
       {2, 2},
       true,
       -1,
       -1,
       sim::Fault{sim::FaultKind::kRejected, 1, 0x15},
       false,
       -1,
       0,
       1,
       0},
      {"key table write refused",
       Family::kMouse,
       LinkKind::kCable,
       {2},
       true,
       -1,
       -1,
       sim::Fault{sim::FaultKind::kRejected, 1, 0x09},
       false,
       0,
       0,
       1,
       1},
      {"mouse switched off behind its receiver",
       Family::kMouse,
       LinkKind::kReceiver,
       {2},
       true,
       -1,
       -1,
       std::nullopt,
       true,
       0,
       0,
       0,
       0},
      // 3 x 200 bytes do not fit a 512-byte table.
      {"more slots than a table holds",
       Family::kKeyboard,
       LinkKind::kCable,
       {2},
       false,
       -1,
       200,
       std::nullopt,
       false,
       0,
       0,
       0,
       0},
  };
  // Each case restores the info block, faults, power and key table at its end so the next case
  // starts from the factory device.
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    sim::SimDevice& device = Start(tc.family, tc.link);
    CQuilletFamilyDevice& d = Device(tc.family);
    MakeLibrary(d, tc.library);
    if (tc.assignMacros) {
      // Key 0 takes macro 0 and key 2 the last library macro. With a one-macro library both point
      // to macro 0.
      Assign(d, 0, {0x70, 0, 0});
      Assign(d, 2, {0x71, static_cast<uint8_t>(tc.library.size() - 1), 2});
    }
    const Bytes infoBefore = device.Bytes(sim::Memory::kInfo);
    if (tc.areaUnits >= 0) {
      ASSERT_TRUE(device.Poke(sim::Memory::kInfo, 6, {static_cast<uint8_t>(tc.areaUnits)}));
    }
    if (tc.slots >= 0) {
      ASSERT_TRUE(device.Poke(sim::Memory::kInfo, 5, {static_cast<uint8_t>(tc.slots)}));
    }
    if (tc.fault) device.AddFault(*tc.fault);
    if (tc.switchedOff) device.SetSwitchedOn(false);
    const Bytes macrosBefore = device.Bytes(sim::Memory::kMacros);
    const Bytes keysBefore = device.Bytes(sim::Memory::kKeyTable);
    // Clearing the trace makes the request counts cover only the upload.
    device.ClearTrace();

    const auto r = Upload(d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->macros, tc.wantMacros);
    EXPECT_EQ(r->keyTable, tc.wantKeyTable);
    // Only whether any write frame of each command was sent is compared, as 1 or 0.
    EXPECT_EQ(CountRequests(device, 0x15) > 0 ? 1u : 0u, tc.wantMacroWrites);
    EXPECT_EQ(CountRequests(device, 0x09) > 0 ? 1u : 0u, tc.wantKeyWrites);
    if (tc.wantMacroWrites == 0) {
      EXPECT_EQ(device.Bytes(sim::Memory::kMacros), macrosBefore);
    }
    // A keyTable result of 0 requires the device table to be byte-for-byte as before, even when a
    // write frame was sent and refused.
    if (tc.wantKeyTable == 0) {
      EXPECT_EQ(device.Bytes(sim::Memory::kKeyTable), keysBefore);
    }
    // A configuration begun is ended.
    EXPECT_EQ(device.Counters().configBegin, device.Counters().configEnd);

    device.SetSwitchedOn(true);
    device.ClearFaults();
    ASSERT_TRUE(device.Poke(sim::Memory::kInfo, 0, infoBefore));
    // The device keeps its memory over a replug: give the next case its factory keys.
    ASSERT_TRUE(device.Poke(sim::Memory::kKeyTable, 0, keysBefore));
    d.CommandChannel().SetOpen(false);
    d.CommandChannel().WiredLink().Close();
    d.CommandChannel().WirelessLink().Close();
    sim_.Unplug(tc.family);
    std::error_code ec;
    std::filesystem::remove_all(d.MacroFolder(), ec);
  }
}

// A second upload requested while one is pending is refused. Once the queue drains, a new one is
// accepted. Empty callbacks are allowed.
TEST_F(KeyUpload, OneUploadAtATime) {
  Start(Family::kKeyboard, LinkKind::kCable);
  EXPECT_TRUE(keyboard_.UploadKeys({}));
  EXPECT_FALSE(keyboard_.UploadKeys({}));
  ui_.RunAll(keyboard_);
  EXPECT_TRUE(keyboard_.UploadKeys({}));
  ui_.RunAll(keyboard_);
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

// A measurement, run by hand: a full key table and a macro area filled to its size, on cable
// and receiver. Prints wall time and frames against the fewest the chunk length allows.
TEST_F(KeyUpload, DISABLED_MeasureFullUpload) {
  for (LinkKind link : {LinkKind::kCable, LinkKind::kReceiver}) {
    sim::SimDevice& device = Start(Family::kKeyboard, link);
    const Bytes factory = device.Bytes(sim::Memory::kKeyTable);
    const size_t area = device.Bytes(sim::Memory::kInfo)[6] * macros::kMacroAreaUnit;
    // Fills the area: it removes 16 + 6 bytes of overhead and divides by 4 bytes per step. Integer
    // division keeps length = 16 + 6 + 4 * steps within area.
    const int steps = static_cast<int>((area - 16 - 6) / 4);
    MakeLibrary(keyboard_, {steps});
    std::vector<KeyRecord> keys = keyboard_.KeyList();
    // Every key that has a slot is put on macro 0, so the whole table is written.
    for (const auto& [key, slot] : keyboard_.KeySlotList())
      keys[static_cast<size_t>(key)].assignment = {0x70, 0, 0};
    for (size_t k = 0; k < keys.size(); ++k) ASSERT_TRUE(keyboard_.StoreKey(int(k), keys[k]));
    device.ClearTrace();
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = Upload(keyboard_);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->macros, 0);
    ASSERT_EQ(r->keyTable, 1);
    const size_t length = 16 + 6 + 4 * static_cast<size_t>(steps);
    const size_t tableBytes = 3u * device.Bytes(sim::Memory::kInfo)[5];
    const size_t chunk = link == LinkKind::kCable ? 56 : 24;
    // Rounds up, for example 100 bytes on cable at 56 per frame gives 2 frames.
    auto frames = [&](size_t n) { return (n + chunk - 1) / chunk; };
    const size_t data = CountRequests(device, 0x15) + CountRequests(device, 0x09);
    size_t all = 0;
    for (const auto& e : device.Trace()) all += e.kind == sim::TraceKind::kRequest;
    printf(
        "%s: %zu-byte macro image + %zu-byte key table in %.1f ms; data frames %zu (minimum "
        "%zu), all frames %zu\n",
        link == LinkKind::kCable ? "cable" : "receiver", length, tableBytes, ms, data,
        frames(length) + frames(tableBytes), all);
    const Bytes image = device.Bytes(sim::Memory::kMacros);
    // Bytes 2 and 3 of the written image hold the image length, low byte first.
    EXPECT_EQ(image[2] | (image[3] << 8), static_cast<int>(length));
    EXPECT_EQ(CountRequests(device, 0x15), frames(length));
    ASSERT_TRUE(device.Poke(sim::Memory::kKeyTable, 0, factory));
    keyboard_.CommandChannel().SetOpen(false);
    keyboard_.CommandChannel().WiredLink().Close();
    keyboard_.CommandChannel().WirelessLink().Close();
    sim_.Unplug(Family::kKeyboard);
    std::error_code ec;
    std::filesystem::remove_all(keyboard_.MacroFolder(), ec);
  }
}

// The recoil patterns: the image of the four gun files lands in the mouse's shooting area,
// and nothing is sent that the mouse could not hold or hear.
TEST_F(KeyUpload, ShootingPatternsReachTheMouse) {
  struct Case {
    const char* what;
    LinkKind link;
    int areaUnits;  // byte 6 of the information block; -1 as the mouse has it
    bool switchedOff;
    int want;
  };
  const Case cases[] = {
      {"cable", LinkKind::kCable, -1, false, kShootWritten},
      {"receiver", LinkKind::kReceiver, -1, false, kShootWritten},
      {"switched off behind its receiver", LinkKind::kReceiver, -1, true, kShootNotSent},
      // 2920 bytes do not fit 22 x 128 = 2816.
      {"area too small", LinkKind::kCable, 22, false, kShootTooLarge},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    sim::SimDevice& device = Start(Family::kMouse, tc.link);
    // Seeds the gun files from the source tree's DefaultData. SaveBullet changes the one bullet
    // whose step is checked after the upload.
    macros::GunFiles guns(mouse_.MacroFolder(), std::string(TR527_SOURCE_DIR) + "/DefaultData/");
    guns.EnsureFiles();
    ASSERT_TRUE(guns.SaveBullet(1, 2, {3, 7, true, false, 40}));
    const Bytes infoBefore = device.Bytes(sim::Memory::kInfo);
    if (tc.areaUnits >= 0) {
      ASSERT_TRUE(device.Poke(sim::Memory::kInfo, 6, {static_cast<uint8_t>(tc.areaUnits)}));
    }
    if (tc.switchedOff) device.SetSwitchedOn(false);
    const Bytes areaBefore = device.Bytes(sim::Memory::kShoot);
    device.ClearTrace();

    std::optional<int> got;
    ASSERT_TRUE(mouse_.UploadShootPatterns([&](int r) { got = r; }));
    // A second request while the first is pending is refused.
    EXPECT_FALSE(mouse_.UploadShootPatterns());  // one at a time
    ui_.RunAll(mouse_);
    EXPECT_FALSE(mouse_.ShootUploadRunning());
    EXPECT_EQ(got, tc.want);
    const Bytes area = device.Bytes(sim::Memory::kShoot);
    if (tc.want == kShootWritten) {
      const Bytes image = macros::BuildMacroImage(guns.Blocks());
      ASSERT_EQ(image.size(), 2920u);
      ASSERT_GE(area.size(), image.size());
      EXPECT_EQ(Bytes(area.begin(), area.begin() + 2920), image);
      // Bullet 2 of gun 1: its horizontal move of 3 to the left, 5 ms, at step 14 of block 1.
      const size_t step = 748 + 4 + 4 * 14;
      EXPECT_EQ(Bytes(area.begin() + step, area.begin() + step + 4), (Bytes{5, 0, 0x84, 3}));
    } else {
      // When nothing is written, no request with command 0x17 appears and the shooting area is
      // untouched.
      EXPECT_EQ(CountRequests(device, 0x17), 0u);
      EXPECT_EQ(area, areaBefore);
    }
    EXPECT_EQ(device.Counters().configBegin, device.Counters().configEnd);

    device.SetSwitchedOn(true);
    ASSERT_TRUE(device.Poke(sim::Memory::kInfo, 0, infoBefore));
    // Zeroes the shooting area so the next case compares against an empty area.
    ASSERT_TRUE(device.Poke(sim::Memory::kShoot, 0, Bytes(area.size(), 0)));
    mouse_.CommandChannel().SetOpen(false);
    mouse_.CommandChannel().WiredLink().Close();
    mouse_.CommandChannel().WirelessLink().Close();
    sim_.Unplug(Family::kMouse);
  }
}

}  // namespace
}  // namespace tr527
