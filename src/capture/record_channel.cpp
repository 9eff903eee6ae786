#include "capture/record_channel.h"

#include <array>
#include <cstring>

namespace skein {
namespace {

// A torn copy needs the writer to be mid-update; four copies span several microseconds, far
// longer than a writer takes to replace 256 bytes, and far shorter than a poll.
constexpr int kMaxCopies = 4;

std::string_view CopyText(platform::RecordBlock& block,
                          std::array<char, platform::kRecordChannelSize>& into) {
  const std::size_t copied = block.Read(into);
  const void* zero = std::memchr(into.data(), 0, copied);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - into.data()) : copied;
  return {into.data(), length};
}

}  // namespace

TextRead ReadRecordText(platform::RecordBlock& block, std::string& text) {
  // Left uninitialised: only the bytes a copy gives are ever looked at.
  std::array<char, platform::kRecordChannelSize> first;
  std::array<char, platform::kRecordChannelSize> second;
  std::string_view previous = CopyText(block, first);
  if (previous == text) return TextRead::kUnchanged;
  for (int copy = 1; copy < kMaxCopies; ++copy) {
    std::array<char, platform::kRecordChannelSize>& into = (copy % 2 == 1) ? second : first;
    const std::string_view current = CopyText(block, into);
    if (current == previous) {
      if (current == text) return TextRead::kUnchanged;
      text.assign(current);
      return TextRead::kChanged;
    }
    previous = current;
  }
  return TextRead::kTorn;
}

}  // namespace skein
