#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/record_writer.h"
#include "skein-feed/record_generator.h"

namespace skein::feed {

// Clear publishes the empty text once, so that the block holds no record.
enum class RecordSource { File, Stdin, Generate, Clear };

// What one run of skein-feed is to do. --sample arrives here as Generate with the defaults.
struct FeedOptions {
  bool help = false;
  bool version = false;
  bool channelName = false;  // print the record channel's name instead of writing
  std::string block = tools::RecordChannelObjectName();
  RecordSource source = RecordSource::Generate;
  std::string file;  // with RecordSource::File
  GenerateOptions generate;
  int holdMs = 30;
  std::optional<int> polledBy;  // the process whose poll each record waits for
  bool print = false;
  std::optional<std::string> finalText;

  friend bool operator==(const FeedOptions&, const FeedOptions&) = default;
};

// Either the options or a one-line reason why the arguments make no sense.
struct ParsedFeedOptions {
  std::optional<FeedOptions> options;
  std::string error;
};

// Reads the arguments after the program name. Options taking a value accept both "--name VALUE"
// and "--name=VALUE"; --help, --version and --channel-name stop the reading and win over anything
// after them.
ParsedFeedOptions ParseFeedOptions(std::span<const std::string_view> args);

// The text --help prints.
std::string_view FeedHelpText();

}  // namespace skein::feed
