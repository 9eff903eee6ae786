// The program's command line: --help and --version answer before anything is probed, read,
// written or opened, and any other argument is refused.
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program_fixture.h"
#include "platform/product.h"

namespace skein {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

struct ArgumentsCase {
  std::string name;
  std::vector<std::string> args;
  int exitCode;
  std::string output;  // what standard output starts with
  std::string errors;  // all of standard error
};

const std::string kVersionLine = std::string(platform::kProductTitle) + "\n";
const std::string kRefused = "\": the program takes no arguments; try --help\n";

const ArgumentsCase kCases[] = {
    {"Help", {"--help"}, 0, "Usage: skeinerward [--help | --version]\n", ""},
    {"ShortHelp", {"-h"}, 0, "Usage: skeinerward [--help | --version]\n", ""},
    {"Version", {"--version"}, 0, kVersionLine, ""},
    {"HelpWinsOverWhatFollows", {"--help", "--no-such"}, 0, "Usage: skeinerward", ""},
    {"UnknownOption",
     {"--no-such"},
     2,
     "",
     "skeinerward: unexpected argument \"--no-such" + kRefused},
    {"ADirectory", {"logs/"}, 2, "", "skeinerward: unexpected argument \"logs/" + kRefused},
    {"UnknownBeforeHelp",
     {"-x", "--help"},
     2,
     "",
     "skeinerward: unexpected argument \"-x" + kRefused},
};

// A display that takes connections and never answers: a program that probes the display connects
// to it, one that answers its arguments first never does.
class ArgumentsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The channel the fixture made is gone again: a program that opens it would make it anew.
    block.reset();
    ::shm_unlink(tools::RecordChannelObjectName().c_str());
#ifdef SKEIN_PROBES_DISPLAY
    // A network namespace and a socket folder of the test's own: no display of anyone else.
    fs::create_directories("/tmp/.X11-unix");
    if (::unshare(CLONE_NEWNET) == 0 &&
        ::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") == 0) {
      displayFolder = true;
      listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", kDisplay);
      ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(::listen(listener, 4), 0);
      ::setenv("DISPLAY", (":" + std::to_string(kDisplay)).c_str(), 1);
    }
#endif
  }
  void TearDown() override {
    if (listener >= 0) ::close(listener);
    if (displayFolder) {
      ::setenv("DISPLAY", "", 1);
      ::umount2("/tmp/.X11-unix", MNT_DETACH);
    }
    ProgramTest::TearDown();
  }

  // Runs the program copied as `name` with `c`'s arguments and checks what it said and that it
  // left everything as it was.
  void Check(const std::string& name, const ArgumentsCase& c) {
    SCOPED_TRACE(name + " " + c.name);
    fs::remove(root / "stdout.txt");
    fs::remove(root / "stderr.txt");
    std::vector<std::string> argv{(root / name).string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testing::ChildProcess run(argv, root);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), c.exitCode);
    const std::string output = ReadBytes(root / "stdout.txt");
    EXPECT_TRUE(output.starts_with(c.output)) << output;
    if (c.output.empty()) {
      EXPECT_EQ(output, "");
    }
    EXPECT_EQ(ReadBytes(root / "stderr.txt"), c.errors);
    for (const std::string& file : testing::FilesBelow(root)) {
      EXPECT_TRUE(file == name || file == "skeinerward" || file == "stdout.txt" ||
                  file == "stderr.txt")
          << file << " was written";
    }
    if (privateSharedMemory) {
      EXPECT_FALSE(fs::exists("/dev/shm" + tools::RecordChannelObjectName()))
          << "the record channel was opened";
    }
    if (listener >= 0) {
      const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      EXPECT_TRUE(connection < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
          << "the display was probed";
      if (connection >= 0) ::close(connection);
    }
  }

#ifdef SKEIN_PROBES_DISPLAY
  static constexpr int kDisplay = 91;
#endif
  bool displayFolder = false;
  int listener = -1;
};

TEST_F(ArgumentsTest, TheProgramAnswersOrRefusesAndTouchesNothing) {
  for (const ArgumentsCase& c : kCases) Check("skeinerward", c);
}

TEST_F(ArgumentsTest, TheHelpNamesTheSettingsFileBesideTheProgram) {
  Check("skeinerward", kCases[0]);
  EXPECT_NE(ReadBytes(root / "stdout.txt").find("Settings: " + SettingsFile().string() + "\n"),
            std::string::npos)
      << ReadBytes(root / "stdout.txt");
}

#ifdef SKEIN_DESKTOP_PATH
TEST_F(ArgumentsTest, TheDesktopProgramAnswersOrRefusesAndTouchesNothing) {
  fs::copy_file(SKEIN_DESKTOP_PATH, root / "skeinerward-desktop");
  for (const ArgumentsCase& c : kCases) Check("skeinerward-desktop", c);
}
#endif

}  // namespace
}  // namespace skein
