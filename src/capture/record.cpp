/*
 * Reads fields at fixed positions, counted from 1, of a record text. From them it builds the day's
 * directory names and the hour's log name.
 */
#include "capture/record.h"

#include "capture/hour_location.h"

namespace skein {

std::string_view FirstChars(std::string_view text, std::size_t n) {
  return text.substr(0, n);
}

std::string_view CharsFrom(std::string_view text, std::size_t position, std::size_t n) {
  // Position 0 or a position past the end gives an empty view. HourOf, which reads from position
  // 12, is therefore empty for an 11-character text.
  if (position == 0 || position > text.size()) return {};
  return text.substr(position - 1, n);
}

RecordTime RecordTime::Of(std::string_view text) {
  return {std::string(YearOf(text)), std::string(MonthOf(text)), std::string(DayOf(text))};
}

std::string LogNameOf(std::string_view text) {
  std::string name(HourOf(text));
  name += kLogSuffix;
  return name;
}

bool IsTransmitted(std::string_view record) {
  return !record.empty() && record.back() == '1';
}

}  // namespace skein
