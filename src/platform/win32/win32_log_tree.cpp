#include "platform/win32/win32_log_tree.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_name.h"
#include "platform/win32/path_from_start.h"
#include "platform/win32/system_reason.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_all.h"

namespace skein::platform::win32 {
namespace {

constexpr std::string_view kZeroByte = "a name with a zero byte";
constexpr std::string_view kLink = "a link, never followed below the base directory";
constexpr std::string_view kNotDirectory = "not a directory";
constexpr std::string_view kNotRegularFile = "not a regular file";
constexpr std::string_view kHeld = "held by another writer of the log";

class HandleFile final : public WritableFile {
 public:
  explicit HandleFile(UniqueHandle file) : file_(std::move(file)) {}

  Written Write(std::string_view bytes) override { return WriteAll(file_.Get(), bytes); }

  // Reads the last byte at its offset; the position ends up at the end again, where the next
  // write belongs.
  bool EndsInsideLine() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.Get(), &size) || size.QuadPart <= 0) return false;
    const std::uint64_t last = static_cast<std::uint64_t>(size.QuadPart) - 1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(last >> 32);
    char byte = 0;
    DWORD read = 0;
    return ::ReadFile(file_.Get(), &byte, 1, &read, &at) && read == 1 && byte != '\n';
  }

 private:
  UniqueHandle file_;
};

// Writes only ever go after the existing content: a file whose end cannot be found or reached is
// not used at all, since writing from its start would overwrite logged lines.
bool MoveToEnd(HANDLE file) {
  DWORD high = 0;
  const DWORD low = ::GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return false;
  const std::uint64_t size = (static_cast<std::uint64_t>(high) << 32) | low;

  LONG moveHigh = static_cast<LONG>(size >> 32);
  const DWORD moved =
      ::SetFilePointer(file, static_cast<LONG>(size & 0xFFFFFFFFu), &moveHigh, FILE_BEGIN);
  if (moved == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) return false;
  return true;
}

std::string CurrentDirectoryPath() {
  std::string path(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size needed, with its terminating zero
  }
  return {};
}

std::string Joined(std::string path, std::string_view name) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

TreeOpening Refused(std::size_t depth, std::string_view reason) {
  TreeOpening opening;
  opening.failedDepth = depth;
  opening.reason = std::string(reason);
  return opening;
}

// Why `path` below the base could not be opened with `error`: what lies there, in our words when
// it is not what we take, otherwise the system's.
std::string BelowBaseReason(const std::string& path, DWORD error, bool wantDirectory) {
  if (error == ERROR_SHARING_VIOLATION && !wantDirectory) return std::string(kHeld);
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return std::string(kLink);
    const bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (wantDirectory && !isDirectory) return std::string(kNotDirectory);
    if (!wantDirectory && isDirectory) return std::string(kNotRegularFile);
  }
  return SystemReason(error);
}

// The base directory is named by its whole path, the user's own choice, junctions and all; below
// it, a reparse point is opened as itself and turned away: in a tree others can write, it would
// take the records to any place this user may write. Each directory stays open until the log is:
// without FILE_SHARE_DELETE it can be neither renamed nor removed meanwhile, so the whole path the
// log is opened by goes through these very directories, never through a junction put in one's
// place. Traversing is all the path needs, and it takes part in sharing.
UniqueHandle OpenDirectory(const std::string& path, bool belowBase) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (belowBase ? FILE_FLAG_OPEN_REPARSE_POINT : DWORD{0});
  return UniqueHandle(::CreateFileA(path.c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    flags, nullptr));
}

struct OpenedDirectory {
  UniqueHandle handle;
  std::string failure;  // empty when opened
};

// Opens the directory at `path`, making it when it is missing, never its parent.
OpenedDirectory OpenOrMakeDirectory(const std::string& path, bool belowBase) {
  OpenedDirectory opened;
  opened.handle = OpenDirectory(path, belowBase);
  if (!opened.handle.Valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      // One made meanwhile by another writer of the tree is as good as one made here.
      if (::CreateDirectoryA(path.c_str(), nullptr) ||
          (error = ::GetLastError()) == ERROR_ALREADY_EXISTS) {
        opened.handle = OpenDirectory(path, belowBase);
        if (!opened.handle.Valid()) error = ::GetLastError();
      }
    }
    if (!opened.handle.Valid()) {
      opened.failure = belowBase ? BelowBaseReason(path, error, true) : SystemReason(error);
      return opened;
    }
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(opened.handle.Get(), &info)) {
    opened.failure = SystemReason(::GetLastError());
  } else if (belowBase && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    opened.failure = kLink;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    opened.failure = kNotDirectory;
  }
  if (!opened.failure.empty()) opened.handle.Reset();
  return opened;
}

// Why the open `file` takes no records, or empty when it is a plain file on disk: never a
// directory, a device or a reparse point.
std::string PlainFileRefusal(HANDLE file) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return std::string(kNotRegularFile);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return SystemReason(::GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return std::string(kLink);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::string(kNotRegularFile);
  }
  return {};
}

}  // namespace

Win32LogTree::Win32LogTree() : start_(CurrentDirectoryPath()) {}

std::optional<std::string> Win32LogTree::PathFromStart(std::string_view path) const {
  return Win32PathFromStart(start_, path);
}

TreeOpening Win32LogTree::OpenForAppend(std::string_view base, std::span<const std::string> levels,
                                        std::string_view name) {
  const std::optional<std::string> baseName = SystemName(base);
  if (!baseName) return Refused(0, kZeroByte);
  if (baseName->empty()) return Refused(0, "no base directory");
  std::string path = PathFromStart(*baseName).value_or(*baseName);

  std::vector<UniqueHandle> held;
  held.reserve(levels.size() + 1);
  for (std::size_t depth = 0; depth <= levels.size(); ++depth) {
    if (depth > 0) {
      const std::optional<std::string> level = SystemName(levels[depth - 1]);
      if (!level) return Refused(depth, kZeroByte);
      path = Joined(std::move(path), *level);
    }
    OpenedDirectory directory = OpenOrMakeDirectory(path, depth > 0);
    if (!directory.handle.Valid()) return Refused(depth, directory.failure);
    held.push_back(std::move(directory.handle));
  }

  const std::size_t fileDepth = levels.size() + 1;
  const std::optional<std::string> fileName = SystemName(name);
  if (!fileName) return Refused(fileDepth, kZeroByte);
  path = Joined(std::move(path), *fileName);
  UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return Refused(fileDepth, BelowBaseReason(path, ::GetLastError(), false));
  if (std::string refusal = PlainFileRefusal(file.Get()); !refusal.empty()) {
    return Refused(fileDepth, refusal);
  }
  if (!MoveToEnd(file.Get())) return Refused(fileDepth, SystemReason(::GetLastError()));

  TreeOpening opening;
  opening.file.reset(new (std::nothrow) HandleFile(std::move(file)));
  if (!opening.file) return Refused(fileDepth, SystemReason(ERROR_NOT_ENOUGH_MEMORY));
  return opening;
}

}  // namespace skein::platform::win32
