#include "exchange/taps_load.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tapsmith
