#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace skein::tools {

// A plain decimal number from `low` to `high`: digits only, so no sign, no spaces and nothing
// after them. What the tools' options take.
template <typename Number>
std::optional<Number> ParseDecimal(std::string_view text, Number low, Number high) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  if (value < static_cast<std::uint64_t>(low) || value > static_cast<std::uint64_t>(high)) {
    return std::nullopt;
  }
  return static_cast<Number>(value);
}

}  // namespace skein::tools
