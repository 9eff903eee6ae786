/*
 * Turns skein-feed's arguments into FeedOptions by looking each one up in a table. Each row names
 * an option, says whether it takes a value, gives its role and holds a function that stores the
 * value. ParseFeedOptions reads the arguments in order through OptionReader and notes which option
 * chose the source and which first needed --generate or a published record. It checks those roles
 * against each other only after the last argument. FeedHelpText describes the same options for
 * users.
 */
#include "skein-feed/feed_options.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "common/decimal_number.h"
#include "common/option_reader.h"

namespace skein::feed {
namespace {

using tools::Quoted;

// Reads `value` into `into` as a number from `low` to `high`; the error message when it is none.
template <typename Number>
std::string ReadNumber(std::string_view option, std::string_view value, Number low, Number high,
                       Number& into) {
  // `into` is written only when the value parses within low..high; otherwise it keeps its default,
  // and the message names the option and both bounds, as in --seed wants a whole number from 0 to
  // 4294967295, not "abc".
  const std::optional<Number> number = tools::ParseDecimal(value, low, high);
  if (!number) {
    return std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not " + Quoted(value);
  }
  into = *number;
  return {};
}

// Named in both the conflict message and the missing-source message.
constexpr std::string_view kSources = "--file, --stdin, --generate, --sample or --clear";
// The upper bound for --hold, --count and --polled-by.
constexpr int kMaxInt = std::numeric_limits<int>::max();

// What an option is for: choosing the records, shaping generated ones, shaping how records are
// published (which --clear, publishing no record, has no use for), or anything else.
enum class Role { Source, Generator, Publishing, Other };

// One row per option: its name, whether it takes a value, its role, and what it does to the
// options; the answer is an error message, empty when the value was taken.
struct OptionSpelling {
  // Compared with the whole text before the first '=', so --hold=5 finds this row.
  std::string_view name;
  bool takesValue;
  Role role;
  // Called after TakeValue, with an empty value for options that take none; a non-empty answer
  // ends the parse.
  std::string (*apply)(FeedOptions& options, std::string_view value);
};

// FindOption scans this table in order, so each name must appear once. A new option needs only a
// row here, and its role decides which cross-checks apply to it.
constexpr OptionSpelling kOptions[] = {
    {"--help", false, Role::Other,
     [](FeedOptions& o, std::string_view) {
       o.help = true;
       return std::string();
     }},
    {"--version", false, Role::Other,
     [](FeedOptions& o, std::string_view) {
       o.version = true;
       return std::string();
     }},
    {"--file", true, Role::Source,
     [](FeedOptions& o, std::string_view value) {
       // Reached with an empty value through --file= or --file "".
       if (value.empty()) return std::string("--file needs a path");
       o.source = RecordSource::File;
       o.file = value;
       return std::string();
     }},
    {"--stdin", false, Role::Source,
     [](FeedOptions& o, std::string_view) {
       o.source = RecordSource::Stdin;
       return std::string();
     }},
    {"--generate", false, Role::Source,
     [](FeedOptions& o, std::string_view) {
       o.source = RecordSource::Generate;
       return std::string();
     }},
    {"--sample", false, Role::Source,
     [](FeedOptions& o, std::string_view) {
       // Stored exactly like --generate, leaving the generate settings at their defaults; only the
       // option name recorded in ParseFeedOptions tells the two apart.
       o.source = RecordSource::Generate;
       return std::string();
     }},
    {"--clear", false, Role::Source,
     [](FeedOptions& o, std::string_view) {
       o.source = RecordSource::Clear;
       return std::string();
     }},
    {"--print", false, Role::Publishing,
     [](FeedOptions& o, std::string_view) {
       o.print = true;
       return std::string();
     }},
    {"--channel-name", false, Role::Other,
     [](FeedOptions& o, std::string_view) {
       o.channelName = true;
       return std::string();
     }},
    {"--block", true, Role::Other,
     [](FeedOptions& o, std::string_view value) {
       if (value.empty()) return std::string("--block needs a name");
       o.block = value;
       return std::string();
     }},
    {"--final", true, Role::Publishing,
     [](FeedOptions& o, std::string_view value) {
       // An empty value still engages finalText, which the runner then publishes as the empty
       // text.
       o.finalText = std::string(value);
       return std::string();
     }},
    {"--hold", true, Role::Publishing,
     [](FeedOptions& o, std::string_view value) {
       // Zero is allowed, and each record then stays no time beyond the wait for the poll.
       return ReadNumber("--hold", value, 0, kMaxInt, o.holdMs);
     }},
    {"--polled-by", true, Role::Publishing,
     [](FeedOptions& o, std::string_view value) {
       int pid = 0;
       std::string error = ReadNumber("--polled-by", value, 1, kMaxInt, pid);
       // polledBy stays empty unless the number was accepted.
       if (error.empty()) o.polledBy = pid;
       return error;
     }},
    {"--start", true, Role::Generator,
     [](FeedOptions& o, std::string_view value) {
       const std::optional<CivilHour> start = ParseCivilHour(value);
       if (!start) {
         return "--start wants \"YYYY-MM-DD HH\" with a real date and an hour from 00 to 23, "
                "not " +
                Quoted(value);
       }
       o.generate.start = *start;
       return std::string();
     }},
    {"--per-hour", true, Role::Generator,
     [](FeedOptions& o, std::string_view value) {
       return ReadNumber("--per-hour", value, 1, kMaxPerHour, o.generate.perHour);
     }},
    {"--count", true, Role::Generator,
     [](FeedOptions& o, std::string_view value) {
       return ReadNumber("--count", value, 0, kMaxInt, o.generate.count);
     }},
    {"--transmitted", true, Role::Generator,
     [](FeedOptions& o, std::string_view value) {
       if (value.empty()) return std::string("--transmitted needs at least one character");
       o.generate.transmitted = value;
       return std::string();
     }},
    {"--seed", true, Role::Generator,
     [](FeedOptions& o, std::string_view value) {
       // Number is deduced as std::uint32_t here from the explicit bounds, which must match the
       // type of the seed field.
       return ReadNumber("--seed", value, std::uint32_t{0},
                         std::numeric_limits<std::uint32_t>::max(), o.generate.seed);
     }},
};

const OptionSpelling* FindOption(std::string_view name) {
  for (const OptionSpelling& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

// Returns at the first bad argument with a one-line message and no options. Otherwise it reads all
// the arguments, then checks for a source, then for role clashes, then checks the generate
// settings.
ParsedFeedOptions ParseFeedOptions(std::span<const std::string_view> args) {
  FeedOptions options;
  std::string_view source;            // the option that chose the source, empty while none did
  std::string_view generatorOption;   // the first option that only makes sense with --generate
  std::string_view publishingOption;  // the first option that only makes sense with records

  auto fail = [](std::string message) {
    return ParsedFeedOptions{std::nullopt, std::move(message)};
  };

  tools::OptionReader reader(args);
  while (!reader.AtEnd()) {
    const std::string_view argument = reader.Next();
    // Any word not starting with two dashes is refused, including a lone "-h"; a bare "--" gets
    // past this check and fails as an unknown option.
    if (!argument.starts_with("--")) return fail("unexpected argument " + Quoted(argument));
    const tools::OptionWord word = tools::SplitOption(argument);
    const std::string_view name = word.name;
    const OptionSpelling* option = FindOption(name);
    // The message names only the part before '=', so --colour=red reports unknown option --colour.
    if (option == nullptr) return fail("unknown option " + std::string(name));
    std::string_view value;
    // TakeValue may consume the next argument whatever it looks like: --hold --print takes
    // "--print" as the hold and then fails in ReadNumber, while --help=1 fails as taking no value.
    if (std::string problem = reader.TakeValue(word, option->takesValue, value); !problem.empty()) {
      return fail(std::move(problem));
    }

    if (option->role == Role::Source) {
      // Any second source is refused, even a repeat of the same one: --stdin --stdin reports that
      // --stdin and --stdin both choose the records.
      if (!source.empty()) {
        return fail(std::string(source) + " and " + std::string(name) +
                    " both choose the records; give one of " + std::string(kSources));
      }
      source = name;
    }
    // Only the first such option is kept, and only for the message.
    if (option->role == Role::Generator && generatorOption.empty()) generatorOption = name;
    if (option->role == Role::Publishing && publishingOption.empty()) publishingOption = name;
    // Later options overwrite the fields of earlier ones, so --hold 5 --hold 9 leaves 9.
    if (std::string problem = option->apply(options, value); !problem.empty()) {
      return fail(std::move(problem));
    }
    // --help, --version and --channel-name win over anything after them.
    if (options.help || options.version || options.channelName) {
      // This early return skips every check below, so --help on its own, with no source, is
      // accepted; an unknown option before it still fails first.
      return ParsedFeedOptions{options, {}};
    }
  }

  // With no arguments at all, the answer is this message.
  if (source.empty()) return fail("no records to write: give " + std::string(kSources));
  // Compared by name, so generator options given with --sample are refused too, even though
  // --sample stores the same source as --generate.
  if (!generatorOption.empty() && source != "--generate") {
    return fail(std::string(generatorOption) + " only goes with --generate");
  }
  // Only --clear is ruled out here; --print or --hold go with every other source.
  if (!publishingOption.empty() && source == "--clear") {
    return fail(std::string(publishingOption) +
                " does not go with --clear, which publishes the empty text once and nothing else");
  }
  // Both --generate and --sample reach this check of the generate settings.
  if (options.source == RecordSource::Generate) {
    if (std::string problem = CheckGenerateOptions(options.generate); !problem.empty()) {
      return fail(std::move(problem));
    }
  }
  return ParsedFeedOptions{std::move(options), {}};
}

// Returned as a view of a string literal, so the text lives for the whole run.
std::string_view FeedHelpText() {
  return R"(Usage: skein-feed SOURCE [OPTIONS]

Writes records into the shared-memory block that SkeinerWard reads, one after the
other, the way the real writer does: the text at the start of the block followed
by one zero byte. The block is created with 256 zero bytes when it does not exist.

Sources (give exactly one):
  --file PATH              one record a line from PATH; a CR and/or LF ending the
                           line is taken off, every other byte is kept as it is,
                           and an empty line publishes the empty text
  --stdin                  one record a line from standard input, as with --file
  --generate               generated records, shaped by the options below
  --sample                 the demonstration stream: 60 records, 20 an hour, from
                           "2026-12-31 22" on, across a day, month and year change
  --clear                  no record: publish the empty text once, so that the block
                           starts with a zero byte and a program reading it takes
                           nothing new; goes with --block only

Options for --generate only:
  --start "YYYY-MM-DD HH"  date and hour of the first record (default "2026-12-31 22")
  --per-hour N             records in each hour, 1 to 3600 (default 20)
  --count N                number of records, 0 or more (default 60)
  --transmitted PATTERN    characters used in turn as each record's last character
                           (default "10": transmitted, not transmitted, ...)
  --seed N                 seed of the records' payload, 0 to 4294967295 (default 1);
                           the same seed gives the same records

Other options:
  --block NAME             the shared-memory object to write (default: the record
                           channel SkeinerWard reads)
  --channel-name           print the record channel's name and nothing else (on
                           Linux its object is /dev/shm/NAME)
  --hold MS                milliseconds each record stays in the block (default 30)
  --polled-by PID          and beyond that, until the program with process id PID
                           has read the block since (at most 10 s), so that a busy
                           machine cannot make it miss a record; on Linux, and
                           under Wine with the program's Linux process id
  --print                  print every text right after it was published, one a line
                           ending in LF, on standard output
  --final TEXT             publish TEXT after the last record; --final "" clears it
  --help                   show this text
  --version                show the version

Options that take a value also accept the form --option=VALUE.
Exit status: 0 when all was published, 1 when the block or the file could not be
used, 2 when the arguments make no sense.
)";
}

}  // namespace skein::feed
