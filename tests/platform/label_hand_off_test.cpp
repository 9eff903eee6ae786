#include "platform/label_hand_off.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace skein::platform {
namespace {

using namespace std::chrono_literals;

// A generous bound for a thread that went wrong: the test fails instead of hanging.
constexpr auto kGenerousWait = 30s;

// The UI thread's queue as the window system keeps it: a notification queues a call that runs when
// the UI thread takes it, and the calls still queued go with the window.
class LabelHandOffTest : public ::testing::Test {
 protected:
  void Attach() {
    handOff.Attach([this] { return Queue(); });
  }
  void Detach() {
    handOff.Detach();
    std::lock_guard lock(mutex);
    queued = 0;
  }
  void AcceptNotifications(bool accept) {
    std::lock_guard lock(mutex);
    accepting = accept;
  }
  // Runs the calls queued so far, as the UI thread's loop does.
  void Pump() {
    int calls = 0;
    {
      std::lock_guard lock(mutex);
      calls = std::exchange(queued, 0);
    }
    for (int i = 0; i < calls; ++i) {
      handOff.ShowLatest([this](const std::string& text) { shown.push_back(text); });
    }
  }
  int Queued() {
    std::lock_guard lock(mutex);
    return queued;
  }

  LabelHandOff handOff;
  std::vector<std::string> shown;  // the label's texts, oldest first; UI thread only

  std::mutex mutex;
  std::condition_variable queuedCall;
  bool accepting = true;
  int queued = 0;
  int mostQueued = 0;
  int notifications = 0;

 private:
  bool Queue() {
    std::lock_guard lock(mutex);
    if (!accepting) return false;
    ++notifications;
    mostQueued = std::max(mostQueued, ++queued);
    queuedCall.notify_all();
    return true;
  }
};

struct Step {
  enum class Op { Set, Attach, Detach, Pump, Refuse, Accept } op;
  const char* text = "";
};

struct HandOffCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> shown;
  int notifications;
};

class LabelHandOffSteps : public LabelHandOffTest,
                          public ::testing::WithParamInterface<HandOffCase> {};

using Op = Step::Op;

TEST_P(LabelHandOffSteps, TheLabelShowsTheLatestTextWithOneNotificationOnItsWay) {
  for (const Step& step : GetParam().steps) {
    switch (step.op) {
      case Op::Set:
        handOff.Set(step.text);
        break;
      case Op::Attach:
        Attach();
        break;
      case Op::Detach:
        Detach();
        break;
      case Op::Pump:
        Pump();
        break;
      case Op::Refuse:
        AcceptNotifications(false);
        break;
      case Op::Accept:
        AcceptNotifications(true);
        break;
    }
  }
  Pump();
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(notifications, GetParam().notifications);
  EXPECT_LE(mostQueued, 1) << "one notification carries any number of texts";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelHandOffSteps,
    ::testing::Values(
        HandOffCase{"TextsBeforeTheWindowAreShownOnceItExists",
                    {{Op::Set, "early"}, {Op::Set, "later"}, {Op::Pump}, {Op::Attach}},
                    {"later"},
                    1},
        HandOffCase{"NoTextBeforeTheWindowAnnouncesNothing", {{Op::Attach}}, {}, 0},
        HandOffCase{"ManyTextsOneNotificationTheLatestShown",
                    {{Op::Attach}, {Op::Set, "a"}, {Op::Set, "b"}, {Op::Set, "c"}},
                    {"c"},
                    1},
        HandOffCase{"ATextAfterTheLabelTookOneIsAnnouncedAgain",
                    {{Op::Attach}, {Op::Set, "a"}, {Op::Pump}, {Op::Set, "b"}},
                    {"a", "b"},
                    2},
        HandOffCase{"AnEmptyTextEmptiesTheLabel",
                    {{Op::Attach}, {Op::Set, "a"}, {Op::Pump}, {Op::Set, ""}},
                    {"a", ""},
                    2},
        HandOffCase{"ANotificationNotQueuedIsAskedForByTheNextText",
                    {{Op::Attach}, {Op::Refuse}, {Op::Set, "a"}, {Op::Accept}, {Op::Set, "b"}},
                    {"b"},
                    1},
        HandOffCase{"ANotificationNotQueuedWhenTheWindowCameIsAskedForByTheNextText",
                    {{Op::Set, "a"}, {Op::Refuse}, {Op::Attach}, {Op::Accept}, {Op::Set, "b"}},
                    {"b"},
                    1},
        HandOffCase{"AfterTheWindowWentTextsGoNowhere",
                    {{Op::Attach}, {Op::Set, "a"}, {Op::Detach}, {Op::Set, "b"}},
                    {},
                    1},
        HandOffCase{"AWindowMadeAgainShowsTheLatestText",
                    {{Op::Attach}, {Op::Set, "a"}, {Op::Detach}, {Op::Set, "b"}, {Op::Attach}},
                    {"b"},
                    2}),
    [](const auto& handOffCase) { return std::string(handOffCase.param.name); });

// The capture thread sets texts as fast as it can while the UI thread takes them as they are
// announced: the last text reaches the label, and never more than one call is queued.
TEST_F(LabelHandOffTest, TheLastOfManyTextsFromAnotherThreadReachesTheLabel) {
  Attach();
  std::thread capture([this] {
    for (int i = 0; i < 2000; ++i) handOff.Set("record " + std::to_string(i));
    handOff.Set("last");
  });
  while (shown.empty() || shown.back() != "last") {
    {
      std::unique_lock lock(mutex);
      if (!queuedCall.wait_for(lock, kGenerousWait, [this] { return queued > 0; })) break;
    }
    Pump();
  }
  capture.join();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "last");
  EXPECT_LE(mostQueued, 1);
}

// While the UI thread changes the label, the capture thread's next text neither waits for it nor
// gets lost: it is announced again and shown next.
TEST_F(LabelHandOffTest, ATextSetWhileTheLabelChangesNeitherWaitsNorIsLost) {
  Attach();
  handOff.Set("first");
  {
    // The UI thread takes the queued call and runs it below.
    std::lock_guard lock(mutex);
    ASSERT_EQ(std::exchange(queued, 0), 1);
  }
  std::promise<void> setDone;
  std::future<void> setFinished = setDone.get_future();
  std::thread capture;
  bool setDuringChange = false;
  handOff.ShowLatest([&](const std::string& text) {
    shown.push_back(text);
    capture = std::thread([&] {
      handOff.Set("second");
      setDone.set_value();
    });
    setDuringChange = setFinished.wait_for(kGenerousWait) == std::future_status::ready;
  });
  capture.join();
  EXPECT_TRUE(setDuringChange) << "the capture thread waited for the label";
  EXPECT_EQ(Queued(), 1) << "the text set meanwhile is announced";
  Pump();
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace skein::platform
