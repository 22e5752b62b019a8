#pragma once
// The lighted mousepad: a ring of LEDs the pad lights itself from a 21-byte record per
// profile slot (light_record_device.h); the host only paints the preview.

#include "devices/light_record_device.h"

namespace tr527 {

class CQuilletMousePadDevice : public CQuilletLightRecordDevice {
 public:
  CQuilletMousePadDevice();
  ~CQuilletMousePadDevice() override { StopWorkers(); }
  void ReadDeviceState() override;

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
  const char* RecordWriteFailedText() const override { return "鼠标垫设置写入失败"; }
};

}  // namespace tr527
