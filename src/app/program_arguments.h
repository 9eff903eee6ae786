#pragma once

#include <span>
#include <string>
#include <string_view>

namespace skein {

// The exit code of a start with an argument the program does not take (EX_USAGE's shell cousin,
// as the tools use it).
inline constexpr int kExitBadArguments = 2;

// What the command line asks of the program. It takes no arguments but the two questions a
// newcomer asks first, and those are answered before anything is read, written or opened.
struct ProgramArguments {
  enum class Answer { Run, Help, Version, Refuse };

  Answer answer = Answer::Run;
  // Refuse: why, on one line, naming the argument.
  std::string refusal;
};

// Reads the arguments after the program's name. "--help", "-h" and "/?" ask for the help,
// "--version" for the version; the first of them wins over anything after it, as in the tools.
ProgramArguments ReadProgramArguments(std::span<const std::string_view> args);

// Where the help is shown: a terminal on Linux, a message box on Windows.
enum class HelpPlatform { Linux, Windows };

// The help: what the program does, where `settingsFile` is, how it ends and its exit codes.
std::string ProgramHelpText(HelpPlatform platform, std::string_view settingsFile);
// The name and version, as the tray icon's tooltip shows them.
std::string ProgramVersionText();

}  // namespace skein
