#include "platform/win32/named_mapping_block.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/system_name.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

// Not part of the lean <windows.h>.
#include <aclapi.h>

namespace skein::platform::win32 {
namespace {

// The size of the committed pages mapped from `view` on, or 0 when the system cannot tell. A
// writer may create the section with SEC_RESERVE and commit its pages only later, or never.
std::size_t CommittedSize(const void* view) {
  MEMORY_BASIC_INFORMATION info{};
  if (::VirtualQuery(view, &info, sizeof info) != sizeof info) return 0;
  if (info.State != MEM_COMMIT) return 0;
  const auto* base = static_cast<const char*>(info.BaseAddress);
  const std::size_t before = static_cast<std::size_t>(static_cast<const char*>(view) - base);
  return info.RegionSize > before ? info.RegionSize - before : 0;
}

// Frees what the security functions hand out.
struct LocalMemory {
  ~LocalMemory() {
    if (memory != nullptr) ::LocalFree(memory);
  }
  HLOCAL memory = nullptr;
};

bool IsThisUser(PSID sid) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const UniqueHandle owned(token);
  DWORD needed = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::string buffer(needed, '\0');
  if (!::GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) return false;
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  return ::EqualSid(sid, user->User.Sid) != FALSE;
}

// Why a mapping someone else created is not taken, or empty when it is sound. Other users of the
// session's namespace can make the name first: their section would let them read our writer's
// records or feed their own into our log.
std::string RefusalOf(HANDLE mapping) {
  PSID owner = nullptr;
  LocalMemory descriptor;
  PSECURITY_DESCRIPTOR security = nullptr;
  const DWORD error = ::GetSecurityInfo(mapping, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                                        &owner, nullptr, nullptr, nullptr, &security);
  descriptor.memory = security;
  if (error != ERROR_SUCCESS) return "cannot be examined: error " + std::to_string(error);
  // Windows gives every named object an owner; only an emulation without security, which has no
  // other users either, gives none.
  if (owner == nullptr || IsThisUser(owner) ||
      ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
      ::IsWellKnownSid(owner, WinLocalSystemSid)) {
    return {};
  }
  return "is not ours: another user created it";
}

}  // namespace

std::optional<NamedMapping> NamedMapping::Open(std::string_view name, std::size_t size,
                                               std::string* why) {
  std::string ignored;
  std::string& refusal = why != nullptr ? *why : ignored;
  refusal = "cannot be opened: not a valid name or size";
  if (size == 0 || size > MAXDWORD) return std::nullopt;
  // An empty name would make a mapping nobody else can find.
  const std::optional<std::string> systemName = SystemName(name);
  if (name.empty() || !systemName) return std::nullopt;
  const std::string& objectName = *systemName;

  UniqueHandle mapping(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            static_cast<DWORD>(size), objectName.c_str()));
  if (!mapping.Valid()) {
    const DWORD error = ::GetLastError();
    refusal = error == ERROR_INVALID_HANDLE ? "is held by another kind of object"
                                            : "cannot be opened: error " + std::to_string(error);
    return std::nullopt;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    refusal = RefusalOf(mapping.Get());
    if (!refusal.empty()) return std::nullopt;
  }
  auto* view = static_cast<char*>(::MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (view == nullptr) {
    refusal = "cannot be mapped";
    return std::nullopt;
  }
  refusal.clear();
  return NamedMapping(std::move(mapping), view, size);
}

NamedMapping::NamedMapping(UniqueHandle mapping, char* view, std::size_t size)
    : mapping_(std::move(mapping)), view_(view), size_(size), committed_(CommittedSize(view)) {}

void NamedMapping::Unmap::operator()(char* view) const {
  ::UnmapViewOfFile(view);
}

std::size_t NamedMapping::Committed() {
  // Pages of a section, once committed, stay committed while it is mapped: only a view that is
  // not committed yet as far as asked is looked at again.
  if (committed_ < size_) committed_ = CommittedSize(view_.get());
  return committed_;
}

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::Open(std::string_view name, std::size_t size,
                                                           std::string* why) {
  std::optional<NamedMapping> mapping = NamedMapping::Open(name, size, why);
  if (!mapping) return nullptr;
  return std::unique_ptr<SharedMemoryBlock>(new (std::nothrow)
                                                SharedMemoryBlock(std::move(*mapping)));
}

SharedMemoryBlock::SharedMemoryBlock(NamedMapping mapping) : mapping_(std::move(mapping)) {}

std::size_t SharedMemoryBlock::Read(std::span<char> into) {
  const std::size_t length = std::min(into.size(), mapping_.Committed());
  std::memcpy(into.data(), mapping_.View(), length);
  return length;
}

}  // namespace skein::platform::win32
