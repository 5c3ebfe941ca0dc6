// Tick labels, steps and tick positions of the plot axes.
#include "plots/tick_labels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/locale_record.h"

namespace tapsmith::testing {
namespace {

class TickLabelTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallLocaleRecord(DefaultLocaleRecord()); }
  void TearDown() override { InstallLocaleRecord(DefaultLocaleRecord()); }
};

struct LabelCase {
  const char* format;
  double value;
  double reference;
  bool si;
  double step;
  const char* expected;
};

// Expected texts worked out by hand from the rules: d = floor(log10 step),
// lowered when d > 0 and the step is no multiple of 10^d; the prefix by the
// reference magnitude; the precision reduced by the prefix's exponent.
TEST_F(TickLabelTest, LabelTable) {
  const LabelCase cases[] = {
      {"%.*lf%sHz", 5000, 24000, true, 5000, "5kHz"},      // d = 3, k: precision 0
      {"%.*lf%sHz", 2500, 24000, true, 2500, "2.5kHz"},    // d lowered to 2: precision 1
      {"%.*lf%sHz", 5000, 24000, true, 10000, "5kHz"},     // precision 3 - 4 < 0 counts as 0
      {"%.*lf%sHz", 25000, 100000, true, 25000, "25kHz"},  // d = 4 lowered to 3
      {"%.*lf%sHz", 1000, 1000, true, 100, "1000Hz"},      // exactly 1000: no prefix
      {"%.*lf%sHz", 1000, 1000.5, true, 100, "1.0kHz"},    // just above: k, precision 1
      {"%.*lf%sHz", 2e9, 5e9, true, 1e9, "2GHz"},
      {"%.*lf%sHz", 1.5e6, 2e6, true, 5e5, "1.5MHz"},
      {"%.*lf%sV", 0.5, 2, true, 0.25, "0.5V"},                // 1 < A <= 1000, d = -1: no prefix, precision 1
      {"%.*lf%sV", 0.005, 0.01, true, 0.001, "5mV"},           // m: precision -d - 3 = 0
      {"%.*lf%ss", 2.5e-6, 1e-5, true, 5e-7, "2.5\xC2\xB5s"},  // micro sign, precision 7 - 6
      {"%.*lf%ss", 3e-9, 5e-9, true, 1e-9, "3ns"},
      {"%.*lf%ss", 5e-13, 1e-12, true, 1e-13, "0.5ps"},
      {"%.*lf%sHz", 5512.5, 5512.5, true, 0, "5.512500kHz"},        // no step: precision 6
      {"%.*lf%sHz", 1000, 1000, true, 0, "1000.000000Hz"},          // no step, exactly 1000
      {"%.*lf%sdB", -20, 100, false, 20, "-20dB"},                  // d > 0: precision 0
      {"%.*lf%sdB", -20, 100, false, 5, "-20dB"},                   // d = 0
      {"%.*lf%s", 0.5, 1, false, 0.25, "0.5"},                      // d = -1: precision 1
      {"%.*lf%s", 0.05, 1, false, 0.01, "0.05"},                    // d = -2
      {"%.*lf%s\xC2\xB0", 3.5, 180, false, 0, "3.500000\xC2\xB0"},  // no step: precision 6
      {"%.*lf%s", -1.3877787807814457e-16, 1, false, 0.1, "0.0"},  // zero reached by adding 0.1 to -1
      {"%.*lf%s", -0.0, 1, false, 0, "0.000000"},                  // negative zero has no sign
      {"%.*lf%s", -5e-8, 1, false, 0.1, "0.0"},                    // within a millionth of the step
      {"%.*lf%sV", -0.002, 0.01, true, 0.001, "-2mV"},             // small, but a whole step from zero
  };
  TextString out;
  for (const LabelCase& c : cases) {
    EXPECT_STREQ(FormatTickLabel(out, c.format, c.value, c.reference, c.si, c.step).CStr(), c.expected)
        << c.value << " ref " << c.reference << " step " << c.step;
  }
}

TEST_F(TickLabelTest, LabelsUseTheLocaleDecimalSeparator) {
  LocaleRecord comma = DefaultLocaleRecord();
  comma.decimalSeparator = TextString(",");
  InstallLocaleRecord(comma);
  TextString out;
  EXPECT_STREQ(FormatTickLabel(out, "%.*lf%sHz", 2500, 24000, true, 2500).CStr(), "2,5kHz");
}

TEST_F(TickLabelTest, StepExponent) {
  EXPECT_EQ(StepExponent(2500), 2);
  EXPECT_EQ(StepExponent(5000), 3);
  EXPECT_EQ(StepExponent(15), 0);
  EXPECT_EQ(StepExponent(20), 1);
  EXPECT_EQ(StepExponent(1), 0);
  EXPECT_EQ(StepExponent(0.25), -1);
  EXPECT_EQ(StepExponent(0.001), -3);
  EXPECT_EQ(StepExponent(1e-7), -7);
  EXPECT_EQ(StepExponent(0), 0);
}

TEST_F(TickLabelTest, NiceStepIsAboveTheRawStep) {
  EXPECT_DOUBLE_EQ(NiceStep(0.7), 1.0);
  EXPECT_DOUBLE_EQ(NiceStep(1.0), 2.0);  // m is the first with raw / p < m
  EXPECT_DOUBLE_EQ(NiceStep(3.0), 5.0);
  EXPECT_DOUBLE_EQ(NiceStep(6.0), 10.0);
  EXPECT_DOUBLE_EQ(NiceStep(1250.0), 2000.0);
  EXPECT_DOUBLE_EQ(NiceStep(0.0), 0.0);
}

// Six pixels per character.
int32_t FixedWidth(void*, const char* text) { return 6 * static_cast<int32_t>(std::strlen(text)); }

TEST_F(TickLabelTest, AutomaticHorizontalStep) {
  // 0 ... 24 kHz: the widest label "-24kHz" is 36 pixels wide. Candidates for
  // k = 2 ... 8 are 20000, 10000, 10000, 5000, 5000, 5000, 5000; k labels fill
  // 2 k 36 pixels, so a 600-pixel plot stops at k = 9 (5000), a 200-pixel one
  // at k = 3 (10000).
  EXPECT_DOUBLE_EQ(AutomaticHorizontalStep(0, 24000, 600, "%.*lf%sHz", true, FixedWidth, nullptr), 5000.0);
  EXPECT_DOUBLE_EQ(AutomaticHorizontalStep(0, 24000, 200, "%.*lf%sHz", true, FixedWidth, nullptr), 10000.0);
  EXPECT_DOUBLE_EQ(AutomaticHorizontalStep(5, 5, 600, "%.*lf%sHz", true, FixedWidth, nullptr), 0.0);
  // A label of no width ends at one step per pixel instead of running forever.
  auto none = [](void*, const char*) { return 0; };
  EXPECT_GT(AutomaticHorizontalStep(0, 100, 50, "%.*lf%s", false, none, nullptr), 0.0);
}

TEST_F(TickLabelTest, AutomaticVerticalStep) {
  // A 134-pixel pane holds 12 lines of 11 pixels, n = 6: 100 / 6 = 16.7 -> 20.
  EXPECT_DOUBLE_EQ(AutomaticVerticalStep(0, -100, 134, 11), 20.0);
  // Too small for two lines: n = 1.
  EXPECT_DOUBLE_EQ(AutomaticVerticalStep(180, -180, 12, 11), 500.0);
}

std::vector<double> Ticks(double low, double high, double step) {
  std::vector<double> ticks;
  for (TickWalk walk(low, high, step); !walk.Done(); walk.Next()) ticks.push_back(walk.Value());
  return ticks;
}

TEST_F(TickLabelTest, TickWalk) {
  EXPECT_EQ(Ticks(-100, 0, 20), (std::vector<double>{-100, -80, -60, -40, -20, 0}));
  EXPECT_EQ(Ticks(0, 1, 0.3).size(), 4u);  // 0, 0.3, 0.6, 0.9
  // 0.1 added three times is a hair above 0.3: still a tick.
  ASSERT_EQ(Ticks(0, 0.3, 0.1).size(), 4u);
  EXPECT_GT(Ticks(0, 0.3, 0.1)[3], 0.3);
  EXPECT_EQ(Ticks(-0.0000001, 10, 5), (std::vector<double>{0, 5, 10}));
  EXPECT_TRUE(Ticks(0, 10, 0).empty());
}

TEST_F(TickLabelTest, LevelDivisions) {
  EXPECT_EQ(LevelDivisions(-100, 1000), 5u);  // 5 parts of 20 dB
  EXPECT_EQ(LevelDivisions(-10, 1000), 1u);   // trunc(0.5) = 0 -> 1
  EXPECT_EQ(LevelDivisions(-180, 1000), 9u);
  EXPECT_EQ(LevelDivisions(50, 1000), 2u);  // a positive bottom still divides
  EXPECT_EQ(LevelDivisions(-1e12, 300), 300u);
}

TEST_F(TickLabelTest, LabelPositions) {
  // Centred on the tick, kept 2 pixels inside at both ends.
  EXPECT_EQ(HorizontalLabelLeft(50, 0, 99, 100, 20), 40);
  EXPECT_EQ(HorizontalLabelLeft(99, 0, 99, 100, 20), 78);
  EXPECT_EQ(HorizontalLabelLeft(0, 0, 99, 100, 20), 2);
  // Pane of 50 (H' = 48), text 11: the bottom label's top is at most 36, the
  // top label's at least 0; the middle one sits above its tick.
  EXPECT_EQ(VerticalLabelTop(-100, 0, -100, 50, 11, 0), 36);
  EXPECT_EQ(VerticalLabelTop(0, 0, -100, 50, 11, 0), 0);
  EXPECT_EQ(VerticalLabelTop(-50, 0, -100, 50, 11, 0), 48 - 23 - 11);
  EXPECT_EQ(VerticalLabelTop(-100, 0, -100, 50, 11, 5), 31);
}

}  // namespace
}  // namespace tapsmith::testing
