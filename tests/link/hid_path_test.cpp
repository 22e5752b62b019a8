/*
 * Checks how identity numbers are read from and written into interface paths: a node, a '#', then
 * tokens like vid_320f&pid_505b&mi_01&col04.
 */
#include <gtest/gtest.h>

#include "link/hid_device_link.h"
#include "link/hid_path.h"

namespace tr527::link {
namespace {

struct PathCase {
  const char* path;
  uint32_t vid, pid, mi, col;
};

// The hex digits after a token are read case-insensitively, and a missing token or one without
// digits gives 0. Only the low 16 bits are kept: 12345678 gives 0x5678. Only the text after the
// last '#' is searched, and the first occurrence there counts.
TEST(ParsePathNumber, ReadsTheFourIdentityNumbers) {
  const PathCase cases[] = {
      {"/dev/hidraw3#vid_320f&pid_505b&mi_01&col04", 0x320F, 0x505B, 1, 4},
      {"/dev/hidraw3#VID_320F&PID_221D&MI_01&COL04", 0x320F, 0x221D, 1, 4},
      {"/dev/hidraw0#vid_0c76&pid_1630", 0x0C76, 0x1630, 0, 0},  // no &mi_, no &col
      {"/b#vid_&pid_xyz&mi_&col", 0, 0, 0, 0},                   // tokens without digits
      {"/b#vid_12345678&pid_fffff", 0x5678, 0xFFFF, 0, 0},       // truncated to 16 bits
      {"/b#vid_1234&vid_9999", 0x1234, 0, 0, 0},                 // first occurrence wins
      {"/b#&col1&mi_2a", 0, 0, 0x2A, 1},
      {"/b#&col0123456789abcdef0123456789abcdef", 0, 0, 0, 0xCDEF},  // long run of digits
      // The node is not searched: folders named like tokens give nothing.
      {"/home/david_1/bus/mouse#pid_221c&mi_01", 0, 0x221C, 1, 0},
      {"/run/vid_9&pid_9&mi_9&col9/kbd#vid_320f", 0x320F, 0, 0, 0},
      {"/x#vid_1111/y#pid_2222", 0, 0x2222, 0, 0},  // only after the last '#'
      {"/tmp/vid_1&pid_2&mi_3&col4", 0, 0, 0, 0},   // no '#': a bare node
      {"/b#", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParsePathNumber(c.path, "vid_"), c.vid);
    EXPECT_EQ(ParsePathNumber(c.path, "pid_"), c.pid);
    EXPECT_EQ(ParsePathNumber(c.path, "&mi_"), c.mi);
    EXPECT_EQ(ParsePathNumber(c.path, "&col"), c.col);
  }
}

TEST(InterfacePath, CarriesTheTokensParsePathNumberReads) {
  HidPathParts parts{0x320F, 0x505B, 1, 4};
  const std::string path = MakeInterfacePath("/dev/hidraw7", parts);
  // Numbers are written as lowercase hex, with mi and col in two digits. InterfacePathNode gives
  // back the text before the last '#'.
  EXPECT_EQ(path, "/dev/hidraw7#vid_320f&pid_505b&mi_01&col04");
  EXPECT_EQ(InterfacePathNode(path), "/dev/hidraw7");

  // Interface -1 and collection 0 leave out the &mi_ and &col tokens. A path without '#' has no
  // node part.
  parts.interfaceNumber = -1;
  parts.collection = 0;
  EXPECT_EQ(MakeInterfacePath("/bus/a#b", parts), "/bus/a#b#vid_320f&pid_505b");
  EXPECT_EQ(InterfacePathNode("/bus/a#b#vid_320f&pid_505b"), "/bus/a#b");
  EXPECT_EQ(InterfacePathNode("/dev/hidraw1"), "");
}

}  // namespace
}  // namespace tr527::link
