// SkeinerWard on Linux. This program never loads a toolkit: when a display can be opened and the
// desktop program was built beside it, it becomes that program; otherwise it runs headless.
#include "linux_program.h"
#include "platform/headless/headless_shell.h"
#include "platform/linux/close_signals.h"
#include "platform/linux/sibling_program.h"
#ifdef SKEIN_DESKTOP_PROGRAM
#include "platform/qt/display_probe.h"
#endif

int main(int argc, char** argv) {
  using namespace skein;
  if (const std::optional<int> answered = AnswerArguments(argc, argv)) return *answered;
  // From the very start a close signal is a close request, not an abrupt end: the display check
  // may take a while.
  platform::on_linux::CloseSignals early;
#ifdef SKEIN_DESKTOP_PROGRAM
  const platform::qt::DisplayAnswer display = platform::qt::ProbeDisplay(early.ReadFd());
  if (display == platform::qt::DisplayAnswer::CloseRequested) return 0;
  if (display == platform::qt::DisplayAnswer::Opened) {
    platform::on_linux::ExecSiblingProgram(SKEIN_DESKTOP_PROGRAM);
  }
#endif
  platform::headless::HeadlessShell shell;
  // Nothing was opened yet: a request that came before the shell took the signals ends the run.
  if (early.Take()) return 0;
  return RunLinuxProgram(shell);
}
