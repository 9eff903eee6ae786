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
            return platform::ChannelOpening(std::make_unique<Shared>(*named), "");
          }
          std::string why = answers.front();
          answers.pop_front();
          return platform::ChannelOpening(nullptr, why);
        },
        notices,
        [this] {
          ++clockAsked;
          return now;
        });
  }

  std::size_t ReadOnce(ChannelKeeper& keeper) {
    std::array<char, 256> into{};
    return keeper.Read(into);
  }

  // Polls as the capture loop does, one read every 10 ms, until `span` has passed; what the last
  // read gave is in `last`, its count returned.
  std::size_t PollFor(ChannelKeeper& keeper, Clock::duration span) {
    std::size_t got = 0;
    for (const Clock::time_point end = now + span; now < end;) {
      now += 10ms;
      last.fill('\0');
      got = keeper.Read(last);
    }
    return got;
  }

  class Shared final : public platform::RecordBlock {
   public:
    explicit Shared(testing::FakeRecordBlock& block) : block_(block) {}
    std::size_t Read(std::span<char> into) override { return block_.Read(into); }
    platform::BlockStanding Recheck(std::string& why) override { return block_.Recheck(why); }

   private:
    testing::FakeRecordBlock& block_;
  };

  testing::FakeRecordBlock block;
  testing::FakeRecordBlock* named = &block;  // the object the name holds: what an open gives
  std::deque<std::string> answers;           // an empty answer opens the named object
  std::vector<std::string> names;
  std::vector<std::string> said;
  OnceNotices notices{[this](std::string_view text) { said.emplace_back(text); }};
  Clock::time_point now{};
  int clockAsked = 0;
  std::array<char, 256> last{};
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

// The open block is looked at once a second, never more often, however often it is read, and a
// quiet poll, one read every 10 ms, mostly asks no clock.
TEST_F(ChannelKeeperTest, AnOpenBlockIsLookedAtAgainOnceASecond) {
  ChannelKeeper keeper = MakeKeeper();
  clockAsked = 0;
  PollFor(keeper, 990ms);
  EXPECT_EQ(block.rechecks, 0) << "not within the first second";
  EXPECT_LT(clockAsked, 20);
  PollFor(keeper, 10ms);
  EXPECT_EQ(block.rechecks, 1);
  for (int poll = 0; poll < 300; ++poll) {
    ReadOnce(keeper);
    ReadOnce(keeper);  // a torn copy reads the block again within the same poll
    now += 10ms;
  }
  EXPECT_EQ(block.rechecks, 3) << "once in each second that followed";
  now += 1h;  // a machine that slept: one look, not one for each second missed
  ReadOnce(keeper);
  ReadOnce(keeper);
  EXPECT_EQ(block.rechecks, 4);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_TRUE(said.empty());
}

// A writer that removes its object and makes a new one is followed within a second, under the
// rules of the start: a sound object silently, anything else refused and said once.
TEST_F(ChannelKeeperTest, ANameMadeAnewIsFollowedAsAtTheStart) {
  struct Case {
    const char* name;
    std::deque<std::string> answers;  // the opener's, from the first attempt after the change
    std::vector<std::string> said;
  };
  const std::string channel = "Record channel " + std::string(platform::kRecordChannelName);
  const Case cases[] = {
      {"the writer's new object", {""}, {}},
      {"another user's object, then the writer's",
       {"is not ours: owner 1001, mode 0666", "is not ours: owner 1001, mode 0666", ""},
       {channel + " is not ours: owner 1001, mode 0666; trying again every second",
        channel + " is open; capturing"}},
      {"a link, then the writer's",
       {"is a link, not a shared-memory object", ""},
       {channel + " is a link, not a shared-memory object; trying again every second",
        channel + " is open; capturing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeRecordBlock old;
    testing::FakeRecordBlock renewed;
    named = &old;
    names.clear();
    said.clear();
    old.Publish("2026-12-11 12:00:00 the last record before the restart 1");
    ChannelKeeper keeper = MakeKeeper();
    PollFor(keeper, 500ms);

    old.standing = platform::BlockStanding::kReplaced;
    named = &renewed;
    renewed.Publish("2026-12-11 12:00:05 the first record after the restart 1");
    answers.assign(c.answers.begin(), c.answers.end());
    PollFor(keeper, 500ms);
    EXPECT_EQ(names.size(), 2u) << "the name is opened again at the first look";
    const int oldReads = old.reads;
    const std::size_t got = PollFor(keeper, (c.answers.size() - 1) * 1s + 100ms);
    EXPECT_EQ(old.reads, oldReads) << "the old object is read no more";
    ASSERT_EQ(got, 256u);
    EXPECT_EQ(std::string(last.data()), "2026-12-11 12:00:05 the first record after the restart 1");
    EXPECT_EQ(names.size(), 1 + c.answers.size()) << "one attempt a second";
    EXPECT_EQ(said, c.said);
  }
  named = &block;
}

// The block went bad while open (widened to everyone, given to another user): it is let go at
// once, said once as at the start, and taken again when the opener finds it sound.
TEST_F(ChannelKeeperTest, ABlockNoLongerOursIsLetGoAndTakenAgainWhenSound) {
  const std::string channel = "Record channel " + std::string(platform::kRecordChannelName);
  block.Publish("2026-12-11 12:00:00 ours 1");
  ChannelKeeper keeper = MakeKeeper();
  EXPECT_EQ(PollFor(keeper, 500ms), 256u);

  block.standing = platform::BlockStanding::kRefused;
  block.refusal = "is not ours: owner 0, mode 0666";
  EXPECT_EQ(PollFor(keeper, 500ms), 0u) << "let go at the look, a second after the open";
  EXPECT_FALSE(keeper.IsOpen());
  const int reads = block.reads;
  PollFor(keeper, 500ms);
  EXPECT_EQ(block.reads, reads) << "nothing more is read from it";
  ASSERT_EQ(said, std::vector<std::string>{channel + " is not ours: owner 0, mode 0666; trying "
                                                     "again every second"});

  // Still widened a second later: the opener refuses it in the same words, said no more.
  answers = {"is not ours: owner 0, mode 0666"};
  EXPECT_EQ(PollFor(keeper, 1s), 0u);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(said.size(), 1u);

  block.standing = platform::BlockStanding::kSound;
  EXPECT_EQ(PollFor(keeper, 1s), 256u);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(said, (std::vector<std::string>{
                      channel + " is not ours: owner 0, mode 0666; trying again every second",
                      channel + " is open; capturing"}));
}

}  // namespace
}  // namespace skein
