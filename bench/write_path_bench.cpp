// Lines per second through AppendFile, against the two plain ways of writing buffered lines, in
// the same run: fwrite with a 4096-byte setvbuf buffer, and std::ofstream with its own buffer.
// The plain writers append a text and CR LF as two pieces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "capture/append_file.h"
#include "platform/linux/linux_log_tree.h"
#include "scratch_directory.h"
#include "write_path_bench.h"

namespace skein::bench {
namespace {

// The file is emptied this often, off the clock, so that a long run fits in /dev/shm.
constexpr std::int64_t kLinesPerEmptying = 1 << 16;

// A record-like text of `length` bytes.
std::string LineOf(std::size_t length) {
  // The text begins with a 28-character date, time and sequence, then letters a to z in turn up to
  // the length. For 40, that is 12 letters a to l, and the last one is then replaced by '1'. A
  // length under 28 cuts the prefix itself.
  std::string line = "2026-12-31 22:03:00 #000001 ";
  for (std::size_t i = 0; line.size() < length; ++i) line += char('a' + i % 26);
  line.resize(length);
  line.back() = '1';
  return line;
}

// Each line counts as one item and as its text plus the 2 bytes of CR LF, so the byte rates of the
// three writers compare directly.
void Count(benchmark::State& state, const std::string& line) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * std::int64_t(line.size() + 2));
}

// Between two stretches of lines: the file is emptied with the clock stopped.
void EmptyOffTheClock(benchmark::State& state, const std::string& path) {
  // Pausing the clock has a cost of its own, which is why this happens only once every
  // kLinesPerEmptying lines.
  state.PauseTiming();
  EmptyFile(path);
  state.ResumeTiming();
}

void AppendFileLines(benchmark::State& state, const std::string& parent, std::size_t length) {
  ScratchDirectory scratch(parent);
  platform::on_linux::LinuxLogTree tree;
  AppendFile file;
  // An empty scratch path leaves the file unopened, and the check below then skips the benchmark.
  // The file is opened through the log tree, as the logger opens its own files.
  if (!scratch.Path().empty()) file.Open(tree.OpenForAppend(scratch.Path(), {}, "lines.log").file);
  if (!file.IsOpen()) {
    state.SkipWithError("cannot open a file below the directory");
    return;
  }
  // This path is needed only by EmptyFile; AppendFile writes through the handle it was given.
  const std::string path = scratch.Path() + "/lines.log";
  const std::string line = LineOf(length);
  std::int64_t untilEmptying = kLinesPerEmptying;
  for (auto _ : state) {
    file.WriteLine(line);
    if (--untilEmptying == 0) {
      EmptyOffTheClock(state, path);
      untilEmptying = kLinesPerEmptying;
    }
  }
  // This runs after the timed loop, so flushing the last buffered lines is not timed. The same
  // holds for the other two writers.
  file.Close();
  Count(state, line);
}

void FwriteLines(benchmark::State& state, const std::string& parent, std::size_t length) {
  ScratchDirectory scratch(parent);
  const std::string path = scratch.Path() + "/lines.log";
  std::FILE* file = scratch.Path().empty() ? nullptr : std::fopen(path.c_str(), "ab");
  // The buffer takes AppendFile's size so that fwrite flushes in pieces of the same size. setvbuf
  // has to come before any write on the stream.
  if (file == nullptr || std::setvbuf(file, nullptr, _IOFBF, AppendFile::kBufferSize) != 0) {
    if (file != nullptr) std::fclose(file);
    state.SkipWithError("cannot open a file below the directory");
    return;
  }
  const std::string line = LineOf(length);
  std::int64_t untilEmptying = kLinesPerEmptying;
  for (auto _ : state) {
    // The text and CR LF go out as two calls, the plain way of appending a line.
    std::fwrite(line.data(), 1, line.size(), file);
    std::fwrite("\r\n", 1, 2, file);
    if (--untilEmptying == 0) {
      EmptyOffTheClock(state, path);
      untilEmptying = kLinesPerEmptying;
    }
  }
  std::fclose(file);
  Count(state, line);
}

void OfstreamLines(benchmark::State& state, const std::string& parent, std::size_t length) {
  ScratchDirectory scratch(parent);
  const std::string path = scratch.Path() + "/lines.log";
  std::ofstream file;
  // Binary mode writes the bytes as given, and app places every write at the file's end.
  if (!scratch.Path().empty()) file.open(path, std::ios::binary | std::ios::app);
  if (!file) {
    state.SkipWithError("cannot open a file below the directory");
    return;
  }
  const std::string line = LineOf(length);
  std::int64_t untilEmptying = kLinesPerEmptying;
  for (auto _ : state) {
    file.write(line.data(), std::streamsize(line.size()));
    file.write("\r\n", 2);
    if (--untilEmptying == 0) {
      EmptyOffTheClock(state, path);
      untilEmptying = kLinesPerEmptying;
    }
  }
  file.close();
  Count(state, line);
}

}  // namespace

// Registers twelve benchmarks, three writers for each of two places and two lengths, named as in
// write/fwrite/disk/250.
void RegisterWritePathBenchmarks(const std::string& diskDirectory) {
  struct Place {
    const char* name;
    std::string directory;
  };
  const Place places[] = {{"shm", "/dev/shm"}, {"disk", diskDirectory}};
  for (const Place& place : places) {
    for (const std::size_t length : {std::size_t{40}, std::size_t{250}}) {
      const std::string suffix = "/" + std::string(place.name) + "/" + std::to_string(length);
      // Each lambda keeps its own copy of the directory, so it does not depend on places, which
      // ends when this function returns.
      const std::string directory = place.directory;
      benchmark::RegisterBenchmark(("write/AppendFile" + suffix).c_str(),
                                   [directory, length](benchmark::State& state) {
                                     AppendFileLines(state, directory, length);
                                   });
      benchmark::RegisterBenchmark(
          ("write/fwrite" + suffix).c_str(),
          [directory, length](benchmark::State& state) { FwriteLines(state, directory, length); });
      benchmark::RegisterBenchmark(("write/ofstream" + suffix).c_str(),
                                   [directory, length](benchmark::State& state) {
                                     OfstreamLines(state, directory, length);
                                   });
    }
  }
}

}  // namespace skein::bench
