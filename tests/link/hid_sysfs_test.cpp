// hidraw nodes described from a sysfs tree laid out like the kernel's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "link/hid_device_link.h"
#include "link/hid_interfaces.h"
#include "link/hid_report_descriptor.h"
#include "sim/canned_descriptors.h"

namespace tr527::link {
namespace {

namespace fs = std::filesystem;

// Builds a sysfs-like tree in a fresh temporary folder and points the listing at it instead of the
// live system.
class SysfsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the XXXXXX in place.
    char folder[] = "/tmp/tr527-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    fs::create_directories(root_ / "class" / "hidraw");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    // Binary mode, so descriptor bytes, zeros included, are written unchanged.
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
  }

  // A HID device folder under `parent` with its hidraw class device `name`.
  fs::path AddHid(const fs::path& parent, const std::string& hidName, const std::string& hidId,
                  std::span<const uint8_t> descriptor, const std::string& name) {
    const fs::path hid = parent / hidName;
    Write(hid / "uevent", "DRIVER=hid-generic\nHID_ID=" + hidId + "\nHID_NAME=Test\n");
    Write(hid / "report_descriptor",
          std::string_view(reinterpret_cast<const char*>(descriptor.data()), descriptor.size()));
    const fs::path classDevice = hid / "hidraw" / name;
    fs::create_directories(classDevice);
    // The relative "device" link resolves from the class device back to the HID folder, two levels
    // up, where uevent and report_descriptor lie.
    fs::create_directory_symlink("../..", classDevice / "device");
    // Each node is also linked under class/hidraw, the folder the listing starts from.
    fs::create_directory_symlink(classDevice, root_ / "class" / "hidraw" / name);
    return hid;
  }

  fs::path root_;
};

TEST_F(SysfsTree, DescribesUsbAndOtherHidNodes) {
  const fs::path usbDevice = root_ / "devices" / "pci0000:00" / "usb1" / "1-2";
  // The version comes from bcdDevice in the USB device folder, "0102" giving 0x0102. The interface
  // number comes from bInterfaceNumber in the interface folder above the HID folder.
  Write(usbDevice / "bcdDevice", "0102\n");
  Write(usbDevice / "1-2:1.1" / "bInterfaceNumber", "01\n");
  AddHid(usbDevice / "1-2:1.1", "0003:320F:505B.0001", "0003:0000320F:0000505B",
         sim::KeyboardInterfaceDescriptor(), "hidraw0");
  // A bus type 5 device under the virtual folder has no interface folder, so its interface number
  // is -1.
  AddHid(root_ / "devices" / "virtual" / "misc" / "uhid", "0005:046D:B012.0002",
         "0005:0000046D:0000B012", sim::HeadsetInterfaceDescriptor(), "hidraw1");
  // A class entry with no device link must still be listed, marked invalid with a problem text.
  fs::create_directories(root_ / "class" / "hidraw" / "hidraw2");  // no HID parent

  std::vector<HidInterfaceInfo> found;
  std::string error;
  ASSERT_TRUE(ListHidrawInterfaces(found, &error, root_.string())) << error;
  ASSERT_EQ(found.size(), 3u);

  const HidInterfaceInfo& kbd = found[0];
  EXPECT_TRUE(kbd.valid) << kbd.problem;
  // Nodes are reported as root/dev/<name>, under the given root rather than the system's /dev.
  EXPECT_EQ(kbd.node, (root_ / "dev" / "hidraw0").string());
  EXPECT_EQ(kbd.busType, 3);
  EXPECT_EQ(kbd.vendorId, 0x320F);
  EXPECT_EQ(kbd.productId, 0x505B);
  EXPECT_EQ(kbd.versionNumber, 0x0102);
  EXPECT_EQ(kbd.interfaceNumber, 1);
  const auto expected = sim::KeyboardInterfaceDescriptor();
  EXPECT_EQ(kbd.descriptor, std::vector<uint8_t>(expected.begin(), expected.end()));

  const HidInterfaceInfo& bt = found[1];
  EXPECT_TRUE(bt.valid) << bt.problem;
  EXPECT_EQ(bt.busType, 5);
  EXPECT_EQ(bt.vendorId, 0x046D);
  EXPECT_EQ(bt.interfaceNumber, -1);  // not a USB interface: no "&mi_"

  EXPECT_FALSE(found[2].valid);
  EXPECT_FALSE(found[2].problem.empty());
}

TEST_F(SysfsTree, RefusesBrokenAttributes) {
  const fs::path usbInterface = root_ / "devices" / "usb1" / "1-1" / "1-1:1.0";
  // A non-hex interface number only leaves the interface number at -1; the node stays valid.
  Write(usbInterface / "bInterfaceNumber", "zz\n");  // not hex: no interface number
  AddHid(usbInterface, "0003:320F:1004.0003", "0003:0000320F:00001004",
         sim::KeyboardInterfaceDescriptor(), "hidraw0");
  AddHid(root_ / "devices" / "x", "0003:1:2.4", "garbage", sim::KeyboardInterfaceDescriptor(),
         "hidraw1");
  const fs::path huge = AddHid(root_ / "devices" / "y", "0003:1:2.5", "0003:00000001:00000002",
                               sim::KeyboardInterfaceDescriptor(), "hidraw2");
  // The descriptor is rewritten one byte past kHidMaxDescriptorSize, so this node must be marked
  // invalid.
  Write(huge / "report_descriptor", std::string(kHidMaxDescriptorSize + 1, '\0'));

  std::vector<HidInterfaceInfo> found;
  // A null error string is accepted.
  ASSERT_TRUE(ListHidrawInterfaces(found, nullptr, root_.string()));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[0].valid);
  EXPECT_EQ(found[0].interfaceNumber, -1);
  EXPECT_FALSE(found[1].valid);  // no identity
  EXPECT_FALSE(found[2].valid);  // descriptor beyond the kernel's limit
}

TEST_F(SysfsTree, UnreadableNodeDoesNotHideTheNodesAfterIt) {
  const fs::path usb = root_ / "devices" / "usb1";
  AddHid(usb / "1-1:1.1", "0003:320F:505B.0001", "0003:0000320F:0000505B",
         sim::KeyboardInterfaceDescriptor(), "hidraw0");
  const fs::path broken = AddHid(usb / "1-2:1.1", "0003:320F:221C.0002", "0003:0000320F:0000221C",
                                 sim::KeyboardInterfaceDescriptor(), "hidraw1");
  // Without its descriptor the middle node is listed as invalid, and the nodes on either side are
  // still read.
  fs::remove(broken / "report_descriptor");
  AddHid(usb / "1-3:1.3", "0003:0C76:1630.0003", "0003:00000C76:00001630",
         sim::HeadsetInterfaceDescriptor(), "hidraw2");

  std::vector<HidInterfaceInfo> found;
  ASSERT_TRUE(ListHidrawInterfaces(found, nullptr, root_.string()));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_FALSE(found[1].valid);
  const std::vector<std::string> paths = InterfacePaths(found);
  // One path per collection of each valid node. No bInterfaceNumber file exists here, so no &mi_
  // token appears, and the headset's single collection carries no &col token.
  ASSERT_EQ(paths.size(), 5u);  // four collections of hidraw0, one of hidraw2
  EXPECT_EQ(paths[3], (root_ / "dev" / "hidraw0").string() + "#vid_320f&pid_505b&col04");
  EXPECT_EQ(paths[4], (root_ / "dev" / "hidraw2").string() + "#vid_0c76&pid_1630");
}

TEST(Hidraw, CharacterDeviceThatIsNotHidrawIsRefused) {
  HidDeviceLink link;
  // /dev/null is a character device, but the hidraw info request fails on it. The open must return
  // 0 and name that request in the error.
  EXPECT_EQ(link.Open("/dev/null#vid_320f&pid_505b&mi_01&col04", true, true), 0);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_NE(link.LastError().find("HIDIOCGRAWINFO"), std::string::npos) << link.LastError();
}

// Only checks that listing the real system succeeds; nothing is asserted about what it finds.
TEST(Hidraw, LiveSystemListsWithoutFailing) {
  std::vector<HidInterfaceInfo> found;
  std::string error;
  EXPECT_TRUE(ListHidrawInterfaces(found, &error)) << error;
}

}  // namespace
}  // namespace tr527::link
