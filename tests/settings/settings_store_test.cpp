/*
 * Tests SettingsStore, the group-and-key store under the settings file, against in-memory files. A
 * store either opens an existing file for reading or creates a new one for writing; SelectGroup
 * chooses the group that later reads and writes use, ReadString falls back to a default, and
 * WriteString adds lines to a new file. The new file replaces the old one only when Close, opening
 * another file or destruction commits it. The tables fix how lookups match names and when they
 * give the default, that reading or a refused creation never writes, and that hostile or very
 * large files open and read without change.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/memory_files.h"

namespace skein {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kPath = "/prog/Skeinward.prefs";

// files_ is declared before store_, so it is built first and destroyed last, and it still exists
// when the store's destructor commits.
class SettingsStoreTest : public ::testing::Test {
 protected:
  // Puts `bytes` on "disk" and opens them.
  void OpenWith(std::string_view bytes) {
    // Replaces whatever was at kPath before the open.
    files_.files[std::string(kPath)] = std::string(bytes);
    // A fatal assertion in a helper returns only from the helper, so the calling test goes on
    // after a failed open.
    ASSERT_TRUE(store_.OpenExisting(kPath));
  }
  const std::string& OnDisk() { return files_.files[std::string(kPath)]; }

  testing::MemoryFiles files_;
  SettingsStore store_{files_};
};

// ---------------------------------------------------------------------------------------------
// Lookups in parsed files.

constexpr std::string_view kDefault = "  default  ";  // comes back untrimmed

struct LookupCase {
  const char* name;
  std::string_view file;
  std::vector<std::string_view> groups;  // selected in this order
  std::string_view key;
  std::string_view expected;
};

class SettingsLookupTest : public SettingsStoreTest,
                           public ::testing::WithParamInterface<LookupCase> {};

TEST_P(SettingsLookupTest, ReadsTheValueOrTheDefault) {
  const LookupCase& c = GetParam();
  OpenWith(c.file);
  // Groups are selected in turn and the last selection rules, a failed one included; an empty list
  // selects nothing, so the lookup sees keys before any header.
  for (std::string_view group : c.groups) store_.SelectGroup(group);
  // kDefault has blanks round it, so a trimmed hit can never be taken for the default.
  EXPECT_EQ(store_.ReadString(c.key, kDefault), c.expected);
}

// Beyond the rules ParseSettings shares: a key without '=' gives an empty string, not the default;
// without the mark, names are compared byte for byte, so a raw high-byte group name matches; with
// it, file names are decoded first, so their UTF-8 form matches single-byte names and a raw high
// byte matches nothing; and bytes before the mark make it part of the first line, which, having no
// '=', is a key with an empty value.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLookupTest,
    ::testing::Values(
        LookupCase{
            "Plain", "[Setting]\r\nDirectory = /logs/\r\n", {"Setting"}, "Directory", "/logs/"},
        LookupCase{"OtherCaseExtraBlanks",
                   "[setting]\r\n  directory=C:\\Logs\\  \r\n",
                   {"Setting"},
                   "Directory",
                   "C:\\Logs\\"},
        LookupCase{"TabsAroundValue", "[Setting]\nLast =\t\t rec \t\n", {"Setting"}, "Last", "rec"},
        LookupCase{"ValueHoldsEquals",
                   "[Setting]\r\nLast = one = two\r\n",
                   {"Setting"},
                   "Last",
                   "one = two"},
        LookupCase{
            "KeyWithoutEqualsIsEmptyNotDefault", "[Setting]\r\nLast\r\n", {"Setting"}, "Last", ""},
        LookupCase{"KeyWithoutEqualsLoneLfKeepsNextLine",
                   "[Setting]\nLast\nDirectory = /d/\n",
                   {"Setting"},
                   "Directory",
                   "/d/"},
        LookupCase{"BlanksInsideBracketsDoNotMatch",
                   "[ Setting ]\r\nLast = x\r\n",
                   {"Setting"},
                   "Last",
                   kDefault},
        LookupCase{"HeaderWithBlanksAndCommentMatches",
                   "   [Setting]  ; mine\r\nLast = x\r\n",
                   {"Setting"},
                   "Last",
                   "x"},
        LookupCase{"FirstOfTwoGroupsWins",
                   "[Setting]\r\nA = 1\r\n[Setting]\r\nA = 2\r\nB = 3\r\n",
                   {"Setting"},
                   "B",
                   kDefault},
        LookupCase{"FirstOfTwoKeysWins", "[Setting]\r\nA = 1\r\na = 2\r\n", {"Setting"}, "A", "1"},
        LookupCase{"CommentIsNoKey",
                   "[Setting]\r\n; Directory = x\r\n",
                   {"Setting"},
                   "Directory",
                   kDefault},
        LookupCase{"KeyOfAnotherGroup",
                   "[Other]\r\nLast = x\r\n[Setting]\r\n",
                   {"Setting"},
                   "Last",
                   kDefault},
        LookupCase{"KeyBeforeAnyHeaderWithGroupSelected",
                   "Last = x\r\n[Setting]\r\n",
                   {"Setting"},
                   "Last",
                   kDefault},
        LookupCase{"KeyBeforeAnyHeaderWithoutGroup",
                   "Last = x\r\n[Setting]\r\nLast = y\r\n",
                   {},
                   "Last",
                   "x"},
        LookupCase{
            "MissingGroupGivesDefault", "[Global]\r\nLast = x\r\n", {"Setting"}, "Last", kDefault},
        // A failed selection leaves a pending group, which hides the previous current group.
        LookupCase{"MissingGroupAfterGoodOne",
                   "[Setting]\r\nLast = x\r\n",
                   {"Setting", "Nope"},
                   "Last",
                   kDefault},
        LookupCase{"KeyIsNoPrefix",
                   "[Setting]\r\nLast2 = x\r\nLas = y\r\n",
                   {"Setting"},
                   "Last",
                   kDefault},
        LookupCase{"KeyWithBlankInsideIsSignificant",
                   "[Setting]\r\nLa st = x\r\n",
                   {"Setting"},
                   "Last",
                   kDefault},
        LookupCase{
            "NulBytesAreKept", "[Setting]\r\nLast = a\0b\r\n"sv, {"Setting"}, "Last", "a\0b"sv},
        LookupCase{"EmptyFile", "", {"Setting"}, "Last", kDefault},
        LookupCase{"HighBytesWithoutMarkUnchanged",
                   "[Setting]\r\nLast = \xC3\xBC\r\n",
                   {"Setting"},
                   "Last",
                   "\xC3\xBC"},
        LookupCase{"HighByteGroupWithoutMark", "[Gr\xFC]\r\nk = v\r\n", {"GR\xFC"}, "K", "v"},

        // Files that start with the UTF-8 mark.
        LookupCase{"Utf8TwoByteCharacter",
                   "\xEF\xBB\xBF[Setting]\r\nLast = \xC3\xBC\r\n",
                   {"Setting"},
                   "Last",
                   "\xFC"},
        LookupCase{"Utf8ThreeByteCharacter",
                   "\xEF\xBB\xBF[Setting]\r\nLast = \xE2\x82\xAC\r\n",
                   {"Setting"},
                   "Last",
                   "?"},
        LookupCase{"Utf8NamesComparedEncoded",
                   "\xEF\xBB\xBF[Gr\xC3\xBC\xC3\x9F]\r\nk\xC3\xA9 = v\r\n",
                   {"gr\xFC\xDF"},
                   "K\xE9",
                   "v"},
        LookupCase{"Utf8RawHighByteNameDoesNotMatch",
                   "\xEF\xBB\xBF[Gr\xFC]\r\nk = v\r\n",
                   {"Gr\xFC"},
                   "k",
                   kDefault},
        LookupCase{"Utf8TrailingBlanksTrimmedAfterDecoding",
                   "\xEF\xBB\xBF[Setting]\r\nLast = \xE2\x82\xAC \t\xC3\r\n",
                   {"Setting"},
                   "Last",
                   "?"},
        LookupCase{"Utf8InvalidBytes",
                   "\xEF\xBB\xBF[Setting]\r\nLast = \xFF\xC3\x41\xE2\r\n",
                   {"Setting"},
                   "Last",
                   "?A"},
        LookupCase{"Utf8MarkOnly", "\xEF\xBB\xBF", {"Setting"}, "Last", kDefault},
        LookupCase{"MarkNotAtStartIsPartOfTheName",
                   " \xEF\xBB\xBF[Setting]\r\nLast = x\r\n",
                   {},
                   "\xEF\xBB\xBF[Setting]",
                   ""},
        LookupCase{"ShortMarkPrefix", "\xEF\xBB", {}, "\xEF\xBB", ""}),
    [](const ::testing::TestParamInfo<LookupCase>& param) { return param.param.name; });

// Nothing open gives false; once a file is open, the answer tells whether a header of that name
// exists, in any letter case.
TEST_F(SettingsStoreTest, SelectGroupTellsWhetherTheGroupExists) {
  EXPECT_FALSE(store_.SelectGroup("Setting"));  // nothing open
  OpenWith("[Global]\r\n[setting]\r\n");
  EXPECT_TRUE(store_.SelectGroup("Setting"));
  EXPECT_TRUE(store_.SelectGroup("GLOBAL"));
  EXPECT_FALSE(store_.SelectGroup("Other"));
}

TEST_F(SettingsStoreTest, NothingOpenGivesDefaultsAndWritesNothing) {
  EXPECT_EQ(store_.ReadString("Last", "d"), "d");
  // OpenExisting needs the file to exist and creates none.
  EXPECT_FALSE(store_.OpenExisting(kPath));
  EXPECT_FALSE(store_.IsOpen());
  // With nothing open, the write is dropped, reads still give the default, and Close still returns
  // true.
  store_.WriteString("Last", "x");
  EXPECT_EQ(store_.ReadString("Last", "d"), "d");
  EXPECT_TRUE(store_.Close());
  EXPECT_FALSE(files_.Has(kPath));
  EXPECT_EQ(files_.replacesStarted, 0);
}

TEST_F(SettingsStoreTest, ReadingNeverWrites) {
  OpenWith("  [Setting]\n; c\nLast=x  \n");
  store_.SelectGroup("Setting");
  store_.SelectGroup("Missing");
  // Selecting a missing group after Setting hides it, so Last reads as the default "" though the
  // file holds x.
  EXPECT_EQ(store_.ReadString("Last", ""), "");
  EXPECT_TRUE(store_.Close());
  // Closing after reads starts no replacement and leaves the bytes as they were.
  EXPECT_EQ(files_.replacesStarted, 0);
  EXPECT_EQ(OnDisk(), "  [Setting]\n; c\nLast=x  \n");
}

// ---------------------------------------------------------------------------------------------
// Writing new files.

TEST_F(SettingsStoreTest, NewFileHoldsExactlyTheWrittenLines) {
  // A new file holds only what was written, in the " = " and CRLF form; an empty value still
  // writes its key.
  ASSERT_TRUE(store_.CreateNew(kPath));
  store_.SelectGroup("Global");
  store_.WriteString("ApplicationName", "#app_name");
  store_.SelectGroup("Setting");
  store_.WriteString("Directory", "");
  EXPECT_TRUE(store_.Close());
  EXPECT_EQ(OnDisk(), "[Global]\r\nApplicationName = #app_name\r\n[Setting]\r\nDirectory = \r\n");
}

// A new file is written in the order of the calls; a group's header comes with its first key.
TEST_F(SettingsStoreTest, KeysFollowTheirGroupInTheOrderWritten) {
  ASSERT_TRUE(store_.CreateNew(kPath));
  // A key written before any group comes first, with no header.
  store_.WriteString("a", "1");
  // A group that gets no key writes no header.
  store_.SelectGroup("Empty");
  store_.SelectGroup("G");
  store_.WriteString("b", "2");
  store_.WriteString("c", "3");
  EXPECT_EQ(store_.ReadString("b", "none"), "none") << "a file being written is not read";
  store_.Close();
  EXPECT_EQ(OnDisk(), "a = 1\r\n[G]\r\nb = 2\r\nc = 3\r\n");
}

TEST_F(SettingsStoreTest, NewFileReplacesTheOldOneOnlyAtClose) {
  files_.files[std::string(kPath)] = "old content";
  ASSERT_TRUE(store_.CreateNew(kPath));
  store_.SelectGroup("G");
  store_.WriteString("k", "v");
  // Until Close the old bytes stay on disk: writes wait for the commit.
  EXPECT_EQ(OnDisk(), "old content");
  EXPECT_TRUE(store_.Close());
  EXPECT_EQ(OnDisk(), "[G]\r\nk = v\r\n");
}

TEST_F(SettingsStoreTest, NewFileClosedWithoutWritesIsEmpty) {
  files_.files[std::string(kPath)] = "old content";
  ASSERT_TRUE(store_.CreateNew(kPath));
  store_.SelectGroup("G");
  // Creating and closing with no writes still replaces the old file, leaving it empty.
  EXPECT_TRUE(store_.Close());
  EXPECT_EQ(OnDisk(), "");
}

TEST_F(SettingsStoreTest, RefusedCreationWritesNothing) {
  files_.files[std::string(kPath)] = "old content";
  files_.refuseReplace = true;
  EXPECT_FALSE(store_.CreateNew(kPath));
  // After a refused CreateNew nothing is open, so selection fails, and the write and Close change
  // nothing.
  EXPECT_FALSE(store_.SelectGroup("G"));
  store_.WriteString("k", "v");
  store_.Close();
  EXPECT_EQ(OnDisk(), "old content");
}

TEST_F(SettingsStoreTest, FailedCommitReportsAndKeepsTheOldFile) {
  files_.files[std::string(kPath)] = "old content";
  files_.failCommit = true;
  ASSERT_TRUE(store_.CreateNew(kPath));
  store_.WriteString("k", "v");
  // The fault strikes the commit inside Close, which returns false but still closes the store.
  EXPECT_FALSE(store_.Close());
  EXPECT_EQ(OnDisk(), "old content");
  EXPECT_FALSE(store_.IsOpen());
}

TEST_F(SettingsStoreTest, OpeningAnotherFileWritesTheFirstOut) {
  ASSERT_TRUE(store_.CreateNew(kPath));
  store_.WriteString("k", "v");
  files_.files["/other"] = "[G]\r\nk = w\r\n";
  // Opening another file first commits the pending new one, then reads the other.
  ASSERT_TRUE(store_.OpenExisting("/other"));
  EXPECT_EQ(OnDisk(), "k = v\r\n");
  store_.SelectGroup("G");
  EXPECT_EQ(store_.ReadString("k", ""), "w");
}

TEST_F(SettingsStoreTest, DestructionWritesPendingChanges) {
  {
    SettingsStore store(files_);
    ASSERT_TRUE(store.CreateNew(kPath));
    store.WriteString("k", "v");
  }
  EXPECT_EQ(OnDisk(), "k = v\r\n");
}

// A value goes to the file as it is; what the reader makes of it is the round trip.
TEST_F(SettingsStoreTest, ValuesRoundTripAsTheReaderSeesThem) {
  struct Case {
    std::string_view written, read;
  };
  // The same cases as the ParseSettings round trip: each value is cut at its first line break and
  // trimmed.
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
    // Each case creates, writes, commits, reopens and closes, so one store is reused for every
    // case.
    ASSERT_TRUE(store_.CreateNew(kPath));
    store_.SelectGroup("Setting");
    store_.WriteString("Directory", "/d/");
    store_.WriteString("Last", c.written);
    ASSERT_TRUE(store_.Close());
    ASSERT_TRUE(store_.OpenExisting(kPath));
    store_.SelectGroup("Setting");
    EXPECT_EQ(store_.ReadString("Last", "default"), c.read) << ::testing::PrintToString(c.written);
    // Lines a value smuggles in come after the real key and never win over it.
    EXPECT_EQ(store_.ReadString("Directory", "default"), "/d/");
    store_.Close();
  }
}

// ---------------------------------------------------------------------------------------------
// Hostile files: any bytes must open, read and close without harm.

struct HostileCase {
  const char* name;
  std::string bytes;
};

std::vector<HostileCase> HostileFiles() {
  // A fixed seed gives the same bytes on each run.
  std::mt19937 random(1234);
  std::string junk(1 << 20, '\0');
  // The cast keeps the low eight bits of each 32-bit draw.
  for (char& c : junk) c = static_cast<char>(random());
  std::string bomJunk = "\xEF\xBB\xBF[Setting]\r\nLast = ";
  // Only high bytes follow the open Last value, so the decoder sees nothing else up to the end.
  for (int i = 0; i < 4096; ++i) bomJunk += static_cast<char>(0x80 + random() % 0x80);
  return {
      {"Empty", ""},
      {"NulBytes", std::string(1 << 20, '\0')},
      {"BinaryJunk", junk},
      {"MarkWithInvalidUtf8", bomJunk},
      {"MarkCutShort", "\xEF\xBB"},
      {"LinesWithoutEquals", "[Setting]\nLast\nDirectory\n[\n=\n;\n"},
      {"OnlyLineBreaks", std::string(1 << 16, '\r')},
      {"OpenBracketAtEnd", "["},
      {"LongLine", "[Setting]\r\nLast = " + std::string(1 << 22, 'x')},
  };
}

class HostileFileTest : public SettingsStoreTest,
                        public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, OpensAndReadsSafelyAndNeverWrites) {
  OpenWith(GetParam().bytes);
  store_.SelectGroup("Setting");
  const std::string last = store_.ReadString("Last", "d");
  const std::string directory = store_.ReadString("Directory", "d");
  // Whatever came back is one line's worth.
  EXPECT_EQ(last.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(directory.find_first_of("\r\n"), std::string::npos);
  // The file was opened for reading, so the write is dropped: Close starts no replacement and the
  // bytes match the input.
  store_.WriteString("Last", "v");
  EXPECT_TRUE(store_.Close());
  EXPECT_EQ(files_.replacesStarted, 0);
  // Comparing with == in EXPECT_TRUE keeps megabyte-long values out of a failure message.
  EXPECT_TRUE(OnDisk() == GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(HostileFiles()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                           return param.param.name;
                         });

// Over 50 MiB of filler lines sit between the header and Last, so the lookup has to scan to the
// end; the value's trailing blank is trimmed.
TEST_F(SettingsStoreTest, FiftyMegabyteFileIsReadToItsEnd) {
  std::string& big = files_.files[std::string(kPath)];
  big = "[Setting]\r\n";
  const std::string_view line = "Filler = some value that is not wanted\r\n";
  while (big.size() < (50u << 20)) big += line;
  big += "Last = found at the end \r\n";
  ASSERT_TRUE(store_.OpenExisting(kPath));
  EXPECT_TRUE(store_.SelectGroup("Setting"));
  EXPECT_EQ(store_.ReadString("Last", ""), "found at the end");
  // A missing key costs a full scan and gives the default.
  EXPECT_EQ(store_.ReadString("Missing", "d"), "d");
  EXPECT_TRUE(store_.Close());
  EXPECT_EQ(files_.replacesStarted, 0);
}

}  // namespace
}  // namespace skein
