// The light stream and command traffic on one channel from two threads. Run under
// ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/command_test_support.h"

namespace tr527::link {
namespace {

using testing::Frame;
using testing::Reply;
using testing::ScriptedChannel;

// A peer answering in order: read chunks carry their own address as data.
std::optional<Frame> EchoAddress(const Frame& f) {
  Frame r = Reply(f[3]);
  r[8] = f[5];
  r[9] = f[6];
  return r;
}

TEST(CommandConcurrency, LightStreamAndCommandsEachGetTheirOwnReply) {
  ScriptedChannel s;
  s.channel->SetWirelessMode(1);
  s.wired->blocking = true;
  s.wired->record = false;
  s.wired->responder = EchoAddress;

  std::atomic<bool> stop{false};
  std::atomic<int> lightFailures{0};
  std::atomic<int> lightFrames{0};
  std::thread light([&] {
    uint8_t leds[170 * 3] = {};
    while (!stop.load()) {
      if (s.channel->LightFrame(leds, sizeof leds) != 1) ++lightFailures;
      ++lightFrames;
    }
  });

  int commands = 0;
  int wrong = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    const uint16_t base = static_cast<uint16_t>((commands * 2) & 0xFFFF);
    uint8_t out[2] = {};
    const int r = s.channel->ReadSettings(out, sizeof out, base);
    if (r != 1 || out[0] != (base & 0xFF) || out[1] != (base >> 8)) ++wrong;
    ++commands;
  }
  stop = true;
  light.join();

  EXPECT_EQ(wrong, 0) << "of " << commands << " commands";
  EXPECT_GT(commands, 100);
  EXPECT_GT(lightFrames.load(), 100);
  EXPECT_EQ(lightFailures.load(), 0);
  EXPECT_FALSE(s.channel->IsBusy());
}

}  // namespace
}  // namespace tr527::link
