#include "app/application.h"

#include "capture/channel_keeper.h"
#include "capture/record_channel.h"
#include "settings/settings_text.h"

namespace skein {

Application::Application(PlatformServices services, std::chrono::milliseconds closeBound)
    : services_(std::move(services)),
      closeBound_(closeBound),
      settings_(services_.files, services_.system),
      notices_([&shell = services_.shell](std::string_view text) { shell.ShowNotice(text); }) {}

int Application::Run() {
  StartUp();
  while (RunPass()) {
  }
  TearDown();
  return exitCode_;
}

void Application::StartUp() {
  if (services_.openRecordChannel) {
    channel_ = std::make_unique<ChannelKeeper>(services_.openRecordChannel, notices_);
  }
  StoredSettings stored = settings_.Load();
  if (stored.unreadable) {
    services_.shell.ShowNotice("Settings file " + settings_.Path() +
                               " cannot be read; going on without its values, the file untouched");
  }

  if (stored.baseDirectory.empty()) {
    std::string answer = ChooseBaseDirectory(stored.baseDirectory);
    if (answer.empty()) {
      // Without a terminal nobody was asked: whoever started the program must learn what to do.
      services_.shell.ShowNotice(
          "No base directory to log into: write \"Directory = "
          "/path/to/logs/\" below \"[Setting]\" in " +
          settings_.Path());
      exitCode_ = kExitNoBaseDirectory;
      quit_ = true;
    } else {
      stored.baseDirectory = std::move(answer);
      if (!settings_.Save(stored)) ShowSaveError();
    }
  }

  services_.shell.BuildMainWindow();
  platform::Shell& shell = services_.shell;
  capture_ = std::make_unique<CaptureLoop>(
      channel_.get(), services_.logTree, services_.system,
      [&shell](std::string_view text) { shell.SetLabelText(text); },
      [&shell](std::string_view text) { shell.ShowNotice(text); });
  // The settings file keeps the last record the way SettingsValueAsRestored says.
  capture_->Restore(std::move(stored.baseDirectory), std::move(stored.lastRecord), settings_.Path(),
                    &SettingsValueAsRestored);
  // Without a base directory there is nowhere to log to: the program only makes its one pass.
  if (!quit_) capture_->Start();
  services_.shell.AddTrayIcon();
  // The system may end the process right after the session ends, without a close request.
  services_.shell.SetSessionEndHandler([this] {
    if (!quit_) CloseRequested();
  });
}

bool Application::RunPass() {
  using Kind = platform::ShellEvent::Kind;
  int waitMs = services_.shell.EventWaitMs();
  // The one pass after a cancelled first-run choice takes whatever is there and ends.
  if (quit_ && waitMs == platform::kUntilNextEvent) waitMs = 0;
  const platform::ShellEvent event = services_.shell.WaitForEvent(waitMs);
  if (event.kind == Kind::TrayClick) {
    if (event.trayClick == platform::TrayClick::LeftPress) services_.shell.RestoreFromTray();
  } else {
    services_.shell.HideIfMinimised();
  }
  if (event.kind == Kind::MenuCommand) RunMenuCommand(event.menuItemId);
  if (event.kind == Kind::CloseRequest) CloseRequested();
  return !quit_;
}

std::string Application::ChooseBaseDirectory(std::string_view initialFolder) {
  std::string answer = services_.shell.ChooseFolder(kFolderPrompt, initialFolder);
  if (answer.empty()) return answer;
  // A chosen folder always ends with a separator, so that the log's path is joined to it.
  const char separator = services_.logTree->PathSeparator();
  if (answer.back() != separator) answer += separator;
  // A folder typed as a relative name means the one below the directory the program was started
  // in, now and after every later start from elsewhere.
  return services_.logTree->PathFromStart(answer).value_or(std::move(answer));
}

void Application::CloseRequested() {
  // The capture ends first, so that the saved last record is the last one that reached the disk:
  // a record that could not be written is logged by the next start, if the block still holds it.
  const CloseReport report = capture_->Close(closeBound_);
  SaveSettings();
  if (!report.complete) ReportUnwritten(report);
  quit_ = true;
}

void Application::ReportUnwritten(const CloseReport& report) {
  std::string text = "Ending with " + std::to_string(report.recordsNotWritten);
  text += report.recordsNotWritten == 1 ? " record" : " records";
  text += " not written, for";
  for (std::size_t i = 0; i < report.files.size(); ++i) {
    text += i == 0 ? " " : ", ";
    text += report.files[i];
  }
  if (report.files.empty()) text += " the hour's files";
  services_.shell.ShowNotice(text);
  exitCode_ = kExitRecordsNotWritten;
}

void Application::SaveSettings() {
  const CaptureState state = capture_->State();
  if (!settings_.Save({state.baseDirectory, state.lastRecord})) ShowSaveError();
}

void Application::ShowSaveError() {
  services_.shell.ShowMessage(kSaveErrorTitle, kSaveErrorText);
  if (const std::string why = services_.files.LastFailure(); !why.empty()) {
    services_.shell.ShowNotice("Settings file " + settings_.Path() + " cannot be written: " + why);
  }
}

void Application::TearDown() {
  services_.shell.TearDown();
  // Whatever is still open is written out and closed as the loop goes away.
  capture_.reset();
}

}  // namespace skein
