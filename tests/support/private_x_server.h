#pragma once
// An Xvfb server of the test's own on a display it picks; stopped with the object.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace tr527::test_support {

class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "640x480x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it accepts connections, then a newline in a
    // write of its own: read up to the newline, as closing early makes that write fail
    // and the server quit.
    std::string line;
    std::array<char, 16> buf{};
    while (line.find('\n') == std::string::npos && line.size() < 16) {
      const ssize_t n = read(fds[0], buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      line.append(buf.data(), static_cast<size_t>(n));
    }
    close(fds[0]);
    const size_t end = line.find('\n');
    if (end > 0 && end != std::string::npos && line.find_first_not_of("0123456789") == end) {
      // Appended in two steps: GCC 12 at -O3 warns a false -Wrestrict on ":" + substr.
      display_ = ":";
      display_ += line.substr(0, end);
    }
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Empty when the server could not be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace tr527::test_support
