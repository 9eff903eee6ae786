// SkeinerWard on a Linux desktop: the Linux services with the Qt front end, and headless when the
// display went away between the check of the launching program and this one.
#include "linux_program.h"
#include "platform/headless/headless_shell.h"
#include "platform/linux/close_signals.h"
#include "platform/qt/display_probe.h"
#include "platform/qt/qt_front_end.h"

int main(int argc, char** argv) {
  using namespace skein;
  if (const std::optional<int> answered = AnswerArguments(argc, argv)) return *answered;
  const platform::qt::DisplayAnswer display = [] {
    // Close signals count during the check; the front ends take them over afterwards.
    platform::on_linux::CloseSignals early;
    const platform::qt::DisplayAnswer answer = platform::qt::ProbeDisplay(early.ReadFd());
    return early.Take() ? platform::qt::DisplayAnswer::CloseRequested : answer;
  }();
  if (display == platform::qt::DisplayAnswer::CloseRequested) return 0;
  // Decided before any Qt object exists: without a display Qt would abort the process.
  if (display == platform::qt::DisplayAnswer::Opened) {
    // Named like the program the user started, so the window's class is "skeinerward".
    return platform::qt::RunQtFrontEnd("skeinerward", RunLinuxProgram);
  }
  platform::headless::HeadlessShell shell;
  return RunLinuxProgram(shell);
}
