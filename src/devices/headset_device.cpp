/*
 * Sets up the headset device. Its audio library comes from a replaceable factory, and the audio
 * bridge and HeadsetAudio are made on the first page binding. Whichever of CompleteStart and the
 * binding runs second pushes the document's audio state to the library. Light frames are built
 * from leds_ under ledLock_ and sent as output reports on the wired link.
 */
#include "devices/headset_device.h"

#include <mutex>

#include "audio/alsa_headset_mixer.h"
#include "audio/linux_conf_lib.h"
#include "lighting/frame_builder.h"
#include "profiles/hs6533_profiledata.h"

namespace tr527 {

CQuilletHS6533Device::CQuilletHS6533Device()
    : CQuilletLightRecordDevice(std::make_unique<CHs6533Profiledata>(), kHeadsetRing) {
  kind_ = kKindHeadset;
  libraryFactory_ = []() -> std::unique_ptr<audio::AudioConfLib> {
    return audio::LinuxConfLib::Create([]() -> std::unique_ptr<audio::HeadsetMixer> {
      const std::optional<int> card = audio::FindHeadsetCard();
      // When no headset sound card is found, the mixer factory gives a null mixer.
      return card ? audio::OpenAlsaHeadsetMixer(*card) : nullptr;
    });
  };
}

CQuilletHS6533Device::~CQuilletHS6533Device() {
  StopWorkers();
  // The library removes our filters as it goes.
  audio_.reset();
  bridge_.reset();
}

CHs6533Profiledata& CQuilletHS6533Device::HeadsetDocument() {
  return static_cast<CHs6533Profiledata&>(*document_);
}

void CQuilletHS6533Device::SetAudioLibrary(audio::AudioSdkBridge::LibraryFactory factory,
                                           audio::AudioSdkBridge::MessageBox message) {
  libraryFactory_ = std::move(factory);
  message_ = std::move(message);
}

void CQuilletHS6533Device::BindAudioPages(audio::Voice6533View* voice, audio::MagicView* magic) {
  // The bridge and the audio object are built only once; later bindings only swap the views and
  // choose the endpoints again.
  if (!bridge_) {
    bridge_ =
        std::make_unique<audio::AudioSdkBridge>(libraryFactory_, [this](const std::string& t) {
          if (message_) message_(t);
        });
    audio_ = std::make_unique<audio::HeadsetAudio>(*bridge_, HeadsetDocument(),
                                                   [this] { SaveProfile(); });
  }
  audio_->SetViews(voice, magic);
  audio_->InitAudio();
  // Before the start completes, the library is left alone here, and CompleteStart applies the
  // document later.
  if (started_) {
    audio_->ReloadFromDocument();
    audio_->ApplyToLibrary();
    audio_->ReadAudioState();
    audio_->RefreshPages();
  }
}

void CQuilletHS6533Device::UnbindAudioPages() {
  if (audio_) audio_->SetViews(nullptr, nullptr);
}

void CQuilletHS6533Device::CompleteStart() {
  ReloadProfile();
  // The pages may have been bound before the headset's sound card was there: choose the
  // endpoints again now that it is.
  if (audio_ && !audio_->Available()) audio_->InitAudio();
  if (audio_) {
    audio_->ApplyToLibrary();
    audio_->ReadAudioState();
  }
  started_ = true;
  RefreshPages();
  StartLightThread();
}

int CQuilletHS6533Device::ReloadProfile() {
  CQuilletLightRecordDevice::ReloadProfile();
  if (audio_) audio_->ReloadFromDocument();
  return 1;
}

void CQuilletHS6533Device::RefreshPages() {
  CQuilletLightRecordDevice::RefreshPages();
  if (audio_) audio_->RefreshPages();
}

bool CQuilletHS6533Device::NeedsStreamedFrames() const {
  return streamingEnabled_ && commandChannel_.IsOpen();
}

void CQuilletHS6533Device::StreamFrame() {
  if (!streamingEnabled_) return;
  PaintPreviews(false);
  if (NeedsStreamedFrames()) RequestFrameUpload();
}

bool CQuilletHS6533Device::UploadFrame() {
  // Returning true when no stream is wanted keeps the frame uploader from counting a failure and
  // pausing.
  if (!NeedsStreamedFrames()) return true;
  HeadsetFrame reports;
  {
    std::lock_guard lock(ledLock_);
    BuildHeadsetFrame(leds_, reports);
  }
  link::HidDeviceLink& wired = commandChannel_.WiredLink();
  // The reports go out in order on the wired link; the method returns true whatever the sends
  // return.
  for (const HeadsetReport& report : reports) wired.SendOutputReport(report.data(), report.size());
  return true;
}

}  // namespace tr527
