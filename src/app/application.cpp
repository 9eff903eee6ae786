#include "app/application.h"

#include "capture/channel_keeper.h"
#include "capture/record_channel.h"

namespace skein {

Application::Application(PlatformServices services)
    : services_(std::move(services)),
      settings_(services_.files, services_.system),
      notices_([&shell = services_.shell](std::string_view text) { shell.ShowNotice(text); }),
      directory_(services_.workingDirectory, notices_) {}

int Application::Run() {
  StartUp();
  while (RunPass()) {
  }
  TearDown();
  return 0;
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
      quit_ = true;
    } else {
      stored.baseDirectory = std::move(answer);
      if (!settings_.Save(stored)) {
        services_.shell.ShowMessage(kSaveErrorTitle, kSaveErrorText);
      }
    }
  }

  services_.shell.BuildMainWindow();
  platform::Shell& shell = services_.shell;
  capture_ =
      std::make_unique<CaptureLoop>(channel_.get(), directory_, services_.system,
                                    [&shell](std::string_view text) { shell.SetLabelText(text); });
  capture_->Restore(std::move(stored.baseDirectory), std::move(stored.lastRecord));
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
  const char separator = services_.workingDirectory.PathSeparator();
  if (answer.back() != separator) answer += separator;
  // A folder typed as a relative name means the one below the directory the program was started
  // in, now and after every later start from elsewhere.
  return services_.workingDirectory.PathFromStart(answer).value_or(std::move(answer));
}

void Application::CloseRequested() {
  // The thread stops first, so the saved last record is the last line that reached the log.
  capture_->Stop();
  SaveSettings();
  ClosingSequence();
}

void Application::ClosingSequence() {
  capture_->Stop();
  capture_->CloseFiles();
  quit_ = true;
}

void Application::SaveSettings() {
  const CaptureState state = capture_->State();
  if (!settings_.Save({state.baseDirectory, state.lastRecord})) {
    services_.shell.ShowMessage(kSaveErrorTitle, kSaveErrorText);
  }
}

void Application::TearDown() {
  services_.shell.TearDown();
  // Whatever is still open is written out and closed as the loop goes away.
  capture_.reset();
}

}  // namespace skein
