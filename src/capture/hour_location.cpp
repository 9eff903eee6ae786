#include "capture/hour_location.h"

#include "capture/record.h"

namespace skein {

namespace {

// Bytes no Windows file name may hold; on Linux only "/" and the zero byte are refused, but the
// same record should name the same tree everywhere.
bool RefusedInNames(char c) {
  return static_cast<unsigned char>(c) < 0x20 ||
         std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

// Windows opens a device, not a file, for these names: the port names take any digit, and the
// superscript digits one, two and three of its Western code page (0xB9, 0xB2, 0xB3) as well.
bool IsDeviceName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  if (upper.size() != 4 || !(upper.starts_with("COM") || upper.starts_with("LPT"))) return false;
  const char number = upper[3];
  return (number >= '0' && number <= '9') || number == '\xB9' || number == '\xB2' ||
         number == '\xB3';
}

}  // namespace

std::string SafePathComponent(std::string_view field) {
  std::string safe(field);
  for (char& c : safe) {
    if (RefusedInNames(c)) c = '_';
  }
  // Windows drops trailing dots and blanks from a name, so "..", "." and "12 " would name another
  // directory there than here; made visible, they name the same one everywhere.
  for (auto it = safe.rbegin(); it != safe.rend() && (*it == '.' || *it == ' '); ++it) *it = '_';
  if (IsDeviceName(safe)) safe.front() = '_';
  return safe;
}

std::string WithoutTrailingBlanksAndSeparators(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\\' || name.back() == '/')) {
    name.remove_suffix(1);
  }
  return std::string(name);
}

std::string TreeBaseName(std::string_view base, char separator) {
  std::string_view named = base;
  while (!named.empty() && (named.back() == '/' || named.back() == separator)) {
    named.remove_suffix(1);
  }
  if (named.empty() || (named.back() != ' ' && named.back() != '\\')) return std::string(base);
  std::string made = WithoutTrailingBlanksAndSeparators(base);
  return made.empty() ? std::string(base) : made;
}

std::vector<std::string> HourLocation::Levels() const {
  std::vector<std::string> levels;
  for (const std::string* field : {&year, &month, &day}) {
    if (!field->empty()) levels.push_back(*field);
  }
  return levels;
}

std::string HourLocation::PathOf(std::string_view name) const {
  std::string path = base;
  for (const std::string* field : {&year, &month, &day}) {
    path += separator;
    path += *field;
  }
  path += separator;
  path += name;
  return path;
}

std::string HourLocation::PathAtDepth(std::size_t depth, std::string_view name) const {
  const std::vector<std::string> levels = Levels();
  if (depth > levels.size()) return PathOf(name);
  std::string path = base;
  for (std::size_t level = 0; level < depth; ++level) {
    path += separator;
    path += levels[level];
  }
  return path;
}

HourLocation LocateHour(std::string_view base, std::string_view text, char separator) {
  return {TreeBaseName(base, separator),    SafePathComponent(YearOf(text)),
          SafePathComponent(MonthOf(text)), SafePathComponent(DayOf(text)),
          SafePathComponent(HourOf(text)),  separator};
}

}  // namespace skein
