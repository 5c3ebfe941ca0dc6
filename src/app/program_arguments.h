// What the program was started for, from its arguments:
//   tapsmith                         the main window
//   tapsmith FILE.flt                the main window with that configuration imported
//   tapsmith --screenshot OUT.png [--import FILE.flt] [--page frequency|time|aliasing] [--size WxH]
//                                    the main window drawn without a display into a PNG
//   tapsmith design|parse-taps|--help|--version ...   the command line
#pragma once

#include <cstdint>
#include <cstdio>

namespace tapsmith {

enum class ProgramMode { kWindow, kScreenshot, kCommandLine, kUsageError };

enum class ScreenshotPage : uint32_t { kFrequency = 0, kTime = 1, kAliasing = 2 };

inline constexpr int32_t kScreenshotDefaultWidth = 1000;
inline constexpr int32_t kScreenshotDefaultHeight = 700;
inline constexpr int32_t kScreenshotMaximumSize = 8192;

struct ProgramArguments {
  ProgramMode mode = ProgramMode::kWindow;
  const char* importPath = nullptr;      // FILE.flt, or --import
  const char* screenshotPath = nullptr;  // --screenshot
  ScreenshotPage page = ScreenshotPage::kFrequency;
  int32_t width = kScreenshotDefaultWidth;
  int32_t height = kScreenshotDefaultHeight;
};

// `arguments` are the words after the program name. A usage error is
// described on `err`.
ProgramArguments ParseProgramArguments(int count, const char* const* arguments, std::FILE* err);

}  // namespace tapsmith
