/*
 * Runs the two graphical modes. RunMainWindow opens the X11 platform, creates the main window,
 * imports a configuration if one was given, and pumps messages until the pump returns 0; any
 * problems met while closing are then shown in a message box. RunScreenshot uses the headless
 * platform with one monitor sized to fit, keeps away from the stored settings, imports, sizes the
 * window, selects the page and writes the window into a PNG.
 */
#include "app/program_entry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/file_commands.h"
#include "app/main_window.h"
#include "platform/headless/headless_platform.h"
#include "toolkit/message_box.h"
#include "toolkit/message_pump.h"
#include "toolkit/window_registry.h"

namespace tapsmith {
namespace {

void EndToolkit() {
  ShutdownToolkit();
  ShutdownPlatform();
}

// Problems met while closing, told once the window is gone.
void TellClosingProblems(const ClosingReport& report) {
  TextString text;
  // A failed backup is reported in preference to an unsaved file; only one message is shown, and
  // none when neither problem occurred.
  if (report.backupError != 0) {
    AppendFormatted(text,
                    "The settings file was damaged and could not be kept aside as\n\"%s\":\n%s.\n"
                    "The settings were saved over it.",
                    report.backupPath.c_str(), std::strerror(report.backupError));
  } else if (report.settingsNotSaved) {
    text.Append("The settings could not be saved; the next start uses the ones saved before.");
  }
  if (!text.Empty()) ShowMessageBox(nullptr, kMainWindowTitle, text.View(), 0);
}

}  // namespace

int RunMainWindow(const ProgramArguments& arguments, std::FILE* err) {
  if (!InitialisePlatform(PlatformKind::kX11)) {
    // The message names the display when DISPLAY is set and non-empty, so the user can tell a
    // wrong display from an unset one.
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
      std::fprintf(err, "tapsmith: cannot open the X display \"%s\"\n", display);
    } else {
      std::fprintf(err, "tapsmith: cannot open the X display (DISPLAY is not set)\n");
    }
    return 1;
  }
  ClosingReport closing;
  auto* window = new MainWindow();
  window->SetClosingReport(&closing);
  if (arguments.importPath) {
    CommandMessage message;
    window->ImportConfiguration(arguments.importPath, message);
    window->ShowCommandMessage(message);
  }
  while (PumpMessage(true) != 0) {
  }
  // `closing` is filled by the window's destructor, so it is read only after the message loop.
  TellClosingProblems(closing);
  EndToolkit();
  return 0;
}

int RunScreenshot(const ProgramArguments& arguments, std::FILE* err) {
  InitialisePlatform(PlatformKind::kHeadless);
  // A screen with room for the requested size at the window's place.
  MonitorInfo screen;
  // With the default 1000x700, the screen spans 0,0 to 1200,900: the window's place plus the size
  // plus 100 pixels of margin each way.
  screen.area = ToDevice(PlatformRect{0, 0, kMainWindowLeft + arguments.width + 100, kMainWindowTop + arguments.height + 100});
  screen.workArea = screen.area;
  screen.primary = true;
  HeadlessSetMonitors(&screen, 1);

  MainWindowOptions options;
  options.useStoredSettings = false;
  auto* window = new MainWindow(options);
  // With no report, the destructor fills nothing.
  window->SetClosingReport(nullptr);
  int status = 0;
  if (arguments.importPath) {
    CommandMessage message;
    if (!window->ImportConfiguration(arguments.importPath, message)) {
      std::fprintf(err, "tapsmith: %s\n", message.text.CStr());
      status = 1;
    }
  }
  if (status == 0) {
    // Only the size changes; the window keeps its position.
    window->SetBounds(window->x, window->y, arguments.width, arguments.height);
    window->SelectPage(static_cast<uint32_t>(arguments.page));
    // Pending messages are processed before the window's image is written.
    FlushMessages();
    // errno is cleared so that a failure that sets no errno is reported as EIO.
    errno = 0;
    if (!HeadlessWritePng(window->NativeHandle(), arguments.screenshotPath)) {
      std::fprintf(err, "tapsmith: cannot write \"%s\": %s\n", arguments.screenshotPath,
                   std::strerror(errno != 0 ? errno : EIO));
      status = 1;
    }
  }
  delete window;
  EndToolkit();
  return status;
}

}  // namespace tapsmith
