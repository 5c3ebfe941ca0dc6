// Carrying out "design" and "parse-taps": the specification is built and
// applied as an import is, loaded taps take the loaded-taps path, and the
// outputs run in the order given.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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
  explicit Number(double value) {
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
  }
  char text[32];
};

void ReportReal(std::FILE* err, const char* name, double requested, double result, const char* unit) {
  if (requested == result) return;
  std::fprintf(err, "tapsmith: %s %s%s became %s%s\n", name, Number(requested).text, unit, Number(result).text, unit);
}

void ReportCount(std::FILE* err, const char* name, std::uint32_t requested, std::uint32_t result, const char* unit) {
  if (requested == result) return;
  std::fprintf(err, "tapsmith: %s %u%s became %u%s\n", name, requested, unit, result, unit);
}

void ReportLabel(std::FILE* err, const char* name, const char* requested, const char* result) {
  if (requested[0] == '\0' || std::strcmp(requested, result) == 0) return;
  std::fprintf(err, "tapsmith: %s \"%s\" became \"%s\"\n", name, requested, result);
}

// Every value that a field bounded or a design clamped.
void ReportChanges(std::FILE* err, const FilterSpecification& requested, const FilterSpecification& result,
                   const DesignRequest& request) {
  ReportLabel(err, "filter shape", requested.filterShape, result.filterShape);
  ReportLabel(err, "window function", requested.windowFunction, result.windowFunction);
  ReportCount(err, "FIR size", requested.firSize, result.firSize, " taps");
  ReportCount(err, "decimation", requested.cicDecimation, result.cicDecimation, "");
  ReportReal(err, "sampling rate", requested.samplingRate, result.samplingRate, " Hz");
  ReportReal(err, "lower cut-off", requested.lowerCutoff, result.lowerCutoff, " Hz");
  ReportReal(err, "upper cut-off", requested.upperCutoff, result.upperCutoff, " Hz");
  ReportReal(err, "ramp", requested.ramp, result.ramp, " dB/oct");
  if (request.gainDecibels) {
    ReportReal(err, "gain", *request.gainDecibels, DecibelsFromAmplitude(result.filterAmplitude), " dB");
  } else {
    ReportReal(err, "amplitude", requested.filterAmplitude, result.filterAmplitude, "");
  }
  ReportLabel(err, "data format", requested.dataFormat, result.dataFormat);
}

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

int FileError(std::FILE* err, const char* what, const char* path, int error) {
  std::fprintf(err, "tapsmith: cannot %s \"%s\": %s\n", what, path, std::strerror(error != 0 ? error : EIO));
  return kExitFileError;
}

// The loaded taps: parsed, then put into the designs as the load dialog does.
int LoadTaps(const LoadRequest& load, FilterSession& session, std::FILE* err) {
  ZoneVector<char> text;
  int error = 0;
  if (!ReadInput(load.path, text, error)) return FileError(err, "read", load.path, error);
  TapsLoad taps;
  taps.SetSourceText({text.data(), text.size()});
  taps.Parse(load.settings);
  const std::uint64_t count = taps.Count();
  if (count == 0) {
    std::fprintf(err, "tapsmith: no tap values in \"%s\"; the design is kept\n", load.path);
    return kExitSuccess;
  }
  if (load.dataFormat) taps.SelectDataFormat(*load.dataFormat);
  const auto taken = static_cast<std::uint32_t>(count > 0xFFFFFFFFu ? 0xFFFFFFFFu : count);
  session.LoadTaps(taps.SourceValues().data(), taken, taps.DataFormat());
  if (session.Module().TapCount() != count) {
    std::fprintf(err, "tapsmith: %llu tap values loaded from \"%s\"; the filter uses %u taps\n",
                 static_cast<unsigned long long>(count), load.path, session.Module().TapCount());
  }
  return kExitSuccess;
}

int Export(const char* path, const FilterSession& session, std::FILE* err) {
  errno = 0;
  switch (ExportFilterConfiguration(path, session.Specification())) {
    case ConfigurationFileResult::Done: return kExitSuccess;
    case ConfigurationFileResult::LoadedTapsNotExported:
      std::fprintf(err, "tapsmith: cannot export \"%s\": loaded taps are no design; nothing was written\n", path);
      return kExitFileError;
    default: return FileError(err, "write", path, errno);
  }
}

}  // namespace

int RunDesign(const DesignRequest& request, std::FILE* out, std::FILE* err) {
  FilterSpecification specification = DefaultFilterSpecification;
  if (request.importPath) {
    errno = 0;
    switch (ImportFilterConfiguration(request.importPath, specification)) {
      case ConfigurationFileResult::CannotRead:
        return FileError(err, "read", request.importPath, errno != 0 ? errno : ENOENT);
      case ConfigurationFileResult::NoFilterSection:
        std::fprintf(err, "tapsmith: \"%s\" has no section [%s]; its keys read as missing\n", request.importPath,
                     kConfigurationSection);
        break;
      default: break;
    }
  }
  ApplyOverrides(request, specification);

  FilterSession session;
  session.ApplySpecification(specification);
  // The linear field stops at 9999; a gain given in dB reaches the design as
  // the dB field gives it (80 dB is an amplitude of 10000).
  if (request.gainDecibels) session.ChangeGainDecibels(*request.gainDecibels);
  ReportChanges(err, specification, session.Specification(), request);

  if (request.load) {
    const int status = LoadTaps(*request.load, session, err);
    if (status != kExitSuccess) return status;
  }

  for (const OutputStep& step : request.outputs) {
    int status = kExitSuccess;
    switch (step.kind) {
      case OutputStep::Kind::kPrintSpec: PrintSpecification(session.Specification(), out); break;
      case OutputStep::Kind::kPrintTaps: PrintTaps(session, out); break;
      case OutputStep::Kind::kExponential: session.SetExponential(true); break;
      case OutputStep::Kind::kSaveTaps: {
        const TapsExportOptions options{session.Exponential(), session.Module().DataFormat()};
        TextString reason;
        if (!SaveTapsAtomically(step.path, step.formatIndex, session.Module().Taps(), session.Module().TapCount(),
                                options, reason)) {
          std::fprintf(err, "tapsmith: cannot write \"%s\": %s\n", step.path, reason.CStr());
          status = kExitFileError;
        }
        break;
      }
      case OutputStep::Kind::kExport: status = Export(step.path, session, err); break;
      case OutputStep::Kind::kResponse: PrintResponse(session, step.response, request.response, out); break;
    }
    if (status != kExitSuccess) return status;
  }
  if (std::fflush(out) != 0 || std::ferror(out)) return FileError(err, "write", "standard output", errno);
  return kExitSuccess;
}

int RunParseTaps(const ParseTapsRequest& request, std::FILE* out, std::FILE* err) {
  ZoneVector<char> text;
  int error = 0;
  if (!ReadInput(request.load.path, text, error)) return FileError(err, "read", request.load.path, error);
  TapsLoad taps;
  taps.SetSourceText({text.data(), text.size()});
  taps.Parse(request.load.settings);
  if (request.load.dataFormat) taps.SelectDataFormat(*request.load.dataFormat);

  const char* numberFormat = request.exponential ? "%.6le" : "%.8lf";
  TextString lines;
  AppendFormatted(lines, "suggested: %s\n", DataFormatLabel(taps.SuggestedDataFormat()));
  for (std::uint64_t i = 0; i < taps.Count(); ++i) {
    AppendTapsIndexText(lines, i);
    lines.AppendChar('\t');
    AppendTapsInternalText(lines, taps.InternalValues()[i], numberFormat);
    lines.AppendChar('\t');
    AppendTapsSourceText(lines, taps.SourceValues()[i], taps.DataFormat(), numberFormat);
    lines.AppendChar('\n');
  }
  if (std::fwrite(lines.Data(), 1, lines.Length(), out) != lines.Length() || std::fflush(out) != 0) {
    return FileError(err, "write", "standard output", errno);
  }
  return kExitSuccess;
}

}  // namespace tapsmith
