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
#include "support/private_x_server.h"

namespace tr527 {
namespace {

using test_support::PrivateXServer;

// Runs `xset q` on the given display with stderr discarded and returns all its output, or empty if
// popen fails. Lines longer than 256 bytes arrive in several fgets calls but are joined in order.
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
  // Only an X display, with no desktop name or Wayland socket, selects the x11 backend.
  auto backend = DetectPointerBackend({"", server.display(), ""});
  ASSERT_NE(backend, nullptr);
  EXPECT_STREQ(backend->Name(), "x11");
  struct Case {
    int level;
    bool precision;
    const char* shown;
  };
  // Level 15 with precision shows as 15/10 with threshold 4; level 3 without precision shows as
  // 3/10 with threshold 0.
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
    // The x11 backend's Read gives 0 for the double-click time.
    EXPECT_EQ(read->doubleClickMs, 0);
  }
}

}  // namespace
}  // namespace tr527
