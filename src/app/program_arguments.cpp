/*
 * Decides from the words after the program name whether to open the window, make a screenshot,
 * hand over to the command line, or report a usage error. The checks go in order. A command word
 * counts only as the first word. "--screenshot" anywhere switches to screenshot parsing of all the
 * words. A single word that does not start with '-' and ends in ".flt" or names an existing
 * non-directory file is imported into the window. Everything else goes to the command line.
 */
#include "app/program_arguments.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace tapsmith {
namespace {

bool IsCommandLineWord(std::string_view word) {
  return word == "design" || word == "parse-taps" || word == "--help" || word == "-h" || word == "--version";
}

bool EndsWithFlt(std::string_view word) {
  if (word.size() < 4) return false;
  const std::string_view tail = word.substr(word.size() - 4);
  // OR-ing with 0x20 folds ASCII capitals to lower case, so ".FLT" and ".Flt" match as well.
  return tail[0] == '.' && (tail[1] | 0x20) == 'f' && (tail[2] | 0x20) == 'l' && (tail[3] | 0x20) == 't';
}

bool IsExistingFile(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

// "WIDTHxHEIGHT", each a decimal number.
bool ParseSize(std::string_view text, int32_t& width, int32_t& height) {
  const std::size_t cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [afterWidth, widthError] = std::from_chars(begin, begin + cross, width);
  const auto [afterHeight, heightError] = std::from_chars(begin + cross + 1, end, height);
  // Example: "1000x700" splits at 4 and gives 1000 and 700. "x700" fails the cross > 0 test, and
  // "1000x700x" fails because the height does not parse up to the end.
  return widthError == std::errc() && heightError == std::errc() && afterWidth == begin + cross &&
         afterHeight == end && cross > 0;
}

ProgramArguments UsageError(std::FILE* err, const char* format, const char* word) {
  std::fprintf(err, format, word);
  std::fputc('\n', err);
  ProgramArguments arguments;
  arguments.mode = ProgramMode::kUsageError;
  return arguments;
}

ProgramArguments ParseScreenshot(int count, const char* const* words, std::FILE* err) {
  ProgramArguments arguments;
  arguments.mode = ProgramMode::kScreenshot;
  for (int i = 0; i < count; ++i) {
    const std::string_view word = words[i];
    // Every option takes the next word as its value, so an option as the last word is reported as
    // missing its value. A repeated option keeps its last value.
    if (i + 1 >= count) return UsageError(err, "tapsmith: %s: missing value", words[i]);
    const char* value = words[++i];
    if (word == "--screenshot") {
      arguments.screenshotPath = value;
    } else if (word == "--import") {
      arguments.importPath = value;
    } else if (word == "--page") {
      const std::string_view page = value;
      if (page == "frequency") {
        arguments.page = ScreenshotPage::kFrequency;
      } else if (page == "time") {
        arguments.page = ScreenshotPage::kTime;
      } else if (page == "aliasing") {
        arguments.page = ScreenshotPage::kAliasing;
      } else {
        return UsageError(err, "tapsmith: --page: expected frequency, time or aliasing, got \"%s\"", value);
      }
    } else if (word == "--size") {
      // The text is parsed first, and then the bounds are checked: 600x400 at the least and
      // kScreenshotMaximumSize on each side.
      if (!ParseSize(value, arguments.width, arguments.height) || arguments.width < 600 || arguments.height < 400 ||
          arguments.width > kScreenshotMaximumSize || arguments.height > kScreenshotMaximumSize) {
        return UsageError(err, "tapsmith: --size: expected WIDTHxHEIGHT from 600x400 to 8192x8192, got \"%s\"",
                          value);
      }
    } else {
      return UsageError(err, "tapsmith: unknown option \"%s\"; expected --screenshot, --import, --page or --size",
                        words[i - 1]);
    }
  }
  if (!arguments.screenshotPath) return UsageError(err, "tapsmith: %s", "--screenshot OUT.png is missing");
  return arguments;
}

}  // namespace

ProgramArguments ParseProgramArguments(int count, const char* const* words, std::FILE* err) {
  ProgramArguments arguments;
  // No words at all means the plain window.
  if (count <= 0) return arguments;
  const std::string_view first = words[0];
  if (IsCommandLineWord(first)) {
    arguments.mode = ProgramMode::kCommandLine;
    return arguments;
  }
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(words[i], "--screenshot") == 0) return ParseScreenshot(count, words, err);
  }
  // The file test runs only when the name does not end in ".flt".
  if (count == 1 && first.substr(0, 1) != "-" && (EndsWithFlt(first) || IsExistingFile(words[0]))) {
    arguments.importPath = words[0];
    return arguments;
  }
  // Anything else is the command line's to refuse, with its own message.
  arguments.mode = ProgramMode::kCommandLine;
  return arguments;
}

}  // namespace tapsmith
