#include "platform/win32/win32_working_directory.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/system_name.h"
#include "platform/win32/path_from_start.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_all.h"

namespace skein::platform {
namespace {

class HandleFile final : public WritableFile {
 public:
  explicit HandleFile(UniqueHandle file) : file_(std::move(file)) {}

  bool Write(std::string_view bytes) override { return WriteAll(file_.Get(), bytes); }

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

// The base directory is named by its whole path, the user's own choice, junctions and all; the
// levels and files below it are bare names, and a reparse point among them is never passed: in a
// tree others can write, it would take the records to any place this user may write.
bool IsBelowBase(std::string_view name) {
  return name.find_first_of("\\/:") == std::string_view::npos;
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Only a plain file on disk takes records, never a directory, a device or a reparse point.
bool IsPlainFile(HANDLE file) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

Win32WorkingDirectory::Win32WorkingDirectory() : start_(CurrentDirectoryPath()) {}

std::optional<std::string> Win32WorkingDirectory::PathFromStart(std::string_view path) const {
  return Win32PathFromStart(start_, path);
}

bool Win32WorkingDirectory::Enter(std::string_view name) {
  const std::optional<std::string> path = SystemName(name);
  if (!path || (IsBelowBase(name) && IsReparsePoint(*path))) return false;
  return ::SetCurrentDirectoryA(path->c_str()) != 0;
}

bool Win32WorkingDirectory::Create(std::string_view name) {
  const std::optional<std::string> path = SystemName(name);
  return path && ::CreateDirectoryA(path->c_str(), nullptr) != 0;
}

std::unique_ptr<WritableFile> Win32WorkingDirectory::OpenForAppend(std::string_view name) {
  const std::optional<std::string> path = SystemName(name);
  if (!path) return nullptr;
  // The reparse point itself is opened, never what it points at, and then turned away.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (IsBelowBase(name) ? FILE_FLAG_OPEN_REPARSE_POINT : DWORD{0});
  UniqueHandle file(::CreateFileA(path->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_ALWAYS, flags, nullptr));
  if (!file.Valid() || !IsPlainFile(file.Get()) || !MoveToEnd(file.Get())) return nullptr;
  return std::unique_ptr<WritableFile>(new (std::nothrow) HandleFile(std::move(file)));
}

}  // namespace skein::platform
