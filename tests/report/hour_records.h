#pragma once

#include <string>
#include <string_view>

namespace skein::report {

// A record of `hour` ("2026-12-31 22") that ends in `last`.
inline std::string RecordOf(std::string_view hour, int minute, char last) {
  std::string text(hour);
  text += ":" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
          ":00 #000001 payload-of-the-record ";
  return text + last;
}

}  // namespace skein::report
