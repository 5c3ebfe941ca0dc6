/*
 * Tests FilterSession, which keeps two filter designs (the module and phase views), a set of edit
 * fields and a stored specification record in step, and asks an observer to refresh parts of the
 * window. Each test drives the session through its handlers, or through ApplySpecification for a
 * whole record. It then checks that both designs, the fields and the record agree, and counts the
 * observer calls the change produced. Several tests attach the RecordingObserver only after setup,
 * so that only the handler under test is counted. The helpers copy taps into vectors, so designs
 * and before/after states compare by value.
 */
#include "model/filter_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/filter_specification.h"

namespace tapsmith {
namespace {

// Counts what the session asks the window to refresh.
struct RecordingObserver : FilterSessionObserver {
  // Counters are indexed by the view value; the two-element array matches the two views the tests
  // pass, kModuleView and kPhaseView.
  void FrequencyViewChanged(SessionView view) override { ++viewChanges[view]; }
  void TimeDomainChanged() override { ++timeDomain; }
  void TapsGridChanged() override { ++tapsGrid; }
  void AliasingChanged() override { ++aliasing; }
  // Only the latest layout is kept: its tap count and whether the taps are numbered from 0 rather
  // than centred.
  void TapsViewsLaidOut(std::uint32_t count, bool fromZero) override {
    laidOutCount = count;
    laidOutFromZero = fromZero;
  }
  // Overwritten on each call, so it holds the group mask from the latest notification.
  void GroupsEnabled(std::uint32_t groups) override { enabledGroups = groups; }
  void FirSizeStepChanged(std::uint32_t step) override { firSizeStep = step; }
  void ShapeRefused() override { ++refusals; }
  void Reset() { *this = RecordingObserver(); }

  int viewChanges[2] = {0, 0};
  int timeDomain = 0;
  int tapsGrid = 0;
  int aliasing = 0;
  std::uint32_t laidOutCount = 0;
  bool laidOutFromZero = false;
  std::uint32_t enabledGroups = 0;
  std::uint32_t firSizeStep = 0;
  int refusals = 0;
};

// Copies the range [Taps(), Taps() + TapCount()) so that two designs or two moments compare
// element by element with EXPECT_EQ.
std::vector<double> Taps(const FirFilter& design) {
  return {design.Taps(), design.Taps() + design.TapCount()};
}

// Starts from DefaultFilterSpecification so that only the shape and tap count differ from the
// defaults; the default of 31 matches the default record.
FilterSpecification Specification(const char* shape, std::uint32_t firSize = 31) {
  FilterSpecification specification = DefaultFilterSpecification;
  CopyLabel(specification.filterShape, shape);
  specification.firSize = firSize;
  return specification;
}

// Gives the shape's position in FilterShapeTable; an unknown label would give 0, the "None" entry.
std::uint32_t ShapeIndex(const char* label) { return ResolveShapeLabel(label); }

// Both designs must always hold the same taps.
void ExpectDesignsAgree(const FilterSession& session) {
  // Each handler must redesign both views, so this holds after every change.
  EXPECT_EQ(Taps(session.Design(kModuleView)), Taps(session.Design(kPhaseView)));
}

TEST(FilterSession, StartsWithTheDefaultSpecification) {
  FilterSession session;
  const FilterSpecification& record = session.Specification();
  EXPECT_STREQ(record.filterShape, "Low-pass");
  EXPECT_STREQ(record.windowFunction, "Blackman (\xCE\xB1=0.16)");
  EXPECT_EQ(record.firSize, 31u);
  EXPECT_EQ(record.samplingRate, 8000.0);
  EXPECT_EQ(record.lowerCutoff, 300.0);
  EXPECT_EQ(record.upperCutoff, 3000.0);
  // The default record's data format is empty (see the specification test), so the session writes
  // back the label of the first data-format entry.
  EXPECT_STREQ(record.dataFormat, "Floating point");
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Module().Shape(), static_cast<std::uint32_t>(kShapeLowPass));
  EXPECT_EQ(session.Module().UpperCutoff(), 3000.0f);
  ExpectDesignsAgree(session);
}

// Every unknown label resolves to index 0, and the record is rewritten with that entry's label
// rather than keeping the text it was given.
TEST(FilterSession, UnknownLabelsResolveToTheFirstEntries) {
  FilterSession session;
  FilterSpecification specification = Specification("Lowpass");
  CopyLabel(specification.windowFunction, "Kaiser");
  CopyLabel(specification.dataFormat, "");
  session.ApplySpecification(specification);
  EXPECT_STREQ(session.Specification().filterShape, "None");
  EXPECT_STREQ(session.Specification().windowFunction, "Rectangular");
  EXPECT_STREQ(session.Specification().dataFormat, "Floating point");
  EXPECT_EQ(session.Module().Shape(), static_cast<std::uint32_t>(kShapeNone));

  // A configuration with every key missing: empty texts and zero counts,
  // which the fields bound to their minimums.
  FilterSpecification empty = DefaultFilterSpecification;
  CopyLabel(empty.filterShape, "");
  CopyLabel(empty.windowFunction, "");
  empty.firSize = 0;
  empty.cicDecimation = 0;
  session.ApplySpecification(empty);
  EXPECT_STREQ(session.Specification().filterShape, "None");
  EXPECT_STREQ(session.Specification().windowFunction, "Rectangular");
  // Both counts are raised to the field minimum of 2, and the design takes the bounded tap count.
  EXPECT_EQ(session.Specification().firSize, 2u);
  EXPECT_EQ(session.Specification().cicDecimation, 2u);
  EXPECT_EQ(session.Module().TapCount(), 2u);
}

// SelectShape returns false for the loaded-taps entry and sends ShapeRefused once. The shape
// field, the record, the taps and both views keep their earlier state.
TEST(FilterSession, PickingLoadedTapsByHandIsRefusedAndChangesNothing) {
  FilterSession session;
  RecordingObserver observer;
  session.SetObserver(&observer);
  const std::vector<double> before = Taps(session.Module());
  EXPECT_FALSE(session.SelectShape(ShapeIndex("User-defined / Loaded taps")));
  EXPECT_EQ(observer.refusals, 1);
  EXPECT_EQ(session.Fields().shapeIndex, ShapeIndex("Low-pass"));
  EXPECT_STREQ(session.Specification().filterShape, "Low-pass");
  EXPECT_EQ(Taps(session.Module()), before);
  EXPECT_EQ(observer.viewChanges[kModuleView], 0);
  // The refusal text is pinned byte for byte, including its embedded line break.
  EXPECT_STREQ(kShapeRefusedText,
               "User-defined filter shape is provided only for\nstudying the characteristics of loaded taps!");
}

// The same shape coming from a record is taken without a refusal; only the sampling-rate and
// data-format groups are left enabled.
TEST(FilterSession, ImportedLoadedTapsShapeIsAcceptedSilently) {
  FilterSession session;
  RecordingObserver observer;
  session.SetObserver(&observer);
  session.ApplySpecification(Specification("User-defined / Loaded taps"));
  EXPECT_EQ(observer.refusals, 0);
  EXPECT_EQ(session.Module().Shape(), static_cast<std::uint32_t>(kShapeLoadedTaps));
  EXPECT_STREQ(session.Specification().filterShape, "User-defined / Loaded taps");
  EXPECT_EQ(observer.enabledGroups, static_cast<std::uint32_t>(kGroupSamplingRate | kGroupDataFormat));
}

// Worked trace with fs = 8000: upper 200 forces lower to 199; upper 5000 is cut to 4000; lower
// 4000 becomes 3999; upper 3000 then pushes lower from 3999 to 2999.
TEST(FilterSession, CutoffClampingThroughTheHandlers) {
  FilterSession session;
  // Upper below the lower: the designs' lower cut-off goes 1 Hz below it.
  session.ChangeUpperCutoff(200);
  EXPECT_EQ(session.Module().UpperCutoff(), 200.0f);
  EXPECT_EQ(session.Module().LowerCutoff(), 199.0f);
  EXPECT_EQ(session.Design(kPhaseView).LowerCutoff(), 199.0f);
  // After a user edit the other field and the record follow the design, so
  // storing and re-applying gives back the same filter.
  EXPECT_EQ(session.Fields().lowerCutoff, 199.0);
  EXPECT_EQ(session.Specification().lowerCutoff, 199.0);

  session.ChangeUpperCutoff(5000);  // above fs/2 = 4000
  EXPECT_EQ(session.Fields().upperCutoff, 4000.0);
  EXPECT_EQ(session.Specification().upperCutoff, 4000.0);
  session.ChangeLowerCutoff(4000);  // not below fs/2
  EXPECT_EQ(session.Fields().lowerCutoff, 3999.0);
  EXPECT_EQ(session.Module().UpperCutoff(), 4000.0f);
  // The new upper cut-off lies below the current lower one of 3999, so the lower one drops to 1 Hz
  // under it.
  session.ChangeUpperCutoff(3000);
  EXPECT_EQ(session.Module().LowerCutoff(), 2999.0f);

  FilterSession rate;
  // Lowering the rate clamps the existing upper cut-off in both designs and in its field, not only
  // in the next edit.
  rate.ChangeSamplingRate(4000);  // fs/2 = 2000 is below the upper cut-off 3000
  EXPECT_EQ(rate.Module().UpperCutoff(), 2000.0f);
  EXPECT_EQ(rate.Design(kPhaseView).UpperCutoff(), 2000.0f);
  EXPECT_EQ(rate.Fields().upperCutoff, 2000.0);

  rate.ChangeSamplingRate(1234.567);  // stored as the nearest single-precision value
  EXPECT_EQ(rate.Fields().samplingRate, static_cast<double>(1234.567f));
  EXPECT_EQ(rate.Specification().samplingRate, static_cast<double>(1234.567f));
  // Shows that the record keeps the float-rounded rate, not the typed double.
  EXPECT_NE(rate.Specification().samplingRate, 1234.567);
}

// Applying a whole specification runs the sampling rate first, then the
// upper cut-off, then the lower one, each from the value its field was given;
// each case below comes out differently under any other order.
TEST(FilterSession, ApplyingASpecificationKeepsTheStoredFrequencies) {
  // Each case sets a prior design through the handlers, then applies a band-pass record over it.
  struct Case {
    const char* what;
    double priorUpper, priorLower;  // the design the specification is applied over
    double samplingRate, upper, lower;
    double expectedUpper, expectedLower;
  } cases[] = {
      // Cut-offs before the sampling rate would be clamped to the old fs/2.
      {"a higher sampling rate", 3000, 300, 48000, 20000, 10000, 20000, 10000},
      // The upper handler moves the design's lower cut-off to 999 Hz; the
      // lower handler must still find 300 in its field.
      {"a band below the old lower cut-off", 3900, 3500, 8000, 1000, 300, 1000, 300},
      // A stored lower cut-off above the upper one: the lower handler has the
      // last word and pushes the upper cut-off 1 Hz above it.
      {"crossed cut-offs", 3000, 300, 8000, 2000, 3000, 3001, 3000},
  };
  for (const Case& c : cases) {
    FilterSession session;
    session.ChangeUpperCutoff(c.priorUpper);
    session.ChangeLowerCutoff(c.priorLower);
    // Guards the setup: if the prior lower cut-off had been clamped, the case would not test what
    // it claims.
    ASSERT_EQ(session.Module().LowerCutoff(), static_cast<float>(c.priorLower));
    FilterSpecification specification = Specification("Band-pass");
    specification.samplingRate = c.samplingRate;
    specification.upperCutoff = c.upper;
    specification.lowerCutoff = c.lower;
    session.ApplySpecification(specification);
    for (const SessionView view : {kModuleView, kPhaseView}) {
      // Exact comparison works because 48000 and 8000 are exact in single precision.
      EXPECT_EQ(session.Design(view).SamplingRate(), c.samplingRate) << c.what;
      EXPECT_EQ(session.Design(view).UpperCutoff(), c.expectedUpper) << c.what;
      EXPECT_EQ(session.Design(view).LowerCutoff(), c.expectedLower) << c.what;
    }
    EXPECT_EQ(session.Fields().upperCutoff, c.expectedUpper) << c.what;
    EXPECT_EQ(session.Fields().lowerCutoff, c.expectedLower) << c.what;
    EXPECT_EQ(session.Specification().samplingRate, c.samplingRate) << c.what;
    EXPECT_EQ(session.Specification().upperCutoff, c.expectedUpper) << c.what;
    EXPECT_EQ(session.Specification().lowerCutoff, c.expectedLower) << c.what;
  }
}

// Only low-pass and band-pass taps change with the ramp, but every shape still stores the ramp in
// the record and refreshes the time-domain and aliasing views.
TEST(FilterSession, RampRedesignsOnlyLowPassAndBandPass) {
  for (const char* shape : {"Low-pass", "Band-pass", "High-pass"}) {
    FilterSession session;
    session.ApplySpecification(Specification(shape));
    RecordingObserver observer;
    session.SetObserver(&observer);
    const std::vector<double> before = Taps(session.Module());
    session.ChangeRamp(-3);
    const bool expectChange = std::strcmp(shape, "High-pass") != 0;
    // For high-pass the taps must stay identical, so the ramp has no effect on that design.
    EXPECT_EQ(Taps(session.Module()) != before, expectChange) << shape;
    EXPECT_GT(observer.timeDomain, 0) << shape;
    EXPECT_GT(observer.aliasing, 0) << shape;
    EXPECT_EQ(session.Specification().ramp, -3.0) << shape;
    ExpectDesignsAgree(session);
  }
}

TEST(FilterSession, SelectingAWindowRedesignsBothViewsAndStoresItsLabel) {
  FilterSession session;
  const std::vector<double> before = Taps(session.Module());
  RecordingObserver observer;
  session.SetObserver(&observer);
  session.SelectWindow(ResolveWindowLabel("Hann (Hanning)"));
  EXPECT_EQ(session.Module().Window(), 8u);  // its engine code, not its index
  EXPECT_NE(Taps(session.Module()), before);
  ExpectDesignsAgree(session);
  EXPECT_STREQ(session.Specification().windowFunction, "Hann (Hanning)");
  // One notification per view, and one time-domain and one aliasing refresh, for a single
  // selection.
  EXPECT_EQ(observer.viewChanges[kModuleView], 1);
  EXPECT_EQ(observer.viewChanges[kPhaseView], 1);
  EXPECT_EQ(observer.timeDomain, 1);
  EXPECT_EQ(observer.aliasing, 1);

  session.SelectWindow(99);  // beyond the list: the first entry
  EXPECT_STREQ(session.Specification().windowFunction, "Rectangular");
  // Rectangular has engine code 0, so the out-of-range index falls back to both the first label
  // and the first engine code.
  EXPECT_EQ(session.Module().Window(), 0u);
}

// Averaging and None keep any count and number taps from 0. Odd-tap shapes such as low-pass round
// the count down to odd, and the spin-box step follows: 1 for the former, 2 for the latter.
TEST(FilterSession, OddShapesMakeTheTapCountOdd) {
  FilterSession session;
  RecordingObserver observer;
  session.SetObserver(&observer);
  session.SelectShape(ShapeIndex("Averaging"));
  EXPECT_EQ(observer.firSizeStep, 1u);
  session.ChangeFirSize(32);
  EXPECT_EQ(session.Module().TapCount(), 32u);  // even count kept
  EXPECT_EQ(observer.laidOutCount, 32u);
  EXPECT_TRUE(observer.laidOutFromZero);  // averaging taps are numbered from 0
  session.SelectShape(ShapeIndex("Low-pass"));
  EXPECT_FALSE(observer.laidOutFromZero);  // low-pass taps are centred
  // Switching to low-pass turns the kept 32 into 31, and the field and record follow the design.
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Fields().firSize, 31u);
  EXPECT_EQ(session.Specification().firSize, 31u);
  EXPECT_EQ(observer.firSizeStep, 2u);
  // 20000 is bounded to the field maximum of 10001, which is already odd.
  session.ChangeFirSize(20000);  // bounded by the field
  EXPECT_EQ(session.Module().TapCount(), 10001u);
  session.SelectShape(ShapeIndex("None"));
  session.ChangeFirSize(1);
  // One is below the field minimum, so None gets 2 taps.
  EXPECT_EQ(session.Module().TapCount(), 2u);
  EXPECT_TRUE(observer.laidOutFromZero);

  FilterSession imported;
  imported.ApplySpecification(Specification("Low-pass", 32));
  // An imported even count is made odd in the same way as a typed one.
  EXPECT_EQ(imported.Module().TapCount(), 31u);
}

// The CIC shape derives its order from the tap count and decimation. All the values here fit
// length = order × (decimation − 1) + 1: firSize 10 with decimation 4 gives order 3.
TEST(FilterSession, CicOrderAndDecimation) {
  FilterSession session;
  FilterSpecification specification = Specification("CIC-like for decimation", 10);
  specification.cicDecimation = 4;
  session.ApplySpecification(specification);
  EXPECT_EQ(session.Fields().cicOrder, 3u);
  EXPECT_EQ(session.Fields().aliasingDecimation, 4u);
  // g/64 times 1, 3, 6, 10, 12, 12, 10, 6, 3, 1
  const double expected[] = {1, 3, 6, 10, 12, 12, 10, 6, 3, 1};
  ASSERT_EQ(session.Module().TapCount(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(session.Module().Taps()[i], expected[i] / 64) << i;

  // Order 10 with decimation 4 gives 10 × 3 + 1 = 31 taps, and the tap-count field and record take
  // that length.
  session.ChangeCicOrder(10);
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Fields().firSize, 31u);
  EXPECT_EQ(session.Specification().firSize, 31u);
  // With 31 taps and decimation 5 the order is (31 − 1) / 4 = 7.5, rounded down to 7; the tap
  // count stays 31.
  session.ChangeDecimation(5);
  EXPECT_EQ(session.Fields().cicOrder, 7u);
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Specification().cicDecimation, 5u);
  EXPECT_EQ(session.Fields().aliasingDecimation, 5u);

  // The aliasing page's decimation drives the CIC decimation for this shape...
  session.ChangeAliasingDecimation(3);
  EXPECT_EQ(session.Module().Decimation(), 3u);
  EXPECT_EQ(session.Fields().decimation, 3u);
  EXPECT_EQ(session.Specification().cicDecimation, 3u);
  // ...and only the aliasing curves for the others.
  session.SelectShape(ShapeIndex("Low-pass"));
  session.ChangeAliasingDecimation(7);
  EXPECT_EQ(session.Fields().aliasingDecimation, 7u);
  EXPECT_EQ(session.Specification().cicDecimation, 3u);

  // An order whose length would pass the largest filter is held back.
  FilterSession longest;
  FilterSpecification cic = Specification("CIC-like for decimation", 10);
  cic.cicDecimation = 256;
  longest.ApplySpecification(cic);
  longest.ChangeCicOrder(256);
  EXPECT_LE(longest.Module().TapCount(), 10001u);
  EXPECT_EQ(longest.Fields().firSize, longest.Module().TapCount());
}

// The decibel and linear gain fields convert into each other, and the record stores the linear
// amplitude.
TEST(FilterSession, GainInLinearAndDecibels) {
  FilterSession session;
  session.ChangeGainDecibels(20 * std::log10(2.0));
  EXPECT_NEAR(session.Fields().gainLinear, 2.0, 1e-12);
  EXPECT_NEAR(session.Specification().filterAmplitude, 2.0, 1e-12);
  session.ChangeGainLinear(0.5);
  EXPECT_NEAR(session.Fields().gainDecibels, -6.0206, 1e-4);
  session.ChangeGainLinear(0.01);
  EXPECT_NEAR(session.Fields().gainDecibels, -40.0, 1e-9);
  session.ChangeGainDecibels(80);
  // 80 dB gives exactly 10000, so exact equality holds here though not for the other conversions.
  EXPECT_EQ(session.Specification().filterAmplitude, 10000.0);
  EXPECT_EQ(session.Module().Gain(), 10000.0f);
  // The low-pass taps sum to the gain.
  double sum = 0;
  for (double tap : Taps(session.Module())) sum += tap;
  EXPECT_NEAR(sum, 10000.0, 1e-6);
}

// "None" with 3 taps and gain 0.5 puts the gain in tap 1 and zeros elsewhere. Row 0 of the grid is
// the header, so the grid has 4 rows and row r shows tap r − 1.
TEST(FilterSession, DataFormatAndTapsGrid) {
  FilterSession session;
  FilterSpecification specification = Specification("None", 3);
  specification.filterAmplitude = 0.5;
  session.ApplySpecification(specification);
  auto cell = [&](std::uint32_t row, std::uint32_t column) {
    TextString text;
    session.TapsGridText(row, column, text);
    return std::string(text.View());
  };
  EXPECT_EQ(session.TapsGridRows(), 4u);
  EXPECT_EQ(cell(0, 0), "Index");
  EXPECT_EQ(cell(0, 1), "Theoretical");
  EXPECT_EQ(cell(0, 2), "Actual");
  EXPECT_EQ(cell(2, 0), "1");
  EXPECT_EQ(cell(2, 1), "0.50000000");
  EXPECT_EQ(cell(2, 2), "0.50000000");
  // A row beyond the last tap yields an empty cell instead of failing.
  EXPECT_EQ(cell(5, 0), "");
  session.SetExponential(true);
  // Exponential mode gives six decimals and a three-digit exponent.
  EXPECT_EQ(cell(2, 1), "5.000000e-001");
  EXPECT_EQ(cell(1, 2), "0.000000e+000");

  RecordingObserver observer;
  session.SetObserver(&observer);
  session.SelectDataFormat(16);
  EXPECT_STREQ(session.Specification().dataFormat, "16-bit integer");
  EXPECT_EQ(session.Module().DataFormat(), 16u);
  EXPECT_EQ(session.Design(kPhaseView).DataFormat(), 16u);
  // A data-format change refreshes only the taps grid and the aliasing view, once each.
  EXPECT_EQ(observer.tapsGrid, 1);
  EXPECT_EQ(observer.aliasing, 1);
  EXPECT_EQ(cell(2, 2), "16383");  // 0.5 × 2147483647 truncated, shifted right by 16
  EXPECT_EQ(cell(2, 1), "5.000000e-001");  // the designed taps stay exact
}

// Loading replaces both designs with the loaded-taps shape and the given data format, and a
// snapshot taken beforehand brings back the designed filter.
TEST(FilterSession, LoadedTapsAndCancel) {
  FilterSession session;
  RecordingObserver observer;
  session.SetObserver(&observer);
  const SessionLoadSnapshot snapshot = session.TakeLoadSnapshot();
  const std::vector<double> designed = Taps(session.Module());

  const double values[] = {16384, -32768, 8192, 0, 1, 2, 3, 32767};
  session.LoadTaps(values, 8, 16);
  EXPECT_EQ(session.Module().Shape(), static_cast<std::uint32_t>(kShapeLoadedTaps));
  EXPECT_EQ(session.Module().DataFormat(), 16u);
  EXPECT_STREQ(session.Specification().dataFormat, "16-bit integer");
  EXPECT_STREQ(session.Specification().filterShape, "User-defined / Loaded taps");
  EXPECT_EQ(session.Fields().firSize, 8u);
  std::vector<double> expected;
  // For 16-bit data each value is divided by 32768, so 16384 becomes 0.5 and −32768 becomes −1.
  for (double value : values) expected.push_back(value / 32768);
  EXPECT_EQ(Taps(session.Module()), expected);
  ExpectDesignsAgree(session);
  EXPECT_EQ(observer.enabledGroups, static_cast<std::uint32_t>(kGroupSamplingRate | kGroupDataFormat));
  EXPECT_EQ(observer.laidOutCount, 8u);

  // A change of the dialog's data format rescales the same source values.
  session.RescaleLoadedTaps(values, 8, 0);
  // With floating-point format the raw value is used unscaled.
  EXPECT_EQ(session.Module().Taps()[0], 16384.0);
  EXPECT_EQ(session.Module().DataFormat(), 0u);

  session.RestoreLoadSnapshot(snapshot);
  EXPECT_STREQ(session.Specification().filterShape, "Low-pass");
  EXPECT_EQ(Taps(session.Module()), designed);
  EXPECT_STREQ(session.Specification().dataFormat, "Floating point");

  // More values than the largest filter: only the first are used; one value
  // gives the smallest filter with a zero tap after it.
  std::vector<double> many(10050, 1.0);
  session.LoadTaps(many.data(), static_cast<std::uint32_t>(many.size()), 0);
  // Only the first 10001 of the 10050 values are used.
  EXPECT_EQ(session.Module().TapCount(), 10001u);
  const double single[] = {0.25};
  session.LoadTaps(single, 1, 0);
  EXPECT_EQ(Taps(session.Module()), (std::vector<double>{0.25, 0.0}));
  // Nothing read: nothing changes.
  session.LoadTaps(single, 0, 0);
  // A count of 0 leaves the previous two-tap filter in place.
  EXPECT_EQ(session.Module().TapCount(), 2u);
}

// The snapshot holds whatever was loaded when it was taken, so restoring it returns the first
// loaded taps with their format 0, not the designed filter.
TEST(FilterSession, CancelAfterReloadKeepsTheEarlierLoadedTaps) {
  FilterSession session;
  const double first[] = {0.5, 0.25, 0.125};
  session.LoadTaps(first, 3, 0);
  const SessionLoadSnapshot snapshot = session.TakeLoadSnapshot();
  const double second[] = {1, 2, 3, 4, 5};
  session.LoadTaps(second, 5, 4);
  session.RestoreLoadSnapshot(snapshot);
  EXPECT_EQ(Taps(session.Module()), (std::vector<double>{0.5, 0.25, 0.125}));
  EXPECT_EQ(session.Module().DataFormat(), 0u);
  ExpectDesignsAgree(session);
}

// Low-pass shapes mark their upper cut-off and high-pass its lower one. The band shapes mark
// lower, centre and upper, where the centre is (300 + 3000) / 2 = 1650. Every other shape shows no
// marker.
TEST(FilterSession, CutoffMarkersFollowTheShape) {
  struct Case {
    const char* shape;
    std::uint32_t count;
    double hertz[3];
  } cases[] = {
      {"Low-pass", 1, {3000}},
      {"Low-pass Gaussian", 1, {3000}},
      {"Low-pass Square Root Raised Cosine", 1, {3000}},
      {"High-pass", 1, {300}},
      {"Band-pass", 3, {300, 1650, 3000}},
      {"Band-stop", 3, {300, 1650, 3000}},
      {"None", 0, {}},
      {"Hilbert", 0, {}},
      {"Averaging", 0, {}},
      {"Differentiator", 0, {}},
      {"CIC-like for decimation", 0, {}},
      {"User-defined / Loaded taps", 0, {}},
  };
  for (const Case& c : cases) {
    FilterSession session;
    session.ApplySpecification(Specification(c.shape));
    for (const SessionView view : {kModuleView, kPhaseView}) {
      const CutoffMarkers markers = session.Markers(view);
      ASSERT_EQ(markers.count, c.count) << c.shape;
      for (std::uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(markers.hertz[i], c.hertz[i]) << c.shape << " " << i;
    }
  }
}

// A marker changes the one cut-off it stands for in its own view's design;
// the fields, the other view and the record then take both cut-offs.
TEST(FilterSession, DraggedMarkersChangeTheirOwnCutoff) {
  // Marker 0 is the only marker of the one-edge shapes. For the band shapes, markers 0, 1 and 2
  // are the lower edge, the centre and the upper edge; dragging the centre keeps the width.
  struct Case {
    const char* what;
    const char* shape;
    double lower, upper;  // before the drag
    SessionView view;
    std::uint32_t marker;
    double hertz;
    double expectedLower, expectedUpper;
  } cases[] = {
      // The hidden lower cut-off moves below the upper one, as when typed.
      {"low-pass below the hidden lower cut-off", "Low-pass", 300, 3000, kModuleView, 0, 200, 199, 200},
      {"low-pass beyond fs/2", "Low-pass", 300, 3000, kPhaseView, 0, 5000, 300, 4000},
      {"Gaussian", "Low-pass Gaussian", 300, 3000, kModuleView, 0, 1000, 300, 1000},
      {"high-pass above the hidden upper cut-off", "High-pass", 300, 3000, kPhaseView, 0, 3500, 3500, 3501},
      {"band lower edge", "Band-pass", 300, 3000, kPhaseView, 0, 500, 500, 3000},
      {"band upper edge below the lower", "Band-stop", 300, 3000, kModuleView, 2, 250, 249, 250},
      {"band centre", "Band-pass", 300, 3000, kModuleView, 1, 2000, 650, 3350},
      {"band centre past its own width", "Band-pass", 300, 400, kPhaseView, 1, 1000, 950, 1050},
      {"band centre to the left of 0 Hz", "Band-pass", 300, 3000, kModuleView, 1, -500, 1, 2701},
      {"band centre beyond fs/2", "Band-stop", 300, 3000, kPhaseView, 1, 8000, 1300, 4000},
  };
  for (const Case& c : cases) {
    FilterSpecification specification = Specification(c.shape);
    specification.lowerCutoff = c.lower;
    specification.upperCutoff = c.upper;
    FilterSession session;
    session.ApplySpecification(specification);
    session.DragMarker(c.view, c.marker, c.hertz);
    for (const SessionView view : {kModuleView, kPhaseView}) {
      EXPECT_EQ(session.Design(view).LowerCutoff(), c.expectedLower) << c.what;
      EXPECT_EQ(session.Design(view).UpperCutoff(), c.expectedUpper) << c.what;
    }
    EXPECT_EQ(session.Fields().lowerCutoff, c.expectedLower) << c.what;
    EXPECT_EQ(session.Fields().upperCutoff, c.expectedUpper) << c.what;
    EXPECT_EQ(session.Specification().lowerCutoff, c.expectedLower) << c.what;
    EXPECT_EQ(session.Specification().upperCutoff, c.expectedUpper) << c.what;
    ExpectDesignsAgree(session);
  }
}

// A drag must take the same path as typing the value: the same taps, the same derived lower
// cut-off and one notification of each kind.
TEST(FilterSession, DraggingALowPassMarkerMatchesTypingTheValue) {
  FilterSession dragged;
  FilterSession typed;
  RecordingObserver observer;
  dragged.SetObserver(&observer);
  dragged.DragMarker(kModuleView, 0, 200);
  typed.ChangeUpperCutoff(200);
  EXPECT_EQ(Taps(dragged.Module()), Taps(typed.Module()));
  EXPECT_EQ(dragged.Fields().lowerCutoff, typed.Fields().lowerCutoff);
  EXPECT_EQ(dragged.Specification().lowerCutoff, typed.Specification().lowerCutoff);
  EXPECT_EQ(observer.viewChanges[kModuleView], 1);
  EXPECT_EQ(observer.viewChanges[kPhaseView], 1);
  EXPECT_EQ(observer.timeDomain, 1);
  EXPECT_EQ(observer.aliasing, 1);
}

// A marker index the shape does not show (1 for low-pass, which has one marker, and any for
// Hilbert) changes no cut-off, no taps and no view.
TEST(FilterSession, MarkersAShapeDoesNotShowChangeNothing) {
  for (const auto& [shape, marker] : {std::pair{"Low-pass", 1u}, std::pair{"Hilbert", 0u}}) {
    FilterSession session;
    session.ApplySpecification(Specification(shape));
    const std::vector<double> before = Taps(session.Module());
    RecordingObserver observer;
    session.SetObserver(&observer);
    session.DragMarker(kModuleView, marker, 1000);
    EXPECT_EQ(Taps(session.Module()), before) << shape;
    EXPECT_EQ(session.Module().UpperCutoff(), 3000.0f) << shape;
    EXPECT_EQ(session.Module().LowerCutoff(), 300.0f) << shape;
    EXPECT_EQ(observer.viewChanges[kModuleView] + observer.viewChanges[kPhaseView], 0) << shape;
  }
}

}  // namespace
}  // namespace tapsmith
