#include "settings/settings_file.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/product.h"
#include "settings/settings_format.h"

namespace skein {
namespace {

// What the size query answers for a path that names nothing.
constexpr std::int64_t kNothingThere = -1;

constexpr std::string_view kFirstRunApplicationName = "#app_name";
constexpr std::string_view kSaveApplicationName = platform::kProductName;

}  // namespace

std::string ProgramDirectory(std::string_view executablePath) {
  const std::size_t separator = executablePath.find_last_of("\\/");
  if (separator == std::string_view::npos) return {};
  return std::string(executablePath.substr(0, separator + 1));
}

std::string SettingsPath(std::string_view executablePath) {
  return ProgramDirectory(executablePath) + std::string(kSettingsFileName);
}

std::string SaveVersionText() {
  return std::string(platform::kProductTitle) + " \xA9 ";
}

std::string VersionBanner(std::string_view text, int year) {
  std::string banner(text);
  banner += std::to_string(year);
  return banner;
}

SettingsFile::SettingsFile(platform::Files& files, platform::System& system)
    : files_(files), system_(system), path_(SettingsPath(system.ExecutablePath())) {}

StoredSettings SettingsFile::Load() {
  const std::optional<std::string> bytes = files_.ReadAll(path_);
  if (!bytes) {
    // A file that exists is never replaced here, even an empty one or one that cannot be read:
    // writing the first-run file over it would lose the base directory and the last record.
    StoredSettings none;
    if (files_.QueryFileSize(path_) != kNothingThere) {
      none.unreadable = true;
    } else {
      Write(kFirstRunApplicationName, kFirstRunVersionText, none);
    }
    return none;
  }
  SettingsValues values = ParseSettings(*bytes);
  return {std::move(values.baseDirectory), std::move(values.lastRecord)};
}

bool SettingsFile::Save(const StoredSettings& settings) {
  return Write(kSaveApplicationName, SaveVersionText(), settings);
}

// The six lines, whole: the first run and every save differ only in the values. They go to a
// temporary file put in the old one's place only once all of them are on disk.
bool SettingsFile::Write(std::string_view applicationName, std::string_view versionText,
                         const StoredSettings& settings) {
  const std::unique_ptr<platform::PendingFile> replacement = files_.Replace(path_);
  if (!replacement) return false;
  return replacement->Commit(FormatSettings(applicationName,
                                            VersionBanner(versionText, system_.LocalYear()),
                                            {settings.baseDirectory, settings.lastRecord}));
}

}  // namespace skein
