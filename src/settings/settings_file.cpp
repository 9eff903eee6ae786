#include "settings/settings_file.h"

#include <cstdint>

#include "platform/product.h"
#include "settings/settings_store.h"

namespace skein {
namespace {

constexpr std::string_view kGlobalGroup = "Global";
constexpr std::string_view kApplicationNameKey = "ApplicationName";
constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kSettingGroup = "Setting";
constexpr std::string_view kDirectoryKey = "Directory";
constexpr std::string_view kLastKey = "Last";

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
  SettingsStore store(files_);
  // A file that exists is never replaced here, even an empty one or one that cannot be read:
  // writing the first-run file over it would lose the base directory and the last record.
  if (!store.OpenExisting(path_)) {
    if (files_.QueryFileSize(path_) != kNothingThere) {
      StoredSettings none;
      none.unreadable = true;
      return none;
    }
    CreateDefaultSettings();
    if (!store.OpenExisting(path_)) return {};
  }
  store.SelectGroup(kSettingGroup);
  StoredSettings settings;
  settings.baseDirectory = store.ReadString(kDirectoryKey, "");
  settings.lastRecord = store.ReadString(kLastKey, "");
  store.Close();
  return settings;
}

bool SettingsFile::Save(const StoredSettings& settings) {
  return Write(kSaveApplicationName, SaveVersionText(), settings);
}

void SettingsFile::CreateDefaultSettings() {
  Write(kFirstRunApplicationName, kFirstRunVersionText, {});
}

// The six lines, whole: the first run and every save differ only in the values.
bool SettingsFile::Write(std::string_view applicationName, std::string_view versionText,
                         const StoredSettings& settings) {
  SettingsStore store(files_);
  if (!store.CreateNew(path_)) return false;
  store.SelectGroup(kGlobalGroup);
  store.WriteString(kApplicationNameKey, applicationName);
  store.WriteString(kVersionKey, VersionBanner(versionText, system_.LocalYear()));
  store.SelectGroup(kSettingGroup);
  store.WriteString(kDirectoryKey, settings.baseDirectory);
  store.WriteString(kLastKey, settings.lastRecord);
  return store.Close();
}

}  // namespace skein
