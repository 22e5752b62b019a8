#include "devices/sync_lighting_thread.h"

#include <algorithm>

#include "base/debug_channel.h"

namespace tr527 {

SyncLightingThread::SyncLightingThread(std::vector<CQuilletUSBDevice*> devices, SharedStep step)
    : devices_(std::move(devices)), step_(std::move(step)) {}

SyncLightingThread::~SyncLightingThread() { Stop(); }

SyncLightingThread::SharedStep SyncLightingThread::PaintMembers(SharedLightEffect& effect,
                                                                MillisecondClock clock) {
  return [&effect, clock = std::move(clock)](const std::vector<CQuilletUSBDevice*>& members) {
    const std::optional<SharedLightEffect::Step> step = effect.Run(clock());
    if (!step) return 1000;  // members, but nothing shared yet
    for (CQuilletUSBDevice* d : members) d->FillLeds(step->colour);
    return step->periodMs;
  };
}

void SyncLightingThread::Start() {
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token s) { Loop(s); });
}

void SyncLightingThread::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void SyncLightingThread::Loop(std::stop_token stop) {
  std::vector<CQuilletUSBDevice*> members;
  while (!stop.stop_requested()) {
    members.clear();
    for (CQuilletUSBDevice* d : devices_) {
      link::CommandChannel& ch = d->CommandChannel();
      if (ch.IsOpen() && ch.SyncLightingMember()) members.push_back(d);
    }
    int waitMs = 1000;
    if (!members.empty() && step_) waitMs = std::clamp(step_(members), 1, 1000);
    if (!wait_.WaitFor(stop, std::chrono::milliseconds(waitMs))) break;
  }
  DebugOutput("同步灯光线程设定退出");
}

}  // namespace tr527
