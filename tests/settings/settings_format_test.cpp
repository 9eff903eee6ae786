/*
 * Tests the text layer beneath the settings file: ParseSettings turns a file's bytes into the
 * Directory and Last values of its first Setting group, and FormatSettings builds the six CRLF
 * lines a save writes. The parse table fixes the rules for letter case, blanks, comments, repeated
 * groups and keys, line ends and the UTF-8 mark. The round-trip cases tie FormatSettings,
 * ParseSettings and SettingsValueAsRestored together, and the last two tests feed random, huge and
 * malformed bytes to show parsing runs to the end.
 */
#include "settings/settings_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "settings/settings_text.h"

namespace skein {
namespace {

using namespace std::string_view_literals;

// One row of the table; its name becomes the test name, so it must be unique and made of
// characters gtest accepts in a name.
struct ParseCase {
  const char* name;
  std::string_view bytes;
  SettingsValues values;
};

// Hand-edited files and files of earlier saves, as start-up reads them.
const ParseCase kParseCases[] = {
    {"Plain", "[Setting]\r\nDirectory = /logs/\r\nLast = rec\r\n", {"/logs/", "rec"}},
    {"OtherCaseExtraBlanks", "[setting]\r\n  directory=C:\\Logs\\  \r\n", {"C:\\Logs\\", ""}},
    {"TabsAroundValue", "[Setting]\nLast =\t\t rec \t\n", {"", "rec"}},
    {"ValueHoldsEquals", "[Setting]\r\nLast = one = two\r\n", {"", "one = two"}},
    {"KeyWithoutEqualsIsEmpty", "[Setting]\r\nLast\r\nLast = late\r\n", {"", ""}},
    {"KeyWithoutEqualsLoneLfKeepsNextLine", "[Setting]\nLast\nDirectory = /d/\n", {"/d/", ""}},
    {"BlanksInsideBracketsDoNotMatch", "[ Setting ]\r\nLast = x\r\n", {}},
    {"HeaderWithBlanksAndCommentMatches", "   [Setting]  ; mine\r\nLast = x\r\n", {"", "x"}},
    {"FirstOfTwoGroupsWins",
     "[Setting]\r\nLast = 1\r\n[Setting]\r\nDirectory = /2/\r\n",
     {"", "1"}},
    {"FirstOfTwoKeysWins", "[Setting]\r\nLast = 1\r\nlast = 2\r\n", {"", "1"}},
    {"CommentIsNoKey", "[Setting]\r\n; Directory = x\r\n", {}},
    {"KeyOfAnotherGroup", "[Other]\r\nLast = x\r\n[Setting]\r\n", {}},
    {"KeyBeforeAnyHeader", "Last = x\r\n[Setting]\r\n", {}},
    {"MissingGroup", "[Global]\r\nLast = x\r\n", {}},
    {"GroupAfterAnother", "[Global]\r\nLast = g\r\n[SETTING]\r\nLast = s\r\n", {"", "s"}},
    {"KeyIsNoPrefix", "[Setting]\r\nLast2 = x\r\nLas = y\r\nDirectoryX = z\r\n", {}},
    {"KeyWithBlankInsideIsSignificant", "[Setting]\r\nLa st = x\r\n", {}},
    {"NulBytesAreKept", "[Setting]\r\nLast = a\0b\r\n"sv, {"", std::string("a\0b", 3)}},
    {"EmptyFile", "", {}},
    {"HighBytesWithoutMarkUnchanged", "[Setting]\r\nLast = \xC3\xBC\r\n", {"", "\xC3\xBC"}},
    {"LfOnlyAndCrOnlyLineEnds", "[Setting]\rDirectory = /d/\rLast = r\n", {"/d/", "r"}},
    // Files that start with the UTF-8 mark.
    {"Utf8TwoByteCharacter", "\xEF\xBB\xBF[Setting]\r\nLast = \xC3\xBC\r\n", {"", "\xFC"}},
    {"Utf8ThreeByteCharacter", "\xEF\xBB\xBF[Setting]\r\nLast = \xE2\x82\xAC\r\n", {"", "?"}},
    {"Utf8TrailingBlanksTrimmedAfterDecoding",
     "\xEF\xBB\xBF[Setting]\r\nLast = \xE2\x82\xAC \t\xC3\r\n",
     {"", "?"}},
    {"Utf8InvalidBytes", "\xEF\xBB\xBF[Setting]\r\nLast = \xFF\xC3\x41\xE2\r\n", {"", "?A"}},
    {"Utf8MarkOnly", "\xEF\xBB\xBF", {}},
    {"MarkNotAtStartMakesNoHeader", " \xEF\xBB\xBF[Setting]\r\nLast = x\r\n", {}},
    {"ShortMarkPrefix", "\xEF\xBB[Setting]\r\nLast = x\r\n", {}},
};

// Each row of kParseCases runs as its own test.
class ParseSettingsTest : public ::testing::TestWithParam<ParseCase> {};

// The table fixes these rules: blanks inside the brackets count, but a header may have leading
// blanks and a trailing comment; the first Setting group and the first matching key win; a key
// line without '=' gives an empty value and hides later lines with that key; CR, LF or CRLF each
// end a line; and only a mark at byte zero turns on UTF-8 decoding, where a two-byte character
// becomes one byte, a three-byte one becomes '?', and broken sequences yield no raw high bytes.
TEST_P(ParseSettingsTest, GivesTheValuesOfTheFirstSettingGroup) {
  EXPECT_EQ(ParseSettings(GetParam().bytes), GetParam().values);
}

// The third argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Files, ParseSettingsTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                           return param.param.name;
                         });

// Key and value are joined by " = ", each line ends in CRLF, and the Global group comes first.
TEST(FormatSettings, WritesTheSixLinesWithCrLf) {
  EXPECT_EQ(FormatSettings("SkeinerWard", "SkeinerWard 3.11 \xA9 2026", {"C:\\Logs\\", "r 1"}),
            "[Global]\r\nApplicationName = SkeinerWard\r\nVersion = SkeinerWard 3.11 \xA9 2026\r\n"
            "[Setting]\r\nDirectory = C:\\Logs\\\r\nLast = r 1\r\n");
  // Default values are empty, yet their keys are still written.
  EXPECT_EQ(FormatSettings("#app_name", "#version \xA9 2026", {}),
            "[Global]\r\nApplicationName = #app_name\r\nVersion = #version \xA9 2026\r\n"
            "[Setting]\r\nDirectory = \r\nLast = \r\n")
      << "empty values end their lines in a blank";
}

// A value comes back as the reader sees it: up to its first line break, without outer blanks,
// which is what SettingsValueAsRestored says of it.
TEST(FormatSettings, ValuesComeBackAsTheReaderSeesThem) {
  struct Case {
    std::string_view written, read;
  };
  const Case cases[] = {
      {"", ""},
      {"C:\\Logs\\", "C:\\Logs\\"},
      {"  lead and trail \t", "lead and trail"},
      {"a = b = c", "a = b = c"},
      {"\xA9 \xFF bytes", "\xA9 \xFF bytes"},
      {"nul\0inside"sv, "nul\0inside"sv},
      {"first\r\nDirectory = evil", "first"},
      {"first\rsecond", "first"},
      {"first\nsecond", "first"},
  };
  for (const Case& c : cases) {
    // Each value is written as Last behind a Directory of "/d/" and parsed back.
    const SettingsValues back =
        ParseSettings(FormatSettings("n", "v", {"/d/", std::string(c.written)}));
    EXPECT_EQ(back.lastRecord, c.read) << c.written;
    EXPECT_EQ(back.lastRecord, SettingsValueAsRestored(c.written)) << c.written;
    EXPECT_EQ(back.baseDirectory, "/d/") << "a line break in Last never reaches Directory";
  }
}

// Whatever a file holds, it parses, to its end, without a crash.
TEST(ParseSettings, HostileBytesParseSafely) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string junk(64 * 1024, '\0');
  // The remainder covers all 256 byte values, NUL included.
  for (char& c : junk) c = static_cast<char>(random() % 256);
  std::string markJunk = "\xEF\xBB\xBF";
  // Only bytes from 0x80 up follow the mark, so the decoder sees nothing but high bytes.
  for (int i = 0; i < 4096; ++i) markJunk += static_cast<char>(0x80 + random() % 0x80);
  // Among them: 1 MiB of NULs, a cut-short mark, lines without '=', 64 KiB of lone CRs, a lone '['
  // and a 4 MiB Last with no line end.
  const std::string files[] = {
      std::string(1 << 20, '\0'),
      junk,
      markJunk,
      "\xEF\xBB",
      "[Setting]\nLast\nDirectory\n[\n=\n;\n",
      std::string(1 << 16, '\r'),
      "[",
      "[Setting]\r\nLast = " + std::string(1 << 22, 'x'),
  };
  // Results are not checked here; only a crash fails this loop.
  for (const std::string& bytes : files) ParseSettings(bytes);
  // A value at the end of the file with no line break is taken whole: 1 << 22 is 4194304 bytes.
  EXPECT_EQ(ParseSettings(files[7]).lastRecord.size(), std::size_t{1} << 22);
}

TEST(ParseSettings, AFiftyMegabyteFileIsReadToItsEnd) {
  // 50 MiB of ';' with no line break make one huge comment line; the Setting group comes after it,
  // so the parser has to pass it to find Directory.
  std::string bytes(50 * 1024 * 1024, ';');
  bytes += "\r\n[Setting]\r\nDirectory = /at/the/end/\r\n";
  EXPECT_EQ(ParseSettings(bytes).baseDirectory, "/at/the/end/");
}

}  // namespace
}  // namespace skein
