#pragma once
// A private PulseAudio daemon for the sound tests: user mode, no hardware, its own runtime folder
// and socket, so nothing of the machine's own sound server is touched. Null sinks and sources stand
// in for the headset and for whatever the computer plays into.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tr527::test_support {

class PulseTestServer {
 public:
  // `modules` are extra "-L" lines ("module-null-sink sink_name=x ..."). False when the daemon
  // does not answer within 10 s; `error` says why.
  bool Start(const std::vector<std::string>& modules, std::string* error) {
    char pattern[] = "/tmp/tr527-pulse-test-XXXXXX";
    if (!mkdtemp(pattern)) return Fail(error, "mkdtemp");
    folder_ = pattern;
    socket_ = folder_ + "/native";
    std::filesystem::create_directories(folder_ + "/runtime");
    chmod((folder_ + "/runtime").c_str(), 0700);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that aborts takes its daemon along
      setenv("HOME", folder_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", (folder_ + "/runtime").c_str(), 1);
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      unsetenv("DISPLAY");
      const std::string log = folder_ + "/daemon.log";
      if (FILE* f = std::freopen(log.c_str(), "w", stderr)) (void)f;
      std::vector<std::string> args = {
          "pulseaudio",
          "-n",
          "--daemonize=no",
          "--exit-idle-time=-1",
          "--use-pid-file=no",
          "--disable-shm=yes",
          "--log-target=stderr",
          "-L",
          "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
      for (const std::string& m : modules) {
        args.push_back("-L");
        args.push_back(m);
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("pulseaudio", argv.data());
      _exit(127);
    }
    if (pid_ < 0) return Fail(error, "fork");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::filesystem::exists(socket_) && Pactl("info >/dev/null") == 0) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return Fail(error, "pulseaudio ended at start (is the package installed?)");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Fail(error, "pulseaudio did not answer within 10 s");
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    folder_.clear();
  }

  ~PulseTestServer() { Stop(); }

  // The value for PULSE_SERVER or pa_context_connect().
  std::string Server() const { return "unix:" + socket_; }
  const std::string& Folder() const { return folder_; }
  // The daemon's process (its CPU time is in /proc/<pid>/stat); -1 when it does not run.
  pid_t Pid() const { return pid_; }

  // Runs `pactl <args>` against this daemon (args are shell text); the exit status.
  int Pactl(const std::string& args) const {
    return std::system(("PULSE_SERVER='" + Server() + "' pactl " + args).c_str());
  }
  // The standard output of `pactl <args>`.
  std::string PactlOutput(const std::string& args) const {
    std::string out;
    if (FILE* p = popen(("PULSE_SERVER='" + Server() + "' pactl " + args).c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

 private:
  bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    Stop();
    return false;
  }

  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace tr527::test_support
