/*
 * Reads or writes a settings file in one of two modes. OpenExisting loads the whole text for
 * SelectGroup and ReadString. CreateNew gathers the lines from SelectGroup and WriteString in
 * memory, and Close commits them through the Files replacement. Both open calls close first, so a
 * pending write is committed before the store is reused, and the destructor commits one as well.
 */
#include "settings/settings_store.h"

#include <utility>

namespace skein {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

SettingsStore::SettingsStore(platform::Files& files) : files_(files) {}

SettingsStore::~SettingsStore() {
  Close();
}

bool SettingsStore::OpenExisting(std::string_view path) {
  Close();
  std::optional<std::string> bytes = files_.ReadAll(path);
  if (!bytes) return false;
  text_ = std::move(*bytes);
  // The mark counts only at the very start of the file.
  utf8_ = text_.starts_with(kUtf8Mark);
  if (utf8_) text_.erase(0, kUtf8Mark.size());
  // With `groupBody_` at 0, a ReadString with no SelectGroup reads from the file's start up to its
  // first header.
  groupBody_ = 0;
  mode_ = Mode::Reading;
  return true;
}

bool SettingsStore::CreateNew(std::string_view path) {
  Close();
  replacement_ = files_.Replace(path);
  if (!replacement_) return false;
  mode_ = Mode::Writing;
  return true;
}

bool SettingsStore::SelectGroup(std::string_view name) {
  if (mode_ == Mode::Writing) {
    // The header is written only with the first key that follows it. A group that gets no key
    // leaves no header, and a second SelectGroup before any key replaces the name.
    pendingGroup_ = std::string(name);
    return true;
  }
  if (mode_ != Mode::Reading) return false;
  // `text_` keeps the file's own bytes, so the name is put into the same encoding before it is
  // compared.
  const std::string fileName = InFileEncoding(name);
  std::size_t pos = 0;
  while (pos < text_.size()) {
    const std::optional<SettingsEntryView> entry = ParseSettingsLine(text_, pos);
    if (entry && entry->kind == SettingsEntryKind::Group &&
        SameSettingsName(entry->name, fileName)) {
      // `pos` now lies past the header line, at the group's first line. On failure `groupBody_` is
      // cleared, and every ReadString then gives its default.
      groupBody_ = pos;
      return true;
    }
  }
  groupBody_.reset();
  return false;
}

void SettingsStore::WriteString(std::string_view key, std::string_view value) {
  if (mode_ != Mode::Writing) return;
  if (pendingGroup_) {
    bytes_ += '[';
    bytes_ += *pendingGroup_;
    bytes_ += ']';
    bytes_ += kLineEnd;
    pendingGroup_.reset();
  }
  bytes_ += key;
  bytes_ += " = ";
  bytes_ += value;
  bytes_ += kLineEnd;
}

std::string SettingsStore::ReadString(std::string_view key, std::string_view defaultValue) const {
  if (mode_ != Mode::Reading || !groupBody_) return std::string(defaultValue);
  const std::string fileKey = InFileEncoding(key);
  // The group's lines run to the next header; the first line of the key wins.
  std::size_t pos = *groupBody_;
  while (pos < text_.size()) {
    const std::optional<SettingsEntryView> entry = ParseSettingsLine(text_, pos);
    if (!entry) continue;
    if (entry->kind == SettingsEntryKind::Group) break;
    if (entry->kind != SettingsEntryKind::Key || !SameSettingsName(entry->name, fileKey)) continue;
    const std::string_view value = TrimSettingsBlanksLeft(entry->value);
    if (!utf8_) return std::string(TrimSettingsBlanksRight(value));
    return std::string(TrimSettingsBlanksRight(DecodeUtf8(value)));
  }
  return std::string(defaultValue);
}

bool SettingsStore::Close() {
  bool written = true;
  // Only a store that was writing can fail to close; a reading or closed store reports true.
  if (mode_ == Mode::Writing) written = replacement_->Commit(bytes_);
  mode_ = Mode::Closed;
  text_.clear();
  text_.shrink_to_fit();
  utf8_ = false;
  groupBody_.reset();
  bytes_.clear();
  pendingGroup_.reset();
  replacement_.reset();
  return written;
}

// Names are looked up as the file spells them: in a file marked as UTF-8, in UTF-8.
std::string SettingsStore::InFileEncoding(std::string_view text) const {
  return utf8_ ? EncodeUtf8(text) : std::string(text);
}

}  // namespace skein
