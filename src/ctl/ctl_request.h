#pragma once
// The command line of tr527ctl: COMMAND [ARGUMENTS] [--OPTION VALUE] [--json]. Parsed the
// same way by the tool and, for requests it hands over D-Bus, by the running app.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tr527::ctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDevice = 1;
inline constexpr int kExitUsage = 2;

struct Request {
  std::string command;  // "devices", "profile", "light", "dpi", "battery" …
  std::vector<std::string> args;
  std::map<std::string, std::string> options;  // "--mode 3" → {"mode", "3"}
  bool json = false;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  std::optional<Request> request;
  std::string error;    // what was wrong, when there is no request
  std::string command;  // the command named, when it is one (for its usage line)
};

// `args` without the program name.
ParseResult ParseRequest(const std::vector<std::string>& args);
// One line per command.
std::string UsageText();
// The usage line of one command ("" for an unknown one).
std::string CommandUsage(const std::string& command);

}  // namespace tr527::ctl
