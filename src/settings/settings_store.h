#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "settings/settings_text.h"

namespace skein {

// A settings file of named groups holding key lines: either read from a file that exists
// (OpenExisting) or made anew (CreateNew) and written whole at Close. Group names and keys ignore
// ASCII case. Used from one thread; it takes no lock.
//
// A file is read or written, never both: the program reads its settings once and writes all of
// them anew at every save. A new file never replaces the old one before Close: its bytes go to a
// temporary file that is put in the target's place only once all of them are on disk.
class SettingsStore {
 public:
  explicit SettingsStore(platform::Files& files);
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore();  // closes (writes a new file)

  // Closes the open file, then reads `path`. False when it cannot be read.
  bool OpenExisting(std::string_view path);
  // Closes the open file, then starts `path` anew with no lines. False when the replacement
  // cannot be started (the target stays as it is).
  bool CreateNew(std::string_view path);
  // Reading: makes `name` the group that ReadString looks in; false when the file has no such
  // group, and every key then reads as its default. Writing: the keys written next go under a
  // header of `name`.
  bool SelectGroup(std::string_view name);
  // A new file only: adds the key line at the end of the file, under the group selected last.
  void WriteString(std::string_view key, std::string_view value);
  // The key's value in the selected group (before any selection: in the lines ahead of the first
  // header) without leading and trailing blanks, or `defaultValue` as given when the group or
  // the key is missing.
  std::string ReadString(std::string_view key, std::string_view defaultValue) const;
  // Writes a new file, even an empty one, then releases the file. False only when the new file
  // did not reach the disk; the file on disk is then the one from before.
  bool Close();

  bool IsOpen() const { return mode_ != Mode::Closed; }

 private:
  enum class Mode { Closed, Reading, Writing };

  std::string InFileEncoding(std::string_view text) const;

  platform::Files& files_;
  Mode mode_ = Mode::Closed;
  // Reading: the file's text, walked line by line at each lookup, so that even a huge file costs
  // no more than its bytes, and where the selected group's lines start (nothing: no such group).
  std::string text_;
  bool utf8_ = false;
  std::optional<std::size_t> groupBody_;
  // Writing: the lines so far, and a header still to be written before the next key.
  std::string bytes_;
  std::optional<std::string> pendingGroup_;
  std::unique_ptr<platform::PendingFile> replacement_;
};

}  // namespace skein
