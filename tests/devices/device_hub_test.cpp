/*
 * Checks that the hub refuses a temporary light mode when there is no current entry or the mode is
 * out of the device's range. It also checks that applying a mode to another device first gives the
 * previous device its own mode back.
 */
#include <gtest/gtest.h>

#include "devices/device_hub_impl.h"

namespace tr527 {
namespace {

LightSetting Mode(uint8_t mode) {
  LightSetting s;
  s.SelectItem = mode;
  return s;
}

TEST(DeviceHub, AGameEventOnAnotherDeviceFirstGivesThePreviousOneItsModeBack) {
  // Built without a bar or poster; Device(0) and Device(1) serve as the mouse and the keyboard.
  ConnectionManager manager(nullptr, nullptr);
  manager.CreateDevices();
  DeviceHubImpl hub(manager);
  CQuilletFamilyDevice& mouse = *manager.Device(0);
  CQuilletFamilyDevice& keyboard = *manager.Device(1);
  mouse.SetLightSetting(Mode(2));
  keyboard.SetLightSetting(Mode(4));

  EXPECT_FALSE(hub.ApplyTemporaryLightMode(3)) << "no current device";
  manager.ShowDeviceEntry(0, true, true);
  EXPECT_FALSE(hub.ApplyTemporaryLightMode(11)) << "not a mode of the mouse";
  ASSERT_TRUE(hub.ApplyTemporaryLightMode(3));
  EXPECT_EQ(mouse.GetLightSetting().SelectItem, 3);

  manager.ShowDeviceEntry(1, true, true);
  ASSERT_TRUE(hub.ApplyTemporaryLightMode(20));  // the keyboard has 31 modes
  EXPECT_EQ(mouse.GetLightSetting().SelectItem, 2);
  EXPECT_EQ(keyboard.GetLightSetting().SelectItem, 20);
  hub.RestoreOwnLightMode();
  EXPECT_EQ(keyboard.GetLightSetting().SelectItem, 4);
}

}  // namespace
}  // namespace tr527
