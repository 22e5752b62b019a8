// Behaviour on request: faults and their result codes, the switched-off device behind its
// receiver, plug and unplug on the bus, notifications, and the catalogue's interfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "link/list_hid.h"
#include "sim/sim_test_support.h"

namespace tr527::sim {
namespace {

using namespace tr527::link;
using Clock = std::chrono::steady_clock;
using testing::InterfacePath;
using testing::OpenChannel;

// Each test gets its own temporary bus folder and a simulator serving it. SetUp stops the test if
// the folder could not be made.
class BehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bus_.folder().empty()); }
  testing::TempBus bus_;
  Simulator sim_{bus_.folder()};
};

TEST_F(BehaviourTest, EachFaultGivesItsResultCode) {
  // The host reads twice before it gives up, so a reply later than one time-out (1000 ms)
  // still counts; one later than two does not.
  struct Case {
    const char* kind;
    int expected;
    bool applied;  // whether the write reached the memory
  };
  const Case cases[] = {
      {"busy", ERR_DEVICE_BUSY, false},         {"rejected", ERR_DEVICE_REJECTED, false},
      {"silent", kCommandNoTransfer, false},    {"delay=50", kCommandOk, true},
      {"delay=2300", kCommandNoTransfer, true}, {"foreign", kCommandOk, true},
      {"other", kCommandNoTransfer, false},
  };
  ASSERT_TRUE(sim_.Plug(Family::kMousepad, LinkChoice::kCable));
  SimDevice& pad = sim_.device(Family::kMousepad);
  auto channel = OpenChannel(pad, LinkKind::kCable);
  ASSERT_TRUE(channel);
  // Each case writes a fresh value to settings byte 9. That way, the memory check tells this
  // case's write apart from the earlier ones.
  uint8_t value = 0x30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ++value;
    Fault fault = *ParseFaultKind(c.kind);
    pad.AddFault(fault);
    EXPECT_EQ(channel->WriteSettings(&value, 1, 9), c.expected);
    EXPECT_EQ(pad.Bytes(Memory::kSettings)[9] == value, c.applied);
    // Each fault is used up by the single request it hit.
    EXPECT_EQ(pad.PendingFaults(), 0u);
    // The next request is answered normally.
    EXPECT_EQ(channel->ConfigBegin(), kCommandOk);
  }
}

// Three settings addresses get 8-byte patterns built from their own number. A read of address 100
// is delayed past the host's time-out. Later reads must return their own data, not the stale reply
// for 100.
TEST_F(BehaviourTest, LateReplyIsNotTakenByALaterRequest) {
  ASSERT_TRUE(sim_.Plug(Family::kMousepad, LinkChoice::kCable));
  SimDevice& pad = sim_.device(Family::kMousepad);
  const uint32_t addresses[] = {100, 200, 300};
  for (uint32_t a : addresses) {
    ASSERT_TRUE(pad.Poke(Memory::kSettings, a, testing::Pattern(8, static_cast<uint8_t>(a))));
  }
  auto channel = OpenChannel(pad, LinkKind::kCable);
  ASSERT_TRUE(channel);
  // Opened after the channel, so it is served after it: once the late reply reaches this
  // link it has reached the channel's too.
  HidDeviceLink monitor;
  ASSERT_EQ(monitor.Open(InterfacePath(pad, LinkKind::kCable, 4), true, false), 1);

  // The second field limits the fault to one matching request. The last field is the delay in
  // milliseconds.
  pad.AddFault(Fault{FaultKind::kDelay, 1, CMD_READ_SETTINGS, 2300});
  uint8_t out[8] = {};
  EXPECT_EQ(channel->ReadSettings(out, sizeof out, 100), kCommandNoTransfer);
  uint8_t late[64];
  size_t n = 0;
  // The monitor link sees the late reply within 2000 ms; byte 3 of a reply echoes its command.
  ASSERT_EQ(monitor.ReadReport(late, sizeof late, &n, 2000), 1);
  ASSERT_EQ(late[3], CMD_READ_SETTINGS);

  // Address 100 is read last, so a stale reply that had been kept would show up as wrong data for
  // 200 or 300 first.
  for (uint32_t a : {200u, 300u, 100u}) {
    SCOPED_TRACE(a);
    std::memset(out, 0, sizeof out);
    ASSERT_EQ(channel->ReadSettings(out, sizeof out, a), kCommandOk);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), testing::Pattern(8, static_cast<uint8_t>(a)));
  }
}

TEST_F(BehaviourTest, FaultForOneCommandLeavesOthersAlone) {
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, LinkChoice::kCable));
  SimDevice& keyboard = sim_.device(Family::kKeyboard);
  auto channel = OpenChannel(keyboard, LinkKind::kCable);
  ASSERT_TRUE(channel);
  // The fault answers busy to two CONFIG_END requests. The CONFIG_BEGIN in between is not
  // affected, and the third CONFIG_END succeeds.
  Fault fault{FaultKind::kBusy, 2, CMD_CONFIG_END, 0};
  keyboard.AddFault(fault);
  EXPECT_EQ(channel->ConfigBegin(), kCommandOk);
  EXPECT_EQ(channel->ConfigEnd(), ERR_DEVICE_BUSY);
  EXPECT_EQ(channel->ConfigBegin(), kCommandOk);
  EXPECT_EQ(channel->ConfigEnd(), ERR_DEVICE_BUSY);
  EXPECT_EQ(channel->ConfigEnd(), kCommandOk);

  // The trace alternates request and reply. Each reply repeats the command at byte 3 and carries
  // its status at byte 7, where 0 means success.
  const auto trace = keyboard.Trace();
  ASSERT_EQ(trace.size(), 10u) << "five requests and their replies";
  const uint8_t statuses[] = {0, kStatusBusyByte, 0, kStatusBusyByte, 0};
  for (size_t i = 0; i < 5; ++i) {
    const TraceEntry& request = trace[2 * i];
    const TraceEntry& reply = trace[2 * i + 1];
    EXPECT_EQ(request.kind, TraceKind::kRequest);
    EXPECT_GT(request.connection, 0);
    EXPECT_EQ(reply.kind, TraceKind::kReply);
    ASSERT_EQ(reply.bytes.size(), 64u);
    EXPECT_EQ(reply.bytes[3], request.bytes[3]);
    EXPECT_EQ(reply.bytes[7], statuses[i]) << i;
  }
}

TEST_F(BehaviourTest, FaultCanLetTheFirstMatchesThrough) {
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, LinkChoice::kCable));
  SimDevice& keyboard = sim_.device(Family::kKeyboard);
  auto channel = OpenChannel(keyboard, LinkKind::kCable);
  ASSERT_TRUE(channel);
  // The fifth field lets the first two matching reads through and rejects the third. Since the
  // count is 1, the fault is then gone.
  keyboard.AddFault(Fault{FaultKind::kRejected, 1, CMD_READ_SETTINGS, 0, 2});
  uint8_t byte = 0;
  EXPECT_EQ(channel->ReadSettings(&byte, 1, 0), kCommandOk);
  EXPECT_EQ(channel->ConfigBegin(), kCommandOk) << "other commands do not count";
  EXPECT_EQ(channel->ReadSettings(&byte, 1, 0), kCommandOk);
  EXPECT_EQ(channel->ReadSettings(&byte, 1, 0), ERR_DEVICE_REJECTED);
  EXPECT_EQ(keyboard.PendingFaults(), 0u);
  EXPECT_EQ(channel->ReadSettings(&byte, 1, 0), kCommandOk);
}

// The mouse is plugged on both links. Switching it off makes the receiver report it offline and
// refuse commands, while the cable link keeps working.
TEST_F(BehaviourTest, SwitchedOffDeviceBehindItsReceiver) {
  ASSERT_TRUE(sim_.Plug(Family::kMouse, LinkChoice::kBoth));
  SimDevice& mouse = sim_.device(Family::kMouse);
  auto wireless = OpenChannel(mouse, LinkKind::kReceiver);
  auto wired = OpenChannel(mouse, LinkKind::kCable);
  ASSERT_TRUE(wireless && wired);
  EXPECT_TRUE(wireless->QueryWireless());
  mouse.SetSwitchedOn(false);
  EXPECT_FALSE(wireless->QueryWireless());
  EXPECT_EQ(wireless->ConfigBegin(), ERR_WIRELESS_OFFLINE);
  uint8_t info[kDeviceInfoSize];
  EXPECT_EQ(wireless->ReadDeviceInfo(info), ERR_WIRELESS_OFFLINE);
  EXPECT_EQ(wired->ConfigBegin(), kCommandOk) << "the cable still reaches the device";
  mouse.SetSwitchedOn(true);
  EXPECT_TRUE(wireless->QueryWireless());
  EXPECT_EQ(wireless->ConfigBegin(), kCommandOk);
}

TEST_F(BehaviourTest, OddReportsOnTheBusAreRefusedAndTheDeviceGoesOn) {
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, LinkChoice::kCable));
  SimDevice& keyboard = sim_.device(Family::kKeyboard);
  HidDeviceLink raw;
  ASSERT_EQ(raw.Open(InterfacePath(keyboard, LinkKind::kCable, 4), true, true), 1);
  size_t n = 0;
  // The 1000-byte report is accepted by the write but never answered.
  const std::vector<uint8_t> huge(1000, 0x04);
  EXPECT_EQ(raw.WriteReport(huge.data(), huge.size(), &n, 1000), 1);
  // The five-byte frame is too short, yet it is answered. The reply repeats command 0x01 with the
  // rejected status.
  const uint8_t shortFrame[5] = {0x04, 0x01, 0x00, 0x01, 0x00};
  EXPECT_EQ(raw.WriteReport(shortFrame, sizeof shortFrame, &n, 1000), 1);
  uint8_t reply[64] = {};
  ASSERT_EQ(raw.ReadReport(reply, sizeof reply, &n, 1000), 1) << "only the short one answered";
  EXPECT_EQ(reply[3], 0x01);
  EXPECT_EQ(reply[7], kStatusRejectedByte);
  // A further 100 ms read finds nothing queued. After the raw link closes, a normal channel still
  // gets success.
  EXPECT_EQ(raw.ReadReport(reply, sizeof reply, &n, 100), 0);
  raw.Close();
  auto channel = OpenChannel(keyboard, LinkKind::kCable);
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->ConfigBegin(), kCommandOk);
}

// Scans the bus once and collects every interface path. The list is empty if the scan cannot
// start.
std::vector<std::string> Enumerate() {
  HidDeviceLink scan;
  std::vector<std::string> paths;
  if (!scan.EnumerateInterfaces()) return paths;
  while (const char* p = scan.NextInterfacePath()) paths.push_back(p);
  return paths;
}

bool Listed(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST_F(BehaviourTest, PlugAndUnplugShowInTheNextScan) {
  testing::BusVariable variable(bus_.folder());
  SimDevice& keyboard = sim_.device(Family::kKeyboard);
  // Both paths are worked out before plugging. With the cable alone, only the cable path is
  // listed.
  const std::string cable = InterfacePath(keyboard, LinkKind::kCable, 4);
  const std::string receiver = InterfacePath(keyboard, LinkKind::kReceiver, 4);
  const auto plugged = Clock::now();
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, LinkChoice::kCable));
  auto paths = Enumerate();
  // Two 100 ms scan cycles: the race detector on a loaded machine took 144 ms.
  EXPECT_LT(Clock::now() - plugged, std::chrono::milliseconds(200)) << "within two scan cycles";
  EXPECT_TRUE(Listed(paths, cable));
  EXPECT_FALSE(Listed(paths, receiver));

  // A host waiting on the notification link learns of the unplug at once.
  HidDeviceLink notify;
  ASSERT_EQ(notify.Open(InterfacePath(keyboard, LinkKind::kCable, 3), true, true), 1);
  // The unplug comes 50 ms in. The read, though allowed 5000 ms, must end with 0 within 150 ms, so
  // the unplug ends the wait.
  std::thread unplug([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    keyboard.Unplug(LinkKind::kCable);
  });
  const auto start = Clock::now();
  uint8_t report[64];
  size_t got = 0;
  EXPECT_EQ(notify.ReadReport(report, sizeof report, &got, 5000), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100 + 50));
  unplug.join();
  EXPECT_FALSE(Listed(Enumerate(), cable));

  // Plugging on the receiver alone lists only the receiver path. After UnplugAll, the scan finds
  // nothing.
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, LinkChoice::kReceiver));
  paths = Enumerate();
  EXPECT_FALSE(Listed(paths, cable));
  EXPECT_TRUE(Listed(paths, receiver));
  sim_.UnplugAll();
  EXPECT_TRUE(Enumerate().empty());
}

// The request gets a 5000 ms reply delay. WaitUntil makes sure the firmware has counted the
// CONFIG_BEGIN, so the unplug happens while the reply is still pending. The unplug must finish
// within 200 ms, and the raw link then reads nothing.
TEST_F(BehaviourTest, UnplugDoesNotWaitForADelayedReply) {
  ASSERT_TRUE(sim_.Plug(Family::kMouse, LinkChoice::kCable));
  SimDevice& mouse = sim_.device(Family::kMouse);
  mouse.AddFault(*ParseFaultKind("delay=5000"));
  HidDeviceLink raw;
  ASSERT_EQ(raw.Open(InterfacePath(mouse, LinkKind::kCable, 4), true, true), 1);
  uint8_t begin[64] = {0x04, 0x01, 0x00, 0x01};
  size_t n = 0;
  ASSERT_EQ(raw.WriteReport(begin, sizeof begin, &n, 1000), 1);
  ASSERT_TRUE(mouse.WaitUntil([](const Firmware& fw) { return fw.counters().configBegin == 1; },
                              std::chrono::seconds(2)));
  const auto start = Clock::now();
  mouse.Unplug(LinkKind::kCable);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
  uint8_t reply[64];
  EXPECT_EQ(raw.ReadReport(reply, sizeof reply, &n, 1000), 0) << "hung up, no reply";
}

// Each case sends a code on link 3 of a device. Link 3 reports usage page 0x0C, and the code comes
// back as the first input usage. For the keyboard, a command link (4) is also opened and must stay
// quiet; the headset case opens no command link.
TEST_F(BehaviourTest, NotificationsDecodeIntoTheirCodes) {
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, LinkChoice::kBoth));
  ASSERT_TRUE(sim_.Plug(Family::kHeadset, LinkChoice::kCable));
  struct Case {
    Family family;
    LinkKind link;
    uint16_t code;
  };
  for (const Case& c : {Case{Family::kKeyboard, LinkKind::kCable, 0x401},
                        Case{Family::kKeyboard, LinkKind::kCable, 0x402},
                        Case{Family::kKeyboard, LinkKind::kCable, 0x403},
                        Case{Family::kKeyboard, LinkKind::kCable, 0x500},
                        Case{Family::kKeyboard, LinkKind::kCable, 0x64F},
                        Case{Family::kKeyboard, LinkKind::kReceiver, 0x1000},
                        Case{Family::kKeyboard, LinkKind::kReceiver, 0x11FF},
                        Case{Family::kHeadset, LinkKind::kCable, 0x401}}) {
    SCOPED_TRACE(c.code);
    SimDevice& device = sim_.device(c.family);
    HidDeviceLink link;
    ASSERT_EQ(link.Open(InterfacePath(device, c.link, 3), true, false), 1);
    EXPECT_EQ(link.Caps().usagePage, 0x0C);
    // The command link of the same interface never sees notifications.
    HidDeviceLink command;
    if (c.family != Family::kHeadset) {
      ASSERT_EQ(command.Open(InterfacePath(device, c.link, 4), true, false), 1);
    }
    EXPECT_GE(device.Notify(c.code, c.link), 1);
    // Reading into the link's own input buffer, at its reported input length, gives
    // DecodeInputReport a whole report to parse.
    uint8_t* buffer = link.InputBuffer();
    size_t got = 0;
    ASSERT_EQ(link.ReadReport(buffer, link.Caps().inputReportByteLength, &got, 1000), 1);
    ASSERT_EQ(link.DecodeInputReport(buffer, got), 1);
    EXPECT_EQ(link.FirstInputUsage(), c.code);
    if (c.family != Family::kHeadset) {
      uint8_t frame[64];
      EXPECT_EQ(command.ReadReport(frame, sizeof frame, &got, 50), 0);
    }
  }
  // After the keyboard cases, settings byte 0 of the keyboard is expected to read 0xF.
  EXPECT_EQ(sim_.device(Family::kKeyboard).Bytes(Memory::kSettings)[0], 0xF);
}

TEST_F(BehaviourTest, ListHidShowsTheCatalogueRows) {
  testing::BusVariable variable(bus_.folder());
  // Every family is plugged on both links before the list command runs.
  for (Family f : kAllFamilies) ASSERT_TRUE(sim_.Plug(f, LinkChoice::kBoth));
  std::ostringstream out;
  ASSERT_EQ(ListHidCommand(out), 0);
  const std::string text = out.str();
  const char* rows[] = {
      "vid=320f pid=505b mi=1 col=4 usage=ff1c:0092",
      "vid=320f pid=505b mi=1 col=3 usage=000c:0001",
      "vid=320f pid=5001 mi=1 col=4 usage=ff1c:0092",
      "vid=320f pid=5001 mi=1 col=3 usage=000c:0001",
      "vid=320f pid=221c mi=1 col=4 usage=ff1c:0092",
      "vid=320f pid=221c mi=1 col=3 usage=000c:0001",
      "vid=320f pid=221d mi=1 col=4 usage=ff1c:0092",
      "vid=320f pid=221d mi=1 col=3 usage=000c:0001",
      "vid=320f pid=1004 mi=1 col=4 usage=ff1c:0092",
      "vid=320f pid=1004 mi=1 col=3 usage=000c:0001",
      "vid=0c76 pid=1630 mi=3 col=0 usage=000c:0001",
  };
  // Each expected row must appear exactly once. The second search starts just after the first
  // match, to catch a duplicate.
  for (const char* row : rows) {
    const size_t at = text.find(row);
    EXPECT_NE(at, std::string::npos) << row << "\n" << text;
    EXPECT_EQ(text.find(row, at + 1), std::string::npos) << "once: " << row;
  }
  // Each vendor interface also has its keyboard and system collections.
  EXPECT_NE(text.find("\n21 interfaces\n"), std::string::npos) << text;
  // The output must not contain the word "error".
  EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

}  // namespace
}  // namespace tr527::sim
