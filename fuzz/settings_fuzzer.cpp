// Arbitrary bytes as the settings file, kept in memory: the values the program reads, checked
// against a model worked out from the parsed lines; start-up on the file; then values taken from
// the input formatted into a file and parsed back, and saved and loaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_system.h"
#include "fakes/memory_files.h"
#include "fuzz_arguments.h"
#include "fuzz_check.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "settings/settings_text.h"

namespace skein::fuzz {
namespace {

// Blanks around it: a default must come back as given, not trimmed.
constexpr std::string_view kDefault = " default\t";

constexpr std::string_view kGlobal = "Global";
constexpr std::string_view kSetting = "Setting";
constexpr std::string_view kApplicationName = "ApplicationName";
constexpr std::string_view kDirectory = "Directory";
constexpr std::string_view kLast = "Last";

std::string Trimmed(std::string_view text) {
  return std::string(TrimSettingsBlanksRight(TrimSettingsBlanksLeft(text)));
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

std::string_view UpToLineBreak(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// The file's lines as the parser sees them, and the lookups worked out from them the slow,
// obvious way, independent of how the settings are parsed.
class ParsedFile {
 public:
  explicit ParsedFile(std::string_view bytes)
      : utf8_(bytes.starts_with(kUtf8Mark)),
        text_(utf8_ ? bytes.substr(kUtf8Mark.size()) : bytes),
        entries_(ParseSettingsText(text_)) {}

  bool Utf8() const { return utf8_; }
  const std::vector<SettingsEntryView>& Entries() const { return entries_; }

  // Where the group's keys start: after its first header, or at the start for no group.
  std::optional<std::size_t> GroupBody(std::optional<std::string_view> group) const {
    if (!group) return 0;
    const std::string wanted = InFile(*group);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].kind == SettingsEntryKind::Group &&
          SameSettingsName(entries_[i].name, wanted))
        return i + 1;
    }
    return std::nullopt;
  }

  std::string Value(std::optional<std::string_view> group, std::string_view key,
                    std::string_view defaultValue) const {
    const std::optional<std::size_t> body = GroupBody(group);
    if (!body) return std::string(defaultValue);
    const std::string wanted = InFile(key);
    for (std::size_t i = *body; i < entries_.size(); ++i) {
      const SettingsEntryView& entry = entries_[i];
      if (entry.kind == SettingsEntryKind::Group) break;
      if (entry.kind != SettingsEntryKind::Key || !SameSettingsName(entry.name, wanted)) continue;
      // Blanks at the start go before decoding and those at the end after it, so bytes that
      // decoding drops can leave a blank at the start.
      const std::string_view value = TrimSettingsBlanksLeft(entry.value);
      return std::string(TrimSettingsBlanksRight(utf8_ ? DecodeUtf8(value) : std::string(value)));
    }
    return std::string(defaultValue);
  }

 private:
  std::string InFile(std::string_view name) const {
    return utf8_ ? EncodeUtf8(name) : std::string(name);
  }

  bool utf8_;
  std::string_view text_;
  std::vector<SettingsEntryView> entries_;
};

// What any line may turn into: no entry holds a line break, a header's name stops at its "]",
// and a key has no "=" and no blank at either end.
void CheckEntries(const ParsedFile& file) {
  for (const SettingsEntryView& entry : file.Entries()) {
    Check(entry.name.find_first_of("\r\n") == std::string_view::npos, "name holds a line break");
    Check(entry.value.find_first_of("\r\n") == std::string_view::npos, "value holds a line break");
    switch (entry.kind) {
      case SettingsEntryKind::Group:
        Check(entry.name.find(']') == std::string_view::npos, "group name holds ]");
        Check(entry.value.empty(), "group header with a value");
        break;
      case SettingsEntryKind::Comment:
        Check(entry.value.empty(), "comment with a value");
        break;
      case SettingsEntryKind::Key:
        Check(entry.name.find('=') == std::string_view::npos, "key holds =");
        Check(entry.name == Trimmed(entry.name), "key with outer blanks");
        Check(entry.value == TrimSettingsBlanksLeft(entry.value), "value with leading blanks");
        break;
    }
  }
}

void CheckUtf8(std::string_view bytes) {
  Check(DecodeUtf8(EncodeUtf8(bytes)) == bytes, "UTF-8 round trip");
  Check(DecodeUtf8(bytes).size() <= bytes.size(), "decoding made the text longer");
}

// The parse against the independent model: the values of the first "Setting" group.
void CheckParse(std::string_view bytes) {
  const ParsedFile file(bytes);
  CheckEntries(file);
  const SettingsValues values = ParseSettings(bytes);
  Check(values.baseDirectory == file.Value(kSetting, kDirectory, ""), "parsed Directory");
  Check(values.lastRecord == file.Value(kSetting, kLast, ""), "parsed Last");
}

// Start-up on this file: the values of the lookups above, and the file left alone.
void CheckLoad(std::string_view bytes) {
  const ParsedFile file(bytes);
  testing::MemoryFiles files;
  testing::FakeSystem system;
  SettingsFile settings(files, system);
  files.files[settings.Path()] = std::string(bytes);

  const StoredSettings loaded = settings.Load();
  Check(loaded.baseDirectory == file.Value(kSetting, kDirectory, ""), "loaded Directory");
  Check(loaded.lastRecord == file.Value(kSetting, kLast, ""), "loaded Last");
  Check(files.replacesStarted == 0 && files.files[settings.Path()] == bytes,
        "start-up replaced an existing file");
}

// Values formatted into a file come back without their outer blanks. Only the value written
// last may hold line breaks: the break ends it, and the lines after it are new lines of the file
// that could otherwise come ahead of the keys written after it.
void CheckFormatRoundTrip(std::string_view bytes) {
  const std::string name = WithoutLineBreaks(bytes.substr(0, 64));
  const std::string directory = WithoutLineBreaks(bytes);
  const std::string last(bytes);
  const std::string written = FormatSettings(name, "v", {directory, last});
  // The first line is a fixed header, so the file cannot start with the mark by accident.
  Check(written.starts_with("[Global]\r\n"), "a new file starts with its first header");
  Check(written.ends_with("\r\n"), "a new file ends with a line break");

  const ParsedFile file(written);
  Check(file.Value(kGlobal, kApplicationName, kDefault) == Trimmed(name), "ApplicationName back");
  const SettingsValues back = ParseSettings(written);
  Check(back.baseDirectory == Trimmed(directory), "Directory back");
  Check(back.lastRecord == Trimmed(UpToLineBreak(last)), "Last back");
}

// The program's own save and load: a base directory without line breaks and a last record as it
// came from the channel, which may hold them.
void CheckSaveAndLoad(std::string_view bytes) {
  testing::MemoryFiles files;
  testing::FakeSystem system;
  SettingsFile settings(files, system);
  const StoredSettings saved{WithoutLineBreaks(bytes), std::string(bytes)};
  Check(settings.Save(saved), "Save");
  const StoredSettings loaded = settings.Load();
  Check(loaded.baseDirectory == Trimmed(saved.baseDirectory), "saved base directory back");
  Check(loaded.lastRecord == Trimmed(UpToLineBreak(saved.lastRecord)), "saved last record back");
  // The capture loop recognises a restored record in the block by this rule.
  Check(loaded.lastRecord == SettingsValueAsRestored(saved.lastRecord), "the restored form");
}

}  // namespace
}  // namespace skein::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  skein::fuzz::AnswerHelpOrVersion(*argc, *argv, "settings_fuzzer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  skein::fuzz::CheckUtf8(bytes);
  skein::fuzz::CheckParse(bytes);
  skein::fuzz::CheckLoad(bytes);
  skein::fuzz::CheckFormatRoundTrip(bytes);
  skein::fuzz::CheckSaveAndLoad(bytes);
  return 0;
}
