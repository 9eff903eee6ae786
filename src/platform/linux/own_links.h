#pragma once

#include <sys/types.h>

#include <string>

#include "platform/linux/unique_fd.h"

namespace skein::platform::on_linux {

// Where a path leads when only links of this user's or root's are followed. Another user's link
// is theirs to point anywhere, at this user's own files too, so a file reached through it is never
// read or replaced.
struct OwnLinksPath {
  // The directory the last name lies in, opened as a place only (O_PATH), so that what the name
  // means cannot change between the walk and its use.
  UniqueFd directory;
  // The last name: no link, or nothing yet. "." when the path names a directory as such ("/").
  std::string name;
  // Whether a link was followed on the way: what it names must be ours or root's as well.
  bool throughLink = false;
  // A link of another user on the way: the path is not followed.
  bool refusedLink = false;
  // The system's error where the path leads nowhere (a missing directory, too many links).
  int error = 0;

  bool Found() const { return directory.Valid(); }
};

// Walks `path` one name at a time, each opened relative to the one before, and follows a link
// only when this user or root owns it.
OwnLinksPath FollowOwnLinks(const std::string& path);

// Whether `uid` is this user or root.
bool OursOrRoots(uid_t uid);

}  // namespace skein::platform::on_linux
