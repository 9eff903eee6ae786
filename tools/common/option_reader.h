#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skein::tools {

// An argument as the tools' messages show it.
inline std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// An option as written: its name, and the value after its first '=' when it was given that way.
struct OptionWord {
  std::string_view name;
  std::optional<std::string_view> inlineValue;
};

inline OptionWord SplitOption(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// Walks a tool's arguments. An option that takes a value accepts both "--name VALUE" and
// "--name=VALUE"; the messages name the option and fit on one line.
class OptionReader {
 public:
  explicit OptionReader(std::span<const std::string_view> args) : args_(args) {}

  bool AtEnd() const { return next_ == args_.size(); }
  std::string_view Next() { return args_[next_++]; }

  // Sets `value` to what `option` is given, taking the next argument when it has no inline value
  // and takes one. The answer is why the arguments make no sense, empty when they do.
  std::string TakeValue(const OptionWord& option, bool takesValue, std::string_view& value) {
    value = {};
    if (!takesValue) {
      return option.inlineValue ? std::string(option.name) + " takes no value" : std::string();
    }
    if (option.inlineValue) {
      value = *option.inlineValue;
    } else if (!AtEnd()) {
      value = Next();
    } else {
      return std::string(option.name) + " needs a value";
    }
    return {};
  }

 private:
  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
};

}  // namespace skein::tools
