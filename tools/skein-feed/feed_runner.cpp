#include "skein-feed/feed_runner.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "common/poll_watch.h"
#include "common/record_writer.h"
#include "skein-feed/record_lines.h"

namespace skein::feed {
namespace {

// What the C library said of the last stream operation that failed; the streams themselves keep
// only that it failed.
std::string SystemReason() {
  return errno != 0 ? std::string(std::strerror(errno)) : std::string("unknown reason");
}

class Publisher {
 public:
  Publisher(tools::RecordWriter& block, const tools::PollWatch* poll, const FeedOptions& options,
            std::ostream& output, std::ostream& errors)
      : block_(block), poll_(poll), options_(options), output_(output), errors_(errors) {}

  bool Publish(std::string_view text) {
    if (std::string why; !block_.Publish(text, &why)) {
      errors_ << "skein-feed: cannot write to the block \"" << options_.block << "\": " << why
              << "\n";
      return false;
    }
    if (options_.print) {
      // What the block took, so the printed lines can be held against the log as they are.
      output_ << text.substr(0, platform::kRecordChannelSize) << '\n' << std::flush;
    }
    return true;
  }

  bool PublishAndHold(std::string_view text) {
    const long long sleepsBefore = poll_ != nullptr ? poll_->Sleeps() : 0;
    if (!Publish(text)) return false;
    if (options_.holdMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(options_.holdMs));
    if (poll_ != nullptr) tools::WaitForSleeps(*poll_, sleepsBefore, 3, kLongestWaitForAPoll);
    return true;
  }

 private:
  // Far beyond any scheduling delay; a program that stopped polling does not hold the feed.
  static constexpr std::chrono::seconds kLongestWaitForAPoll{10};

  tools::RecordWriter& block_;
  const tools::PollWatch* poll_;
  const FeedOptions& options_;
  std::ostream& output_;
  std::ostream& errors_;
};

bool PublishLines(std::istream& lines, std::string_view from, Publisher& publisher,
                  std::ostream& errors) {
  std::string record;
  errno = 0;
  while (ReadRecordLine(lines, record)) {
    if (!publisher.PublishAndHold(record)) return false;
    errno = 0;
  }
  if (lines.bad()) {
    errors << "skein-feed: reading " << from << " failed: " << SystemReason() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int RunFeed(const FeedOptions& options, std::istream& input, std::ostream& output,
            std::ostream& errors) {
  // The file comes first, so that a mistyped path does not leave a new block behind.
  std::ifstream file;
  if (options.source == RecordSource::File) {
    errno = 0;
    file.open(options.file, std::ios::binary);
    if (!file) {
      errors << "skein-feed: cannot open \"" << options.file << "\": " << SystemReason() << "\n";
      return 1;
    }
  }
  std::string why;
  const auto block = tools::RecordWriter::Open(options.block, platform::kRecordChannelSize, &why);
  if (!block) {
    errors << "skein-feed: cannot open the shared-memory block \"" << options.block << "\": " << why
           << "\n";
    return 1;
  }
  std::unique_ptr<tools::PollWatch> poll;
  if (options.polledBy) {
    poll = tools::PollWatch::Find(*options.polledBy, &why);
    if (!poll) {
      errors << "skein-feed: cannot watch the poll of process " << *options.polledBy << ": " << why
             << "\n";
      return 1;
    }
  }
  Publisher publisher(*block, poll.get(), options, output, errors);

  bool published = true;
  switch (options.source) {
    case RecordSource::File:
      published = PublishLines(file, "\"" + options.file + "\"", publisher, errors);
      break;
    case RecordSource::Stdin:
      published = PublishLines(input, "standard input", publisher, errors);
      break;
    case RecordSource::Generate: {
      RecordGenerator generator(options.generate);
      while (published) {
        const auto record = generator.Next();
        if (!record) break;
        published = publisher.PublishAndHold(*record);
      }
      break;
    }
    case RecordSource::Clear:
      // Held for nobody: the empty text stays until the next writer publishes.
      published = publisher.Publish("");
      break;
  }
  if (!published) return 1;
  if (options.finalText && !publisher.Publish(*options.finalText)) return 1;
  return 0;
}

}  // namespace skein::feed
