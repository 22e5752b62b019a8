#include "app/recording_capture.h"

#include <QGuiApplication>
#include <QThread>

#include "app/window_input_source.h"
#include "input/evdev_source.h"
#include "input/xinput2_source.h"

namespace tr527 {

RecordingCapture::RecordingCapture(macros::CDeviceHook::Receiver receiver) {
  QObject* context = &context_;
  hook_ = std::make_unique<macros::CDeviceHook>(
      std::move(receiver), [context](std::function<void()> f) {
        if (QThread::currentThread() == context->thread())
          f();
        else
          QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
      });
  std::vector<std::unique_ptr<macros::InputSource>> global;
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    global.push_back(std::make_unique<input::XInput2Source>());
  global.push_back(std::make_unique<input::EvdevSource>());
  hook_->SetSources(std::make_unique<WindowInputSource>(), std::move(global));
}

RecordingCapture::~RecordingCapture() { hook_.reset(); }

}  // namespace tr527
