#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record_block.h"

namespace skein {

// The text at the start of the block: its bytes up to the first zero byte, or all 256.
//
// The writer replaces the block while we copy it, so one copy can join the start of one record
// to the end of another. The block is copied until two copies in a row agree; when they never
// do within a few tries, the result is empty and this poll takes nothing new. `confirmed` is the
// text the previous read gave: a first copy equal to it counts as agreeing, so a quiet block, the
// usual case, costs one copy; whatever it holds, it holds nothing new.
std::optional<std::string> ReadRecordText(platform::RecordBlock& block,
                                          std::string_view confirmed = {});

}  // namespace skein
