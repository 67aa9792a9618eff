/*
 * Runs a table of argument lists and environments through AnswerWithoutWindow and checks when it
 * answers by itself and when it leaves the window to open. Each row supplies its own variables
 * through a lookup function and collects output in string streams, so the results do not depend on
 * the environment the test runs in.
 */
#include "qt/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(QtCommandLine, HelpVersionAndAMissingDisplayAreAnsweredWithoutAWindow) {
  using Environment = std::map<std::string, std::string>;
  // With no variables set, a row that still expects -1 gets it from its arguments alone, as
  // "-platform offscreen" does.
  const Environment none;
  const Environment x11 = {{"DISPLAY", ":0"}};
  // clang-format off
  struct {
    const char* name;
    std::vector<std::string> args;
    Environment environment;
    int status;  // -1: the window opens
    std::string out;
    std::string err;
  } const cases[] = {
    {"version",                  {"--version"},   none, 0, "dravelin " DRAVELIN_TEST_VERSION "\n", ""},
    {"version on a display",     {"--version"},   x11,  0, "dravelin " DRAVELIN_TEST_VERSION "\n", ""},
    {"help",                     {"--help"},      none, 0, "Usage: dravelin", ""},
    {"short help",               {"-h"},          none, 0, "Usage: dravelin", ""},
    {"help after other options", {"-style", "fusion", "--help"}, none, 0, "Usage: dravelin", ""},
    {"no display",               {},              none, 2, "",
     "dravelin: no display to open the window on: $DISPLAY and $WAYLAND_DISPLAY are unset "
     "(see dravelin --help)\n"},
    {"empty display",            {},              {{"DISPLAY", ""}}, 2, "", "dravelin: no display"},
    {"X11",                      {},              x11,  -1, "", ""},
    {"Wayland",                  {},              {{"WAYLAND_DISPLAY", "wayland-0"}}, -1, "", ""},
    {"a Qt platform",            {},              {{"QT_QPA_PLATFORM", "offscreen"}}, -1, "", ""},
    {"-platform",                {"-platform", "offscreen"}, none, -1, "", ""},
    {"--platform=",              {"--platform=vnc"}, none, -1, "", ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Environment& environment = c.environment;
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> status = AnswerWithoutWindow(
        c.args,
        [&](const char* name) -> const char* {
          // Like getenv, gives null for an unset name but a pointer to "" for a variable set to
          // nothing, which the "empty display" row relies on. The pointer stays valid because the
          // row's map outlives the call.
          const auto found = environment.find(name);
          return found != environment.end() ? found->second.c_str() : nullptr;
        },
        out, err);
    // An empty optional becomes -1 so that one int column covers both outcomes.
    EXPECT_EQ(status.value_or(-1), c.status);
    // The expected texts are the outputs' beginnings.
    EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
    EXPECT_EQ(err.str().substr(0, c.err.size()), c.err);
    // An empty expected text is a prefix of anything: for "X11", substr(0, 0) gives "" whatever
    // was printed. This check is what catches unexpected output.
    EXPECT_EQ(out.str().empty(), c.out.empty());
    EXPECT_EQ(err.str().empty(), c.err.empty());
  }
}

}  // namespace
