#pragma once
// The text commands of tr527-devsim: one command per line, one answer line each,
// starting with "ok" or "error".
//
//   plug NAME | unplug NAME | cable NAME on|off | receiver NAME on|off | switch NAME on|off
//   notify NAME CODE [cable|receiver]
//   fault NAME KIND [COUNT] [COMMAND] | fault NAME clear
//   power NAME LEVEL STATE [PHONE]
//   dump NAME [MEMORY|registers|trace]
//   help | quit

#include <string>
#include <string_view>

#include "sim/simulator.h"

namespace tr527::sim {

class CommandShell {
 public:
  // `plugLinks`: the links "plug NAME" uses for keyboard and mouse.
  CommandShell(Simulator& simulator, LinkChoice plugLinks)
      : simulator_(simulator), plugLinks_(plugLinks) {}

  // The answer to one line; empty for a blank line or a comment ('#').
  std::string Execute(std::string_view line);
  bool quitRequested() const { return quit_; }

 private:
  Simulator& simulator_;
  LinkChoice plugLinks_;
  bool quit_ = false;
};

// "ok keyboard cable=plugged receiver=absent switch=on slot=0 ...".
std::string DescribeDevice(SimDevice& device);
// The number of entries, then the last few: "12ms cable request 04 01 ...".
std::string DescribeTrace(const std::vector<TraceEntry>& trace);
// Space-separated hex bytes.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace tr527::sim
