// The tools as a user starts them: --help and --version answer on standard output and touch
// nothing, arguments that make no sense are refused on one line with exit status 2.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "platform/product.h"

namespace skein {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

// Output is checked as a prefix, so help text can grow, while errors must match standard error
// exactly.
struct ToolCase {
  std::string name;
  std::string tool;  // the executable's path
  std::vector<std::string> args;
  int exitCode;
  std::string output;  // what standard output starts with
  std::string errors;  // all of standard error
};

// A per-process block name passed with --block, so the test can then prove that no run created it.
std::string Block() {
  return "/skein-arguments-" + std::to_string(::getpid());
}

// A std::string copy, so the expected version lines can be built with +.
const std::string kTitle(platform::kProductTitle);

std::vector<ToolCase> Cases() {
  // The --block cases check that the block is left unopened both when the answer comes after it
  // and when arguments are refused.
  return {
      {"FeedHelp", SKEIN_FEED_PATH, {"--help"}, 0, "Usage: skein-feed SOURCE [OPTIONS]\n", ""},
      {"FeedVersion", SKEIN_FEED_PATH, {"--version"}, 0, "skein-feed (" + kTitle + ")\n", ""},
      // The block comes before the question: the answer still opens nothing.
      {"FeedHelpAfterABlock",
       SKEIN_FEED_PATH,
       {"--block", Block(), "--sample", "--help"},
       0,
       "Usage: skein-feed",
       ""},
      {"FeedUnknownOption",
       SKEIN_FEED_PATH,
       {"--block", Block(), "--bogus"},
       2,
       "",
       "skein-feed: unknown option --bogus; try --help\n"},
      {"FeedNoSource",
       SKEIN_FEED_PATH,
       {},
       2,
       "",
       "skein-feed: no records to write: give --file, --stdin, --generate, --sample or --clear; "
       "try --help\n"},
      // Refused before the block is opened: a clear that cannot be what was meant empties nothing.
      {"FeedClearWithRecords",
       SKEIN_FEED_PATH,
       {"--block", Block(), "--clear", "--stdin"},
       2,
       "",
       "skein-feed: --clear and --stdin both choose the records; give one of --file, --stdin, "
       "--generate, --sample or --clear; try --help\n"},
      {"FeedClearHeld",
       SKEIN_FEED_PATH,
       {"--block", Block(), "--clear", "--hold", "100"},
       2,
       "",
       "skein-feed: --hold does not go with --clear, which publishes the empty text once and "
       "nothing else; try --help\n"},
      {"ReportHelp", SKEIN_REPORT_PATH, {"--help"}, 0, "Usage: skein-report BASE_DIRECTORY", ""},
      {"ReportVersion",
       SKEIN_REPORT_PATH,
       {"logs", "--version"},
       0,
       "skein-report (" + kTitle + ")\n",
       ""},
      {"ReportNoBase",
       SKEIN_REPORT_PATH,
       {},
       2,
       "",
       "skein-report: no base directory: give the directory the log tree is in; try --help\n"},
      {"ReportUnknownOption",
       SKEIN_REPORT_PATH,
       {"logs", "-x"},
       2,
       "",
       "skein-report: unknown option -x; try --help\n"},
  };
}

class ToolArgumentsTest : public ::testing::TestWithParam<ToolCase> {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place and creates a fresh private directory, which the child
    // runs in.
    char pattern[] = "/tmp/skein-tool-arguments-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    ::shm_unlink(Block().c_str());
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_P(ToolArgumentsTest, AnswersOrRefusesAndTouchesNothing) {
  const ToolCase& c = GetParam();
  std::vector<std::string> argv{c.tool};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  testing::ChildProcess run(argv, dir_);
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.Wait(), c.exitCode);
  const std::string output = ReadBytes(dir_ / "stdout.txt");
  EXPECT_TRUE(output.starts_with(c.output)) << output;
  // starts_with("") is always true, so an empty expected prefix has to be checked as an exact
  // empty output.
  if (c.output.empty()) {
    EXPECT_EQ(output, "");
  }
  EXPECT_EQ(ReadBytes(dir_ / "stderr.txt"), c.errors);
  // Any file in the directory other than the two captured streams means the tool wrote something
  // it should not have.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "stdout.txt" || name == "stderr.txt") << name << " was written";
  }
  // POSIX shared-memory objects show up under /dev/shm on Linux, so an entry there means the run
  // created the block.
  EXPECT_FALSE(fs::exists("/dev/shm" + Block())) << "the block was opened";
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolArgumentsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ToolCase>& each) {
                           return each.param.name;
                         });

}  // namespace
}  // namespace skein
