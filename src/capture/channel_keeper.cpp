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
  TryOpen();
}

void ChannelKeeper::TryOpen() {
  lastTry_ = clock_();
  platform::ChannelOpening opening =
      open_(platform::kRecordChannelName, platform::kRecordChannelSize);
  block_ = std::move(opening.block);
  if (block_) {
    refusal_.clear();
    if (notices_.Clear(kSubject)) notices_.Tell(ChannelText("is open; capturing"));
    return;
  }
  refusal_ = opening.why.empty() ? "cannot be opened" : std::move(opening.why);
}

std::size_t ChannelKeeper::Read(std::span<char> into) {
  if (!block_) {
    if (clock_() - lastTry_ >= kRetryInterval) TryOpen();
    if (!block_) {
      notices_.Say(kSubject, ChannelText(refusal_ + "; trying again every second"));
      return 0;
    }
  }
  return block_->Read(into);
}

}  // namespace skein
