#pragma once

#include <string>
#include <string_view>

namespace skein {

// What the program keeps across runs: the keys of the group "Setting".
struct SettingsValues {
  std::string baseDirectory;  // "Directory"
  std::string lastRecord;     // "Last"

  bool operator==(const SettingsValues&) const = default;
};

// The values a settings file's bytes hold, read as the program has always read them: the first
// group named "Setting" (names ignore ASCII case), in it the first line of each key, its value
// without blanks at either end; a key or the group that is missing gives the empty text. A file
// that starts with the UTF-8 mark has its values brought back to single bytes. Any bytes parse.
SettingsValues ParseSettings(std::string_view bytes);

// The whole file the program writes: the group "Global" with the application's name and the
// version banner, then the group "Setting" with the values, every line ended by CR LF. A value is
// written as it is, so one with a line break or outer blanks is given back shortened: see
// SettingsValueAsRestored.
std::string FormatSettings(std::string_view applicationName, std::string_view versionBanner,
                           const SettingsValues& values);

}  // namespace skein
