// The Windows command line of a started program, checked on every platform.
#include "platform/win32/start_command_line.h"

#include <gtest/gtest.h>

#include <string_view>

namespace skein::platform::win32 {
namespace {

using namespace std::string_view_literals;

struct CommandLineCase {
  const char* label;
  std::string_view program;
  std::string_view argument;
  std::string_view line;
};

class StartCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(StartCommandLineTest, QuotesTheProgramOnlyAndPassesTheArgumentAsItIs) {
  const CommandLineCase& c = GetParam();
  EXPECT_EQ(StartCommandLine(c.program, c.argument), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartCommandLineTest,
    ::testing::Values(
        CommandLineCase{"ALog", "notepad", "C:\\logs\\\\2026\\12\\11\\13.log",
                        "\"notepad\" C:\\logs\\\\2026\\12\\11\\13.log"},
        // The viewer gets a path with spaces as the rest of its command line, unquoted.
        CommandLineCase{"ArgumentWithSpaces", "notepad", "C:\\My Logs\\13.log",
                        "\"notepad\" C:\\My Logs\\13.log"},
        CommandLineCase{"ProgramWithSpaces", "C:\\Program Files\\Viewer\\view.exe", "a.log",
                        "\"C:\\Program Files\\Viewer\\view.exe\" a.log"},
        // A program already quoted by the caller is not quoted twice.
        CommandLineCase{"QuotedProgram", "\"C:\\Tools\\v.exe\" -r", "a.log",
                        "\"C:\\Tools\\v.exe\" -r a.log"},
        CommandLineCase{"ALoneQuote", "\"", "x", "\" x"},
        // Only a quote at the very start counts.
        CommandLineCase{"QuoteAfterABlank", " \"notepad\"", "x", "\" \"notepad\"\" x"},
        // No argument, no space behind the program.
        CommandLineCase{"NoArgument", "notepad", "", "\"notepad\""},
        CommandLineCase{"QuotedNoArgument", "\"notepad\"", "", "\"notepad\""},
        CommandLineCase{"Nothing", "", "", "\"\""},
        CommandLineCase{"NoProgram", "", "a b", "\"\" a b"},
        // The argument keeps its quotes, blanks and high bytes exactly.
        CommandLineCase{"ArgumentKeptExactly", "notepad", " \"a\"  \xE9 ",
                        "\"notepad\"  \"a\"  \xE9 "}),
    [](const auto& each) { return std::string(each.param.label); });

}  // namespace
}  // namespace skein::platform::win32
