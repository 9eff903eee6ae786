#include "platform/linux/guarded_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <cstring>
#include <string>

#include "platform/sanitized.h"

namespace skein::platform::on_linux {
namespace {

// The fault ends the program with SIGBUS; a sanitizer reports it first and exits on its own.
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

// A SIGBUS that no guarded copy caused, while SIGBUS does what it did before the first guarded
// copy: it is handled as it would be without us, and whenever the program goes on, the guard
// still catches the next object cut under a copy. Each case runs in a process of its own, so the
// first guarded copy comes after the case has set SIGBUS up.
struct StrayCase {
  const char* name;
  enum class Before { kDefault, kIgnored, kHandler } before;
  enum class Stray { kSent, kFault, kFaultNotAgain } stray;
  bool goesOn;

  friend void PrintTo(const StrayCase& c, std::ostream* out) { *out << c.name; }
};

class StrayBusErrorTest : public GuardedCopyTest, public ::testing::WithParamInterface<StrayCase> {
 protected:
  static constexpr int kGuarded = 7;

  static void CountBusError(int) { handled = handled + 1; }

  // A fault that does not come back when its load runs again, as when the object grew back in
  // between: a process may send itself a SIGBUS that says it is a fault.
  static void SendFaultToSelf() {
    siginfo_t info{};
    info.si_signo = SIGBUS;
    info.si_code = BUS_ADRERR;
    ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::gettid(), SIGBUS, &info);
  }

  static inline volatile sig_atomic_t handled = 0;
};

TEST_P(StrayBusErrorTest, IsHandledAsWithoutUsAndTheGuardStaysArmed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StrayCase& c = GetParam();
  const auto ending = [&c](int status) {
    if (c.goesOn) return WIFEXITED(status) && WEXITSTATUS(status) == kGuarded;
    return EndedByTheFault(status);
  };
  EXPECT_EXIT(
      {
        // The default, for a sanitizer's own handler too.
        if (c.before == StrayCase::Before::kDefault) ::signal(SIGBUS, SIG_DFL);
        if (c.before == StrayCase::Before::kIgnored) ::signal(SIGBUS, SIG_IGN);
        if (c.before == StrayCase::Before::kHandler) ::signal(SIGBUS, CountBusError);
        char into[8];
        if (!GuardedCopy(into, view_, sizeof into)) ::_exit(2);
        // As kill -BUS does, but to this thread, so that it has come when raise returns.
        if (c.stray == StrayCase::Stray::kSent) ::raise(SIGBUS);
        if (c.stray == StrayCase::Stray::kFaultNotAgain) SendFaultToSelf();
        if (c.stray == StrayCase::Stray::kFault) {
          if (::ftruncate(fd_, 0) != 0) ::_exit(4);
          volatile char load = view_[0];
          (void)load;
        }
        if (!c.goesOn) ::_exit(6);  // should have ended here
        if (c.before == StrayCase::Before::kHandler && handled != 1) ::_exit(3);
        if (::ftruncate(fd_, 0) != 0) ::_exit(4);
        ::_exit(GuardedCopy(into, view_, sizeof into) ? 5 : kGuarded);
      },
      ending, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrayBusErrorTest,
    ::testing::Values(StrayCase{"SentWhileDefaultEndsTheProgram", StrayCase::Before::kDefault,
                                StrayCase::Stray::kSent, false},
                      StrayCase{"SentWhileIgnoredIsIgnored", StrayCase::Before::kIgnored,
                                StrayCase::Stray::kSent, true},
                      StrayCase{"SentGoesToTheProgramsHandler", StrayCase::Before::kHandler,
                                StrayCase::Stray::kSent, true},
                      StrayCase{"AFaultThatDoesNotComeBackLeavesTheGuardArmed",
                                StrayCase::Before::kDefault, StrayCase::Stray::kFaultNotAgain,
                                true},
                      StrayCase{"AFaultWhileIgnoredEndsTheProgram", StrayCase::Before::kIgnored,
                                StrayCase::Stray::kFault, false}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace skein::platform::on_linux
