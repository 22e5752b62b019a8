/*
 * Gives each test its own bus folder and points the process at it through the variable. SetUp
 * makes the folder and sets the variable. Add creates emulated interfaces there and keeps them
 * alive in interfaces_. TearDown destroys those interfaces first, then unsets the variable and
 * deletes the folder. Path rebuilds the path text the link code reports for one collection of a
 * node.
 */
#pragma once
// A virtual bus in a fresh temporary folder, selected for the process through
// TR527_VIRTUAL_BUS while the fixture lives.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "sim/canned_descriptors.h"

namespace tr527::link::testing {

class VirtualBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short, because socket paths are limited to 107 bytes.
    char folder[] = "/tmp/tr527-bus-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why folder is a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    bus_ = folder;
    // The third argument, 1, replaces any earlier value. A test that points the variable elsewhere
    // is undone by the unsetenv in TearDown.
    setenv(kVirtualBusVariable, bus_.c_str(), 1);
  }
  void TearDown() override {
    interfaces_.clear();
    unsetenv(kVirtualBusVariable);
    std::filesystem::remove_all(bus_);
  }

  // The defaults describe the keyboard, and the version is 0x0102 in every case. If Create fails,
  // only a nonfatal failure carrying the error text is recorded, and the null pointer is still
  // stored and returned.
  VirtualInterface* Add(const std::string& name, uint16_t product = 0x505B, int mi = 1,
                        std::span<const uint8_t> descriptor = sim::KeyboardInterfaceDescriptor(),
                        uint16_t vendor = 0x320F) {
    VirtualIdentity id;
    id.vendorId = vendor;
    id.productId = product;
    id.versionNumber = 0x0102;
    id.interfaceNumber = mi;
    std::string error;
    auto created =
        VirtualInterface::Create(bus_, name, id, descriptor.data(), descriptor.size(), &error);
    EXPECT_NE(created, nullptr) << error;
    interfaces_.push_back(std::move(created));
    return interfaces_.back().get();
  }

  // For example, Path("kbd", "vid_320f&pid_505b&mi_01&col04") gives bus_ +
  // "/kbd#vid_320f&pid_505b&mi_01&col04".
  std::string Path(const std::string& name, const std::string& tokens) const {
    return bus_ + "/" + name + "#" + tokens;
  }

  std::string bus_;
  std::vector<std::unique_ptr<VirtualInterface>> interfaces_;
};

}  // namespace tr527::link::testing
