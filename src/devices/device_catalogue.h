#pragma once
// The built-in catalogue of supported interfaces (11 rows) and the four device
// definitions (how each family's device object is built).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "devices/device_kind.h"

namespace tr527 {

struct DeviceSlot {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;
  uint16_t collectionNumber = 0;
  uint16_t kind = 0;
  uint16_t role = 0;
  uint16_t connected = 0;
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t hasPartner = 0;
  uint16_t partnerIndex = 0;
  std::string path;

  // Vendor, product, interface, collection, kind, role, usage page and usage.
  bool SameIdentity(const DeviceSlot& other) const;
  bool IsFree() const { return connected == 0 && path.empty(); }
};

inline constexpr size_t kCatalogueSize = 11;
using SlotTable = std::array<DeviceSlot, kCatalogueSize>;
// A fresh copy of the catalogue: all rows free.
SlotTable DeviceCatalogue();

struct DeviceDefinition {
  const char* optionLayout;
  const char* headerName;
  const char* powerContainer;
  const char* folderName;
  int defaultLightIndex;
  uint16_t vendorId;
  uint16_t productId;
  uint16_t kind;
  uint16_t role;
  int ledCount;
  int keyCount;
  int batteryPowered;
  int further;
  const char* pageLayout;
  const char* lightConfigurationName;
};

inline constexpr size_t kDefinitionCount = 4;
const std::array<DeviceDefinition, kDefinitionCount>& DeviceDefinitions();
// The definition of vendor, product and kind with role 0, if any.
std::optional<size_t> FindDefinition(uint16_t vendorId, uint16_t productId, uint16_t kind);

}  // namespace tr527
