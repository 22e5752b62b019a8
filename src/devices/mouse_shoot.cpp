// The mouse's recoil patterns: the image of the four gun files sent on the I/O worker.

#include "devices/mouse_device.h"
#include "devices/shoot_upload.h"
#include "macros/device_images.h"
#include "macros/gun_patterns.h"
#include "profiles/profile_paths.h"

namespace tr527 {

// The shoot area is byte 6 of the device information times the macro area unit, so a zero byte
// gives zero bytes.
size_t CQuilletMouseDevice::ShootAreaBytes() const {
  return size_t{deviceInfo_[6]} * macros::kMacroAreaUnit;
}

// Returns false while an earlier upload is still pending. The image is built on the calling
// thread, the flag is cleared on the UI thread, and then `done` gets the upload result.
bool CQuilletMouseDevice::UploadShootPatterns(std::function<void(int)> done) {
  if (shootUploadRunning_) return false;
  const macros::GunFiles guns(GetUserFolder(deviceFolder_), GetDefaultDataFolder());
  std::vector<uint8_t> image = macros::BuildMacroImage(guns.Blocks());
  shootUploadRunning_ = true;
  // The information array is copied into the task, so the worker uses a snapshot.
  PostIo([this, image = std::move(image), info = deviceInfo_, done = std::move(done)]() mutable {
    const int r = UploadShootOnChannel(commandChannel_, image, info);
    PostToUi([this, r, done = std::move(done)] {
      shootUploadRunning_ = false;
      if (done) done(r);
    });
  });
  return true;
}

}  // namespace tr527
