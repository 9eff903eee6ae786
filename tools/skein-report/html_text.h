#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skein::report {

// `bytes` as HTML text: markup characters escaped, valid UTF-8 kept, and every control byte or
// byte that is no part of valid UTF-8 spelled \xNN, so that any name from the disk shows as it is.
void AppendHtmlText(std::string& to, std::string_view bytes);
std::string HtmlText(std::string_view bytes);

// 525600 as "525,600"
std::string Grouped(std::int64_t number);
// `part` of `whole` in per cent with one decimal, cut (never rounded up to 100.0 %); "–" for
// nothing of nothing.
std::string Percent(std::int64_t part, std::int64_t whole);
// 1234567 as "1.23 MB", 999 as "999 bytes"
std::string SizeText(std::size_t bytes);

}  // namespace skein::report
