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
  void FrequencyViewChanged(SessionView view) override { ++viewChanges[view]; }
  void TimeDomainChanged() override { ++timeDomain; }
  void TapsGridChanged() override { ++tapsGrid; }
  void AliasingChanged() override { ++aliasing; }
  void TapsViewsLaidOut(std::uint32_t count, bool fromZero) override {
    laidOutCount = count;
    laidOutFromZero = fromZero;
  }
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

std::vector<double> Taps(const FirFilter& design) {
  return {design.Taps(), design.Taps() + design.TapCount()};
}

FilterSpecification Specification(const char* shape, std::uint32_t firSize = 31) {
  FilterSpecification specification = DefaultFilterSpecification;
  CopyLabel(specification.filterShape, shape);
  specification.firSize = firSize;
  return specification;
}

std::uint32_t ShapeIndex(const char* label) { return ResolveShapeLabel(label); }

// Both designs must always hold the same taps.
void ExpectDesignsAgree(const FilterSession& session) {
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
  EXPECT_STREQ(record.dataFormat, "Floating point");
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Module().Shape(), static_cast<std::uint32_t>(kShapeLowPass));
  EXPECT_EQ(session.Module().UpperCutoff(), 3000.0f);
  ExpectDesignsAgree(session);
}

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
  EXPECT_EQ(session.Specification().firSize, 2u);
  EXPECT_EQ(session.Specification().cicDecimation, 2u);
  EXPECT_EQ(session.Module().TapCount(), 2u);
}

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
  EXPECT_STREQ(kShapeRefusedText,
               "User-defined filter shape is provided only for\nstudying the characteristics of loaded taps!");
}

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
  session.ChangeUpperCutoff(3000);
  EXPECT_EQ(session.Module().LowerCutoff(), 2999.0f);

  FilterSession rate;
  rate.ChangeSamplingRate(4000);  // fs/2 = 2000 is below the upper cut-off 3000
  EXPECT_EQ(rate.Module().UpperCutoff(), 2000.0f);
  EXPECT_EQ(rate.Design(kPhaseView).UpperCutoff(), 2000.0f);
  EXPECT_EQ(rate.Fields().upperCutoff, 2000.0);

  rate.ChangeSamplingRate(1234.567);  // stored as the nearest single-precision value
  EXPECT_EQ(rate.Fields().samplingRate, static_cast<double>(1234.567f));
  EXPECT_EQ(rate.Specification().samplingRate, static_cast<double>(1234.567f));
  EXPECT_NE(rate.Specification().samplingRate, 1234.567);
}

TEST(FilterSession, ImportOrderKeepsTheStoredCutoffs) {
  FilterSession session;
  session.ChangeUpperCutoff(3900);
  session.ChangeLowerCutoff(3500);
  ASSERT_EQ(session.Module().LowerCutoff(), 3500.0f);
  FilterSpecification specification = Specification("Band-pass");
  specification.lowerCutoff = 300;
  specification.upperCutoff = 1000;
  session.ApplySpecification(specification);
  EXPECT_EQ(session.Module().LowerCutoff(), 300.0f);
  EXPECT_EQ(session.Module().UpperCutoff(), 1000.0f);
  EXPECT_EQ(session.Specification().lowerCutoff, 300.0);
  EXPECT_EQ(session.Specification().upperCutoff, 1000.0);
  ExpectDesignsAgree(session);
}

TEST(FilterSession, RampRedesignsOnlyLowPassAndBandPass) {
  for (const char* shape : {"Low-pass", "Band-pass", "High-pass"}) {
    FilterSession session;
    session.ApplySpecification(Specification(shape));
    RecordingObserver observer;
    session.SetObserver(&observer);
    const std::vector<double> before = Taps(session.Module());
    session.ChangeRamp(-3);
    const bool expectChange = std::strcmp(shape, "High-pass") != 0;
    EXPECT_EQ(Taps(session.Module()) != before, expectChange) << shape;
    EXPECT_GT(observer.timeDomain, 0) << shape;
    EXPECT_GT(observer.aliasing, 0) << shape;
    EXPECT_EQ(session.Specification().ramp, -3.0) << shape;
    ExpectDesignsAgree(session);
  }
}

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
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Fields().firSize, 31u);
  EXPECT_EQ(session.Specification().firSize, 31u);
  EXPECT_EQ(observer.firSizeStep, 2u);
  session.ChangeFirSize(20000);  // bounded by the field
  EXPECT_EQ(session.Module().TapCount(), 10001u);
  session.SelectShape(ShapeIndex("None"));
  session.ChangeFirSize(1);
  EXPECT_EQ(session.Module().TapCount(), 2u);
  EXPECT_TRUE(observer.laidOutFromZero);

  FilterSession imported;
  imported.ApplySpecification(Specification("Low-pass", 32));
  EXPECT_EQ(imported.Module().TapCount(), 31u);
}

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

  session.ChangeCicOrder(10);
  EXPECT_EQ(session.Module().TapCount(), 31u);
  EXPECT_EQ(session.Fields().firSize, 31u);
  EXPECT_EQ(session.Specification().firSize, 31u);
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
  EXPECT_EQ(session.Specification().filterAmplitude, 10000.0);
  EXPECT_EQ(session.Module().Gain(), 10000.0f);
  // The low-pass taps sum to the gain.
  double sum = 0;
  for (double tap : Taps(session.Module())) sum += tap;
  EXPECT_NEAR(sum, 10000.0, 1e-6);
}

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
  EXPECT_EQ(cell(5, 0), "");
  session.SetExponential(true);
  EXPECT_EQ(cell(2, 1), "5.000000e-001");
  EXPECT_EQ(cell(1, 2), "0.000000e+000");

  RecordingObserver observer;
  session.SetObserver(&observer);
  session.SelectDataFormat(16);
  EXPECT_STREQ(session.Specification().dataFormat, "16-bit integer");
  EXPECT_EQ(session.Module().DataFormat(), 16u);
  EXPECT_EQ(session.Design(kPhaseView).DataFormat(), 16u);
  EXPECT_EQ(observer.tapsGrid, 1);
  EXPECT_EQ(observer.aliasing, 1);
  EXPECT_EQ(cell(2, 2), "16383");  // 0.5 × 2147483647 truncated, shifted right by 16
  EXPECT_EQ(cell(2, 1), "5.000000e-001");  // the designed taps stay exact
}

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
  for (double value : values) expected.push_back(value / 32768);
  EXPECT_EQ(Taps(session.Module()), expected);
  ExpectDesignsAgree(session);
  EXPECT_EQ(observer.enabledGroups, static_cast<std::uint32_t>(kGroupSamplingRate | kGroupDataFormat));
  EXPECT_EQ(observer.laidOutCount, 8u);

  // A change of the dialog's data format rescales the same source values.
  session.RescaleLoadedTaps(values, 8, 0);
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
  EXPECT_EQ(session.Module().TapCount(), 10001u);
  const double single[] = {0.25};
  session.LoadTaps(single, 1, 0);
  EXPECT_EQ(Taps(session.Module()), (std::vector<double>{0.25, 0.0}));
  // Nothing read: nothing changes.
  session.LoadTaps(single, 0, 0);
  EXPECT_EQ(session.Module().TapCount(), 2u);
}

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

TEST(FilterSession, DraggedCutoffsReachTheOtherViewAndTheRecord) {
  FilterSession session;
  session.SelectShape(ShapeIndex("Band-pass"));
  session.DragCutoffs(kPhaseView, 2500, 500);
  EXPECT_EQ(session.Module().UpperCutoff(), 2500.0f);
  EXPECT_EQ(session.Module().LowerCutoff(), 500.0f);
  EXPECT_EQ(session.Fields().upperCutoff, 2500.0);
  EXPECT_EQ(session.Specification().lowerCutoff, 500.0);
  ExpectDesignsAgree(session);
}

}  // namespace
}  // namespace tapsmith
