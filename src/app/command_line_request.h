// What one command line asks for, once every word has been checked, and the
// steps that carry it out. Nothing is done before the whole line is known to
// be valid, so a usage error never leaves half the outputs written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "exchange/taps_parser.h"
#include "model/filter_session.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

enum class ResponseKind { kModule, kPhase, kAliasing, kTime };

struct OutputStep {
  enum class Kind { kPrintSpec, kPrintTaps, kExponential, kSaveTaps, kExport, kResponse };
  Kind kind;
  const char* path = nullptr;  // "-" is standard output
  std::uint32_t formatIndex = 0;
  ResponseKind response = ResponseKind::kModule;
};

struct ResponseOptions {
  std::uint32_t points = 1024;
  double from = 0;
  std::optional<double> to;  // fs/2 unless given
  bool linear = false;
};

struct LoadRequest {
  const char* path = nullptr;  // "-" is standard input
  TapsParseSettings settings{kTapsSourceAuto};
  const char* arrayName = nullptr;          // Auto: the sequence to take; the largest unless given
  std::optional<std::uint32_t> dataFormat;  // the parser's suggestion unless given
};

struct DesignRequest {
  const char* importPath = nullptr;  // "-" is standard input
  std::optional<std::uint32_t> shapeIndex;
  std::optional<std::uint32_t> windowIndex;
  std::optional<std::uint32_t> firSize;
  std::optional<std::uint32_t> decimation;
  std::optional<double> samplingRate;
  std::optional<double> lowerCutoff;
  std::optional<double> upperCutoff;
  std::optional<double> ramp;
  std::optional<double> gain;
  std::optional<double> gainDecibels;  // the later of --gain and --gain-db wins
  std::optional<std::uint32_t> dataFormat;
  std::optional<LoadRequest> load;
  ZoneVector<OutputStep> outputs;
  ResponseOptions response;
};

struct ParseTapsRequest {
  LoadRequest load;
  bool exponential = false;
};

// Each returns an exit status and writes its messages to `err`.
int RunDesign(const DesignRequest& request, std::FILE* out, std::FILE* err);
int RunParseTaps(const ParseTapsRequest& request, std::FILE* out, std::FILE* err);

}  // namespace tapsmith
