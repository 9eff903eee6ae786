#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/record_block.h"

namespace skein {

// What a read of the block found.
enum class TextRead {
  kUnchanged,  // the text the previous read confirmed
  kChanged,    // another text, now in `text`
  kTorn,       // no two copies agreed: this poll takes nothing new
};

// The text at the start of the block: its bytes up to the first zero byte, or all 256.
//
// The writer replaces the block while we copy it, so one copy can join the start of one record
// to the end of another. The block is copied until two copies in a row agree; when they never
// do within a few tries, the read is torn. `text` holds the text the previous read confirmed: a
// first copy equal to it counts as agreeing, so a quiet block, the usual case, costs one copy and
// no allocation; whatever it holds, it holds nothing new. `text` changes only with kChanged.
TextRead ReadRecordText(platform::RecordBlock& block, std::string& text);

}  // namespace skein
