/*
 * Turns the command line into one answer and builds the help and version texts that answer shows.
 * ReadProgramArguments decides on the first argument alone, so anything after it is never looked
 * at. ProgramHelpText writes a part common to both platforms, then either the Windows notes or the
 * Linux notes with an exit-status table taken from the same constants the program exits with.
 */
#include "app/program_arguments.h"

#include "app/application.h"
#include "platform/product.h"
#include "platform/record_block.h"

namespace skein {

ProgramArguments ReadProgramArguments(std::span<const std::string_view> args) {
  // Every branch returns, so only the first argument is looked at: "-h --bogus" gives the help,
  // "--bogus -h" the refusal.
  for (const std::string_view argument : args) {
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      return {ProgramArguments::Answer::Help, {}};
    }
    if (argument == "--version") return {ProgramArguments::Answer::Version, {}};
    return {ProgramArguments::Answer::Refuse, "unexpected argument \"" + std::string(argument) +
                                                  "\": the program takes no arguments; try --help"};
  }
  // No arguments at all: the default answer, Run.
  return {};
}

std::string ProgramHelpText(HelpPlatform platform, std::string_view settingsFile) {
  const bool windows = platform == HelpPlatform::Windows;
  std::string text = windows ? "Usage: SkeinerWard.exe [/? | --help | --version]\n\n"
                             : "Usage: skeinerward [--help | --version]\n\n";
  text +=
      "Keeps an hour-by-hour log of the records another program publishes in the\n"
      "shared-memory block \"";
  text += platform::kRecordChannelName;
  text +=
      "\": every new record is appended to\n"
      "BASE/YYYY/MM/DD/HH.log and counted in HH-Statistics.txt beside it.\n\n"
      "Settings: ";
  text += settingsFile;
  text += "\n";
  // The Windows text ends here, without the exit-status table.
  if (windows) {
    text +=
        "The base directory is chosen at the first start, and later under \"Settings\" >\n"
        "\"Directory\". Minimising hides the window; a press on the tray icon brings it\n"
        "back. The close button and \"Quit\" write everything out and save the settings.\n";
    return text;
  }
  text +=
      "The base directory is its \"Directory = /path/to/logs/\" line below \"[Setting]\";\n"
      "the first start asks for it when standard input is a terminal.\n\n"
      "With a display it opens its window (skeinerward-desktop, when built); without\n"
      "one it runs headless, and SIGTERM, SIGINT or SIGHUP end it once everything is\n"
      "written out and the settings are saved.\n\n"
      "Exit status:\n";
  const auto status = [&text](int code, std::string_view meaning) {
    std::string number = std::to_string(code);
    // Pads the code to four columns so the meanings line up: 74 becomes "74  ", giving "  74
    // records could not be written before the end".
    number.resize(4, ' ');
    text += "  " + number + std::string(meaning) + "\n";
  };
  status(0, "it ended on request");
  status(kExitBadArguments, "it was given an argument it does not take");
  status(kExitRecordsNotWritten, "records could not be written before the end");
  status(kExitNoBaseDirectory, "there was no base directory to log into");
  return text;
}

std::string ProgramVersionText() {
  return std::string(platform::kProductTitle);
}

}  // namespace skein
