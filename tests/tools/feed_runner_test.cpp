/*
 * Tests the skein-feed tool body in two ways. The first checks how ReadRecordLine splits a byte
 * stream into records. The second runs RunFeed end to end through the RunFeedTest fixture. The
 * fixture gives each test its own shared-memory block name and temporary file, and in-memory
 * standard input, output and error streams. A test sets options_, calls Run, and then reads back
 * what was published with Block(), comparing it against what RunFeed wrote to out_ and errors_.
 */
#include "skein-feed/feed_runner.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/shared_memory_block.h"
#include "skein-feed/record_generator.h"
#include "skein-feed/record_lines.h"

namespace skein::feed {
namespace {

using namespace std::string_literals;

// The table fixes the line rules. A record ends at LF or CRLF, and a last line without a newline
// still counts. A single CR before the end is dropped, but a CR elsewhere stays, so "two
// CRs\r\r\n" keeps one CR. Every other byte passes through unchanged, including high-bit bytes and
// a zero byte. Empty input gives no records.
TEST(ReadRecordLineTest, SplitsLinesAndKeepsTheirBytes) {
  struct Case {
    std::string input;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one\n", {"one"}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\r", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"in\rside\r\n", {"in\rside"}},
      {"two CRs\r\r\n", {"two CRs\r"}},
      {"  spaces  \n", {"  spaces  "}},
      {"\xE9t\xE9 \x80\xFF\r\n", {"\xE9t\xE9 \x80\xFF"}},
      {"zero\0byte\n"s, {"zero\0byte"s}},
  };
  for (const Case& c : cases) {
    // PrintToString escapes control and high-bit bytes, so a failing case's input can still be
    // read in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.input));
    std::istringstream in(c.input);
    std::vector<std::string> records;
    std::string record;
    while (ReadRecordLine(in, record)) records.push_back(record);
    EXPECT_EQ(records, c.records);
  }
}

// Runs the tool's body against a block and files of the test's own.
class RunFeedTest : public ::testing::Test {
 protected:
  RunFeedTest() {
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter keeps block and file names apart between test
    // processes run in parallel and between fixtures in one process.
    const std::string id = std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    options_.block = "/skein-feed-test-" + id;
    options_.holdMs = 0;
    options_.print = true;
    file_ = std::filesystem::temp_directory_path() / ("skein-feed-test-" + id + ".txt");
  }

  // The block is unlinked and the file removed after every test. Both calls are harmless when a
  // test never created them.
  void TearDown() override {
    ::shm_unlink(options_.block.c_str());
    std::filesystem::remove(file_);
  }

  int Run(const std::string& input = {}) {
    std::istringstream in(input);
    return RunFeed(options_, in, out_, errors_);
  }

  // Answers "(no block)" when the block cannot be opened. Otherwise it fills a channel-sized
  // buffer with 'x' and shrinks it to the byte count Read reports.
  std::string Block() {
    auto block = platform::on_linux::SharedMemoryBlock::Open(options_.block);
    if (!block) return "(no block)";
    std::string bytes(platform::kRecordChannelSize, 'x');
    bytes.resize(block->Read(bytes));
    return bytes;
  }

  // Binary mode writes the CRLF endings exactly as given.
  void WriteFile(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }

  FeedOptions options_;
  std::filesystem::path file_;
  std::ostringstream out_;
  std::ostringstream errors_;
};

TEST_F(RunFeedTest, PublishesAndPrintsGeneratedRecords) {
  options_.source = RecordSource::Generate;
  options_.generate.count = 5;
  ASSERT_EQ(Run(), 0) << errors_.str();

  const std::vector<std::string> records = GenerateRecords(options_.generate);
  std::string printed;
  for (const std::string& record : records) printed += record + "\n";
  EXPECT_EQ(out_.str(), printed);
  EXPECT_EQ(errors_.str(), "");
  // Each record overwrites the one before, so only the last generated record, followed by its zero
  // byte, is left at the head of the block.
  EXPECT_EQ(Block().substr(0, records.back().size() + 1), records.back() + '\0');
}

TEST_F(RunFeedTest, PublishesStandardInputLineByLineThenTheFinalText) {
  options_.source = RecordSource::Stdin;
  options_.finalText = "";
  ASSERT_EQ(Run("first\r\nsecond\n\nthe last one"), 0) << errors_.str();

  // The empty final text is printed as its own empty line after the three records and the blank
  // line.
  EXPECT_EQ(out_.str(), "first\nsecond\n\nthe last one\n\n");
  // The block held "the last one\0". Publishing the empty final text writes only a zero byte at
  // offset 0, which turns 't' into '\0' and leaves "he last one\0" behind it.
  EXPECT_EQ(Block().substr(0, 13), "\0he last one\0"s) << "the final text clears the block";
}

TEST_F(RunFeedTest, PublishesAFileByteForByte) {
  options_.source = RecordSource::File;
  options_.file = file_.string();
  const std::string highBit = "2026-12-31 22:00:00 caf\xE9 \x80\xFF 1";
  WriteFile("short\r\n" + highBit + "\r\n");
  ASSERT_EQ(Run(), 0) << errors_.str();

  EXPECT_EQ(out_.str(), "short\n" + highBit + "\n");
  // The high-bit bytes reach the block unchanged, and the CRLF ending is stripped from the record.
  EXPECT_EQ(Block().substr(0, highBit.size() + 1), highBit + '\0');
}

TEST_F(RunFeedTest, CutsAnOverlongLineToTheBlockAndPrintsWhatWasPublished) {
  options_.source = RecordSource::Stdin;
  const std::string overlong = std::string(256, 'a') + "cut off";
  ASSERT_EQ(Run(overlong + "\n"), 0) << errors_.str();

  EXPECT_EQ(out_.str(), std::string(256, 'a') + "\n");
  // The expectation assumes a 256-byte block. The line fills it exactly with no terminator, and
  // "cut off" is neither published nor printed.
  EXPECT_EQ(Block(), std::string(256, 'a'));
}

TEST_F(RunFeedTest, PrintsNothingUnlessAsked) {
  options_.source = RecordSource::Stdin;
  options_.print = false;
  ASSERT_EQ(Run("2026-12-31 22:00:00 quiet record #1 padding 1\n"), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Block().substr(0, 10), "2026-12-31");
}

// The writer's own way to say "nothing": a zero byte at the start, the bytes behind it as they
// were, and a block that did not exist made with zero bytes only.
TEST_F(RunFeedTest, ClearPublishesTheEmptyTextOnceAndPrintsNothing) {
  const std::string record = "2026-12-31 22:00:00 left behind 1";
  struct Case {
    const char* what;
    std::string before;  // what the block held, empty when there was none
    std::string after;
  };
  const Case cases[] = {
      {"a record in the block", record,
       '\0' + record.substr(1) + std::string(platform::kRecordChannelSize - record.size(), '\0')},
      {"no block yet", "", std::string(platform::kRecordChannelSize, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::shm_unlink(options_.block.c_str());
    if (!c.before.empty()) {
      options_.source = RecordSource::Stdin;
      options_.print = false;
      ASSERT_EQ(Run(c.before + "\n"), 0) << errors_.str();
      ASSERT_EQ(Block().substr(0, c.before.size() + 1), c.before + '\0');
    }
    // As the parser gives --clear: the defaults but for the source and the block.
    FeedOptions clear;
    clear.source = RecordSource::Clear;
    clear.block = options_.block;
    // Replacing options_ with a default FeedOptions drops print = false and the other settings, so
    // the clear runs with the parser's defaults. The input given to Run is never published.
    options_ = clear;
    EXPECT_EQ(Run("2026-12-31 23:00:00 not read 1\n"), 0) << errors_.str();
    EXPECT_EQ(Block(), c.after);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(errors_.str(), "");
  }
}

TEST_F(RunFeedTest, FailsWhenTheFileCannotBeRead) {
  options_.source = RecordSource::File;
  options_.file = file_.string();  // never written
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(errors_.str(),
            "skein-feed: cannot open \"" + file_.string() + "\": No such file or directory\n");
  EXPECT_EQ(out_.str(), "");
  // A failed file open must not create the block, so the block's entry under /dev/shm must be
  // missing.
  EXPECT_NE(::access(("/dev/shm" + options_.block).c_str(), F_OK), 0)
      << "no block is left behind for a run that did nothing";
}

TEST_F(RunFeedTest, FailsWhenTheBlockCannotBeOpened) {
  for (const RecordSource source : {RecordSource::Generate, RecordSource::Clear}) {
    SCOPED_TRACE(static_cast<int>(source));
    // errors_ is reset so that each source's check sees only its own message. out_ is expected to
    // stay empty across both runs.
    errors_.str("");
    options_.source = source;
    // A name with slashes inside it cannot be opened as a block, for either source.
    options_.block = "/no/such/block";
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(errors_.str().find("cannot open the shared-memory block \"/no/such/block\""),
              std::string::npos)
        << errors_.str();
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace skein::feed
