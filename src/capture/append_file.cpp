/*
 * Buffers lines for a file opened to append and hands them to the platform file in chunks.
 * WriteLine fills the buffer. Flush writes it and keeps any refused tail at the front, in order.
 * Close lets the file go only after a complete flush.
 */
#include "capture/append_file.h"

#include "platform/line_end.h"

namespace skein {

void AppendFile::Open(std::unique_ptr<platform::WritableFile> file) {
  Discard();
  file_ = std::move(file);
  if (!file_) return;
  waiting_.reserve(kBufferSize);
  owing_ = false;
  taken_ = 0;
  handed_ = 0;
  // A file whose last line has no ending gets CR LF queued ahead of everything, so the next line
  // starts on its own.
  if (file_->EndsInsideLine()) waiting_ = platform::kLineEnd;
}

bool AppendFile::WriteLine(std::string_view text) {
  if (!IsOpen()) return true;
  const std::size_t length = text.size() + platform::kLineEnd.size();
  if (length >= kBufferSize - waiting_.size() && !waiting_.empty() && !Flush().empty()) {
    return false;
  }
  waiting_ += text;
  waiting_ += platform::kLineEnd;
  taken_ += length;
  // A line of a whole buffer or more goes straight through; when the system refuses it, it waits
  // like any other.
  if (waiting_.size() >= kBufferSize) Flush();
  return true;
}

std::string AppendFile::Flush() {
  if (!IsOpen() || waiting_.empty()) return {};
  const platform::Written written = file_->Write(waiting_);
  // Clamped, so a count reported above the buffer's size never erases past its end.
  const std::size_t taken = written.bytes < waiting_.size() ? written.bytes : waiting_.size();
  handed_ += taken;
  waiting_.erase(0, taken);
  owing_ = !waiting_.empty();
  if (!owing_) {
    failure_.clear();
    return {};
  }
  failure_ = written.failure.empty() ? "the file took only part of the bytes" : written.failure;
  return failure_;
}

std::string AppendFile::Close() {
  std::string failure = Flush();
  // On failure the file and its waiting bytes both stay, for a later Flush or Close.
  if (failure.empty()) Discard();
  return failure;
}

void AppendFile::Discard() {
  file_.reset();
  owing_ = false;
  failure_.clear();
  waiting_.clear();
  waiting_.shrink_to_fit();
}

}  // namespace skein
