#include "capture/append_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "fakes/fake_log_tree.h"

namespace skein {
namespace {

class AppendFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A new file on an empty disk that holds only /logs.
  void Fresh() {
    file.Discard();
    tree.Reset();
    tree.AddDirectory("/logs");
  }
  // Opens /logs/log.txt as the writer would.
  void Open() {
    platform::TreeOpening opening = tree.OpenForAppend("/logs", {}, "log.txt");
    ASSERT_NE(opening.file, nullptr) << opening.reason;
    file.Open(std::move(opening.file));
  }
  std::string Content() const { return tree.Content("/logs/log.txt"); }
  int Writes() const { return tree.Writes("/logs/log.txt"); }

  testing::FakeLogTree tree;
  AppendFile file;
};

TEST_F(AppendFileTest, LinesCollectInTheBufferUntilFlushed) {
  Open();
  EXPECT_TRUE(file.WriteLine("first"));
  EXPECT_TRUE(file.WriteLine("second"));
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(file.Flush(), "");
  EXPECT_EQ(Writes(), 1);
  EXPECT_EQ(Content(), "first\r\nsecond\r\n");
  EXPECT_EQ(file.Flush(), "");
  EXPECT_EQ(Writes(), 1) << "a flush with nothing waiting writes nothing";
  EXPECT_EQ(file.Taken(), 15u);
  EXPECT_EQ(file.Handed(), 15u);
}

TEST_F(AppendFileTest, NewLinesFollowWhatTheFileAlreadyHolds) {
  tree.AddFile("/logs/log.txt", "old\r\n");
  Open();
  file.WriteLine("new");
  EXPECT_EQ(file.Close(), "");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Content(), "old\r\nnew\r\n");
}

// A line that does not fit beside the waiting bytes sends them first; one of a whole buffer or
// more goes straight through. Either way the file gets every line whole and in order.
TEST_F(AppendFileTest, TheBufferIsHandedOverWhenTheNextLineDoesNotFit) {
  struct Case {
    const char* what;
    std::size_t first, second;
    int writesAfterSecond;
  };
  const Case cases[] = {
      {"both fit", 10, 20, 0},
      {"the second exactly fills the rest", 10, AppendFile::kBufferSize - 14, 1},
      {"the second is a whole buffer", 10, AppendFile::kBufferSize, 2},
      {"the first alone fills it", AppendFile::kBufferSize - 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Open();
    const std::string first(c.first, 'a');
    const std::string second(c.second, 'b');
    file.WriteLine(first);
    file.WriteLine(second);
    EXPECT_EQ(Writes(), c.writesAfterSecond);
    file.Close();
    EXPECT_EQ(Content(), first + "\r\n" + second + "\r\n");
  }
}

TEST_F(AppendFileTest, ManyLinesReachTheFileWholeAndInOrder) {
  Open();
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string line = std::string(static_cast<std::size_t>(i % 97), 'x') + std::to_string(i);
    EXPECT_TRUE(file.WriteLine(line));
    expected += line + "\r\n";
  }
  file.Close();
  EXPECT_EQ(Content(), expected);
  EXPECT_GT(Writes(), 1);
}

TEST_F(AppendFileTest, AClosedFileTakesNothingAndCanBeClosedAgain) {
  file.WriteLine("nowhere");
  EXPECT_EQ(file.Flush(), "");
  EXPECT_EQ(file.Close(), "");
  EXPECT_FALSE(file.IsOpen());
  Open();
  file.Close();
  file.WriteLine("after close");
  file.Close();
  EXPECT_EQ(Content(), "");
}

// What the system refuses waits, in order, for the next flush: nothing is lost, nothing is
// written twice, and no line is cut in the file.
TEST_F(AppendFileTest, RefusedBytesWaitAndGoWithTheNextFlush) {
  struct Case {
    const char* what;
    void (*refuse)(testing::FakeLogTree&);
    void (*allow)(testing::FakeLogTree&);
    std::string reason;
  };
  const Case cases[] = {
      {"a full disk in the middle of a line", [](testing::FakeLogTree& t) { t.SetFreeSpace(17); },
       [](testing::FakeLogTree& t) { t.SetFreeSpace(std::numeric_limits<std::size_t>::max()); },
       std::string(testing::FakeLogTree::kDiskFull)},
      {"an I/O error", [](testing::FakeLogTree& t) { t.RefuseWrites("Input/output error"); },
       [](testing::FakeLogTree& t) { t.RefuseWrites(""); }, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Open();
    file.WriteLine("first line");
    file.WriteLine("second line");
    c.refuse(tree);
    EXPECT_EQ(file.Flush(), c.reason);
    EXPECT_TRUE(file.Owes());
    EXPECT_EQ(file.Failure(), c.reason);
    EXPECT_EQ(file.Close(), c.reason) << "a file that owes bytes stays open";
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Flush(), c.reason) << "still refused";

    c.allow(tree);
    EXPECT_EQ(file.Flush(), "");
    EXPECT_FALSE(file.Owes());
    EXPECT_EQ(file.Handed(), file.Taken());
    file.WriteLine("third line");
    EXPECT_EQ(file.Close(), "");
    EXPECT_EQ(Content(), "first line\r\nsecond line\r\nthird line\r\n");
  }
}

// A line that needs the buffer handed over first is not taken while that fails, so its caller
// can keep it and try again; once the disk takes the bytes, it is taken.
TEST_F(AppendFileTest, ALineThatNeedsARefusedHandOverIsNotTaken) {
  Open();
  const std::string big(AppendFile::kBufferSize - 100, 'a');
  EXPECT_TRUE(file.WriteLine(big));
  tree.RefuseWrites("Input/output error");
  const std::string next(200, 'b');
  EXPECT_FALSE(file.WriteLine(next));
  EXPECT_EQ(file.Taken(), big.size() + 2);
  tree.RefuseWrites("");
  EXPECT_TRUE(file.WriteLine(next));
  file.Close();
  EXPECT_EQ(Content(), big + "\r\n" + next + "\r\n");
}

TEST_F(AppendFileTest, DiscardLetsGoOfWhatWaits) {
  Open();
  file.WriteLine("never written");
  file.Discard();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Content(), "");
}

// A log whose last line was cut short by a kill between two writes: the fragment is kept and
// ended before the next line.
TEST_F(AppendFileTest, AFragmentLeftByAnEarlierRunIsEndedBeforeTheNextLine) {
  struct Case {
    std::string before, after;
  };
  const Case cases[] = {
      {"whole\r\nfragm", "whole\r\nfragm\r\nnext\r\n"},
      {"", "next\r\n"},
      {"whole\r\n", "whole\r\nnext\r\n"},
      {"unix line\n", "unix line\nnext\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    tree.AddFile("/logs/log.txt", c.before);
    Open();
    file.WriteLine("next");
    file.Close();
    EXPECT_EQ(Content(), c.after);
  }
}

}  // namespace
}  // namespace skein
