#include "platform/linux/own_links.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <vector>

namespace skein::platform::on_linux {
namespace {

// As many as the system's own walk of a path follows.
constexpr int kMaxLinks = 40;

// Puts the names of `path` before those still to walk. A trailing "/" leaves a "." behind the last
// name, so that it has to be a directory, as the system asks.
void PushNames(std::deque<std::string>& names, std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  if (!parts.empty() && path.ends_with('/')) parts.emplace_back(".");
  names.insert(names.begin(), parts.begin(), parts.end());
}

UniqueFd OpenPlace(int at, const char* name) {
  return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

OwnLinksPath Nowhere(int error) {
  OwnLinksPath nowhere;
  nowhere.error = error;
  return nowhere;
}

}  // namespace

bool OursOrRoots(uid_t uid) {
  return uid == ::geteuid() || uid == 0;
}

OwnLinksPath FollowOwnLinks(const std::string& path) {
  if (path.empty()) return Nowhere(ENOENT);
  UniqueFd directory = OpenPlace(AT_FDCWD, path.starts_with('/') ? "/" : ".");
  if (!directory.Valid()) return Nowhere(errno);
  std::deque<std::string> names;
  PushNames(names, path);
  OwnLinksPath found;
  found.name = ".";
  int links = 0;
  while (!names.empty()) {
    const std::string name = std::move(names.front());
    names.pop_front();
    struct stat status {};
    if (::fstatat(directory.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // A last name that is missing is a file still to make.
      if (errno != ENOENT || !names.empty()) return Nowhere(errno);
      found.name = name;
      break;
    }
    if (S_ISLNK(status.st_mode)) {
      if (!OursOrRoots(status.st_uid)) {
        OwnLinksPath refused;
        refused.refusedLink = true;
        return refused;
      }
      if (++links > kMaxLinks) return Nowhere(ELOOP);
      char target[PATH_MAX];
      const ssize_t length = ::readlinkat(directory.Get(), name.c_str(), target, sizeof target);
      if (length < 0) return Nowhere(errno);
      if (static_cast<std::size_t>(length) >= sizeof target) return Nowhere(ENAMETOOLONG);
      const std::string_view text(target, static_cast<std::size_t>(length));
      if (text.starts_with('/')) directory = OpenPlace(AT_FDCWD, "/");
      if (!directory.Valid()) return Nowhere(errno);
      PushNames(names, text);
      found.throughLink = true;
      found.name = ".";
      continue;
    }
    if (names.empty()) {
      found.name = name;
      break;
    }
    // Opened without following: a name swapped for a link since it was looked at fails here.
    UniqueFd below = OpenPlace(directory.Get(), name.c_str());
    if (!below.Valid()) return Nowhere(errno);
    directory = std::move(below);
  }
  found.directory = std::move(directory);
  return found;
}

}  // namespace skein::platform::on_linux
