#include "platform/posix/guarded_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace skein::platform {
namespace {

// The fault ends the program with SIGBUS; a sanitizer reports it first and exits on its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKEIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SKEIN_SANITIZED 1
#endif
#endif

bool EndedByTheFault(int status) {
#ifdef SKEIN_SANITIZED
  if (WIFEXITED(status)) return WEXITSTATUS(status) != 0;
#endif
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
}

// A page-sized shared object mapped in full; the test then cuts the object under the mapping,
// as another process may.
class GuardedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = "/skein-guarded-copy-" + std::to_string(::getpid());
    fd_ = ::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd_, 0);
    ::shm_unlink(name_.c_str());
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(page_)), 0);
    void* view = ::mmap(nullptr, page_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    ASSERT_NE(view, MAP_FAILED);
    view_ = static_cast<char*>(view);
  }
  void TearDown() override {
    if (view_ != nullptr) ::munmap(view_, page_);
    if (fd_ >= 0) ::close(fd_);
  }
  void Cut(std::size_t size) { ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(size)), 0); }

  std::string name_;
  int fd_ = -1;
  std::size_t page_ = 0;
  char* view_ = nullptr;
};

TEST_F(GuardedCopyTest, CopiesWhatTheMappingHolds) {
  std::memcpy(view_, "record text", 11);
  char into[11] = {};
  ASSERT_TRUE(GuardedCopy(into, view_, sizeof into));
  EXPECT_EQ(std::string(into, sizeof into), "record text");
}

TEST_F(GuardedCopyTest, AnObjectCutUnderTheMappingFailsTheCopyAndTheNextOneWorksAgain) {
  Cut(0);
  char into[64];
  EXPECT_FALSE(GuardedCopy(into, view_, sizeof into));
  EXPECT_FALSE(GuardedCopy(into, view_, sizeof into)) << "the guard holds more than once";

  // Within the page that holds the object's end, the bytes past it read as zero.
  Cut(page_);
  std::memcpy(view_, "back", 4);
  Cut(2);
  char two[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(GuardedCopy(two, view_, sizeof two));
  EXPECT_EQ(std::string(two, sizeof two), std::string("ba\0\0\0\0\0\0", 8));
}

TEST_F(GuardedCopyTest, ABusErrorOutsideACopyStillEndsTheProgram) {
  char into[8];
  ASSERT_TRUE(GuardedCopy(into, view_, sizeof into));  // the handler is in place from here on
  Cut(0);
  EXPECT_EXIT(
      {
        volatile char load = view_[0];
        (void)load;
      },
      EndedByTheFault, "");
}

}  // namespace
}  // namespace skein::platform
