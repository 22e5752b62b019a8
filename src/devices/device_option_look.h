#pragma once
// What a device-bar entry looks like by device kind and role: its image stem and name text
// id. Each stem has four images under "common/device_ico/": normal, selected, and the two
// shown while the device takes part in synchronised lighting.

#include <string>
#include <string_view>

namespace tr527 {

struct DeviceOptionLook {
  const char* stem;
  const char* nameTextId;
};

inline constexpr DeviceOptionLook kUnknownDeviceLook{"unknow_device", "unknow_device_name_text"};

// The look of `kind` and `role`; nullptr for a mousepad of a role the table does not know,
// which keeps the look it has.
inline const DeviceOptionLook* DeviceOptionLookFor(int kind, int role) {
  static constexpr DeviceOptionLook kKeyboard{"kb_device", "kb_device_name_text"};
  static constexpr DeviceOptionLook kMouse{"ms_device", "ms_device_name_text"};
  static constexpr DeviceOptionLook kHardPad{"hard_mp_device", "hard_mp_device_name_text"};
  static constexpr DeviceOptionLook kSoftPad{"soft_mp_device", "soft_mp_device_name_text"};
  static constexpr DeviceOptionLook kHeadset{"hd_device", "hd_device_name_text"};
  static constexpr DeviceOptionLook kHub{"hub_device", "hub_device_name_text"};
  switch (kind) {
    case 1:
      return &kKeyboard;
    case 2:
      return &kMouse;
    case 3:
      return role == 0 ? &kHardPad : role == 1 ? &kSoftPad : nullptr;
    case 4:
    case 7:
      return &kHeadset;
    case 5:
      return &kHub;
    default:
      return &kUnknownDeviceLook;
  }
}

// "normal", "selected", "synchro_normal" or "synchro_selected".
inline std::string DeviceOptionImage(std::string_view stem, std::string_view state) {
  return "common/device_ico/" + std::string(stem) + "_" + std::string(state) + ".png";
}

}  // namespace tr527
