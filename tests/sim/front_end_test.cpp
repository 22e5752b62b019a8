// The front ends: the text commands of tr527-devsim, the program itself, and the session
// behind `tr527 --simulate`.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "sim/command_shell.h"
#include "sim/sim_test_support.h"
#include "sim/simulated_session.h"

// Passed to posix_spawn, so the child inherits this process's environment.
extern char** environ;

namespace tr527::sim {
namespace {

using namespace tr527::link;

// If text is shorter than prefix, compare sees fewer characters and returns nonzero; an empty
// prefix always matches.
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The cases run in order on one shell and share its state: "receiver keyboard off" acts on the
// keyboard plugged just before, so the later "notify keyboard 0x401 receiver" has no link.
// Likewise, the two mouse faults added are dropped by "fault mouse clear".
TEST(CommandShellTest, AnswersEachCommandWithOneLine) {
  testing::TempBus bus;
  Simulator sim(bus.folder());
  CommandShell shell(sim, LinkChoice::kBoth);
  struct Case {
    const char* line;
    const char* answer;  // expected start of the answer
  };
  // "notify keyboard 1025 cable" shows that decimal input is accepted and echoed in hex (1025 =
  // 0x401), while 0x2000, -1 and 12abc are refused as CODE.
  const Case cases[] = {
      {"", ""},
      {"   # a comment", ""},
      {"plug keyboard", "ok keyboard cable=plugged receiver=plugged switch=on"},
      {"plug headset", "ok headset cable=plugged receiver=none"},
      {"receiver keyboard off", "ok keyboard cable=plugged receiver=absent"},
      {"receiver headset on", "error: headset has no receiver"},
      {"cable mouse on", "ok mouse cable=plugged receiver=absent"},
      {"switch mouse off", "ok mouse cable=plugged receiver=absent switch=off"},
      {"notify keyboard 0x1123", "ok notified keyboard 0x1123 hosts=0"},
      {"notify keyboard 1025 cable", "ok notified keyboard 0x401 hosts=0"},
      {"notify keyboard 0x401 receiver", "error: keyboard has no link to send on"},
      {"notify mousepad 0x401", "error: mousepad has no link to send on"},
      {"notify keyboard 0x2000", "error: CODE"},
      {"notify keyboard -1", "error: CODE"},
      {"notify keyboard 12abc", "error: CODE"},
      {"fault mouse busy", "ok fault mouse busy count=1 command=any"},
      {"fault mouse delay=20 3 0x05", "ok fault mouse delay=20 count=3 command=0x5"},
      {"fault mouse delay=-5", "error: KIND"},
      {"fault mouse busy 0", "error: COUNT"},
      {"fault mouse busy 2 0x100", "error: COMMAND"},
      {"fault mouse clear", "ok faults cleared mouse"},
      {"power mousepad 55 1 2", "ok power mousepad 37 01 00 00 37 02"},
      {"power mouse 101 0", "error: LEVEL"},
      {"power mouse 50 3", "error: LEVEL"},
      {"dump keyboard", "ok keyboard cable=plugged"},
      {"dump keyboard settings", "ok keyboard settings 529 03 01"},
      {"dump mousepad macros", "error: mousepad has no macros"},
      {"dump keyboard eeprom", "error: MEMORY"},
      {"dump headset registers", "ok headset registers"},
      {"dump keyboard trace", "ok keyboard trace 2 | "},
      {"unplug keyboard", "ok keyboard cable=absent receiver=absent"},
      {"plug toaster", "error: unknown device 'toaster'"},
      {"frobnicate keyboard", "error: unknown command 'frobnicate'"},
      {"plug", "error: usage: plug NAME"},
      {"plug keyboard extra", "error: bad command"},
      {"help", "ok commands:"},
  };
  // Every answer must start with the expected text and be a single line; an empty expectation
  // demands an empty answer.
  for (const Case& c : cases) {
    const std::string answer = shell.Execute(c.line);
    EXPECT_TRUE(StartsWith(answer, c.answer)) << c.line << " -> " << answer;
    EXPECT_EQ(answer.find('\n'), std::string::npos) << c.line;
    if (*c.answer == '\0') {
      EXPECT_TRUE(answer.empty()) << c.line;
    }
  }
  // The clear command removed both faults queued on the mouse.
  EXPECT_EQ(sim.device(Family::kMouse).PendingFaults(), 0u);
  EXPECT_FALSE(shell.quitRequested());
  EXPECT_EQ(shell.Execute("quit"), "ok bye");
  EXPECT_TRUE(shell.quitRequested());
}

// Runs tr527-devsim with pipes on its standard input and output.
class DevsimProcess {
 public:
  // Both pipes use O_CLOEXEC so their original descriptors close on exec, and only the dup2 copies
  // on stdin and stdout reach the child. If pipe creation fails, pid_ stays -1 and started()
  // reports false.
  explicit DevsimProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> all = {TR527_BINARY_DIR "/tr527-devsim"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay alive until posix_spawn returns.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends; without closing out[1] here, read would never see end of
    // file after the child exits.
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  // Input is closed first so that a child waiting on stdin sees end of input and exits; waiting
  // before that could block forever. Output is closed last.
  ~DevsimProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (pid_ > 0) Wait();
    if (fromChild_ >= 0) close(fromChild_);
  }
  bool started() const { return pid_ > 0; }
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(toChild_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseInput() {
    close(toChild_);
    toChild_ = -1;
  }
  // The next output line; "" after 10 s without one.
  std::string ReadLine() {
    for (;;) {
      const size_t newline = buffered_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffered_.substr(0, newline);
        buffered_.erase(0, newline + 1);
        return line;
      }
      pollfd p{fromChild_, POLLIN, 0};
      // Waits up to 10000 ms; a hangup also wakes poll, and the read that follows then returns 0.
      if (poll(&p, 1, 10000) != 1) return "";
      char chunk[4096];
      const ssize_t n = read(fromChild_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffered_.append(chunk, static_cast<size_t>(n));
    }
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Reaps the child and clears pid_, so the destructor does not wait a second time.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffered_;
};

// With the keyboard and headset on both links, enumeration finds 4 paths for the keyboard cable, 4
// for its receiver and 1 for the headset. Closing stdin must end the program with status 0 and
// remove the bus folder.
TEST(DevsimTest, PlugsAnswersAndCleansUpAtEndOfInput) {
  testing::TempBus bus;
  DevsimProcess devsim({"--bus", bus.folder(), "--devices", "keyboard,headset", "--link", "both"});
  ASSERT_TRUE(devsim.started());
  ASSERT_EQ(devsim.ReadLine(), "ready");
  // The devices are on the bus as soon as "ready" is printed.
  testing::BusVariable variable(bus.folder());
  HidDeviceLink scan;
  ASSERT_EQ(scan.EnumerateInterfaces(), 1);
  EXPECT_EQ(scan.PathCount(), 4u + 4u + 1u);  // keyboard cable, receiver, headset
  devsim.Send("dump keyboard");
  EXPECT_TRUE(StartsWith(devsim.ReadLine(), "ok keyboard cable=plugged receiver=plugged"));
  devsim.Send("bogus");
  EXPECT_TRUE(StartsWith(devsim.ReadLine(), "error: "));
  devsim.CloseInput();
  const int status = devsim.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::exists(bus.folder())) << "the empty bus folder is removed";
}

// Run without --devices, the program still plugs the mouse, since its socket exists; SIGTERM must
// end the program with status 0 and leave no bus folder.
TEST(DevsimTest, TerminationSignalUnplugsEverything) {
  testing::TempBus bus;
  DevsimProcess devsim({"--bus", bus.folder()});
  ASSERT_TRUE(devsim.started());
  ASSERT_EQ(devsim.ReadLine(), "ready");
  EXPECT_TRUE(std::filesystem::exists(bus.folder() + "/mouse/socket"));
  devsim.Signal(SIGTERM);
  const int status = devsim.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::exists(bus.folder()));
}

// Spawning succeeds in every case, so started() holds; it is the program that refuses no
// arguments, an unknown device, an unknown link or an unknown option, with exit status 2.
TEST(DevsimTest, RefusesBadArguments) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--bus", "/tmp/x", "--devices", "toaster"},
                                             {"--bus", "/tmp/x", "--link", "wifi"},
                                             {"--frobnicate"}}) {
    DevsimProcess devsim(args);
    ASSERT_TRUE(devsim.started());
    devsim.CloseInput();
    const int status = devsim.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
}

// The variable is unset first, so it must be Start that sets it to the session's folder. Only the
// keyboard cable is plugged (4 paths plus the headset's 1), and destroying the session removes the
// folder and unsets the variable.
TEST(SimulatedSessionTest, PrivateBusForTheProcess) {
  unsetenv(kVirtualBusVariable);
  std::string folder;
  {
    std::string error;
    auto session = SimulatedSession::Start("keyboard,headset", &error);
    ASSERT_TRUE(session) << error;
    folder = session->BusFolder();
    ASSERT_NE(getenv(kVirtualBusVariable), nullptr);
    EXPECT_EQ(folder, getenv(kVirtualBusVariable));
    SimDevice& keyboard = session->simulator().device(Family::kKeyboard);
    EXPECT_TRUE(keyboard.IsPlugged(LinkKind::kCable));
    EXPECT_FALSE(keyboard.IsPlugged(LinkKind::kReceiver));
    EXPECT_FALSE(session->simulator().device(Family::kMouse).IsPlugged(LinkKind::kCable));
    HidDeviceLink scan;
    ASSERT_EQ(scan.EnumerateInterfaces(), 1);
    EXPECT_EQ(scan.PathCount(), 4u + 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(getenv(kVirtualBusVariable), nullptr);
}

// An empty list means all four families, a repeated name counts once, a trailing comma is an
// error, and an unknown name fails Start with that name in the error text.
TEST(SimulatedSessionTest, AllFourByDefaultAndUnknownNamesRefused) {
  const auto all = ParseDeviceList("", nullptr);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 4u);
  EXPECT_EQ(ParseDeviceList("mouse,mouse", nullptr)->size(), 1u);
  std::string error;
  EXPECT_FALSE(ParseDeviceList("mouse,", &error));
  EXPECT_FALSE(SimulatedSession::Start("keyboard,toaster", &error));
  EXPECT_NE(error.find("toaster"), std::string::npos);
}

}  // namespace
}  // namespace tr527::sim
