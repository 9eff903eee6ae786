#include "capture/reporting_directory.h"

namespace skein {
namespace {

// The base directory is entered by its whole path; the levels and files below it by bare name.
bool IsWholePath(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}

}  // namespace

std::string ReportingDirectory::PathOf(std::string_view name) const {
  if (IsWholePath(name) || current_.empty()) return std::string(name);
  std::string path = current_;
  if (path.back() != '/' && path.back() != '\\') path += directory_.PathSeparator();
  path += name;
  return path;
}

bool ReportingDirectory::Enter(std::string_view name) {
  const std::string path = PathOf(name);
  const bool afterCreate = name == lastCreated_;
  lastCreated_.clear();
  if (directory_.Enter(name)) {
    current_ = path;
    notices_.Clear(path);
    return true;
  }
  // A first failure is only a missing level, made next; one right after that is a refusal.
  if (afterCreate) {
    notices_.Say(path, "Log directory " + path +
                           " can be neither entered nor made (a link, a file, or out of reach); "
                           "trying again");
  }
  return false;
}

bool ReportingDirectory::Create(std::string_view name) {
  lastCreated_ = name;
  return directory_.Create(name);
}

std::unique_ptr<platform::WritableFile> ReportingDirectory::OpenForAppend(std::string_view name) {
  const std::string path = PathOf(name);
  std::unique_ptr<platform::WritableFile> file = directory_.OpenForAppend(name);
  if (file) {
    notices_.Clear(path);
  } else {
    notices_.Say(path, "Log file " + path +
                           " cannot be opened (held by another writer, a link, or not a regular "
                           "file of ours); trying again");
  }
  return file;
}

}  // namespace skein
