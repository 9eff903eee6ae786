/*
 * Wraps the record channel so that reads go on through refusals and replacements. TryOpen opens
 * the name and keeps the refusal text. LookAgain rechecks an open block, and then keeps it,
 * reopens the name or drops it. Read schedules both, asking the clock only after
 * kReadsWithoutClock quiet reads, and hands the read to the current block.
 */
#include "capture/channel_keeper.h"

#include <string>

#include "platform/record_block.h"

namespace skein {
namespace {

constexpr std::string_view kSubject = "record channel";

std::string ChannelText(std::string_view rest) {
  std::string text = "Record channel ";
  text += platform::kRecordChannelName;
  text += ' ';
  text += rest;
  return text;
}

}  // namespace

ChannelKeeper::ChannelKeeper(Opener open, OnceNotices& notices, Clock clock)
    : open_(std::move(open)), notices_(notices), clock_(std::move(clock)) {
  TryOpen(clock_());
}

void ChannelKeeper::TryOpen(TimePoint now) {
  lastTry_ = now;
  lastCheck_ = now;
  readsSinceCheck_ = 0;
  platform::ChannelOpening opening =
      open_(platform::kRecordChannelName, platform::kRecordChannelSize);
  block_ = std::move(opening.block);
  if (block_) {
    refusal_.clear();
    // The reopening is told only when Clear returns true for the subject.
    if (notices_.Clear(kSubject)) notices_.Tell(ChannelText("is open; capturing"));
    return;
  }
  // A refusal without a reason falls back to a fixed phrase, so the notice always reads whole.
  refusal_ = opening.why.empty() ? "cannot be opened" : std::move(opening.why);
}

void ChannelKeeper::LookAgain(TimePoint now) {
  lastCheck_ = now;
  readsSinceCheck_ = 0;
  std::string why;
  switch (block_->Recheck(why)) {
    case platform::BlockStanding::kSound:
      return;
    case platform::BlockStanding::kReplaced:
      // Whatever the name holds now is judged as at the start; the old object is no channel any
      // more, and its last record was read while it was.
      TryOpen(now);
      return;
    case platform::BlockStanding::kRefused:
      block_.reset();
      lastTry_ = now;
      refusal_ = why.empty() ? "cannot be opened" : std::move(why);
      return;
  }
}

std::size_t ChannelKeeper::Read(std::span<char> into) {
  if (block_) {
    // The first 90 reads after a look skip the clock. Later ones ask it on each read until a
    // second has passed since lastCheck_.
    if (readsSinceCheck_ < kReadsWithoutClock) {
      ++readsSinceCheck_;
    } else if (const TimePoint now = clock_(); now - lastCheck_ >= kRecheckInterval) {
      LookAgain(now);
    }
  }
  if (!block_) {
    const TimePoint now = clock_();
    // Retried at most once per kRetryInterval. Until a retry succeeds, each read returns 0 and
    // passes the refusal to Say under kSubject.
    if (now - lastTry_ >= kRetryInterval) TryOpen(now);
    if (!block_) {
      notices_.Say(kSubject, ChannelText(refusal_ + "; trying again every second"));
      return 0;
    }
  }
  return block_->Read(into);
}

}  // namespace skein
