/*
 * Turns the tool's argument vector into a Request in two passes: a scan that sorts each word into
 * a flag, a named option, the command or a positional argument, then checks against the Command
 * row that FindCommand returns for allowed option names, duplicates and argument count. Help and
 * version skip these checks. Errors found once the command is known carry its name, so main can
 * print that command's usage line instead of every line.
 */
#include "ctl/ctl_request.h"

#include <algorithm>
#include <cctype>

#include "ctl/ctl_commands.h"

namespace tr527::ctl {
namespace {

ParseResult Error(std::string text, std::string command = {}) {
  return {std::nullopt, std::move(text), std::move(command)};
}

}  // namespace

ParseResult ParseRequest(const std::vector<std::string>& args) {
  Request r;
  std::vector<std::pair<std::string, std::string>> options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      r.json = true;
    } else if (a == "--help" || a == "-h") {
      r.help = true;
    } else if (a == "--version") {
      r.version = true;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // "--mode=3" splits at the first '=' into {"mode", "3"}; "--mode 3" takes the next word as
      // the value even when that word starts with a dash.
      const size_t eq = a.find('=');
      std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      if (eq != std::string::npos) {
        options.emplace_back(std::move(name), a.substr(eq + 1));
      } else if (i + 1 < args.size()) {
        options.emplace_back(std::move(name), args[++i]);
      } else {
        return Error("--" + name + " needs a value");
      }
    } else if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]))) {
      return Error("unknown option '" + a + "'");
    } else if (r.command.empty()) {
      r.command = a;
    } else {
      r.args.push_back(a);
    }
  }
  // Help and version win over everything else on the line, even a missing or unknown command.
  if (r.help || r.version) return {r, {}};
  if (r.command.empty()) return Error("no command given");
  const Command* c = FindCommand(r.command);
  if (!c) return Error("unknown command '" + r.command + "'");
  // Options are held back until now because the allowed names depend on the command, which may
  // appear after them on the line.
  for (auto& [name, value] : options) {
    if (std::find(c->options.begin(), c->options.end(), name) == c->options.end())
      return Error("'" + r.command + "' takes no option --" + name, r.command);
    if (r.options.count(name)) return Error("--" + name + " given twice", r.command);
    r.options[name] = std::move(value);
  }
  if (r.args.size() < c->minArgs)
    return Error("'" + r.command + "' needs more arguments", r.command);
  // With maxArgs 1 and args {"a", "b"}, the error names "b", the first word past the limit.
  if (r.args.size() > c->maxArgs)
    return Error("unexpected argument '" + r.args[c->maxArgs] + "'", r.command);
  return {r, {}};
}

std::string UsageText() {
  std::string text;
  for (const Command& c : Commands()) text += std::string("Usage: tr527ctl ") + c.usage + "\n";
  return text;
}

std::string CommandUsage(const std::string& command) {
  const Command* c = FindCommand(command);
  return c ? std::string("Usage: tr527ctl ") + c->usage : std::string();
}

}  // namespace tr527::ctl
