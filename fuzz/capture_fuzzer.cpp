// The capture's poll and writer fed a sequence of block contents against a real directory tree:
// whatever the records hold, nothing lands outside the base directory, every record the poll
// accepts is a line of the log its own date and hour name, and no directory is made for anything
// but a record. The writer works through the queue every third poll, so records also wait there.
//
// Input: the last record of an earlier run, then one block content after another, each up to
// 256 bytes and ended by a backslash and any other byte ("\\" stands for one backslash), as
// FuzzedDataProvider::ConsumeRandomLengthString reads them. Seed files therefore hold one text
// per line, each line ending in a backslash.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "capture/capture_poll.h"
#include "capture/hour_location.h"
#include "capture/log_writer.h"
#include "capture/record.h"
#include "capture/record_queue.h"
#include "fakes/fake_record_block.h"
#include "fuzz_arguments.h"
#include "fuzz_check.h"
#include "platform/linux/linux_log_tree.h"
#include "platform/record_block.h"
#include "settings/settings_text.h"

namespace skein::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = "\r\n";

// root/base/ is the base directory; root/start stays empty, as any other directory must. The
// temporary directory honours TMPDIR, so a runner can keep it inside its own scratch space.
struct Sandbox {
  fs::path root;
  fs::path base;
  fs::path start;

  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "skein-fuzz-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    root = pattern;
    base = root / "base";
    start = root / "start";
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void Reset() const {
    for (const fs::path& dir : {base, start}) {
      fs::remove_all(dir);
      fs::create_directory(dir);
    }
  }
};

const Sandbox& TheSandbox() {
  static const Sandbox sandbox;
  return sandbox;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text the loop sees for a block content: up to the first zero byte.
std::string TextOf(const std::string& content) {
  return content.substr(0, content.find('\0'));
}

// How often `line` followed by CR LF starts a line of `file`.
std::size_t LineCount(std::string_view file, std::string_view line) {
  const std::string whole = std::string(line) + std::string(kLineEnd);
  std::size_t count = 0;
  for (std::size_t at = file.find(whole); at != std::string_view::npos;
       at = file.find(whole, at + 1)) {
    const bool lineStart =
        at == 0 ||
        (at >= kLineEnd.size() && file.substr(at - kLineEnd.size(), kLineEnd.size()) == kLineEnd);
    if (lineStart) ++count;
  }
  return count;
}

// What the run left on disk: the log files' contents, after every entry was checked to lie
// below the base directory and to be what the tree may hold.
std::map<fs::path, std::string> CheckTree(const Sandbox& sandbox) {
  std::map<fs::path, std::string> logs;
  for (auto it = fs::recursive_directory_iterator(sandbox.root);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = it->path().lexically_relative(sandbox.root);
    Check(!it->is_symlink(), "a symbolic link in the tree");
    if (it->path() == sandbox.base || it->path() == sandbox.start) continue;
    Check(*relative.begin() == "base", "something was created outside the base directory");

    // base/year/month/day/file: a record is taken only once its whole day directory was
    // entered, and every field of a record is long enough to name its level.
    const int depth = it.depth();
    if (it->is_directory()) {
      Check(depth <= 3, "a directory below a day directory");
      Check(!fs::is_empty(it->path()), "a directory without a record below it");
      continue;
    }
    Check(it->is_regular_file(), "neither file nor directory");
    Check(depth == 4, "a file outside a day directory");
    const std::string name = it->path().filename().string();
    if (name.ends_with(".log")) {
      logs[it->path()] = ReadFile(it->path());
    } else {
      Check(name.ends_with("-Statistics.txt"), "a file that is neither log nor statistics");
    }
  }
  return logs;
}

void Run(const std::uint8_t* data, std::size_t size) {
  const Sandbox& sandbox = TheSandbox();
  sandbox.Reset();
  FuzzedDataProvider input(data, size);

  // The records the loop must have logged, and how often; and the log bytes they make.
  std::map<std::string, std::size_t> accepted;
  std::size_t logBytes = 0;
  bool lineBreakInside = false;
  {
    testing::FakeRecordBlock block(platform::kRecordChannelSize);
    platform::on_linux::LinuxLogTree tree;
    RecordQueue queue;
    CapturePoll poll(&block, queue, tree, {});
    LogWriter writer(tree, {});
    const auto write = [&] {
      LogWriter::Step step;
      do {
        step = writer.Work(queue);
      } while (step == LogWriter::Step::kDone);
      Check(step == LogWriter::Step::kIdle, "the writer met a failure");
    };

    // What the settings file gave back of the last record: until this run logs a record, a text
    // that the file would give back the same way is that record.
    std::string last(
        SettingsValueAsRestored(input.ConsumeRandomLengthString(platform::kRecordChannelSize)));
    bool loggedThisRun = false;
    poll.Restore(sandbox.base.string() + "/", last, &SettingsValueAsRestored);
    writer.Restore(last);
    Check(poll.Begin() == FirstChars(last, kStartLabelLength), "the start label");

    for (int polls = 1; input.remaining_bytes() > 0; ++polls) {
      const std::string content = input.ConsumeRandomLengthString(platform::kRecordChannelSize);
      block.bytes.assign(platform::kRecordChannelSize, '\0');
      block.bytes.replace(0, content.size(), content);
      const std::string text = TextOf(content);
      const bool isNew =
          text.size() >= kMinimumRecordLength &&
          (loggedThisRun ? text != last : std::string(SettingsValueAsRestored(text)) != last);

      const std::optional<std::string> label = poll.Poll();
      if (polls % 3 == 0) write();
      Check(label.has_value() == isNew, "accepted what the rule rejects, or the other way");
      if (!isNew) continue;
      Check(*label == FirstChars(text, 30), "label text");
      ++accepted[text];
      logBytes += text.size() + kLineEnd.size();
      lineBreakInside = lineBreakInside || text.find(kLineEnd) != std::string::npos;
      last = text;
      loggedThisRun = true;
    }
    // As the program ends: the exit summary, and everything written out.
    queue.Push(LogItem::Kind::kExit, poll.CurrentRecord());
    write();
    Check(writer.Finished(), "the files did not close");
    Check(writer.LastOnDisk() == last, "the last record is not the last one logged");
  }

  const std::map<fs::path, std::string> logs = CheckTree(sandbox);
  std::size_t onDisk = 0;
  for (const auto& [path, content] : logs) onDisk += content.size();
  Check(onDisk == logBytes, "the log files hold other bytes than the accepted records");

  // A record holding CR LF is several lines of its own, and another record may match one of
  // them, so then the count is only a lower bound; the byte total above still holds.
  for (const auto& [record, times] : accepted) {
    const HourLocation where = LocateHour(sandbox.base.string(), record, '/');
    const fs::path own = sandbox.base / where.year / where.month / where.day / where.LogName();
    const auto file = logs.find(own);
    Check(file != logs.end(), "a record's own log file is missing");
    const std::size_t found = LineCount(file->second, record);
    Check(lineBreakInside ? found >= times : found == times,
          "an accepted record is not logged in its own day's file");
  }
}

}  // namespace
}  // namespace skein::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  skein::fuzz::AnswerHelpOrVersion(*argc, *argv, "capture_fuzzer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skein::fuzz::Run(data, size);
  return 0;
}
