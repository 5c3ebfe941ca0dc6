// The response curves as text: one row per point, the frequency (or the tap
// position of the time-domain curve) first, then the curve values.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/command_line_output.h"
#include "design/aliasing_curves.h"
#include "design/response_curve.h"
#include "design/time_domain_curve.h"

namespace tapsmith {
namespace {

// Shortest text that reads back as the same double: frequencies stay exact.
void AppendPosition(TextString& out, double position) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, position);
  out.Append({text, static_cast<std::size_t>(result.ptr - text)});
}

void AppendValue(TextString& out, double value) {
  if (std::isnan(value)) {
    out.Append("\tnan");  // the C library would print the sign of a NaN
    return;
  }
  char text[40];
  const int length = std::snprintf(text, sizeof text, "\t%.9g", value);
  if (length > 0) out.Append({text, static_cast<std::size_t>(length)});
}

void PrintFrequencyResponse(FilterSession& session, bool phase, const ResponseOptions& options, TextString& out) {
  FirFilter& design = session.Design(phase ? kPhaseView : kModuleView);
  ResponseRequest request;
  request.dataFormat = design.DataFormat();
  request.phase = phase;
  request.points = options.points;
  request.minimum = options.from;
  request.maximum = options.to.value_or(design.SamplingRate() / 2.0);
  ResponseCurve curve;
  curve.Update(design, request);
  const double step = (request.maximum - request.minimum) / options.points;
  for (std::uint32_t i = 0; i < curve.Points(); ++i) {
    AppendPosition(out, request.minimum + i * step);
    AppendValue(out, curve.Values()[i]);
    out.AppendChar('\n');
  }
}

// The curves lie on the band-0 axis from 0 to fs/(2K); --from and --to do not
// apply to them.
void PrintAliasing(const FilterSession& session, const ResponseOptions& options, TextString& out) {
  AliasingRequest request;
  request.taps = session.Module().Taps();
  request.tapCount = session.Module().TapCount();
  request.dataFormat = session.Module().DataFormat();
  request.samplingRate = session.Module().SamplingRate();
  request.decimation = session.Fields().aliasingDecimation;
  request.points = options.points;
  request.linear = options.linear;
  AliasingCurves curves;
  curves.Compute(request);
  const double step = curves.Span() / curves.Points();
  for (std::uint32_t i = 0; i < curves.Points(); ++i) {
    AppendPosition(out, i * step);
    for (std::uint32_t c = 0; c < curves.CurveCount(); ++c) AppendValue(out, curves.Curve(c)[i]);
    out.AppendChar('\n');
  }
}

// One row per tap, at its position on the time-domain view's axis.
void PrintTimeDomain(const FilterSession& session, TextString& out) {
  const std::uint32_t count = session.Module().TapCount();
  ZoneVector<float> row(count);
  FillTimeDomainRow(session.Module().Taps(), count, 1, 0, row.data(), count);
  const bool fromZero = MaskHas(session.ShapeMask(), TapsFromZero);
  const double first = fromZero ? 0.0 : -(count - 1.0) / 2.0;
  for (std::uint32_t i = 0; i < count; ++i) {
    AppendPosition(out, first + i);
    AppendValue(out, row[i]);
    out.AppendChar('\n');
  }
}

}  // namespace

void PrintResponse(FilterSession& session, ResponseKind kind, const ResponseOptions& options, std::FILE* out) {
  TextString rows;
  switch (kind) {
    case ResponseKind::kModule: PrintFrequencyResponse(session, false, options, rows); break;
    case ResponseKind::kPhase: PrintFrequencyResponse(session, true, options, rows); break;
    case ResponseKind::kAliasing: PrintAliasing(session, options, rows); break;
    case ResponseKind::kTime: PrintTimeDomain(session, rows); break;
  }
  if (!rows.Empty()) std::fwrite(rows.CStr(), 1, rows.Length(), out);
}

}  // namespace tapsmith
