#include "app/crash_notice.h"

#include <string_view>

#include "platform/platform.h"
#include "runtime/crash_report.h"
#include "toolkit/message_box.h"
#include "toolkit/window_registry.h"

namespace tapsmith {

void StartCrashGuard(bool noticeBox) {
  CrashGuardOptions options;
  options.noticeProcess = noticeBox;
  InstallCrashGuard(options);
}

int RunCrashNotice(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != kCrashNoticeOption) return -1;
  if (argc != 4) return 2;
  std::string_view kind = argv[2];
  const char* title;
  if (kind == kCrashNoticeWritten) {
    title = kCrashReportWrittenTitle;
  } else if (kind == kCrashNoticeFailed) {
    title = kCrashReportFailedTitle;
  } else {
    return 2;
  }
  const char* path = argv[3];
  // Only a real display can show the box; without one there is nothing to
  // add to the line the crashed program wrote to its standard error.
  if (!InitialisePlatform(PlatformKind::kX11)) return 0;
  ShowMessageBox(nullptr, title, path, kBoxOk);
  ShutdownToolkit();
  ShutdownPlatform();
  return 0;
}

}  // namespace tapsmith
