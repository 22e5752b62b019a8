/*
 * Holds the fixed table of supported interfaces and the four device definitions. Each product has
 * a command row on the vendor usage page and, except the headset, a notification row on the
 * consumer page. Keyboard and mouse cable rows are paired both ways with their receiver rows
 * through partnerIndex. DeviceCatalogue builds a fresh table on each call. DeviceDefinitions
 * returns one static array, whose position is the device index.
 */
#include "devices/device_catalogue.h"

namespace tr527 {
namespace {

constexpr uint16_t kVendor = 0x320F;
constexpr uint16_t kHeadsetVendor = 0x0C76;
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x92;
constexpr uint16_t kConsumerPage = 0x000C;
constexpr uint16_t kConsumerUsage = 0x01;

DeviceSlot Row(uint16_t vendor, uint16_t product, uint16_t mi, uint16_t col, uint16_t kind,
               uint16_t role, uint16_t page, uint16_t usage, int partner) {
  DeviceSlot s;
  s.vendorId = vendor;
  s.productId = product;
  s.interfaceNumber = mi;
  s.collectionNumber = col;
  s.kind = kind;
  s.role = role;
  s.usagePage = page;
  s.usage = usage;
  // A negative partner gives hasPartner 0 and partnerIndex 0, so partnerIndex means something only
  // when hasPartner is set.
  s.hasPartner = partner >= 0 ? 1 : 0;
  s.partnerIndex = partner >= 0 ? static_cast<uint16_t>(partner) : 0;
  return s;
}

}  // namespace

bool DeviceSlot::SameIdentity(const DeviceSlot& o) const {
  // connected and path are left out, so a claimed slot still matches its catalogue row.
  return vendorId == o.vendorId && productId == o.productId &&
         interfaceNumber == o.interfaceNumber && collectionNumber == o.collectionNumber &&
         kind == o.kind && role == o.role && usagePage == o.usagePage && usage == o.usage;
}

SlotTable DeviceCatalogue() {
  // Partner arguments are indexes into this list, so row order must not change. Row 0 names 2 and
  // row 2 names 0; rows 1 and 3, 4 and 6, and 5 and 7 pair the same way.
  return {
      Row(kVendor, 0x505B, 1, 4, kKindKeyboard, kRoleCommand, kVendorPage, kVendorUsage, 2),
      Row(kVendor, 0x505B, 1, 3, kKindKeyboard, kRoleNotify, kConsumerPage, kConsumerUsage, 3),
      Row(kVendor, 0x5001, 1, 4, kKindKeyboardReceiver, kRoleCommand, kVendorPage, kVendorUsage, 0),
      Row(kVendor, 0x5001, 1, 3, kKindKeyboardReceiver, kRoleNotify, kConsumerPage, kConsumerUsage,
          1),
      Row(kVendor, 0x221C, 1, 4, kKindMouse, kRoleCommand, kVendorPage, kVendorUsage, 6),
      Row(kVendor, 0x221C, 1, 3, kKindMouse, kRoleNotify, kConsumerPage, kConsumerUsage, 7),
      Row(kVendor, 0x221D, 1, 4, kKindMouseReceiver, kRoleCommand, kVendorPage, kVendorUsage, 4),
      Row(kVendor, 0x221D, 1, 3, kKindMouseReceiver, kRoleNotify, kConsumerPage, kConsumerUsage, 5),
      Row(kVendor, 0x1004, 1, 4, kKindMousePad, kRoleCommand, kVendorPage, kVendorUsage, -1),
      Row(kVendor, 0x1004, 1, 3, kKindMousePad, kRoleNotify, kConsumerPage, kConsumerUsage, -1),
      Row(kHeadsetVendor, 0x1630, 3, 0, kKindHeadset, kRoleCommand, kConsumerPage, kConsumerUsage,
          -1),
  };
}

const std::array<DeviceDefinition, kDefinitionCount>& DeviceDefinitions() {
  static constexpr const char* kOption = "XML/CustomControlXML/DeviceOption.xml";
  // Initialised once on first call; the index in this array is the device index that
  // ConnectionManager uses for devices_, entries_ and commandRows_.
  static const std::array<DeviceDefinition, kDefinitionCount> defs = {{
      {kOption, "tab_header_device", "device_power_switch", "mouse", 1, kVendor, 0x221C, kKindMouse,
       kRoleCommand, 15, 11, 1, -1, "XML/DeviceXml/mousedevice.xml", "tavik_light"},
      {kOption, "tab_header_device", "device_power_switch", "keyboard", 0, kVendor, 0x505B,
       kKindKeyboard, kRoleCommand, 170, 170, 0, -1, "XML/DeviceXml/keyboarddevice.xml",
       "tavik_light"},
      {kOption, "tab_header_device", "device_power_switch", "MousePad", 2, kVendor, 0x1004,
       kKindMousePad, kRoleCommand, 15, 0, 0, -1, "XML/DeviceXml/mousepaddevice.xml",
       "tavik_light"},
      {kOption, "tab_header_device", "device_power_switch", "HD", 3, kHeadsetVendor, 0x1630,
       kKindHeadset, kRoleCommand, 13, 0, 0, -1, "XML/DeviceXml/hs6533device.xml", "tavik_light"},
  }};
  return defs;
}

std::optional<size_t> FindDefinition(uint16_t vendorId, uint16_t productId, uint16_t kind) {
  const auto& defs = DeviceDefinitions();
  for (size_t i = 0; i < defs.size(); ++i) {
    // Linear search over the four definitions; the first match on vendor, product and kind wins.
    if (defs[i].vendorId == vendorId && defs[i].productId == productId && defs[i].kind == kind)
      return i;
  }
  return std::nullopt;
}

}  // namespace tr527
