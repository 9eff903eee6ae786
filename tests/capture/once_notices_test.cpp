#include "capture/once_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skein {
namespace {

// A refusal retried a hundred times a second is said once, until its subject went well in
// between or it changed.
TEST(OnceNotices, SaysARefusalOnceUntilItsSubjectWentWellOrItChanged) {
  std::vector<std::string> said;
  OnceNotices notices([&](std::string_view text) { said.emplace_back(text); });
  for (int i = 0; i < 100; ++i) notices.Say("channel", "refused");
  notices.Say("log", "refused too");
  notices.Say("channel", "refused for another reason");
  EXPECT_FALSE(notices.Clear("nothing said"));
  EXPECT_TRUE(notices.Clear("channel"));
  notices.Say("channel", "refused for another reason");
  notices.Tell("news");
  EXPECT_EQ(said, (std::vector<std::string>{"refused", "refused too", "refused for another reason",
                                            "refused for another reason", "news"}));
}

// A tree that keeps refusing for days names new paths every hour; the table of what was said
// stays small, and at worst a refusal is said again.
TEST(OnceNotices, ManySubjectsKeepTheTableSmall) {
  int said = 0;
  OnceNotices notices([&](std::string_view) { ++said; });
  for (int hour = 0; hour < 10'000; ++hour) notices.Say(std::to_string(hour), "refused");
  EXPECT_EQ(said, 10'000);
  notices.Say("9999", "refused");
  EXPECT_EQ(said, 10'000) << "the latest subject is still known";
}

}  // namespace
}  // namespace skein
