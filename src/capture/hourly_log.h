#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "capture/append_file.h"
#include "platform/files.h"

namespace skein {

// The log file of the hour entered last, opened by its first record and kept open until the next
// rollover or the end of the program, and which of its records have reached the disk.
class HourlyLog {
 public:
  // The next record opens the log: none is open, and it was not closed for good.
  bool WantsFile() const { return !file_.IsOpen() && !closedForGood_; }
  void Open(std::unique_ptr<platform::WritableFile> file);

  // Writes the record as a line of the hour's log; false when it could not be taken because the
  // lines waiting before it could not be handed over. After the end of the program it is taken
  // and goes nowhere.
  bool Append(std::string_view record);
  // Hands the waiting lines over: empty when the system took them all, otherwise its reason.
  std::string Flush();
  bool Owes() const { return file_.Owes(); }
  const std::string& Failure() const { return file_.Failure(); }
  // At a rollover, once the lines are written out: the next record opens the new hour's log.
  void CloseForRollover();
  // At the end of the program, once the lines are written out: no record opens a log again.
  void CloseForGood();
  // Lets go of the file and of what it owes, unwritten.
  void Discard();

  // How many records reached the disk since the last call; `last` becomes the latest of them.
  std::size_t TakeRecordsOnDisk(std::string& last);

 private:
  struct Line {
    std::uint64_t end;  // where the line ends, in AppendFile::Taken() of its file
    std::string record;
  };

  // Moves the lines the system took to the records on disk.
  void Collect();

  AppendFile file_;
  std::deque<Line> lines_;  // records written but not yet all on disk, oldest first
  std::size_t onDisk_ = 0;
  std::string lastOnDisk_;
  bool closedForGood_ = false;
};

}  // namespace skein
