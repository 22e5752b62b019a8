/*
 * Checks the text ListHidCommand prints for the interfaces on the virtual bus that VirtualBusTest
 * sets up. Each collection gets one line with its identity tokens, usage pair and report lengths,
 * and a count line comes last. The fixture's Add creates emulated interfaces in the bus folder,
 * and the command reads whatever that folder holds. In all three cases the command returns 0,
 * including when an interface's socket cannot be reached.
 */
#include <fstream>
#include <sstream>

#include "link/list_hid.h"
#include "virtual_bus_fixture.h"

namespace tr527::link {
namespace {

using testing::VirtualBusTest;

// The headset is added second but listed first, because the lines come in path order and "hs"
// sorts before "kbd". The headset descriptor gives one collection, so its path has no col token
// and it prints col=0. The keyboard descriptor gives four collections, numbered from 1.
TEST_F(VirtualBusTest, ListHidPrintsOneLinePerCollection) {
  Add("kbd");
  Add("hs", 0x1630, 3, sim::HeadsetInterfaceDescriptor(), 0x0C76);
  std::ostringstream out;
  EXPECT_EQ(ListHidCommand(out), 0);
  const std::string b = bus_;
  // The count line counts collections, so it reads 5 here, not the two devices that were added.
  EXPECT_EQ(out.str(),
            b +
                "/hs#vid_0c76&pid_1630&mi_03 vid=0c76 pid=1630 mi=3 col=0 usage=000c:0001 in=64 "
                "out=64 feature=0\n" +
                b +
                "/kbd#vid_320f&pid_505b&mi_01&col01 vid=320f pid=505b mi=1 col=1 "
                "usage=0001:0006 in=17 out=0 feature=0\n" +
                b +
                "/kbd#vid_320f&pid_505b&mi_01&col02 vid=320f pid=505b mi=1 col=2 "
                "usage=0001:0080 in=2 out=0 feature=0\n" +
                b +
                "/kbd#vid_320f&pid_505b&mi_01&col03 vid=320f pid=505b mi=1 col=3 "
                "usage=000c:0001 in=3 out=0 feature=0\n" +
                b +
                "/kbd#vid_320f&pid_505b&mi_01&col04 vid=320f pid=505b mi=1 col=4 "
                "usage=ff1c:0092 in=64 out=64 feature=0\n" +
                "5 interfaces\n");
}

// With no interfaces in the bus folder the count line is still printed.
TEST_F(VirtualBusTest, ListHidWithNothingPresent) {
  std::ostringstream out;
  EXPECT_EQ(ListHidCommand(out), 0);
  EXPECT_EQ(out.str(), "0 interfaces\n");
}

// The identity and report descriptor files can be read, so the vid, pid, mi and col fields still
// print. The socket is an ordinary empty file with nobody listening, so the line ends with the
// connect error where usage and lengths would go.
TEST_F(VirtualBusTest, ListHidNamesWhyAnInterfaceCannotBeOpened) {
  // A device that left its files behind: nobody answers on the socket.
  const std::string dead = bus_ + "/dead";
  std::filesystem::create_directory(dead);
  // The vid_320f, pid_1004 and mi_01 tokens in the expected path are built from these key=value
  // lines.
  std::ofstream(dead + "/identity") << "vendor=0x320f\nproduct=0x1004\ninterface=1\n";
  const auto d = sim::HeadsetInterfaceDescriptor();
  std::ofstream(dead + "/report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
  std::ofstream(dead + "/socket") << "";
  std::ostringstream out;
  EXPECT_EQ(ListHidCommand(out), 0);
  EXPECT_EQ(out.str(), dead +
                           "#vid_320f&pid_1004&mi_01 vid=320f pid=1004 mi=1 col=0 error: "
                           "cannot connect " +
                           dead + "/socket: Connection refused\n1 interfaces\n");
}

}  // namespace
}  // namespace tr527::link
