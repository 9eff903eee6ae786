#include "capture/channel_keeper.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "fakes/fake_record_block.h"
#include "platform/record_block.h"

namespace skein {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An opener that answers from a script, one answer an attempt, and a clock the test moves.
class ChannelKeeperTest : public ::testing::Test {
 protected:
  ChannelKeeper MakeKeeper() {
    return ChannelKeeper(
        [this](std::string_view name, std::size_t size) {
          names.emplace_back(name);
          EXPECT_EQ(size, platform::kRecordChannelSize);
          if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) answers.pop_front();
            return platform::ChannelOpening(std::make_unique<Shared>(block), "");
          }
          std::string why = answers.front();
          answers.pop_front();
          return platform::ChannelOpening(nullptr, why);
        },
        notices, [this] { return now; });
  }

  std::size_t ReadOnce(ChannelKeeper& keeper) {
    std::array<char, 256> into{};
    return keeper.Read(into);
  }

  class Shared final : public platform::RecordBlock {
   public:
    explicit Shared(testing::FakeRecordBlock& block) : block_(block) {}
    std::size_t Read(std::span<char> into) override { return block_.Read(into); }

   private:
    testing::FakeRecordBlock& block_;
  };

  testing::FakeRecordBlock block;
  std::deque<std::string> answers;  // an empty answer opens the block
  std::vector<std::string> names;
  std::vector<std::string> said;
  OnceNotices notices{[this](std::string_view text) { said.emplace_back(text); }};
  Clock::time_point now{};
};

TEST_F(ChannelKeeperTest, ASoundChannelIsOpenedOnceAndSaysNothing) {
  block.Publish("2026-12-11 12:00:00 record");
  ChannelKeeper keeper = MakeKeeper();
  EXPECT_TRUE(keeper.IsOpen());
  EXPECT_EQ(ReadOnce(keeper), 256u);
  now += 10s;
  ReadOnce(keeper);
  EXPECT_EQ(names, std::vector<std::string>{std::string(platform::kRecordChannelName)});
  EXPECT_TRUE(said.empty());
}

// A refused name is said once, at the first read rather than at the open (the label's first text
// would hide it), tried again every second, and capture starts once the name is sound.
TEST_F(ChannelKeeperTest, ARefusedChannelIsSaidOnceAndRetriedEverySecond) {
  answers = {"is not ours: owner 1001, mode 0666", "is not ours: owner 1001, mode 0666",
             "is a link, not a shared-memory object"};
  ChannelKeeper keeper = MakeKeeper();
  EXPECT_FALSE(keeper.IsOpen());
  EXPECT_TRUE(said.empty()) << "not before the first read";

  for (int poll = 0; poll < 99; ++poll) {
    EXPECT_EQ(ReadOnce(keeper), 0u);
    now += 10ms;
  }
  EXPECT_EQ(names.size(), 1u) << "no second attempt within the second";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Record channel " + std::string(platform::kRecordChannelName) +
                         " is not ours: owner 1001, mode 0666; trying again every second");

  now += 10ms;
  ReadOnce(keeper);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(said.size(), 1u) << "the same refusal is not said again";

  now += 1s;
  ReadOnce(keeper);
  ASSERT_EQ(said.size(), 2u) << "a new reason is said";
  EXPECT_NE(said[1].find("is a link"), std::string::npos);

  block.Publish("2026-12-11 12:00:00 record");
  now += 1s;
  EXPECT_EQ(ReadOnce(keeper), 256u) << "the attempt that succeeds reads at once";
  EXPECT_TRUE(keeper.IsOpen());
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[2],
            "Record channel " + std::string(platform::kRecordChannelName) + " is open; capturing");
  now += 5s;
  ReadOnce(keeper);
  EXPECT_EQ(names.size(), 4u) << "an open channel is never opened again";
}

TEST_F(ChannelKeeperTest, AnOpenerWithoutAReasonStillSaysTheChannelCannotBeOpened) {
  answers = {"x"};
  ChannelKeeper keeper([](std::string_view, std::size_t) { return platform::ChannelOpening(); },
                       notices, [this] { return now; });
  ReadOnce(keeper);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Record channel " + std::string(platform::kRecordChannelName) +
                         " cannot be opened; trying again every second");
}

}  // namespace
}  // namespace skein
