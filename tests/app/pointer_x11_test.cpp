// The X11 pointer settings on a private Xvfb server, checked with `xset q` as a user would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "app/pointer_settings.h"

namespace tr527 {
namespace {

// An Xvfb server of its own on a display it picks; stopped with the fixture.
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
    if (end > 0 && end != std::string::npos && line.find_first_not_of("0123456789") == end)
      display_ = ":" + line.substr(0, end);
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string XsetQuery(const std::string& display) {
  const std::string command = "DISPLAY=" + display + " xset q 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  std::string out;
  std::array<char, 256> line{};
  while (fgets(line.data(), line.size(), p)) out += line.data();
  pclose(p);
  return out;
}

TEST(PointerX11, ABareXSessionTakesTheSpeedAndAccelerationAsXsetShowsThem) {
  if (system("command -v Xvfb >/dev/null && command -v xset >/dev/null") != 0)
    GTEST_SKIP() << "Xvfb or xset missing (scripts/deps.sh installs them)";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty());
  auto backend = DetectPointerBackend({"", server.display(), ""});
  ASSERT_NE(backend, nullptr);
  EXPECT_STREQ(backend->Name(), "x11");
  struct Case {
    int level;
    bool precision;
    const char* shown;
  };
  for (const Case c : {Case{15, true, "acceleration:  15/10    threshold:  4"},
                       Case{3, false, "acceleration:  3/10    threshold:  0"}}) {
    DesktopPointer p;
    p.speedLevel = c.level;
    p.precision = c.precision;
    ASSERT_TRUE(backend->Write(p));
    EXPECT_NE(XsetQuery(server.display()).find(c.shown), std::string::npos) << c.shown;
    const std::optional<DesktopPointer> read = backend->Read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->speedLevel, c.level);
    EXPECT_EQ(read->precision, c.precision);
    EXPECT_EQ(read->doubleClickMs, 0);
  }
}

}  // namespace
}  // namespace tr527
