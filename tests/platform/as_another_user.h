#pragma once

// What another local user does, or what the program does when run by one, in a child process
// that has become that user. Only root can become another user; elsewhere such a check is skipped.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace skein::testing {

// Two users that are neither root nor each other.
inline constexpr uid_t kUser = 65534;
inline constexpr uid_t kOtherUser = 65533;

// Becomes `uid`, with its own group and no others. False when this process cannot.
inline bool BecomeUser(uid_t uid) {
  return ::geteuid() == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 &&
         ::setuid(uid) == 0;
}

// What `answer` gives when run as `uid` in a child process, or nothing when this process cannot
// become that user. A child that dies answers so.
inline std::optional<std::string> AnswerAsUser(uid_t uid,
                                               const std::function<std::string()>& answer) {
  if (::geteuid() != 0) return std::nullopt;
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (!BecomeUser(uid)) ::_exit(2);
    const std::string text = answer();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t wrote = ::write(channel[1], text.data() + done, text.size() - done);
      if (wrote <= 0) ::_exit(1);
      done += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return "no child";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child died: " + text;
  return text;
}

}  // namespace skein::testing
