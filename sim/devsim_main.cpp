// tr527-devsim: simulated devices on a virtual bus, driven by commands on standard input.
//   tr527-devsim --bus DIR [--devices keyboard,mouse,mousepad,headset]
//                [--link cable|receiver|both]
// Prints "ready" once the devices are plugged, then answers each command line with one
// line; unplugs everything on end of input, "quit", SIGINT or SIGTERM.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "link/virtual_bus.h"
#include "sim/command_shell.h"
#include "sim/simulated_session.h"
#include "sim/simulator.h"

namespace {

using namespace tr527::sim;

int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "tr527-devsim: " << why << "\n";
  std::cerr << "usage: tr527-devsim --bus DIR [--devices keyboard,mouse,mousepad,headset] "
               "[--link cable|receiver|both]\n";
  return 2;
}

// Reads standard input line by line while watching for SIGINT and SIGTERM.
class LineSource {
 public:
  explicit LineSource(int signalFd) : signalFd_(signalFd) {}
  // False at end of input or on a signal.
  bool Next(std::string& line) {
    for (;;) {
      const size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return true;
      }
      if (eof_) {
        if (pending_.empty()) return false;
        line.swap(pending_);
        pending_.clear();
        return true;
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (fds[1].revents != 0) return false;
      char buffer[4096];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        eof_ = true;
        continue;
      }
      pending_.append(buffer, static_cast<size_t>(n));
      if (pending_.size() > (1u << 20)) return false;  // not a command stream
    }
  }

 private:
  int signalFd_;
  std::string pending_;
  bool eof_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string bus;
  std::string devices;
  LinkChoice links = LinkChoice::kCable;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view option) -> const char* {
      if (arg == option && i + 1 < argc) return argv[++i];
      if (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=') {
        return argv[i] + option.size() + 1;
      }
      return nullptr;
    };
    if (const char* v = value("--bus")) {
      bus = v;
    } else if (const char* v = value("--devices")) {
      devices = v;
    } else if (const char* v = value("--link")) {
      const auto choice = ParseLinkChoice(v);
      if (!choice) return Usage("--link takes cable, receiver or both");
      links = *choice;
    } else if (arg == "--help" || arg == "-h") {
      return Usage("");
    } else {
      return Usage("unknown argument " + std::string(arg));
    }
  }
  if (bus.empty()) return Usage("--bus is required");
  std::string why;
  const auto families = ParseDeviceList(devices, &why);
  if (!families) return Usage(why);

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // Blocked before any device thread starts, so only the signalfd sees them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::perror("signalfd");
    return 1;
  }

  if (!tr527::link::CreateVirtualBus(bus, &why)) {
    std::cerr << "tr527-devsim: " << why << "\n";
    return 1;
  }
  int status = 0;
  {
    Simulator simulator(bus);
    for (Family family : *families) {
      if (!simulator.Plug(family, links, &why)) {
        std::cerr << "tr527-devsim: " << FamilyName(family) << ": " << why << "\n";
        return 1;
      }
    }
    std::cout << "ready" << std::endl;
    CommandShell shell(simulator, links);
    LineSource input(signalFd);
    std::string line;
    while (!shell.quitRequested() && input.Next(line)) {
      const std::string answer = shell.Execute(line);
      if (!answer.empty()) std::cout << answer << std::endl;
      if (!std::cout) {
        status = 1;
        break;
      }
    }
  }  // unplugs every device
  close(signalFd);
  rmdir(bus.c_str());  // only when nothing else is left in it
  return status;
}
