// HidDeviceLink against emulated interfaces on the virtual bus.
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "link/hid_device_link.h"
#include "virtual_bus_fixture.h"

namespace tr527::link {
namespace {

using testing::VirtualBusTest;
using Clock = std::chrono::steady_clock;

// The command collection is the keyboard's fourth, with 64-byte input and output reports. The
// consumer collection is its third, with a 3-byte input report and no output report, as the Open
// test below checks.
constexpr const char* kCommandTokens = "vid_320f&pid_505b&mi_01&col04";
constexpr const char* kConsumerTokens = "vid_320f&pid_505b&mi_01&col03";

// Byte 0 is the report id that decides which link sees a reply, and byte 1 is a marker the tests
// compare. The other 62 bytes stay zero.
std::array<uint8_t, 64> Frame(uint8_t id, uint8_t b1) {
  std::array<uint8_t, 64> f{};
  f[0] = id;
  f[1] = b1;
  return f;
}

// EnumerateInterfaces returns 1 on success. NextInterfacePath then hands out one path per
// collection in sorted order and returns nullptr after the last one.
TEST_F(VirtualBusTest, EnumerationListsOnePathPerCollection) {
  Add("kbd");
  Add("headset", 0x1630, 3, sim::HeadsetInterfaceDescriptor(), 0x0C76);
  HidDeviceLink link;
  ASSERT_EQ(link.EnumerateInterfaces(), 1);
  std::vector<std::string> paths;
  while (const char* p = link.NextInterfacePath()) paths.emplace_back(p);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       Path("headset", "vid_0c76&pid_1630&mi_03"),
                       Path("kbd", "vid_320f&pid_505b&mi_01&col01"),
                       Path("kbd", "vid_320f&pid_505b&mi_01&col02"),
                       Path("kbd", kConsumerTokens),
                       Path("kbd", kCommandTokens),
                   }));
  EXPECT_EQ(link.NextInterfacePath(), nullptr);
  // Releasing empties the list, so PathCount drops to 0 and iteration keeps returning nullptr.
  link.ReleaseInterfacePaths();
  EXPECT_EQ(link.PathCount(), 0u);
  EXPECT_EQ(link.NextInterfacePath(), nullptr);
}

// Each of the nine devices uses a one-collection descriptor, so there are nine paths. The capacity
// reached after holding them is 16.
TEST_F(VirtualBusTest, NineInterfacesGrowTheListToSixteen) {
  const uint8_t single[] = {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04,
                            0x09, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0xC0};
  for (int i = 0; i < 9; ++i) Add("dev" + std::to_string(i), 0x1000 + i, 1, single);
  HidDeviceLink link;
  ASSERT_EQ(link.EnumerateInterfaces(), 1);
  EXPECT_EQ(link.PathCount(), 9u);
  EXPECT_EQ(link.PathCapacity(), 16u);
  int handedOut = 0;
  while (link.NextInterfacePath()) ++handedOut;
  EXPECT_EQ(handedOut, 9);
  // A second cycle starts again from a fresh list.
  ASSERT_EQ(link.EnumerateInterfaces(), 1);
  // Enumerating again after the list was used up gives 9 again, not 18, so a new cycle does not
  // add to the old list.
  EXPECT_EQ(link.PathCount(), 9u);
}

TEST_F(VirtualBusTest, UnreadableInterfaceIsSkippedAndTheRestIsListed) {
  Add("a");
  // Folder "b" gives no paths, and enumeration still returns 1. Nodes "a" and "c" give four
  // keyboard collections each, 8 in all, and the command collection of "c" sorts last.
  std::filesystem::create_directory(bus_ + "/b");  // no identity, no descriptor
  Add("c");
  HidDeviceLink link;
  ASSERT_EQ(link.EnumerateInterfaces(), 1);
  EXPECT_EQ(link.PathCount(), 8u);
  std::vector<std::string> paths;
  while (const char* p = link.NextInterfacePath()) paths.emplace_back(p);
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths.back(), Path("c", kCommandTokens));
}

TEST_F(VirtualBusTest, MissingBusFolderFailsEnumeration) {
  // Pointing the variable at a folder that does not exist makes enumeration return 0 and leaves
  // the list empty. TearDown removes this setting afterwards.
  setenv(kVirtualBusVariable, (bus_ + "/missing").c_str(), 1);
  HidDeviceLink link;
  EXPECT_EQ(link.EnumerateInterfaces(), 0);
  EXPECT_EQ(link.NextInterfacePath(), nullptr);
  EXPECT_EQ(link.PathCount(), 0u);
}

TEST_F(VirtualBusTest, OpenDescribesTheCollectionOfThePath) {
  Add("kbd");
  HidDeviceLink command, consumer;
  // The first flag of Open allows reading and the second allows writing, as
  // AccessFollowsTheOpenFlags shows. Attributes come from the node's identity, InterfaceNumber and
  // CollectionNumber from the mi and col tokens, and Caps from the collection the col token names.
  ASSERT_EQ(command.Open(Path("kbd", kCommandTokens), true, true), 1) << command.LastError();
  ASSERT_EQ(consumer.Open(Path("kbd", kConsumerTokens), true, false), 1);
  EXPECT_EQ(command.Attributes().vendorId, 0x320F);
  EXPECT_EQ(command.Attributes().productId, 0x505B);
  EXPECT_EQ(command.Attributes().versionNumber, 0x0102);
  EXPECT_EQ(command.InterfaceNumber(), 1u);
  EXPECT_EQ(command.CollectionNumber(), 4u);
  EXPECT_EQ(command.Caps().usagePage, 0xFF1C);
  EXPECT_EQ(command.Caps().usage, 0x92);
  EXPECT_EQ(command.Caps().inputReportByteLength, 64);
  EXPECT_EQ(command.Caps().outputReportByteLength, 64);
  EXPECT_EQ(command.Caps().featureReportByteLength, 0);
  EXPECT_EQ(consumer.Caps().usagePage, 0x0C);
  EXPECT_EQ(consumer.Caps().usage, 0x01);
  EXPECT_EQ(consumer.Caps().inputReportByteLength, 3);
  EXPECT_EQ(consumer.Caps().outputReportByteLength, 0);
  // After opening, InputBuffer is non-null. Later tests read into it using the collection's input
  // report length.
  EXPECT_NE(consumer.InputBuffer(), nullptr);
}

TEST_F(VirtualBusTest, NodeNamedLikeTheTokensDoesNotChangeTheIdentity) {
  // "david_1" holds "vid_1"; the rest would give pid 2, interface 7, collection 9.
  const std::string name = "david_1&pid_2&mi_7&col9";
  Add(name);
  HidDeviceLink scan;
  ASSERT_EQ(scan.EnumerateInterfaces(), 1);
  std::string last;
  while (const char* p = scan.NextInterfacePath()) last = p;
  ASSERT_EQ(last, Path(name, kCommandTokens));
  HidDeviceLink link;
  ASSERT_EQ(link.Open(last, true, true), 1) << link.LastError();
  EXPECT_EQ(link.InterfaceNumber(), 1u);
  EXPECT_EQ(link.CollectionNumber(), 4u);
  EXPECT_EQ(link.Caps().usagePage, 0xFF1C);
}

TEST_F(VirtualBusTest, OpenRefusesWhatItCannotServe) {
  Add("kbd");
  HidDeviceLink link;
  // The cases are, in order: no col token while the node has several collections; a col number
  // past the last collection; a pid that no longer matches the identity; a node that does not
  // exist; a name far beyond path limits; and an empty path.
  const std::string cases[] = {
      Path("kbd", "vid_320f&pid_505b&mi_01"),        // several collections, none named
      Path("kbd", "vid_320f&pid_505b&mi_01&col05"),  // no such collection
      Path("kbd", "vid_320f&pid_9999&mi_01&col04"),  // another device is there now
      Path("gone", kCommandTokens),
      bus_ + "/" + std::string(5000, 'x') + "#" + kCommandTokens,
      "",
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path.substr(0, 120));
    // The same link object is reused for every failed attempt. Each refusal returns 0, leaves the
    // link closed and sets LastError.
    EXPECT_EQ(link.Open(path, true, true), 0);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.LastError().empty());
    EXPECT_EQ(link.Path(), path);  // the path that was tried stays
  }
}

TEST_F(VirtualBusTest, WriteReachesTheDeviceAndRepliesRouteByReportId) {
  VirtualInterface* device = Add("kbd");
  HidDeviceLink command, consumer;
  ASSERT_EQ(command.Open(Path("kbd", kCommandTokens), true, true), 1);
  ASSERT_EQ(consumer.Open(Path("kbd", kConsumerTokens), true, false), 1);

  const auto request = Frame(4, 0x42);
  size_t n = 0;
  // WriteReport returns 1 and stores in n the 64 bytes it wrote, waiting at most 1000 ms.
  ASSERT_EQ(command.WriteReport(request.data(), request.size(), &n, 1000), 1);
  EXPECT_EQ(n, 64u);
  std::array<uint8_t, 128> got{};
  size_t length = 0;
  // On the device side the frame arrives whole, with the marker byte in place.
  ASSERT_EQ(device->ReceiveReport(got.data(), got.size(), &length, 1000), 1);
  ASSERT_EQ(length, 64u);
  EXPECT_EQ(got[1], 0x42);

  // A notification first, then the reply: each link only sees its own collection's report.
  const uint8_t notification[] = {3, 0x01, 0x04};
  // SendInputReport returns 2 here because two links are open. Other tests with a single open link
  // get 1.
  EXPECT_EQ(device->SendInputReport(notification, sizeof notification), 2);
  const auto reply = Frame(4, 0x43);
  EXPECT_EQ(device->SendInputReport(reply.data(), reply.size()), 2);

  std::array<uint8_t, 64> in{};
  // The command link passes over the id-3 notification and returns the id-4 reply.
  ASSERT_EQ(command.ReadReport(in.data(), in.size(), &n, 1000), 1);
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(in[0], 4);
  EXPECT_EQ(in[1], 0x43);
  ASSERT_EQ(
      consumer.ReadReport(consumer.InputBuffer(), consumer.Caps().inputReportByteLength, &n, 1000),
      1);
  EXPECT_EQ(n, 3u);
  // The consumer report's bytes 0x01, 0x04, read little-endian, make the usage 0x0401 that the
  // first decoded item holds.
  ASSERT_EQ(consumer.DecodeInputReport(consumer.InputBuffer(), 3), 1);
  ASSERT_FALSE(consumer.InputItems().empty());
  EXPECT_EQ(consumer.InputItems()[0].usageList[0], 0x401);
}

TEST_F(VirtualBusTest, ShortAndLongReportsAreFittedToTheDeclaredLength) {
  VirtualInterface* device = Add("kbd");
  HidDeviceLink command;
  ASSERT_EQ(command.Open(Path("kbd", kCommandTokens), true, true), 1);
  std::array<uint8_t, 100> big{};
  big.fill(0xEE);
  big[0] = 4;
  // Of the 80 bytes sent, the first read keeps 64, which is the declared length. The 0x11 fill at
  // in[64] shows nothing was written past it.
  ASSERT_EQ(device->SendInputReport(big.data(), 80), 1);  // longer than declared
  ASSERT_EQ(device->SendInputReport(big.data(), 10), 1);  // shorter than declared
  std::array<uint8_t, 100> in{};
  in.fill(0x11);
  size_t n = 0;
  ASSERT_EQ(command.ReadReport(in.data(), in.size(), &n, 1000), 1);
  EXPECT_EQ(n, 64u);
  EXPECT_EQ(in[63], 0xEE);
  EXPECT_EQ(in[64], 0x11);  // nothing written past the declared length
  // For the 10-byte report, n is 10, but bytes 10 to 63 are set to zero, up to the declared
  // length.
  ASSERT_EQ(command.ReadReport(in.data(), in.size(), &n, 1000), 1);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(in[9], 0xEE);
  EXPECT_EQ(in[10], 0);  // the missing part reads as zero
  EXPECT_EQ(in[63], 0);
  // A buffer too small for the report is refused, not overrun.
  ASSERT_EQ(device->SendInputReport(big.data(), 64), 1);
  // A 32-byte buffer is smaller than the declared 64 bytes, so the read returns 0 with n set to 0.
  EXPECT_EQ(command.ReadReport(in.data(), 32, &n, 1000), 0);
  EXPECT_EQ(n, 0u);
}

TEST_F(VirtualBusTest, SilentDeviceTimesOutAndTheNextReadWorks) {
  VirtualInterface* device = Add("kbd");
  HidDeviceLink link;
  ASSERT_EQ(link.Open(Path("kbd", kCommandTokens), true, true), 1);
  std::array<uint8_t, 64> in{};
  size_t n = 99;
  const auto start = Clock::now();
  // ReadReport waits out the full 1000 ms timeout, then returns 0 and resets n from 99 to 0. The
  // link stays usable for the next read.
  EXPECT_EQ(link.ReadReport(in.data(), in.size(), &n, 1000), 0);
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(n, 0u);
  EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
  const auto reply = Frame(4, 7);
  ASSERT_EQ(device->SendInputReport(reply.data(), reply.size()), 1);
  EXPECT_EQ(link.ReadReport(in.data(), in.size(), &n, 1000), 1);
  EXPECT_EQ(in[1], 7);
}

TEST_F(VirtualBusTest, CloseFromAnotherThreadEndsAReadWithoutLimit) {
  Add("kbd");
  HidDeviceLink link;
  ASSERT_EQ(link.Open(Path("kbd", kConsumerTokens), true, false), 1);
  int result = -1;
  size_t n = 99;
  std::thread reader([&] {
    // A timeout of -1 waits with no limit. Here only the Close from the main thread can end the
    // read.
    result = link.ReadReport(link.InputBuffer(), link.Caps().inputReportByteLength, &n, -1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  link.Close();
  reader.join();
  // Close wakes the blocked read well within 500 ms. The read returns 0 and sets n to 0.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(link.IsOpen());
  link.Close();  // closing a closed link is harmless
  // A fresh opening reads afresh: the old cancel signal is gone.
  ASSERT_EQ(link.Open(Path("kbd", kConsumerTokens), true, false), 1);
  // The fresh opening is quiet, so this read must wait out its own 50 ms and return 0.
  EXPECT_EQ(link.ReadReport(link.InputBuffer(), 3, &n, 50), 0);
}

// Sends the consumer report of code 0x401 over and over until it goes out of scope.
class ConsumerReportSender {
 public:
  // std::jthread asks the thread to stop and joins it when it is destroyed. The loop checks the
  // stop token before each send, so sending ends when the sender leaves scope.
  ConsumerReportSender(VirtualInterface* device, std::chrono::microseconds pause)
      : thread_([device, pause](std::stop_token stop) {
          // Id 3 routes this report to the consumer collection, and its two payload bytes decode
          // to usage 0x401.
          const uint8_t report[] = {3, 0x01, 0x04};
          while (!stop.stop_requested()) {
            device->SendInputReport(report, sizeof report);
            std::this_thread::sleep_for(pause);
          }
        }) {}

 private:
  std::jthread thread_;
};

// The notification-thread pattern under fire: reports keep arriving while another thread
// closes the link at arbitrary moments; ASan sees any write into freed tables.
TEST_F(VirtualBusTest, CloseRacingReadsAndDecodesIsSafe) {
  // Reports arrive every 200 µs. Each of the 100 rounds opens the link, starts a reader that loops
  // until a read fails, and closes the link after a pause of 0 to 600 µs.
  ConsumerReportSender sender(Add("kbd"), std::chrono::microseconds(200));
  HidDeviceLink link;
  int reads = 0;
  for (int round = 0; round < 100; ++round) {
    ASSERT_EQ(link.Open(Path("kbd", kConsumerTokens), true, false), 1);
    std::thread reader([&] {
      uint8_t* buffer = link.InputBuffer();
      size_t n = 0;
      // When the pause is zero, Close can run before the reader starts, so the loop also stops if
      // it got no buffer.
      while (buffer != nullptr && link.ReadReport(buffer, 3, &n, -1) == 1) {
        link.DecodeInputReport(buffer, n);
        ++reads;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 7)));
    link.Close();
    reader.join();
  }
  // At least one read across all the rounds must have decoded.
  EXPECT_GT(reads, 0);
}

// The notification reader decodes and takes the code while another thread keeps closing
// and reopening the link: under ASan any look at freed tables fails here.
TEST_F(VirtualBusTest, CloseRacingNotificationCodesIsSafe) {
  // The buffer pointer below is taken once, from the first opening, and the reader keeps using it
  // through every later close and reopen.
  ConsumerReportSender sender(Add("kbd"), std::chrono::microseconds(100));
  std::atomic<bool> stop{false};
  HidDeviceLink link;
  ASSERT_EQ(link.Open(Path("kbd", kConsumerTokens), true, false), 1);
  std::atomic<int> codes{0}, wrong{0};
  std::thread reader([&] {
    uint8_t* buffer = link.InputBuffer();
    while (!stop) {
      size_t n = 0;
      // The 5 ms timeout makes the reader check the stop flag often, even while the link is
      // closed.
      if (link.ReadReport(buffer, 3, &n, 5) == 1 && link.DecodeInputReport(buffer, n) == 1) {
        const uint16_t code = link.FirstInputUsage();
        // 0 when a close came between the decode and the look.
        if (code == 0x401) {
          ++codes;
        } else if (code != 0) {
          ++wrong;
        }
      }
      // Each copy is whole: the tables of one opening, or none.
      const std::vector<HidDataItem> items = link.InputItems();
      if (!items.empty() && (!items.front().isButton || items.front().usageList.empty())) ++wrong;
      const uint16_t length = link.Caps().inputReportByteLength;
      // The consumer collection declares 3 bytes, and 0 is seen while the link is closed. Any
      // other length counts as wrong.
      if (length != 0 && length != 3) ++wrong;
    }
  });
  // For 400 ms the main thread closes and reopens the link, pausing 0 to 200 µs between rounds. A
  // failed reopen ends the loop with its error.
  const auto end = Clock::now() + std::chrono::milliseconds(400);
  for (int round = 0; Clock::now() < end; ++round) {
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 5)));
    link.Close();
    if (link.Open(Path("kbd", kConsumerTokens), true, false) != 1) {
      ADD_FAILURE() << "reopen " << round << ": " << link.LastError();
      break;
    }
  }
  stop = true;
  reader.join();
  EXPECT_GT(codes.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(VirtualBusTest, OpenFromAnotherThreadAlsoWakesTheReader) {
  Add("kbd");
  HidDeviceLink link;
  ASSERT_EQ(link.Open(Path("kbd", kCommandTokens), true, true), 1);
  int result = -1;
  std::thread reader([&] {
    std::array<uint8_t, 64> in{};
    size_t n = 0;
    result = link.ReadReport(in.data(), in.size(), &n, -1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Opening another collection on a link that is already open ends the unlimited read with 0.
  // Afterwards the link describes collection 3.
  ASSERT_EQ(link.Open(Path("kbd", kConsumerTokens), true, false), 1);
  reader.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(link.CollectionNumber(), 3u);
}

TEST_F(VirtualBusTest, UnplugFailsAWaitingReadPromptly) {
  VirtualInterface* device = Add("kbd");
  HidDeviceLink link;
  ASSERT_EQ(link.Open(Path("kbd", kCommandTokens), true, true), 1);
  // The device counts one connection, the one this link opened.
  EXPECT_EQ(device->ConnectionCount(), 1u);
  int result = -1;
  std::thread reader([&] {
    std::array<uint8_t, 64> in{};
    size_t n = 0;
    result = link.ReadReport(in.data(), in.size(), &n, 5000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  // Clearing interfaces_ destroys the emulated device. The read waiting with a 5000 ms timeout
  // must fail within 1000 ms.
  interfaces_.clear();  // the device goes away
  reader.join();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(result, 0);
  const auto frame = Frame(4, 1);
  size_t n = 0;
  // Once the device is gone, writes fail too.
  EXPECT_EQ(link.WriteReport(frame.data(), frame.size(), &n, 100), 0);
  // The interface is gone from the bus too.
  EXPECT_EQ(link.Open(Path("kbd", kCommandTokens), true, true), 0);
}

TEST_F(VirtualBusTest, AccessFollowsTheOpenFlags) {
  Add("kbd");
  HidDeviceLink link;
  // A link opened read-only refuses both WriteReport and SendOutputReport.
  ASSERT_EQ(link.Open(Path("kbd", kCommandTokens), true, false), 1);
  const auto frame = Frame(4, 1);
  size_t n = 0;
  EXPECT_EQ(link.WriteReport(frame.data(), frame.size(), &n, 100), 0);
  EXPECT_EQ(link.SendOutputReport(frame.data(), frame.size()), 0);
  ASSERT_EQ(link.Open(Path("kbd", kCommandTokens), false, true), 1);
  std::array<uint8_t, 64> in{};
  // Reopened write-only, the link refuses ReadReport, even with a zero timeout.
  EXPECT_EQ(link.ReadReport(in.data(), in.size(), &n, 0), 0);
}

TEST_F(VirtualBusTest, SendOutputReportGoesToTheDevice) {
  VirtualInterface* device = Add("hs", 0x1630, 3, sim::HeadsetInterfaceDescriptor(), 0x0C76);
  HidDeviceLink link;
  ASSERT_EQ(link.Open(Path("hs", "vid_0c76&pid_1630&mi_03"), true, true), 1);
  EXPECT_EQ(link.Caps().outputReportByteLength, 64);
  // Only 11 of the 17 bytes are given values, and the rest are zero.
  const uint8_t light[17] = {0xFF, 0x22, 0xAA, 0, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(link.SendOutputReport(light, sizeof light), 1);
  std::array<uint8_t, 64> got{};
  size_t length = 0;
  ASSERT_EQ(device->ReceiveReport(got.data(), got.size(), &length, 1000), 1);
  // The device receives exactly the 17 bytes given, not the 64-byte declared output length.
  EXPECT_EQ(length, 17u);
  EXPECT_EQ(got[2], 0xAA);
}

}  // namespace
}  // namespace tr527::link
