#include "exchange/taps_load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tapsmith {
namespace {

TEST(TapsLoad, ParseSuggestsAndScalesThenTheUserMayRescale) {
  TapsLoad load;
  load.SetSourceText("int16_t h[] = {16384, -8192, 4096};");
  load.Parse({kTapsSourceCpp, 0, 0, kTapsAvailableAll});
  EXPECT_EQ(load.SuggestedDataFormat(), 16u);
  EXPECT_EQ(load.DataFormat(), 16u);
  ASSERT_EQ(load.Count(), 3u);
  EXPECT_EQ(load.InternalValues()[0], 0.5);
  EXPECT_EQ(load.InternalValues()[1], -0.25);
  load.SelectDataFormat(0);
  EXPECT_EQ(load.InternalValues()[2], 4096.0);
  EXPECT_EQ(load.SuggestedDataFormat(), 16u);

  // Every parse starts again from the loaded text, not from a stripped copy.
  load.Parse({kTapsSourceText, kTapsSeparatorComma, kTapsDecimalDot, kTapsAvailableAll});
  // In plain text mode the first field runs from the 16 of int16_t to the
  // first comma, so 16384 is not read.
  ASSERT_EQ(load.Count(), 3u);
  EXPECT_EQ(load.SourceValues()[0], 16.0);
  EXPECT_EQ(load.SourceValues()[1], -8192.0);
  EXPECT_EQ(load.DataFormat(), 15u);

  TextString cell;
  load.AppendTableCell(cell, 1, 5, "%.8lf");
  EXPECT_EQ(std::string(cell.View()), "4096");
  EXPECT_EQ(load.TableRows(), 3u);
}

TEST(TapsLoad, EmptyTextSuggestsTwoBits) {
  TapsLoad load;
  load.SetSourceText("");
  load.Parse({});
  EXPECT_EQ(load.Count(), 0u);
  EXPECT_EQ(load.DataFormat(), 2u);
  EXPECT_EQ(load.TableRows(), 1u);
}

TEST(TapsLoad, AutoReadsTheLargestArrayOrTheOneSelected) {
  TapsLoad load;
  load.SetSourceText("/* 3 taps */ const int8_t g[] = { 1, 2, 3 };\nconst int16_t h[] = { 16384, -8192 };\n");
  TapsParseSettings settings{kTapsSourceAuto, kTapsSeparatorTab, kTapsDecimalComma, kTapsAvailableHalfPlusOne};
  load.Parse(settings);
  // The separator and decimal point do not apply; the available taps do.
  EXPECT_EQ(std::vector<double>(load.SourceValues().begin(), load.SourceValues().end()),
            (std::vector<double>{1, 2, 3, 2, 1}));
  EXPECT_EQ(load.DataFormat(), 8u);
  EXPECT_EQ(load.InternalValues()[2], 3.0 / 128);
  ASSERT_NE(load.AutoReading().Chosen(), nullptr);
  EXPECT_EQ(load.AutoReading().Chosen()->name.View(), "g");

  load.SelectArray("h");
  settings.available = kTapsAvailableAll;
  load.Parse(settings);
  EXPECT_EQ(load.DataFormat(), 16u);
  EXPECT_EQ(load.InternalValues()[0], 0.5);

  load.SelectArray({});
  load.SelectArrayIndex(1);
  load.Parse(settings);
  EXPECT_EQ(load.Count(), 2u);
  // The same text again keeps the selection; another text starts afresh.
  load.SetSourceText(load.SourceText());
  load.Parse(settings);
  EXPECT_EQ(load.Count(), 2u);
  load.SetSourceText("const int8_t g[] = { 1, 2, 3 };\nconst int16_t h[] = { 16384, -8192 };\n");
  load.Parse(settings);
  EXPECT_EQ(load.Count(), 3u);

  // A reading that fails loads nothing and says why.
  load.SetSourceText("float h[] = { 0.5, FOO };");
  load.Parse(settings);
  EXPECT_EQ(load.Count(), 0u);
  EXPECT_TRUE(load.AutoReading().Failed());

  // The original formats forget the Auto reading and read as before.
  load.Parse({kTapsSourceCpp, 0, 0, kTapsAvailableAll});
  EXPECT_TRUE(load.AutoReading().messages.empty());
  EXPECT_EQ(load.Count(), 1u);  // "0.5"; the name is not read
}

TEST(TapsLoad, AutoIsAThirdSourceFormatThatKeepsTheStoredOnes) {
  EXPECT_EQ(TapsParseSettingsFromLabels({"Text", ";", ".", "All"}).sourceFormat, kTapsSourceText);
  EXPECT_EQ(TapsParseSettingsFromLabels({"C/C++", ";", ".", "All"}).sourceFormat, kTapsSourceCpp);
  EXPECT_EQ(TapsParseSettingsFromLabels({"Auto", ";", ".", "All"}).sourceFormat, kTapsSourceAuto);
  EXPECT_EQ(std::string(TapsParseLabelsOf({kTapsSourceAuto, 0, 0, 0}).sourceFormat), "Auto");
  EXPECT_EQ(std::string(kTapsSourceFormatWithAutoLabels[kTapsSourceText]), kTapsSourceFormatLabels[kTapsSourceText]);
  EXPECT_EQ(std::string(kTapsSourceFormatWithAutoLabels[kTapsSourceCpp]), kTapsSourceFormatLabels[kTapsSourceCpp]);
}

}  // namespace
}  // namespace tapsmith
