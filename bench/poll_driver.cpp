// skein_poll_driver idle|accept N
// Sets up the capture's poll (see poll_setup.h) and runs N polls of one kind, for instruction
// counts under callgrind: the difference between two runs with different N is the cost of the
// extra polls alone, whatever the set-up costs. The queue is emptied every 4,096 polls, which adds
// the taking out of each item to the poll's count.
#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/help_and_version.h"
#include "poll_setup.h"

namespace {

constexpr std::string_view kUsage =
    "usage: skein_poll_driver idle|accept N\n"
    "Runs N polls of the capture, each finding the block unchanged (idle) or holding a new\n"
    "record (accept), for instruction counts under callgrind.\n";

}  // namespace

int main(int argc, char** argv) {
  using skein::bench::PollSetup;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto answered = skein::tools::AnswerHelpOrVersion(args, "skein_poll_driver", kUsage)) {
    return *answered;
  }
  long polls = -1;
  if (argc == 3) {
    const std::string_view count = argv[2];
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), polls);
    if (error != std::errc{} || end != count.data() + count.size()) polls = -1;
  }
  const std::string_view kind = argc >= 2 ? argv[1] : "";
  if (polls < 0 || (kind != "idle" && kind != "accept")) {
    std::fputs(kUsage.data(), stderr);
    return skein::tools::kExitBadArguments;
  }
  auto setup = PollSetup::Create(kind == "idle" ? PollSetup::Kind::Idle : PollSetup::Kind::Accept);
  if (!setup) return 1;
  long accepted = 0;
  for (long i = 0; i < polls; ++i) {
    accepted += setup->Poll().has_value();
    if (i % 4096 == 4095) setup->Drain();
  }
  const long expected = kind == "idle" ? 0 : polls;
  if (accepted != expected) {
    std::fprintf(stderr, "poll driver: %ld of %ld polls accepted, expected %ld\n", accepted, polls,
                 expected);
    return 1;
  }
  return 0;
}
