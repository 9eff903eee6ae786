/*
 * Turns a settings file's bytes into the two stored values, and builds the whole file the program
 * writes. ParseSettings walks the bytes with ParseSettingsLine, each call moving `pos` past one
 * line, and keeps only what lies in the right group. FormatSettings appends six fixed lines with
 * the values inserted unchanged.
 */
#include "settings/settings_format.h"

#include <optional>

#include "platform/line_end.h"
#include "settings/settings_text.h"

namespace skein {

SettingsValues ParseSettings(std::string_view bytes) {
  // The mark counts only at the very start of the file.
  const bool utf8 = bytes.starts_with(kUtf8Mark);
  if (utf8) bytes.remove_prefix(kUtf8Mark.size());
  // Blanks are trimmed on the left, the value is decoded only in a marked file, then trimmed on
  // the right: a line "Directory =   C:\Logs  " gives "C:\Logs".
  const auto value = [utf8](std::string_view raw) {
    raw = TrimSettingsBlanksLeft(raw);
    if (!utf8) return std::string(TrimSettingsBlanksRight(raw));
    return std::string(TrimSettingsBlanksRight(DecodeUtf8(raw)));
  };

  SettingsValues values;
  std::optional<std::string> directory, last;
  bool inGroup = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::optional<SettingsEntryView> entry = ParseSettingsLine(bytes, pos);
    if (!entry) continue;
    if (entry->kind == SettingsEntryKind::Group) {
      // Only the first group of the name counts: its lines end at the next header.
      if (inGroup) break;
      // A [Global] header before it leaves `inGroup` false, so the search goes on; once [Setting]
      // has been seen, the next header of any name stops the loop.
      inGroup = SameSettingsName(entry->name, "Setting");
      continue;
    }
    if (!inGroup || entry->kind != SettingsEntryKind::Key) continue;
    // Each optional is filled once, so a later line with the same key changes nothing.
    if (!directory && SameSettingsName(entry->name, "Directory")) directory = value(entry->value);
    if (!last && SameSettingsName(entry->name, "Last")) last = value(entry->value);
  }
  values.baseDirectory = directory.value_or("");
  values.lastRecord = last.value_or("");
  return values;
}

std::string FormatSettings(std::string_view applicationName, std::string_view versionBanner,
                           const SettingsValues& values) {
  std::string bytes;
  // Each call appends the text, the value and the line end: ("Last = ", "x") adds "Last = x" and
  // the line end.
  const auto line = [&bytes](std::string_view text, std::string_view value = {}) {
    bytes += text;
    bytes += value;
    bytes += platform::kLineEnd;
  };
  line("[Global]");
  line("ApplicationName = ", applicationName);
  line("Version = ", versionBanner);
  line("[Setting]");
  line("Directory = ", values.baseDirectory);
  line("Last = ", values.lastRecord);
  return bytes;
}

}  // namespace skein
