/*
 * Turns arbitrary bytes into text that HTML shows as it is, and formats numbers, shares and sizes
 * for the pages. AppendHtmlText walks the bytes once: markup characters become entities, and
 * printable ASCII passes unchanged. A complete, valid UTF-8 sequence, as Utf8Length judges it, is
 * copied whole, and every other byte is spelled \xNN.
 */
#include "skein-report/html_text.h"

#include <cstdio>

namespace skein::report {
namespace {

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t Utf8Length(std::string_view bytes) {
  // Callers pass at least one byte, since byte(0) is read unchecked.
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  std::uint32_t value = 0;
  // Leads C0 and C1 are left out because they could only start overlong forms, and leads above F4
  // because they could only start values beyond U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000, value = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut short by the end of `bytes` is not valid, so its lead byte is spelled \xNN.
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // `lowest` rejects overlong forms: for example, E0 80 80 decodes to 0, which is below 0x800.
  // UTF-16 surrogates are rejected as well.
  return value < lowest || value > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

void AppendHtmlText(std::string& to, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (!bytes.empty()) {
    const auto c = static_cast<unsigned char>(bytes.front());
    std::size_t used = 1;
    if (c == '&') {
      to += "&amp;";
    } else if (c == '<') {
      to += "&lt;";
    } else if (c == '>') {
      to += "&gt;";
    } else if (c == '"') {
      to += "&quot;";
    } else if (c == '\'') {
      to += "&#39;";
    } else if (c >= 0x20 && c < 0x7F) {
      to += static_cast<char>(c);
    } else if (const std::size_t length = c >= 0x80 ? Utf8Length(bytes) : 0; length > 0) {
      to.append(bytes.substr(0, length));
      used = length;
    } else {
      // For example, the escape byte 0x1B is written as the four characters \x1B.
      to += "\\x";
      to += kHex[c >> 4];
      to += kHex[c & 0x0F];
    }
    bytes.remove_prefix(used);
  }
}

std::string HtmlText(std::string_view bytes) {
  std::string text;
  AppendHtmlText(text, bytes);
  return text;
}

std::string Grouped(std::int64_t number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text = number < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it. For example,
    // 1234567 has seven digits, so commas go before positions 1 and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string Percent(std::int64_t part, std::int64_t whole) {
  // A whole of zero or below gives the dash instead of dividing by it.
  if (whole <= 0) return "\xE2\x80\x93";
  // Integer division cuts rather than rounds. For example, 999 of 1000 gives 999 tenths, shown as
  // "99.9 %", never "100.0 %".
  const std::int64_t tenths = part * 1000 / whole;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
}

std::string SizeText(std::size_t bytes) {
  char text[32];
  // The thresholds are decimal: 1500 bytes shows as "1.5 kB" and 2500000 as "2.50 MB".
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%zu bytes", bytes);
  } else if (bytes < 1000 * 1000) {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

}  // namespace skein::report
