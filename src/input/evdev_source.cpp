#include "input/evdev_source.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/debug_channel.h"
#include "macros/evdev_scan.h"

namespace tr527::input {

struct EvdevSource::Device {
  int fd = -1;
  libevdev* dev = nullptr;
  ~Device() {
    if (dev) libevdev_free(dev);
    if (fd >= 0) close(fd);
  }
};

EvdevSource::EvdevSource(std::string folder) : folder_(std::move(folder)) {}

EvdevSource::~EvdevSource() { Stop(); }

std::optional<macros::InputEvent> EvdevSource::Translate(const input_event& ev) {
  if (ev.type != EV_KEY || ev.value == 2) return std::nullopt;  // 2: auto-repeat
  macros::InputEvent e;
  e.down = ev.value == 1;
  switch (ev.code) {
    case BTN_LEFT:
      e.button = macros::MouseButton::kLeft;
      break;
    case BTN_RIGHT:
      e.button = macros::MouseButton::kRight;
      break;
    case BTN_MIDDLE:
      e.button = macros::MouseButton::kMiddle;
      break;
    case BTN_SIDE:
      e.button = macros::MouseButton::kBack;
      break;
    case BTN_EXTRA:
      e.button = macros::MouseButton::kForward;
      break;
    default: {
      const auto scan = keys::ScanFromEvdev(ev.code);
      if (!scan) return std::nullopt;
      e.kind = macros::InputKind::kKey;
      e.key = *scan;
      return e;
    }
  }
  e.kind = macros::InputKind::kButton;
  return e;
}

bool EvdevSource::Start(Sink sink, std::string* error) {
  Stop();
  std::error_code ec;
  std::vector<std::filesystem::path> nodes;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.path().filename().string().rfind("event", 0) == 0) nodes.push_back(entry.path());
  }
  std::sort(nodes.begin(), nodes.end());
  for (const auto& node : nodes) {
    // Only what this user may read: no device is opened with more rights than that.
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    auto* d = new Device;
    d->fd = fd;
    if (libevdev_new_from_fd(fd, &d->dev) != 0 ||
        !(libevdev_has_event_code(d->dev, EV_KEY, KEY_A) ||
          libevdev_has_event_code(d->dev, EV_KEY, BTN_LEFT))) {
      delete d;
      continue;
    }
    devices_.push_back(d);
  }
  if (devices_.empty()) {
    if (error) *error = "no keyboard or mouse in " + folder_ + " that this user may read";
    return false;
  }
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    Stop();
    if (error) *error = "no eventfd";
    return false;
  }
  sink_ = std::move(sink);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void EvdevSource::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof(one));
    thread_.join();
  }
  if (wake_ >= 0) close(wake_);
  wake_ = -1;
  for (Device* d : devices_) delete d;
  devices_.clear();
  sink_ = nullptr;
}

void EvdevSource::Run() {
  std::vector<pollfd> fds;
  for (const Device* d : devices_) fds.push_back({d->fd, POLLIN, 0});
  fds.push_back({wake_, POLLIN, 0});
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds.back().revents & POLLIN) return;
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      libevdev* dev = devices_[i]->dev;
      input_event ev;
      int rc = 0;
      unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
      while ((rc = libevdev_next_event(dev, flag, &ev)) >= 0) {
        // After a dropped report the device's state is resynchronised; keep reading so.
        flag =
            rc == LIBEVDEV_READ_STATUS_SYNC ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL;
        if (auto e = Translate(ev)) {
          e->timeMs = macros::SteadyMs();
          if (sink_) sink_(*e);
        }
      }
      if (rc != -EAGAIN) {
        DebugPrintf("input device stops reporting: %d", rc);
        fds[i].fd = -1;  // unplugged: poll skips it
      }
    }
  }
}

}  // namespace tr527::input
