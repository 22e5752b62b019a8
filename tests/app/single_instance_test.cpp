/*
 * Checks the single-instance lock inside a temporary folder. The first claim wins, and a second
 * claim fails and makes the first instance emit instanceMessage once. A socket file left behind
 * with no lock holder does not block the next claim. The runtime folder is checked as well:
 * without an absolute XDG_RUNTIME_DIR it is a per-user folder under /tmp with mode 0700, whatever
 * TMPDIR says.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>

namespace tr527 {
namespace {

TEST(SingleInstance, TheLockDecidesAndTheLoserRaisesTheWinner) {
  QTemporaryDir dir;
  SingleInstance first(dir.path());
  QSignalSpy raised(&first, &SingleInstance::instanceMessage);
  ASSERT_TRUE(first.Claim());
  {
    SingleInstance second(dir.path());
    // The loser is destroyed at the end of this block, before the winner waits for the message.
    EXPECT_FALSE(second.Claim());
  }
  EXPECT_TRUE(raised.wait(5000));
  EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, AStaleSocketWithoutItsLockHolderIsReplaced) {
  QTemporaryDir dir;
  {
    SingleInstance gone(dir.path());
    ASSERT_TRUE(gone.Claim());
  }
  // A crash leaves a socket file that nobody listens on.
  QFile stale(SingleInstance(dir.path()).ServerPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  SingleInstance next(dir.path());
  EXPECT_TRUE(next.Claim());
}

TEST(SingleInstance, RuntimeFolderWithoutXdgRuntimeDirIsPrivateAndIgnoresTmpdir) {
  const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR"};
  std::optional<std::string> saved[2];
  for (int i = 0; i < 2; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  QTemporaryDir tmp;
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
  const QString folder = SingleInstance::RuntimeFolder();
  setenv("XDG_RUNTIME_DIR", "relative/not/allowed", 1);
  const QString relative = SingleInstance::RuntimeFolder();
  setenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit().constData(), 1);
  const QString given = SingleInstance::RuntimeFolder();
  // The environment is restored before any assertion, so an ASSERT failing below still leaves it
  // as it was found.
  for (int i = 0; i < 2; ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
  EXPECT_EQ(folder, QStringLiteral("/tmp/tr527-%1").arg(getuid()));
  EXPECT_EQ(relative, folder);
  EXPECT_EQ(given, tmp.path());
  struct stat st {};
  ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &st), 0);
  // Masking with 0777 drops the file-type bits and keeps only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace tr527
