#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skein::platform {

// A name or path as the system takes it, zero-terminated. One with a zero byte inside would be cut
// there and name another file or program, so it names none. Every backend hands its names to the
// system through this.
inline std::optional<std::string> SystemName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

}  // namespace skein::platform
