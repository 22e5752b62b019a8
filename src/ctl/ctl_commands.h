#pragma once
// The commands of tr527ctl as a table: each names its arguments and options, runs against
// a Host and renders its JSON result as text. New commands are one more row.

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "ctl/ctl_host.h"
#include "ctl/ctl_request.h"

namespace tr527::ctl {

struct Reply {
  int code = kExitOk;
  Json::Value data{Json::objectValue};
  std::string error;  // for stderr when code != 0
};
using ReplyFn = std::function<void(Reply)>;

struct Command {
  const char* name;
  const char* usage;  // after "tr527ctl "
  size_t minArgs;
  size_t maxArgs;
  std::vector<std::string> options;  // names of "--NAME VALUE" options it takes
  // Runs on the host's UI thread; `done` is called exactly once, maybe later.
  std::function<void(Host&, const Request&, ReplyFn done)> run;
  // The result as lines for a human.
  std::function<std::string(const Json::Value& data)> text;
};

// What `auto` says when the app, which does the switching, does not run.
inline constexpr const char* kAutoNeedsTheApp =
    "automatic profiles run in the app, which is not running";

const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// Runs `request` (already parsed) against `host`.
void Run(Host& host, const Request& request, ReplyFn done);

// Device names of the command line ↔ device kinds (1, 2, 3, 7); 0 / "" when unknown.
int KindNamed(const std::string& name);
std::string KindName(int kind);

}  // namespace tr527::ctl
