#pragma once
// The headset: 13 LEDs the host streams, the pad's light record per profile slot, and its
// audio side (microphone, monitoring, equaliser, voice changer) through the audio library,
// with the user's choices in the profile.

#include <memory>

#include "audio/audio_sdk_bridge.h"
#include "audio/headset_audio.h"
#include "devices/light_record_device.h"

namespace tr527 {

class CHs6533Profiledata;

class CQuilletHS6533Device : public CQuilletLightRecordDevice {
 public:
  CQuilletHS6533Device();
  ~CQuilletHS6533Device() override;
  // The headset shows the host's frames in every mode, while its channel is open.
  bool NeedsStreamedFrames() const override;
  void StreamFrame() override;

  // ---- Audio (UI thread) --------------------------------------------------------------------
  // Where the library comes from; by default our Linux library on the desktop's sound server
  // and the headset card's mixer. Set before the pages are bound.
  void SetAudioLibrary(audio::AudioSdkBridge::LibraryFactory factory,
                       audio::AudioSdkBridge::MessageBox message);
  // Where the library's messages go (the window's message box); null: nowhere.
  void SetAudioMessage(audio::AudioSdkBridge::MessageBox message) { message_ = std::move(message); }
  // The pages are there: library, endpoints, property defaults, audio state. After the start
  // the profile's choices are put into the library and shown.
  void BindAudioPages(audio::Voice6533View* voice, audio::MagicView* magic);
  void UnbindAudioPages();
  // Profile, the profile's filters into the library, audio state, pages, light thread.
  void CompleteStart() override;
  int ReloadProfile() override;
  void RefreshPages() override;
  // Null before the pages are bound.
  audio::HeadsetAudio* Audio() { return audio_.get(); }
  CHs6533Profiledata& HeadsetDocument();

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
  const char* RecordWriteFailedText() const override { return "耳机设置写入失败"; }
  // Twelve light output reports on the wired link; their results are ignored.
  bool UploadFrame() override;

 private:
  audio::AudioSdkBridge::LibraryFactory libraryFactory_;
  audio::AudioSdkBridge::MessageBox message_;
  std::unique_ptr<audio::AudioSdkBridge> bridge_;
  std::unique_ptr<audio::HeadsetAudio> audio_;
  bool started_ = false;
};

}  // namespace tr527
