// Carrying out "design" and "parse-taps": the specification is built and
// applied as an import is, loaded taps take the loaded-taps path, and the
// outputs run in the order given.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/command_line.h"
#include "app/command_line_output.h"
#include "app/command_line_request.h"
#include "exchange/taps_load.h"
#include "exchange/taps_table.h"
#include "model/configuration_file.h"
#include "model/filter_session.h"
#include "runtime/file_object.h"

namespace tapsmith {
namespace {

// Shortest text that reads back as the same double.
struct Number {
  // With no precision argument std::to_chars writes the shortest text that reads back as the same
  // double, and the end is one byte short of the buffer so the terminating zero always fits after
  // the digits.
  explicit Number(double value) {
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
  }
  char text[32];
};

// Silent when the two values compare equal; a NaN never equals itself, so a NaN request is always
// reported. For example, a ramp of 7 with a result of 6 prints "tapsmith: ramp 7 dB/oct became 6
// dB/oct".
void ReportReal(std::FILE* err, const char* name, double requested, double result, const char* unit) {
  if (requested == result) return;
  std::fprintf(err, "tapsmith: %s %s%s became %s%s\n", name, Number(requested).text, unit, Number(result).text, unit);
}

// Same as ReportReal for whole numbers; the unit is appended straight after each number, so it
// carries its own leading space.
void ReportCount(std::FILE* err, const char* name, std::uint32_t requested, std::uint32_t result, const char* unit) {
  if (requested == result) return;
  std::fprintf(err, "tapsmith: %s %u%s became %u%s\n", name, requested, unit, result, unit);
}

// An empty requested label is never reported, whatever the result is; otherwise the labels are
// compared as C strings.
void ReportLabel(std::FILE* err, const char* name, const char* requested, const char* result) {
  if (requested[0] == '\0' || std::strcmp(requested, result) == 0) return;
  std::fprintf(err, "tapsmith: %s \"%s\" became \"%s\"\n", name, requested, result);
}

// Every value that a field bounded or a design clamped.
void ReportChanges(std::FILE* err, const FilterSpecification& requested, const FilterSpecification& result,
                   const DesignRequest& request) {
  // Each check is silent unless the session changed the value, so a run that needs no bounding
  // writes nothing here.
  ReportLabel(err, "filter shape", requested.filterShape, result.filterShape);
  ReportLabel(err, "window function", requested.windowFunction, result.windowFunction);
  ReportCount(err, "FIR size", requested.firSize, result.firSize, " taps");
  ReportCount(err, "decimation", requested.cicDecimation, result.cicDecimation, "");
  ReportReal(err, "sampling rate", requested.samplingRate, result.samplingRate, " Hz");
  ReportReal(err, "lower cut-off", requested.lowerCutoff, result.lowerCutoff, " Hz");
  ReportReal(err, "upper cut-off", requested.upperCutoff, result.upperCutoff, " Hz");
  ReportReal(err, "ramp", requested.ramp, result.ramp, " dB/oct");
  // When the gain was given in dB, the report compares in dB against the session's amplitude
  // converted back, so the user sees the unit they typed rather than the derived linear amplitude.
  if (request.gainDecibels) {
    ReportReal(err, "gain", *request.gainDecibels, DecibelsFromAmplitude(result.filterAmplitude), " dB");
  } else {
    ReportReal(err, "amplitude", requested.filterAmplitude, result.filterAmplitude, "");
  }
  ReportLabel(err, "data format", requested.dataFormat, result.dataFormat);
}

// Only options that were given replace imported or default values. A linear gain is applied before
// a dB gain, so when both are present the dB value wins.
void ApplyOverrides(const DesignRequest& request, FilterSpecification& specification) {
  if (request.shapeIndex) CopyLabel(specification.filterShape, ShapeEntry(*request.shapeIndex).label);
  if (request.windowIndex) CopyLabel(specification.windowFunction, WindowEntry(*request.windowIndex).label);
  if (request.firSize) specification.firSize = *request.firSize;
  if (request.decimation) specification.cicDecimation = *request.decimation;
  if (request.samplingRate) specification.samplingRate = *request.samplingRate;
  if (request.lowerCutoff) specification.lowerCutoff = *request.lowerCutoff;
  if (request.upperCutoff) specification.upperCutoff = *request.upperCutoff;
  if (request.ramp) specification.ramp = *request.ramp;
  if (request.gain) specification.filterAmplitude = *request.gain;
  if (request.gainDecibels) specification.filterAmplitude = AmplitudeFromDecibels(*request.gainDecibels);
  if (request.dataFormat) CopyLabel(specification.dataFormat, DataFormatLabel(*request.dataFormat));
}

// A configuration file is a few hundred bytes; a stream beyond this is not one.
constexpr std::size_t kMaxConfigurationBytes = 16u << 20;

// "-" names standard output when `output` is true, and standard input otherwise; any other path is
// shown as given.
const char* DisplayName(const char* path, bool output) {
  if (std::strcmp(path, "-") != 0) return path;
  return output ? "standard output" : "standard input";
}

// An error number of zero is replaced by EIO so the message always gives a reason. It returns
// kExitFileError so callers can return its result directly.
int FileError(std::FILE* err, const char* what, const char* path, int error) {
  std::fprintf(err, "tapsmith: cannot %s \"%s\": %s\n", what, path, std::strerror(error != 0 ? error : EIO));
  return kExitFileError;
}

// What the Auto format read, compiler-style: "file:line: severity: text".
void ReportAutoReading(std::FILE* err, const char* path, const TapsAutoReading& reading) {
  // The severity enum is used as an index, so its values must stay in the order note, warning,
  // error.
  static const char* const kSeverities[] = {"note", "warning", "error"};
  const char* name = DisplayName(path, false);
  for (const TapsAutoMessage& message : reading.messages) {
    const char* severity = kSeverities[static_cast<int>(message.severity)];
    // A line of zero means the message belongs to no particular line, and the "file:line:" form is
    // dropped.
    if (message.line != 0) {
      std::fprintf(err, "tapsmith: %s:%u: %s: %s\n", name, message.line, severity, message.text.CStr());
    } else {
      std::fprintf(err, "tapsmith: %s: %s: %s\n", name, severity, message.text.CStr());
    }
  }
}

// Reads and parses the taps as the load dialog does; false (with the reason
// written) when the file cannot be read or its values are not all numbers.
int ReadTaps(const LoadRequest& load, TapsLoad& taps, std::FILE* err) {
  // It returns an exit status. The array is selected before Parse so that parsing uses it, and the
  // data format is selected after Parse so that it replaces the one the parse suggests. The
  // messages are written before the failure check, so a failed read still explains itself.
  ZoneVector<char> text;
  int error = 0;
  if (!ReadInput(load.path, text, error)) return FileError(err, "read", DisplayName(load.path, false), error);
  taps.SetSourceText({text.data(), text.size()});
  if (load.arrayName) taps.SelectArray(load.arrayName);
  taps.Parse(load.settings);
  ReportAutoReading(err, load.path, taps.AutoReading());
  if (taps.AutoReading().Failed()) return kExitFileError;
  if (load.dataFormat) taps.SelectDataFormat(*load.dataFormat);
  return kExitSuccess;
}

// The loaded taps: parsed, then put into the designs as the load dialog does.
// `designFormat` is the --data-format given before --load-taps, if any.
int LoadTaps(const LoadRequest& load, std::optional<std::uint32_t> designFormat, FilterSession& session,
             std::FILE* err) {
  TapsLoad taps;
  const int status = ReadTaps(load, taps, err);
  if (status != kExitSuccess) return status;
  const std::uint64_t count = taps.Count();
  // A file with no values is not an error: the designed taps stay and the run continues with
  // status 0.
  if (count == 0) {
    std::fprintf(err, "tapsmith: no tap values in \"%s\"; the design is kept\n", DisplayName(load.path, false));
    return kExitSuccess;
  }
  // The warning is given only when a design format was requested, no format was given for the
  // load, and the loaded taps use a different one.
  if (designFormat && !load.dataFormat && taps.DataFormat() != *designFormat) {
    std::fprintf(err,
                 "tapsmith: data format \"%s\" became \"%s\", the format the loaded taps suggest (a --data-format "
                 "after --load-taps takes them in another)\n",
                 DataFormatLabel(*designFormat), DataFormatLabel(taps.DataFormat()));
  }
  // The count is capped to 32 bits, so 5,000,000,000 values are passed as 4294967295.
  const auto taken = static_cast<std::uint32_t>(count > 0xFFFFFFFFu ? 0xFFFFFFFFu : count);
  session.LoadTaps(taps.SourceValues().data(), taken, taps.DataFormat());
  // The session may take fewer taps than were loaded, so the two counts are reported whenever they
  // differ.
  if (session.Module().TapCount() != count) {
    std::fprintf(err, "tapsmith: %llu tap values loaded from \"%s\"; the filter uses %u taps\n",
                 static_cast<unsigned long long>(count), DisplayName(load.path, false), session.Module().TapCount());
  }
  return kExitSuccess;
}

// The configuration layer maps files, so standard input, a pipe or a device
// is read as a stream into a private copy first; a socket is refused.
int Import(const char* path, FilterSpecification& specification, std::FILE* err) {
  const char* name = DisplayName(path, false);
  struct stat info;
  // Only a named path is checked. If stat fails, the path falls through to the read below, which
  // reports the reason.
  if (std::strcmp(path, "-") != 0 && ::stat(path, &info) == 0 && S_ISSOCK(info.st_mode)) {
    std::fprintf(err, "tapsmith: cannot read \"%s\": a socket is not a configuration file\n", name);
    return kExitFileError;
  }
  // The scratch folder lives until the function returns, so the copy still exists while
  // ImportFilterConfiguration reads it.
  ScratchFolder scratch;
  const char* readFrom = path;
  if (IsStream(path)) {
    ZoneVector<char> bytes;
    int error = 0;
    // Reading stops at kMaxConfigurationBytes, which is 16 << 20 = 16,777,216 bytes.
    if (!ReadInput(path, bytes, error, kMaxConfigurationBytes)) return FileError(err, "read", name, error);
    readFrom = scratch.PathOf("import.flt");
    std::FILE* copy = readFrom ? std::fopen(readFrom, "wb") : nullptr;
    const bool kept = copy && std::fwrite(bytes.data(), 1, bytes.size(), copy) == bytes.size();
    // Short-circuiting means fclose runs only on an opened file. A failed open, close or short
    // write is reported with the current errno.
    if (!copy || std::fclose(copy) != 0 || !kept) return FileError(err, "read", name, errno);
  }
  // errno is cleared so that a value left over from earlier calls is not reported; if the import
  // sets none, ENOENT is used instead.
  errno = 0;
  switch (ImportFilterConfiguration(readFrom, specification)) {
    case ConfigurationFileResult::CannotRead: return FileError(err, "read", name, errno != 0 ? errno : ENOENT);
    // A missing section is only a warning. The import still returns status 0, and the missing keys
    // keep the values from DefaultFilterSpecification.
    case ConfigurationFileResult::NoFilterSection:
      std::fprintf(err, "tapsmith: \"%s\" has no section [%s]; its keys read as missing\n", name,
                   kConfigurationSection);
      break;
    default: break;
  }
  return kExitSuccess;
}

// `name` is kept separate from `path` so that an export through a scratch file reports "standard
// output" instead of the scratch path.
int Export(const char* path, const char* name, const FilterSession& session, std::FILE* err) {
  errno = 0;
  switch (ExportFilterConfiguration(path, session.Specification())) {
    case ConfigurationFileResult::Done: return kExitSuccess;
    case ConfigurationFileResult::LoadedTapsNotExported:
      std::fprintf(err, "tapsmith: cannot export \"%s\": loaded taps are no design; nothing was written\n", name);
      return kExitFileError;
    default: return FileError(err, "write", name, errno);
  }
}

// "--export -": the configuration is written to a private file, then copied
// to standard output.
int ExportToStream(const FilterSession& session, std::FILE* out, std::FILE* err) {
  // The scratch folder must outlive both the export and the read-back below, so it is declared
  // first.
  ScratchFolder scratch;
  const char* path = scratch.PathOf("export.flt");
  if (!path) return FileError(err, "write", "standard output", errno);
  const int status = Export(path, "standard output", session, err);
  if (status != kExitSuccess) return status;
  ZoneVector<char> bytes;
  int error = 0;
  if (!ReadInput(path, bytes, error)) return FileError(err, "write", "standard output", error);
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    return FileError(err, "write", "standard output", errno);
  }
  return kExitSuccess;
}

// The options take the session's exponential state at the time of this step, so an --exponential
// step affects only the outputs after it.
int SaveTaps(const OutputStep& step, const FilterSession& session, std::FILE* out, std::FILE* err) {
  const TapsExportOptions options{session.Exponential(), session.Module().DataFormat()};
  if (std::strcmp(step.path, "-") == 0) {
    if (!WriteTapsToStream(out, step.formatIndex, session.Module().Taps(), session.Module().TapCount(), options)) {
      return FileError(err, "write", "standard output", errno);
    }
    return kExitSuccess;
  }
  TextString reason;
  if (!SaveTapsAtomically(step.path, step.formatIndex, session.Module().Taps(), session.Module().TapCount(), options,
                          reason)) {
    std::fprintf(err, "tapsmith: cannot write \"%s\": %s\n", step.path, reason.CStr());
    return kExitFileError;
  }
  return kExitSuccess;
}

// An --exponential step alone writes nothing; any other output step counts as output.
bool WritesOutput(const DesignRequest& request) {
  for (const OutputStep& step : request.outputs) {
    if (step.kind != OutputStep::Kind::kExponential) return true;
  }
  return false;
}

}  // namespace

int RunDesign(const DesignRequest& request, std::FILE* out, std::FILE* err) {
  // The order of steps is: defaults, then the import, overrides, session bounds, a dB gain, the
  // report of changes, loaded taps, and finally the outputs.
  FilterSpecification specification = DefaultFilterSpecification;
  if (request.importPath) {
    const int status = Import(request.importPath, specification, err);
    if (status != kExitSuccess) return status;
  }
  ApplyOverrides(request, specification);

  FilterSession session;
  session.ApplySpecification(specification);
  // The linear field stops at 9999; a gain given in dB reaches the design as
  // the dB field gives it (80 dB is an amplitude of 10000).
  if (request.gainDecibels) session.ChangeGainDecibels(*request.gainDecibels);
  // The specification before the session is compared with the session's result, so this reports
  // every value the session bounded, including the dB gain set just above.
  ReportChanges(err, specification, session.Specification(), request);

  if (request.load) {
    // The design's --data-format is passed so that LoadTaps can warn when the loaded taps replace
    // it.
    const int status = LoadTaps(*request.load, request.dataFormat, session, err);
    if (status != kExitSuccess) return status;
  }

  // Outputs run in the order given, and the first failing one ends the run, so later outputs are
  // not written.
  for (const OutputStep& step : request.outputs) {
    int status = kExitSuccess;
    switch (step.kind) {
      case OutputStep::Kind::kPrintSpec: PrintSpecification(session.Specification(), out); break;
      case OutputStep::Kind::kPrintTaps: PrintTaps(session, out); break;
      case OutputStep::Kind::kExponential: session.SetExponential(true); break;
      case OutputStep::Kind::kSaveTaps: status = SaveTaps(step, session, out, err); break;
      case OutputStep::Kind::kExport:
        status = std::strcmp(step.path, "-") == 0 ? ExportToStream(session, out, err)
                                                  : Export(step.path, step.path, session, err);
        break;
      case OutputStep::Kind::kResponse: PrintResponse(session, step.response, request.response, out); break;
    }
    if (status != kExitSuccess) return status;
  }
  // A design with nothing to write shows its taps.
  if (!WritesOutput(request)) PrintTaps(session, out);
  // The flush and the ferror check catch write failures from the printing steps, which return no
  // status of their own.
  if (std::fflush(out) != 0 || std::ferror(out)) return FileError(err, "write", "standard output", errno);
  return kExitSuccess;
}

int RunParseTaps(const ParseTapsRequest& request, std::FILE* out, std::FILE* err) {
  TapsLoad taps;
  const int status = ReadTaps(request.load, taps, err);
  if (status != kExitSuccess) return status;

  // Exponential form uses six digits after the point; fixed form uses eight.
  const char* numberFormat = request.exponential ? "%.6le" : "%.8lf";
  TextString lines;
  // A "suggested:" header comes first, then one line per tap giving the index, the internal value
  // and the source value, separated by tabs.
  AppendFormatted(lines, "suggested: %s\n", DataFormatLabel(taps.SuggestedDataFormat()));
  for (std::uint64_t i = 0; i < taps.Count(); ++i) {
    AppendTapsIndexText(lines, i);
    lines.AppendChar('\t');
    AppendTapsInternalText(lines, taps.InternalValues()[i], numberFormat);
    lines.AppendChar('\t');
    AppendTapsSourceText(lines, taps.SourceValues()[i], taps.DataFormat(), numberFormat);
    lines.AppendChar('\n');
  }
  // All the lines are built first and written with a single fwrite, so a read failure above leaves
  // nothing on standard output.
  if (std::fwrite(lines.Data(), 1, lines.Length(), out) != lines.Length() || std::fflush(out) != 0) {
    return FileError(err, "write", "standard output", errno);
  }
  return kExitSuccess;
}

}  // namespace tapsmith
