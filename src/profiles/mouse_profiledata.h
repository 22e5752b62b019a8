#pragma once
// Mouse profile: sensitivity stages, pointer and report settings, surface correction.

#include <vector>

#include "profiles/basic_profiledata.h"
#include "profiles/device_records.h"

namespace tr527 {

class CMouseProfiledata : public CBasicProfiledata {
 public:
  // Merges "StageDPIs" into the cached stages: stage i of the file replaces cached stage
  // i, cached stages beyond the file's stay. Without "DPIStages" the cache is returned.
  std::vector<DpiStage> GetDpiStages();
  void SetDpiStages(const std::vector<DpiStage>& stages);
  int32_t GetActiveStage();
  void SetActiveStage(int32_t index);
  MouseSystemSettings GetMouseSystemSettings();
  void SetMouseSystemSettings(const MouseSystemSettings& settings);
  std::vector<CorrectEntry> GetCorrectList();

 private:
  std::vector<DpiStage> stages_;
  int32_t activeStage_ = 0;
  MouseSystemSettings settings_;
  std::vector<CorrectEntry> correctList_;
};

}  // namespace tr527
