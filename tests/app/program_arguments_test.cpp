/*
 * Tests how the program reads its command line and what its help and version texts say. A table of
 * command lines goes through ReadProgramArguments, and each case expects an answer plus a refusal
 * text that stays empty unless the line is refused. The cases show that the first argument
 * decides: a question answers at once, and anything else is refused with that argument quoted. The
 * help tests check the usage line, the settings path, every exit code, the line width and what
 * differs between Linux and Windows.
 */
#include "app/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "platform/product.h"

namespace skein {
namespace {

using Answer = ProgramArguments::Answer;

// The name becomes the test's name through the lambda that ends the instantiation, so it must be
// unique and made only of letters, digits or underscores.
struct ArgumentsCase {
  std::string name;
  std::vector<std::string_view> args;
  Answer answer;
  std::string refusal;  // empty unless refused
};

class ProgramArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArgumentsTest, AnswersOrRefuses) {
  const ArgumentsCase& c = GetParam();
  const ProgramArguments read = ReadProgramArguments(c.args);
  EXPECT_EQ(read.answer, c.answer);
  EXPECT_EQ(read.refusal, c.refusal);
}

// This suffix follows the quoted argument in every refusal, so a refusal for "-x" reads
// `unexpected argument "-x"` followed by this text.
const std::string kTryHelp = ": the program takes no arguments; try --help";

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"None", {}, Answer::Run, ""},
        ArgumentsCase{"Help", {"--help"}, Answer::Help, ""},
        ArgumentsCase{"ShortHelp", {"-h"}, Answer::Help, ""},
        ArgumentsCase{"WindowsHelp", {"/?"}, Answer::Help, ""},
        ArgumentsCase{"Version", {"--version"}, Answer::Version, ""},
        // The first question wins, as in the tools.
        ArgumentsCase{"HelpBeforeAnything", {"--help", "--frobnicate"}, Answer::Help, ""},
        ArgumentsCase{"VersionBeforeHelp", {"--version", "--help"}, Answer::Version, ""},
        ArgumentsCase{"UnknownOption",
                      {"--frobnicate"},
                      Answer::Refuse,
                      "unexpected argument \"--frobnicate\"" + kTryHelp},
        ArgumentsCase{"ADirectory",
                      {"/var/log/skein"},
                      Answer::Refuse,
                      "unexpected argument \"/var/log/skein\"" + kTryHelp},
        ArgumentsCase{"AValueForHelp",
                      {"--help=all"},
                      Answer::Refuse,
                      "unexpected argument \"--help=all\"" + kTryHelp},
        ArgumentsCase{
            "AnEmptyArgument", {""}, Answer::Refuse, "unexpected argument \"\"" + kTryHelp},
        // An argument ahead of the question is refused, not passed over.
        ArgumentsCase{"UnknownBeforeHelp",
                      {"-x", "--help"},
                      Answer::Refuse,
                      "unexpected argument \"-x\"" + kTryHelp}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& each) { return each.param.name; });

TEST(ProgramHelpTextTest, NamesTheSettingsFileTheChannelAndEveryExitCode) {
  const std::string text = ProgramHelpText(HelpPlatform::Linux, "/opt/skein/Skeinward.prefs");
  EXPECT_TRUE(text.starts_with("Usage: skeinerward [--help | --version]\n")) << text;
  EXPECT_NE(text.find("Settings: /opt/skein/Skeinward.prefs\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"KVOR_300871_140263_GATE1\""), std::string::npos) << text;
  EXPECT_NE(text.find("SIGTERM"), std::string::npos) << text;
  // Each exit code must start an indented line followed by a blank; code 0 must appear as "\n  0
  // ".
  for (const int code : {0, kExitBadArguments, kExitRecordsNotWritten, kExitNoBaseDirectory}) {
    EXPECT_NE(text.find("\n  " + std::to_string(code) + " "), std::string::npos) << code;
  }
  // Walks the text one line at a time. The loop only reaches the end of the text after a final
  // line feed, so a text without one trips the assert on its last line.
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the text ends in a line feed";
    // Checks that each line, not counting its line feed, is at most 80 characters long.
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  }
}

TEST(ProgramHelpTextTest, OnWindowsSpeaksOfTheWindowNotOfSignals) {
  const std::string text =
      ProgramHelpText(HelpPlatform::Windows, "C:\\Tools\\SkeinerWard\\Skeinward.prefs");
  EXPECT_TRUE(text.starts_with("Usage: SkeinerWard.exe [/? | --help | --version]\n")) << text;
  EXPECT_NE(text.find("Settings: C:\\Tools\\SkeinerWard\\Skeinward.prefs\n"), std::string::npos);
  EXPECT_NE(text.find("\"Quit\""), std::string::npos) << text;
  // No "SIG" anywhere means no signal name at all, not just SIGTERM.
  EXPECT_EQ(text.find("SIG"), std::string::npos) << text;
}

TEST(ProgramVersionTextTest, IsTheProductTitle) {
  // The expected text is the product name and version joined by one blank.
  EXPECT_EQ(ProgramVersionText(),
            std::string(platform::kProductName) + " " + std::string(platform::kProductVersion));
}

}  // namespace
}  // namespace skein
