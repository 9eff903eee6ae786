#include "capture/log_tree.h"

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

// Enters `level`, making it first when it is missing; answers the name it was entered by.
std::optional<std::string> EnterOrCreate(platform::WorkingDirectory& directory,
                                         std::string_view level) {
  if (directory.Enter(level)) return std::string(level);
  std::string made = WithoutTrailingBlanksAndSeparators(level);
  if (made.empty()) return std::nullopt;
  directory.Create(DirectoryNameToCreate(made));
  if (directory.Enter(level)) return std::string(level);
  // Windows drops trailing blanks and separators from a name, so the directory made without them
  // has both names there; elsewhere only the name it was made with reaches it.
  if (made != level && directory.Enter(made)) return made;
  return std::nullopt;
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

std::string LogFileName(std::string_view logName) {
  constexpr std::string_view kSuffix = ".log";
  if (!logName.ends_with(kSuffix)) return SafePathComponent(logName);
  logName.remove_suffix(kSuffix.size());
  return SafePathComponent(logName) + std::string(kSuffix);
}

std::string StatisticsFileName(std::string_view hour) {
  return SafePathComponent(hour) + "-Statistics.txt";
}

std::string WithoutTrailingBlanksAndSeparators(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\\' || name.back() == '/')) {
    name.remove_suffix(1);
  }
  return std::string(name);
}

std::string DirectoryNameToCreate(std::string_view name) {
  constexpr std::size_t kMaxLength = 260;
  return WithoutTrailingBlanksAndSeparators(name.substr(0, kMaxLength));
}

std::optional<std::string> EnterRecordDirectory(platform::WorkingDirectory& directory,
                                                std::string_view baseDirectory,
                                                const RecordTime& time) {
  if (baseDirectory.empty()) return std::nullopt;
  const std::optional<std::string> fromStart = directory.PathFromStart(baseDirectory);
  if (!fromStart) return std::nullopt;
  std::optional<std::string> base = EnterOrCreate(directory, *fromStart);
  if (!base) return std::nullopt;
  for (std::string_view field :
       {std::string_view(time.year), std::string_view(time.month), std::string_view(time.day)}) {
    if (field.empty()) continue;
    if (!EnterOrCreate(directory, SafePathComponent(field))) return std::nullopt;
  }
  return base;
}

std::string HourlyLogPath(std::string_view baseDirectory, const RecordTime& time,
                          std::string_view logName, char separator) {
  std::string path(baseDirectory);
  for (std::string_view part :
       {std::string_view(time.year), std::string_view(time.month), std::string_view(time.day)}) {
    path += separator;
    path += SafePathComponent(part);
  }
  path += separator;
  path += LogFileName(logName);
  return path;
}

}  // namespace skein
