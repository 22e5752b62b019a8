#pragma once
// Headset profile: audio options and equaliser rows.

#include <optional>
#include <string>
#include <vector>

#include "profiles/basic_profiledata.h"
#include "profiles/device_records.h"

namespace tr527 {

class CHs6533Profiledata : public CBasicProfiledata {
 public:
  static constexpr int kBandCount = 10;
  static constexpr int kUserEqType = 13;
  static constexpr int kMaxCustomEqs = 20;

  HeadsetSystemSettings GetHeadsetSystemSettings();
  void SetHeadsetSystemSettings(const HeadsetSystemSettings& settings);

  // Row of "EQHzValueInfo" an equaliser type uses; none for the user equaliser.
  static std::optional<int> EqRow(int eqType);

  // Ten band values; missing bands are written into the tree as 0. None for type 13.
  std::vector<int32_t> GetEqBands(int eqType);
  void SetEqBands(int eqType, const std::vector<int32_t>& bands);
  std::vector<std::string> GetCustomEqNames();
  void SetCustomEqNames(const std::vector<std::string>& names);
  // An index outside 0..kMaxCustomEqs-1 gives ten zeros and writes nothing.
  std::vector<int32_t> GetCustomEqBands(int index);
  void SetCustomEqBands(int index, const std::vector<int32_t>& bands);

 private:
  HeadsetSystemSettings settings_;
  std::vector<std::string> names_;
};

}  // namespace tr527
