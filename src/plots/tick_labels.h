// Axis arithmetic of the plots, free of windows: the tick label formatter with
// its SI prefixes, the automatic steps, the ticks of a range and where their
// labels go. All values are in axis units (Hz, dB, degrees, taps ...), all
// positions in pixels.
#pragma once

#include <cstdint>

#include "runtime/text_string.h"

namespace tapsmith {

// The exponent d of a step s: floor(log10 s), lowered by one when d > 0 and s
// is not a multiple of 10^d (2500 gives 2, 5000 gives 3, 0.25 gives -1).
// 0 for a step of 0 or one that is not finite.
int32_t StepExponent(double step);

// Formats the tick label of `value` into `out` (replacing its text) and returns
// it. `format` takes three arguments in this order: a precision (int), the
// value (double) and an SI prefix (const char*), as in "%.*lf%sHz".
//   reference  the larger magnitude of the axis ends; it chooses the prefix;
//   si         scale the value by an SI prefix (G, M, k, none, m, µ, n, p);
//   step       the tick step; its exponent sets the precision. 0: precision 6.
// Without SI prefixes the precision is 0 for steps of 10 and above, else -d.
// With them, the prefix is chosen by the reference (exactly 1000 is not yet
// "k") and the precision reduced by the prefix's exponent (never below 0).
const TextString& FormatTickLabel(TextString& out, const char* format, double value, double reference, bool si,
                                  double step);

// A "nice" step at or above raw: p x m with p = 10^floor(log10 raw) and m the
// first of 1, 2, 5 with raw / p < m, else 10. 0 for a raw value that is not
// positive and finite.
double NiceStep(double raw);

// Measures a label's width in pixels (the plot's font).
using LabelMeasure = int32_t (*)(void* context, const char* text);

// The automatic horizontal step for a plot `width` pixels wide showing
// [left, right]: for k = 2, 3, ... the nice step above (right - left) / k is
// taken as soon as k labels as wide as the widest one (-A, A the larger
// magnitude of the ends) would fill more than half the width. 0 for an empty
// or non-finite range or a width below 1.
double AutomaticHorizontalStep(double left, double right, int32_t width, const char* format, bool si,
                               LabelMeasure measure, void* context);

// The automatic vertical step: the nice step above |top - bottom| / n, n half
// the number of text lines that fit in a pane (at least 1).
double AutomaticVerticalStep(double top, double bottom, int32_t paneHeight, int32_t textHeight);

// The ticks of a range [low, high] (low <= high) at multiples of `step`,
// starting at ceil(low / step - 1e-6) * step and continuing by adding the
// step while t <= high, or beyond it when (t - high) * 1e6 <= step, so that a
// tick that rounding puts a hair beyond the end is kept.
class TickWalk {
 public:
  TickWalk(double low, double high, double step);
  bool Done() const { return done_; }
  double Value() const { return value_; }
  void Next();

 private:
  void Check();
  double value_;
  double high_;
  double step_;
  uint32_t count_ = 0;
  bool done_;
};

// The number of divisions of a level axis without a step: trunc(bottom * -0.05)
// in magnitude (a dB axis from -100 gets 5), at least 1 and at most
// `maxDivisions` (at least 1), so that a huge range cannot ask for millions.
uint32_t LevelDivisions(double bottom, uint32_t maxDivisions);

// Left edge of a horizontal tick label `labelWidth` wide centred on tick t of
// a plot `width` pixels wide showing [left, right], relative to the plot's
// left edge: trunc((t - left) * (width - 1) / (right - left)) - labelWidth / 2,
// kept from 2 to width - labelWidth - 2.
int32_t HorizontalLabelLeft(double tick, double left, double right, int32_t width, int32_t labelWidth);

// Top of a vertical tick label in its pane (pane height P, H' = P - 2, text
// height h): H' - trunc((t - bottom) * (H' - 1) / (top - bottom)) - h, 0 when
// negative, else at most H' - h - extraBottom - 1.
int32_t VerticalLabelTop(double tick, double top, double bottom, int32_t paneHeight, int32_t textHeight,
                         int32_t extraBottom);

}  // namespace tapsmith
