#pragma once
// Which programs run: the executables of the user's processes as /proc shows them.
// Processes of other users (whose links cannot be read) and kernel threads are left out.

#include <sys/types.h>
#include <string>
#include <vector>

namespace tr527 {

// The executable of process `pid` ("" when it has gone or is not readable). A replaced
// executable keeps its path, without the kernel's " (deleted)".
std::string ExecutableOfProcess(pid_t pid, const std::string& procRoot = "/proc");

struct RunningProcess {
  pid_t pid;
  std::string executable;
};
std::vector<RunningProcess> RunningProcesses(const std::string& procRoot = "/proc");
// Each executable once, sorted.
std::vector<std::string> RunningExecutables(const std::string& procRoot = "/proc");

}  // namespace tr527
