/*
 * Turns a command template into argument words and runs them with posix_spawnp, with stdin opened
 * on /dev/null, then blocks the calling thread until the child exits or the stop token fires. The
 * stop callback writes to an eventfd and the child is watched through a pidfd, so poll wakes on
 * either one. After each wake, waitpid with WNOHANG decides whether the child has ended. On a stop
 * the wait returns with abandoned set, and the child is left running and is not reaped.
 */
#include "update/updater_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "base/debug_channel.h"

extern char** environ;

namespace tr527 {
namespace {

// Closes its descriptor when it leaves scope; a failed eventfd or pidfd_open leaves -1, which is
// skipped.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<std::string> UpdaterArguments(const std::string& command, const std::string& file,
                                          const std::string& folder) {
  std::vector<std::string> words;
  std::istringstream in(command);
  // Splits at whitespace with no quoting, and only whole words match: "fwupdmgr install FILE" with
  // file "/tmp/a.cab" gives {"fwupdmgr", "install", "/tmp/a.cab"}, but "FILE.cab" stays as it is.
  for (std::string w; in >> w;) {
    if (w == "FILE")
      words.push_back(file);
    else if (w == "FOLDER")
      words.push_back(folder);
    else
      words.push_back(w);
  }
  return words;
}

UpdaterRun RunUpdater(const std::vector<std::string>& argv, std::stop_token stop) {
  UpdaterRun run;
  if (argv.empty()) return run;
  std::vector<char*> args;
  // The pointers point into argv's strings, which stay alive and unchanged through the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawnp searches PATH for args[0] and returns an error number rather than setting errno.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    DebugPrintf("cannot start %s: %s", argv[0].c_str(), strerror(rc));
    return run;
  }
  run.started = true;

  // The program's end and the stop request both wake the wait.
  Fd wake{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  Fd pidfd{static_cast<int>(syscall(SYS_pidfd_open, pid, 0))};
  // Runs at once if a stop is already requested, otherwise on the requesting thread; the count
  // written to the eventfd makes poll return.
  std::stop_callback onStop(stop, [&wake] {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake.fd, &one, sizeof one);
  });
  for (;;) {
    int status = 0;
    // The child's end is checked before the stop request, so an exit that races a stop is still
    // reported with its code.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return run;
    }
    // Any waitpid failure other than EINTR ends the wait with started set and exitCode still -1.
    if (done < 0 && errno != EINTR) return run;
    if (stop.stop_requested()) {
      DebugPrintf("no longer waiting for %s (pid %d)", argv[0].c_str(), static_cast<int>(pid));
      run.abandoned = true;
      return run;
    }
    pollfd fds[2] = {{wake.fd, POLLIN, 0}, {pidfd.fd, POLLIN, 0}};
    // Without a pid descriptor (old kernels) the end is looked for every 200 ms.
    ::poll(fds, pidfd.fd >= 0 ? 2 : 1, pidfd.fd >= 0 ? -1 : 200);
  }
}

}  // namespace tr527
