#include "capture/record_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/fake_record_block.h"

namespace skein {
namespace {

using testing::FakeRecordBlock;

// The text a read confirms, starting from `confirmed`, or nothing when no two copies agreed.
std::optional<std::string> ReadText(FakeRecordBlock& block, std::string confirmed = {}) {
  if (ReadRecordText(block, confirmed) == TextRead::kTorn) return std::nullopt;
  return confirmed;
}

// What a quiet block gives: its bytes up to the first zero byte, or all of them.
TEST(ReadRecordText, GivesTheBytesUpToTheFirstZeroByte) {
  struct Case {
    const char* label;
    std::size_t size;
    std::string bytes;  // from offset 0; the rest of the block stays zero
    std::string text;
  };
  const Case cases[] = {
      {"a fresh block of zero bytes", 256, "", ""},
      {"what follows the zero byte is ignored", 256, std::string("abc\0garbage!", 12), "abc"},
      {"a full block without a zero byte", 256, std::string(256, 'r'), std::string(256, 'r')},
      {"bytes with the high bit set", 256, "caf\xE9 \xA9 \xFF\x80", "caf\xE9 \xA9 \xFF\x80"},
      {"a smaller block only as far as it goes", 16, std::string(16, 'q'), std::string(16, 'q')},
  };
  for (const Case& c : cases) {
    FakeRecordBlock block(c.size);
    block.bytes.replace(0, c.bytes.size(), c.bytes);
    EXPECT_EQ(ReadText(block), c.text) << c.label;
  }
}

TEST(ReadRecordText, ATornCopyIsNotTakenWhenTheNextCopyDiffers) {
  FakeRecordBlock block;
  block.Publish("new record, complete");
  // The first copy caught the writer halfway: the start of the new text, the end of the old one.
  block.queued = {std::string("new recordd, old tail\0", 22)};
  EXPECT_EQ(ReadText(block), "new record, complete");
}

// The text the previous read gave needs no second copy; the change after it shows at the next read.
TEST(ReadRecordText, AFirstCopyEqualToTheConfirmedTextIsTakenAtOnce) {
  FakeRecordBlock block;
  block.Publish("changed meanwhile");
  block.queued = {std::string("steady\0", 7)};
  EXPECT_EQ(ReadText(block, "steady"), "steady");
  EXPECT_EQ(ReadText(block, "steady"), "changed meanwhile");
  block.queued = {std::string("torn mix\0", 9)};
  EXPECT_EQ(ReadText(block, "steady"), "changed meanwhile")
      << "a copy that differs still needs another that agrees";
}

TEST(ReadRecordText, CopiesThatNeverAgreeTakeNothing) {
  FakeRecordBlock block;
  block.queued = {"one", "two", "three", "four", "five", "six"};
  EXPECT_EQ(ReadText(block), std::nullopt);
}

// The outcome tells the caller whether anything it cut from the text needs cutting again.
TEST(ReadRecordText, SaysWhetherTheTextChangedAndLeavesItAloneWhenTorn) {
  FakeRecordBlock block;
  block.Publish("first");
  std::string text = "first";
  EXPECT_EQ(ReadRecordText(block, text), TextRead::kUnchanged);
  block.queued = {std::string("torn\0", 5)};  // a torn first copy, then the same text twice
  EXPECT_EQ(ReadRecordText(block, text), TextRead::kUnchanged);
  EXPECT_EQ(text, "first");

  block.Publish("second");
  EXPECT_EQ(ReadRecordText(block, text), TextRead::kChanged);
  EXPECT_EQ(text, "second");

  block.queued = {"one", "two", "three", "four"};
  EXPECT_EQ(ReadRecordText(block, text), TextRead::kTorn);
  EXPECT_EQ(text, "second");
}

}  // namespace
}  // namespace skein
