// The command line of tr527ctl: what is a request and what is a usage error.
#include <gtest/gtest.h>

#include "ctl/ctl_request.h"

namespace tr527::ctl {
namespace {

// errorPart is matched as a substring of the parser's error, so the checks stay valid if the rest
// of the wording changes.
struct Case {
  std::vector<std::string> args;
  bool ok;
  std::string errorPart;  // a word of the error (when not ok)
};

TEST(CtlRequest, ParsesOrRefuses) {
  const Case cases[] = {
      {{"devices"}, true, ""},
      {{"--json", "devices"}, true, ""},
      {{"light", "keyboard", "--mode=3", "--colour", "FF0000"}, true, ""},
      {{"dpi", "1", "-5"}, true, ""},  // a negative value is an argument, judged by the command
      {{}, false, "no command"},
      {{"reboot"}, false, "unknown command"},
      {{"devices", "mouse"}, false, "unexpected argument"},
      {{"dpi", "1"}, false, "needs more arguments"},
      {{"light", "keyboard", "--mode"}, false, "needs a value"},
      {{"light", "keyboard", "--mode", "1", "--mode", "2"}, false, "twice"},
      {{"dpi", "1", "800", "--mode", "2"}, false, "takes no option"},
      {{"devices", "-x"}, false, "unknown option"},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseRequest(c.args);
    std::string line;
    // Joins the arguments into one line, only to show the failing case in the message.
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.request.has_value(), c.ok) << line;
    if (!c.ok) {
      // Only refusals check the error text; a parse that succeeds may leave any error.
      EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << line << ": " << r.error;
    }
  }
}

TEST(CtlRequest, OptionsAndJsonLandWhereTheCommandReadsThem) {
  // Options may follow the command's arguments in both --name=value and --name value form, and
  // --json is taken out of the arguments wherever it stands.
  const ParseResult r =
      ParseRequest({"light", "mouse", "--json", "--brightness=2", "--speed", "4"});
  ASSERT_TRUE(r.request);
  EXPECT_TRUE(r.request->json);
  EXPECT_EQ(r.request->args, std::vector<std::string>{"mouse"});
  EXPECT_EQ(r.request->options.at("brightness"), "2");
  EXPECT_EQ(r.request->options.at("speed"), "4");
}

TEST(CtlRequest, EveryCommandHasAUsageLine) {
  for (const char* c : {"devices", "profile", "light", "dpi", "battery"}) {
    // rfind at 0 is a prefix test, and the full usage text must contain each command's own line.
    EXPECT_EQ(CommandUsage(c).rfind("Usage: tr527ctl ", 0), 0u) << c;
    EXPECT_NE(UsageText().find(CommandUsage(c)), std::string::npos) << c;
  }
}

}  // namespace
}  // namespace tr527::ctl
