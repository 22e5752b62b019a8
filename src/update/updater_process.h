#pragma once
// Runs the outside program a package is handed to (the firmware updater, the file
// manager) and waits for it on a worker thread. A stop request ends the wait, never the
// program: a firmware update must not be cut off halfway.

#include <stop_token>
#include <string>
#include <vector>

namespace tr527 {

struct UpdaterRun {
  bool started = false;    // false: the program could not be started
  bool abandoned = false;  // the wait was stopped; the program may still run
  int exitCode = -1;       // the program's exit code (-1 when killed by a signal)
};

UpdaterRun RunUpdater(const std::vector<std::string>& argv, std::stop_token stop);

// The words of `command` (split at blanks, no shell) with the word FILE replaced by `file`
// and FOLDER by `folder`.
std::vector<std::string> UpdaterArguments(const std::string& command, const std::string& file,
                                          const std::string& folder);

}  // namespace tr527
