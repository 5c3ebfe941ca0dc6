/*
 * Parses the program's command line into requests and runs them. RunCommandLine dispatches on the
 * first word and hands an Arguments cursor over the remaining words to ParseDesign or
 * ParseParseTaps. Each parser takes one option at a time, consumes its values and reports a bad or
 * missing value as one line on `err`. The taps-loading options that both commands share collect in
 * LoadOptions through ParseLoadOption, and ResolveLoadOptions settles them only once the whole
 * line is read. A parser returns kExitSuccess, kExitUsageError or kHelpAsked. Only success reaches
 * RunDesign or RunParseTaps; a help request prints its text, and Flushed then checks standard
 * output.
 */
#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/command_line_labels.h"
#include "app/command_line_request.h"
#include "model/filter_specification.h"

namespace tapsmith {
namespace {

// The largest response a command asks for: 16 Mi points.
constexpr std::uint32_t kMaxResponsePoints = 1u << 24;

// A forward-only cursor over the words. Take and TakeRaw expect the caller to have checked Done,
// while Value checks the end itself. The words are borrowed, so the caller's array must outlive
// the cursor.
class Arguments {
 public:
  Arguments(int count, const char* const* words, std::FILE* err) : count_(count), words_(words), err_(err) {}

  bool Done() const { return next_ >= count_; }
  std::string_view Take() { return words_[next_++]; }
  const char* TakeRaw() { return words_[next_++]; }

  // The value after `option`; null (with the message printed) when missing.
  const char* Value(std::string_view option, const char* accepts) {
    // Running out of words is reported as a missing value for `option`, and the cursor stays at
    // the end.
    if (next_ >= count_) {
      Error(option, accepts, nullptr);
      return nullptr;
    }
    return words_[next_++];
  }

  // One line naming the option and what it accepts; the caller exits 2.
  void Error(std::string_view option, const char* accepts, const char* given) const {
    // With `given` the bad word is quoted; without it the message says the value is missing.
    if (given) {
      std::fprintf(err_, "tapsmith: %.*s: expected %s, got \"%s\"\n", static_cast<int>(option.size()), option.data(),
                   accepts, given);
    } else {
      std::fprintf(err_, "tapsmith: %.*s: missing value, expected %s\n", static_cast<int>(option.size()),
                   option.data(), accepts);
    }
  }

  std::FILE* Err() const { return err_; }

 private:
  int count_;
  const char* const* words_;
  std::FILE* err_;
  // The index of the next unread word; it only ever grows.
  int next_ = 0;
};

// Decimal digits only, whole word, within 32 bits.
bool ParseNumber(const char* text, std::uint32_t& value) {
  const char* end = text + std::strlen(text);
  // The first character must be a digit. This rejects an empty word and any sign or leading space
  // before from_chars sees the text.
  if (text == end || *text < '0' || *text > '9') return false;
  const auto [last, error] = std::from_chars(text, end, value, 10);
  // A value above 4294967295 makes from_chars report out of range and fails here. Trailing text,
  // as in "12a", stops `last` short of `end` and fails as well.
  return error == std::errc() && last == end;
}

// Locale-free, whole word, finite.
bool ParseNumber(const char* text, double& value) {
  const char* begin = text;
  // from_chars does not accept a leading '+', so one '+' is skipped here, while a leading '-' is
  // left for from_chars to read.
  if (*begin == '+') ++begin;
  const char* end = text + std::strlen(text);
  // A '+' followed by '-' ("+-3") is refused, so at most one sign gets through.
  if (begin == end || (begin != text && *begin == '-')) return false;  // one sign at most
  const auto [last, error] = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars reads "inf" and "nan", and a finite value out of range such as "1e400" fails with
  // an error. The isfinite test refuses the first two, so only finite numbers pass.
  return error == std::errc() && last == end && std::isfinite(value);
}

// The labels sit in table order, so the index MatchLabel finds is the table index the request
// stores.
const char* const kShapeLabels[kFilterShapeCount] = {
    FilterShapeTable[0].label, FilterShapeTable[1].label, FilterShapeTable[2].label,  FilterShapeTable[3].label,
    FilterShapeTable[4].label, FilterShapeTable[5].label, FilterShapeTable[6].label,  FilterShapeTable[7].label,
    FilterShapeTable[8].label, FilterShapeTable[9].label, FilterShapeTable[10].label, FilterShapeTable[11].label,
};
const char* const kWindowLabels[kWindowFunctionCount] = {
    WindowFunctionTable[0].label, WindowFunctionTable[1].label, WindowFunctionTable[2].label,
    WindowFunctionTable[3].label, WindowFunctionTable[4].label, WindowFunctionTable[5].label,
    WindowFunctionTable[6].label, WindowFunctionTable[7].label, WindowFunctionTable[8].label,
};

// The texts quoted in error messages list the labels the user may type.
constexpr const char* kShapeAccepts =
    "a filter shape: \"None\", \"Low-pass\", \"Low-pass Gaussian\", \"Low-pass Square Root Raised Cosine\", "
    "\"High-pass\", \"Band-pass\", \"Band-stop\", \"Hilbert\", \"Averaging\", \"Differentiator\", "
    "\"CIC-like for decimation\" or \"User-defined / Loaded taps\"";
constexpr const char* kWindowAccepts =
    "a window function: \"Rectangular\", \"Triangular (Bartlett)\", \"Cosine\", \"Hamming\", "
    "\"Blackman (\xCE\xB1=0.16)\", \"Blackman-Harris\", \"Blackman-Nuttall\", \"Hann (Hanning)\" or \"Nuttall 4b\"";
// What an unknown option is told to pick from.
constexpr const char* kDesignOptions =
    "--import, --shape, --window, --taps, --decimation, --fs, --lower, --upper, --ramp, --gain, --gain-db, "
    "--data-format, --load-taps, --source-format, --array, --separator, --decimal-point, --available, --print-spec, "
    "--print-taps, --exponential, --save-taps, --export, --response, --points, --from, --to, --linear, --help";
constexpr const char* kParseTapsOptions =
    "--source-format, --array, --separator, --decimal-point, --available, --data-format, --exponential, --help, "
    "FILE or -";
constexpr const char* kDataFormatAccepts = "a data format: \"Floating point\" or \"1-bit integer\" to \"32-bit integer\"";

// Returned by the parsers when the command's help was asked for.
constexpr int kHelpAsked = -1;

bool IsHelp(std::string_view option) { return option == "--help" || option == "-h"; }

// Takes the option's value and matches it against `names` and `aliases` (null for none). The
// matched index is cast to T. No value, or a value that matches nothing, is reported, and the
// result is false with `choice` left as it was.
template <typename T>
bool ParseChoice(Arguments& arguments, std::string_view option, const char* accepts, const char* const* names,
                 const char* const* aliases, std::size_t count, T& choice) {
  const char* value = arguments.Value(option, accepts);
  if (!value) return false;
  const int found = MatchLabel(value, names, count, aliases);
  // A negative index means no label matched.
  if (found < 0) {
    arguments.Error(option, accepts, value);
    return false;
  }
  choice = static_cast<T>(found);
  return true;
}

bool ParseDataFormat(Arguments& arguments, std::string_view option, std::uint32_t& index) {
  const char* labels[kDataFormatCount];
  // The labels are gathered on each call, in index order, so a match is the data format index
  // itself.
  for (std::uint32_t i = 0; i < kDataFormatCount; ++i) labels[i] = DataFormatLabel(i);
  return ParseChoice(arguments, option, kDataFormatAccepts, labels, nullptr, kDataFormatCount, index);
}

// kNotMine lets the caller try its own options. kError means the option was recognised but its
// value failed, and the message is already printed.
enum class ParseOutcome { kTaken, kNotMine, kError };

// The taps loader's choices as the words give them; which source format
// they amount to is settled once the whole line is read.
struct LoadOptions {
  TapsParseSettings settings;
  // Remembers an explicit source format, so that ResolveLoadOptions can tell it from the default.
  bool sourceGiven = false;
  bool textOptionGiven = false;  // --separator or --decimal-point
  const char* arrayName = nullptr;
  // Set by any recognised load option, so ParseDesign can refuse load options given without
  // --load-taps.
  bool any = false;
};

// Each recognised option consumes its value and marks `any`, even when the value fails, because
// the caller stops on kError anyway. Options it does not know return kNotMine before anything
// changes.
ParseOutcome ParseLoadOption(Arguments& arguments, std::string_view option, LoadOptions& load) {
  static const char* const kSourceNames[] = {"text", "c", "auto"};
  static const char* const kSeparatorNames[] = {";", ",", "space", "tab", "line"};
  static const char* const kDecimalNames[] = {".", ","};
  static const char* const kAvailableNames[] = {"all", "half", "half+1"};
  TapsParseSettings& settings = load.settings;
  bool ok;
  if (option == "--source-format") {
    ok = ParseChoice(arguments, option, "auto, text or c", kSourceNames, kTapsSourceFormatWithAutoLabels, 3,
                     settings.sourceFormat);
    load.sourceGiven = true;
  } else if (option == "--array") {
    // The array name is only stored here; ResolveLoadOptions checks later that the source format
    // allows it.
    ok = (load.arrayName = arguments.Value(option, "the name of an array, column or block")) != nullptr;
  } else if (option == "--separator") {
    ok = ParseChoice(arguments, option, "';', ',', space, tab or line", kSeparatorNames, kTapsSeparatorLabels, 5,
                     settings.separator);
    load.textOptionGiven = true;
  } else if (option == "--decimal-point") {
    ok = ParseChoice(arguments, option, "'.' or ','", kDecimalNames, kTapsDecimalPointLabels, 2,
                     settings.decimalPoint);
    load.textOptionGiven = true;
  } else if (option == "--available") {
    ok = ParseChoice(arguments, option, "all, half or half+1", kAvailableNames, kTapsAvailableLabels, 3,
                     settings.available);
  } else {
    return ParseOutcome::kNotMine;
  }
  load.any = true;
  return ok ? ParseOutcome::kTaken : ParseOutcome::kError;
}

// Auto unless a format is given; a separator or decimal point alone asks
// for the text format they belong to.
bool ResolveLoadOptions(const LoadOptions& options, LoadRequest& load, std::FILE* err) {
  // Examples: no options give auto; "--separator ;" alone gives text; "--source-format auto
  // --decimal-point ," fails; "--array X --source-format text" fails; "--array X" alone gives auto
  // and passes.
  load.settings = options.settings;
  load.arrayName = options.arrayName;
  if (!options.sourceGiven) {
    load.settings.sourceFormat = options.textOptionGiven ? kTapsSourceText : kTapsSourceAuto;
  } else if (load.settings.sourceFormat == kTapsSourceAuto && options.textOptionGiven) {
    std::fprintf(err, "tapsmith: --separator and --decimal-point belong to --source-format text, not auto\n");
    return false;
  }
  // The array check uses the resolved format, so it also catches a text format implied by a
  // separator.
  if (options.arrayName && load.settings.sourceFormat != kTapsSourceAuto) {
    std::fprintf(err, "tapsmith: --array needs --source-format auto\n");
    return false;
  }
  return true;
}

// An option with a number (unsigned or real, as `target` wants); a value that
// is not one is reported.
template <typename Number>
bool ParseNumberOption(Arguments& arguments, std::string_view option, const char* accepts,
                       std::optional<Number>& target) {
  // The ParseNumber overload is picked by Number: unsigned 32-bit values and finite doubles follow
  // their own rules. `target` changes only on success.
  const char* value = arguments.Value(option, accepts);
  if (!value) return false;
  Number parsed;
  if (!ParseNumber(value, parsed)) {
    arguments.Error(option, accepts, value);
    return false;
  }
  target = parsed;
  return true;
}

bool ParseResponseKind(Arguments& arguments, std::string_view option, ResponseKind& kind) {
  static const char* const kNames[] = {"module", "phase", "aliasing", "time"};
  return ParseChoice(arguments, option, "module, phase, aliasing or time", kNames, nullptr, 4, kind);
}

// Options may come in any order and in any number; a repeated option overwrites the earlier value.
// The load options are tried first, so both commands share their handling. The first failure ends
// parsing with kExitUsageError.
int ParseDesign(Arguments& arguments, DesignRequest& request) {
  constexpr const char* kHertz = "a frequency in Hz";
  LoadOptions loadOptions;
  while (!arguments.Done()) {
    const std::string_view option = arguments.Take();
    bool ok = true;
    const ParseOutcome loadOption = ParseLoadOption(arguments, option, loadOptions);
    if (loadOption != ParseOutcome::kNotMine) {
      ok = loadOption == ParseOutcome::kTaken;
    } else if (IsHelp(option)) {
      return kHelpAsked;
    } else if (option == "--import") {
      ok = (request.importPath = arguments.Value(option, "a filter configuration file")) != nullptr;
    } else if (option == "--shape") {
      std::uint32_t index = 0;
      ok = ParseChoice(arguments, option, kShapeAccepts, kShapeLabels, nullptr, kFilterShapeCount, index);
      request.shapeIndex = index;
    } else if (option == "--window") {
      std::uint32_t index = 0;
      ok = ParseChoice(arguments, option, kWindowAccepts, kWindowLabels, nullptr, kWindowFunctionCount, index);
      request.windowIndex = index;
    } else if (option == "--taps") {
      ok = ParseNumberOption(arguments, option, "a number of taps from 0 to 4294967295 (bounded to 2 to 10001)",
                             request.firSize);
    } else if (option == "--decimation") {
      ok = ParseNumberOption(arguments, option, "a decimation factor from 0 to 4294967295 (bounded to 2 to 256)",
                             request.decimation);
    } else if (option == "--fs") {
      ok = ParseNumberOption(arguments, option, "a sampling rate in Hz", request.samplingRate);
    } else if (option == "--lower") {
      ok = ParseNumberOption(arguments, option, kHertz, request.lowerCutoff);
    } else if (option == "--upper") {
      ok = ParseNumberOption(arguments, option, kHertz, request.upperCutoff);
    } else if (option == "--ramp") {
      ok = ParseNumberOption(arguments, option, "a ramp in dB per octave", request.ramp);
    } else if (option == "--gain") {
      ok = ParseNumberOption(arguments, option, "a linear gain", request.gain);
      // --gain and --gain-db exclude each other: whichever comes last wins, and the other is
      // cleared.
      request.gainDecibels.reset();
    } else if (option == "--gain-db") {
      ok = ParseNumberOption(arguments, option, "a gain in dB", request.gainDecibels);
      request.gain.reset();
    } else if (option == "--data-format") {
      // Before --load-taps it is the design's data format, after it the one
      // the loaded values are written in.
      std::uint32_t index = 0;
      ok = ParseDataFormat(arguments, option, index);
      // Example: "--data-format X --load-taps f" sets the design's format, while "--load-taps f
      // --data-format X" sets the loaded values' format.
      if (request.load) {
        request.load->dataFormat = index;
      } else {
        request.dataFormat = index;
      }
    } else if (option == "--load-taps") {
      const char* path = arguments.Value(option, "a taps file or -");
      ok = path != nullptr;
      if (ok) {
        // emplace rebuilds the load request, so a second --load-taps drops a data format given
        // after the first one. The settings in LoadOptions are kept.
        request.load.emplace();
        request.load->path = path;
      }
    } else if (option == "--print-spec") {
      // The output steps keep the order of the command line; each occurrence adds its own step.
      request.outputs.push_back({OutputStep::Kind::kPrintSpec});
    } else if (option == "--print-taps") {
      request.outputs.push_back({OutputStep::Kind::kPrintTaps});
    } else if (option == "--exponential") {
      request.outputs.push_back({OutputStep::Kind::kExponential});
    } else if (option == "--save-taps") {
      OutputStep step{OutputStep::Kind::kSaveTaps};
      step.path = arguments.Value(option, "a file name and an export format index from 0 to 8");
      // The format index is asked for only when a file name was there, so a missing file name is
      // reported once.
      const char* index = step.path ? arguments.Value(option, "an export format index from 0 to 8") : nullptr;
      ok = index != nullptr;
      // Only 0 to 8 pass. A failed step is still pushed, but the usage error that follows ends the
      // run.
      if (ok && (!ParseNumber(index, step.formatIndex) || step.formatIndex > 8)) {
        arguments.Error(option, "an export format index from 0 to 8", index);
        ok = false;
      }
      request.outputs.push_back(step);
    } else if (option == "--export") {
      OutputStep step{OutputStep::Kind::kExport};
      ok = (step.path = arguments.Value(option, "a filter configuration file")) != nullptr;
      request.outputs.push_back(step);
    } else if (option == "--response") {
      OutputStep step{OutputStep::Kind::kResponse};
      ok = ParseResponseKind(arguments, option, step.response);
      request.outputs.push_back(step);
    } else if (option == "--points") {
      std::optional<std::uint32_t> points;
      constexpr const char* kAccepts = "a number of points from 1 to 16777216";
      ok = ParseNumberOption(arguments, option, kAccepts, points);
      // Zero and counts above 16777216 are refused. The number is formatted again for the message;
      // 16 characters hold any 32-bit value.
      if (ok && (*points == 0 || *points > kMaxResponsePoints)) {
        char given[16];
        std::snprintf(given, sizeof given, "%u", *points);
        arguments.Error(option, kAccepts, given);
        ok = false;
      }
      if (ok) request.response.points = *points;
    } else if (option == "--from") {
      std::optional<double> from;
      ok = ParseNumberOption(arguments, option, kHertz, from);
      // `from` is a plain double in the request, so the value is read through a temporary
      // optional.
      if (ok) request.response.from = *from;
    } else if (option == "--to") {
      ok = ParseNumberOption(arguments, option, kHertz, request.response.to);
    } else if (option == "--linear") {
      request.response.linear = true;
    } else {
      std::fprintf(arguments.Err(), "tapsmith: unknown option \"%.*s\" for design; expected one of %s\n",
                   static_cast<int>(option.size()), option.data(), kDesignOptions);
      return kExitUsageError;
    }
    if (!ok) return kExitUsageError;
  }
  // The load options are checked only after the whole line is read, because they may come before
  // or after --load-taps.
  if (request.load) {
    if (!ResolveLoadOptions(loadOptions, *request.load, arguments.Err())) return kExitUsageError;
    // Standard input can be read only once, so "-" for both inputs is refused.
    if (request.importPath && std::strcmp(request.importPath, "-") == 0 && std::strcmp(request.load->path, "-") == 0) {
      std::fprintf(arguments.Err(), "tapsmith: --import - and --load-taps - cannot both read standard input\n");
      return kExitUsageError;
    }
  } else if (loadOptions.any) {
    std::fprintf(arguments.Err(),
                 "tapsmith: --source-format, --array, --separator, --decimal-point and --available need "
                 "--load-taps\n");
    return kExitUsageError;
  }
  // Both ends finite is not enough: the points are spaced over to - from.
  if (request.response.to && !std::isfinite(*request.response.to - request.response.from)) {
    std::fprintf(arguments.Err(), "tapsmith: --to: expected a frequency less than 1.7e308 Hz from --from, got \"%g\"\n",
                 *request.response.to);
    return kExitUsageError;
  }
  return kExitSuccess;
}

// Any word that is "-" or does not begin with '-' names the input; an empty word counts too. Only
// one such word is allowed, and it is required.
int ParseParseTaps(Arguments& arguments, ParseTapsRequest& request) {
  LoadOptions loadOptions;
  while (!arguments.Done()) {
    const char* word = arguments.TakeRaw();
    const std::string_view option = word;
    bool ok = true;
    const ParseOutcome loadOption = ParseLoadOption(arguments, option, loadOptions);
    if (loadOption != ParseOutcome::kNotMine) {
      ok = loadOption == ParseOutcome::kTaken;
    } else if (IsHelp(option)) {
      return kHelpAsked;
    } else if (option == "--data-format") {
      std::uint32_t index = 0;
      ok = ParseDataFormat(arguments, option, index);
      request.load.dataFormat = index;
    } else if (option == "--exponential") {
      request.exponential = true;
    } else if (option == "-" || option.substr(0, 1) != "-") {
      if (request.load.path) {
        std::fprintf(arguments.Err(), "tapsmith: parse-taps: expected one FILE or -, got \"%s\" as well\n", word);
        return kExitUsageError;
      }
      request.load.path = word;
    } else {
      std::fprintf(arguments.Err(), "tapsmith: unknown option \"%s\" for parse-taps; expected one of %s\n", word,
                   kParseTapsOptions);
      return kExitUsageError;
    }
    if (!ok) return kExitUsageError;
  }
  if (!request.load.path) {
    std::fprintf(arguments.Err(), "tapsmith: parse-taps: missing FILE (or - for standard input)\n");
    return kExitUsageError;
  }
  // The load options are settled last, as in ParseDesign, whatever their order on the line.
  return ResolveLoadOptions(loadOptions, request.load, arguments.Err()) ? kExitSuccess : kExitUsageError;
}

// Help text that did not reach its reader (a full disk, a closed pipe) is a failure.
int Flushed(std::FILE* out, std::FILE* err) {
  // Both a failing flush and an earlier write error count as failures. EIO stands in when errno
  // was left at zero.
  if (std::fflush(out) == 0 && !std::ferror(out)) return kExitSuccess;
  std::fprintf(err, "tapsmith: cannot write \"standard output\": %s\n", std::strerror(errno != 0 ? errno : EIO));
  return kExitFileError;
}

}  // namespace

int RunCommandLine(int count, const char* const* arguments, const char* version, std::FILE* out, std::FILE* err) {
  // With no command at all the usage is printed and the run succeeds; that output is not checked
  // by Flushed.
  if (count <= 0) {
    PrintUsage(out);
    return kExitSuccess;
  }
  const std::string_view command = arguments[0];
  // The command word is skipped, so each parser sees only its own options.
  Arguments rest(count - 1, arguments + 1, err);
  if (command == "--help" || command == "-h") {
    PrintHelp(out);
    return Flushed(out, err);
  }
  if (command == "--version") {
    std::fprintf(out, "tapsmith %s\n", version);
    return Flushed(out, err);
  }
  if (command == "design") {
    DesignRequest request;
    const int status = ParseDesign(rest, request);
    if (status == kHelpAsked) {
      PrintDesignHelp(out);
      return Flushed(out, err);
    }
    // A usage error is returned as it is; only a clean parse runs the design.
    return status != kExitSuccess ? status : RunDesign(request, out, err);
  }
  if (command == "parse-taps") {
    ParseTapsRequest request;
    const int status = ParseParseTaps(rest, request);
    if (status == kHelpAsked) {
      PrintParseTapsHelp(out);
      return Flushed(out, err);
    }
    return status != kExitSuccess ? status : RunParseTaps(request, out, err);
  }
  // Anything else is an unknown command, reported with the word as typed.
  std::fprintf(err, "tapsmith: unknown command \"%s\"; expected design, parse-taps, --help or --version\n",
               arguments[0]);
  return kExitUsageError;
}

}  // namespace tapsmith
