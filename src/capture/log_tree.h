#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "capture/record.h"
#include "platform/files.h"

namespace skein {

// A field cut from a record, made safe as one path component. Records are untrusted: a field
// holding a separator, a drive colon or a zero byte, or one that is "." or "..", would otherwise
// reach outside the base directory, and one that Windows refuses as a name would never be logged.
// Bytes refused in Windows names, and trailing dots and blanks, become "_", and so does the first
// letter of a device name ("COM1"); digits and every other byte pass as they are, so ordinary
// records name exactly their own fields, on every system alike.
std::string SafePathComponent(std::string_view field);

// The hour's files, named from the same safe hour: "HH.log" for the log that `logName` names,
// "HH-Statistics.txt" for the statistics of a record's hour.
std::string LogFileName(std::string_view logName);
std::string StatisticsFileName(std::string_view hour);

// A directory name without its trailing blanks and separators, which Windows drops from names.
std::string WithoutTrailingBlanksAndSeparators(std::string_view name);
// A directory name as it is handed to the system for creation: at most 260 characters, without
// trailing blanks and separators.
std::string DirectoryNameToCreate(std::string_view name);

// Makes base/year/month/day the current directory, level by level, creating each missing level;
// an empty year, month or day does nothing. A relative base is taken from the directory the
// program was started in, never from the directory of the previous hour.
//
// Answers the base directory as it was entered, or nothing when a level can be neither entered
// nor created (or there is no base at all): the levels below it would otherwise land in whatever
// directory was current, far from the base directory.
std::optional<std::string> EnterRecordDirectory(platform::WorkingDirectory& directory,
                                                std::string_view baseDirectory,
                                                const RecordTime& time);

// The path of the log file that `logName` names under the record's day directory, joined with
// `separator` and nothing else: a base that ends in one gives two in a row.
std::string HourlyLogPath(std::string_view baseDirectory, const RecordTime& time,
                          std::string_view logName, char separator);

}  // namespace skein
