#include "poll_setup.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace skein::bench {
namespace {

// Two 40-character records of the same hour that differ only in their sequence number.
constexpr char kRecordA[] = "2026-12-31 22:03:00 #000001 Qz81xaBcDe 1";
constexpr char kRecordB[] = "2026-12-31 22:03:00 #000002 Rk47pwFgHi 0";

// The writer's side: a shared mapping of the block that the reader opened, or null.
char* MapForWriting(const std::string& name) {
  const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
  if (fd < 0) return nullptr;
  void* view =
      ::mmap(nullptr, platform::kRecordChannelSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return view == MAP_FAILED ? nullptr : static_cast<char*>(view);
}

}  // namespace

std::unique_ptr<PollSetup> PollSetup::Create(Kind kind) {
  // A name of our own: the record channel may be in use by a running program or a test.
  std::string name = "/skein-bench-poll-" + std::to_string(::getpid());
  auto block = platform::on_linux::SharedMemoryBlock::Open(name);
  WriterView writerView(block ? MapForWriting(name) : nullptr);
  if (!writerView) {
    std::fprintf(stderr, "poll setup: cannot open the block %s\n", name.c_str());
    if (block) ::shm_unlink(name.c_str());
    return nullptr;
  }
  std::unique_ptr<PollSetup> setup(
      new PollSetup(kind, std::move(name), std::move(block), std::move(writerView)));
  // The first poll accepts record A, so that it is the last record from then on.
  setup->poll_.Restore("/dev/shm/skein-bench-poll/", "");
  setup->Publish(setup->records_[0]);
  if (!setup->poll_.Poll()) {
    std::fputs("poll setup: the first record was not accepted\n", stderr);
    return nullptr;
  }
  setup->Drain();
  setup->next_ = 1;
  return setup;
}

PollSetup::PollSetup(Kind kind, std::string blockName,
                     std::unique_ptr<platform::on_linux::SharedMemoryBlock> block,
                     WriterView writerView)
    : kind_(kind),
      blockName_(std::move(blockName)),
      block_(std::move(block)),
      writerView_(std::move(writerView)),
      poll_(block_.get(), queue_, tree_, {}),
      records_{kRecordA, kRecordB} {}

PollSetup::~PollSetup() {
  ::shm_unlink(blockName_.c_str());
}

void PollSetup::Unmap::operator()(char* view) const {
  ::munmap(view, platform::kRecordChannelSize);
}

void PollSetup::Publish(const std::string& record) {
  std::memcpy(writerView_.get(), record.c_str(), record.size() + 1);
}

std::optional<std::string> PollSetup::Poll() {
  if (kind_ == Kind::Accept) {
    Publish(records_[next_]);
    next_ ^= 1;
  }
  return poll_.Poll();
}

void PollSetup::Drain() {
  while (queue_.Pop(drained_)) {
  }
}

}  // namespace skein::bench
