// Marker lists, hit testing, the cut-off markers of the response views, the
// value-to-pixel mappings and the stacking of marker labels.
#include "plots/plot_markers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "design/fir_filter_shapes.h"
#include "plots/plot_geometry.h"

namespace tapsmith::testing {
namespace {

TEST(MarkerListTest, DisplayOrderFollowsTheValues) {
  MarkerList list;
  list.SetCount(3);
  list.Set(0, 500, 0x10, true, true);
  list.Set(1, 100, 0x20, false, false);
  list.Set(2, 300, 0x30, true, false);
  EXPECT_EQ(list.Order()[0], 1u);
  EXPECT_EQ(list.Order()[1], 2u);
  EXPECT_EQ(list.Order()[2], 0u);
  list.SetValue(1, 900);
  EXPECT_EQ(list.Order()[2], 1u);
  EXPECT_FALSE(list.Set(3, 1, 0, false, false));
  list.SetCount(1);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Order()[0], 0u);
}

double Identity(const void*, double value) { return value; }

TEST(MarkerListTest, HitTestingGrabsWithinTwoPixels) {
  MarkerList list;
  list.SetCount(2);
  list.Set(0, 10.1, 0, true, false);
  list.Set(1, 30.0, 0, false, false);                               // not draggable
  EXPECT_EQ(HitMarker(list, 12.0, 0, 100, Identity, nullptr), 0);   // 1.9 pixels
  EXPECT_EQ(HitMarker(list, 12.2, 0, 100, Identity, nullptr), -1);  // 2.1 pixels
  EXPECT_EQ(HitMarker(list, 8.2, 0, 100, Identity, nullptr), 0);
  EXPECT_EQ(HitMarker(list, 8.0, 0, 100, Identity, nullptr), -1);
  EXPECT_EQ(HitMarker(list, 30.0, 0, 100, Identity, nullptr), -1);
  // Outside the visible range a marker cannot be grabbed.
  EXPECT_EQ(HitMarker(list, 10.1, 20, 100, Identity, nullptr), -1);
  // The nearer of two wins.
  list.Set(1, 12.5, 0, true, false);
  EXPECT_EQ(HitMarker(list, 12.0, 0, 100, Identity, nullptr), 1);
}

TEST(CutoffMarkerTest, MarkersOfEachShape) {
  for (uint32_t shape : {kShapeLowPass, kShapeGaussian, kShapeRootRaisedCosine}) {
    const CutoffMarkers markers = CutoffMarkersOf(shape, 300, 3000);
    ASSERT_EQ(markers.count, 1u);
    EXPECT_EQ(markers.hertz[0], 3000);
  }
  const CutoffMarkers highPass = CutoffMarkersOf(kShapeHighPass, 300, 3000);
  ASSERT_EQ(highPass.count, 1u);
  EXPECT_EQ(highPass.hertz[0], 300);
  for (uint32_t shape : {kShapeBandPass, kShapeBandStop}) {
    const CutoffMarkers markers = CutoffMarkersOf(shape, 300, 3000);
    ASSERT_EQ(markers.count, 3u);
    EXPECT_EQ(markers.hertz[0], 300);
    EXPECT_EQ(markers.hertz[1], 1650);
    EXPECT_EQ(markers.hertz[2], 3000);
  }
  for (uint32_t shape :
       {kShapeNone, kShapeLoadedTaps, kShapeHilbert, kShapeAveraging, kShapeDifferentiator, kShapeCic}) {
    EXPECT_EQ(CutoffMarkersOf(shape, 300, 3000).count, 0u) << shape;
  }
}

TEST(CutoffMarkerTest, PlacedDraggableWithALighterCentre) {
  MarkerList list;
  PlaceCutoffMarkers(list, kShapeLowPass, 300, 3000, 0x00607080);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_TRUE(list.At(0).draggable);
  EXPECT_EQ(list.At(0).colour, 0x00607080u);
  PlaceCutoffMarkers(list, kShapeBandPass, 300, 3000, 0x00607080);
  ASSERT_EQ(list.Count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(list.At(i).draggable);
  EXPECT_EQ(list.At(0).colour, 0x00607080u);
  EXPECT_EQ(list.At(1).colour, 0x00C0E0FFu);  // each channel doubled, capped at 255
  EXPECT_EQ(list.At(2).colour, 0x00607080u);
  PlaceCutoffMarkers(list, kShapeHilbert, 300, 3000, 0x00607080);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(CutoffMarkerTest, OnlyTheLowPassMarkerRaisesTheFirstCallback) {
  for (uint32_t shape : {kShapeLowPass, kShapeGaussian, kShapeRootRaisedCosine}) {
    EXPECT_TRUE(RaisesFirstCallback(shape, 0)) << shape;
  }
  EXPECT_FALSE(RaisesFirstCallback(kShapeHighPass, 0));
  for (uint32_t marker : {0u, 1u, 2u}) {
    EXPECT_FALSE(RaisesFirstCallback(kShapeBandPass, marker));
    EXPECT_FALSE(RaisesFirstCallback(kShapeBandStop, marker));
  }
}

TEST(PlotGeometryTest, AxisMappings) {
  // 0 ... 99 over 100 columns: one unit per column.
  EXPECT_DOUBLE_EQ(ColumnPosition(25, 0, 99, 100), 25.0);
  EXPECT_DOUBLE_EQ(ColumnValue(25, 0, 99, 100), 25.0);
  EXPECT_EQ(ColumnOf(25.4, 0, 99, 100), 25);
  EXPECT_EQ(ColumnOf(25.6, 0, 99, 100), 26);
  EXPECT_EQ(ColumnOf(-1e300, 0, 99, 100), -(1 << 28));
  // 0 dB at the top of a 40-row pane, -100 dB below: rows of 2.5 dB.
  EXPECT_EQ(RowOf(0, 0, -100, 40), 0);
  EXPECT_EQ(RowOf(-50, 0, -100, 40), 20);
  EXPECT_EQ(RowOf(-100, 0, -100, 40), 39);  // the bottom value is held on the last row
  EXPECT_EQ(RowOf(20, 0, -100, 40), 0);
  EXPECT_EQ(RowOf(-600, 0, -100, 40), 39);
  EXPECT_EQ(RowOf(std::nan(""), 0, -100, 40), 39);
  EXPECT_EQ(UnclampedRowOf(20, 0, -100, 40), -8);
  EXPECT_DOUBLE_EQ(RowValue(20, 0, -100, 40), -50.0);
}

TEST(PlotGeometryTest, ResponseColumnsToRows) {
  // Module 1 (0 dB), 0 (-600 dB), 10 (+20 dB, above the range), 0.01 (-40 dB).
  const float module[] = {1.0f, 0.0f, 10.0f, 0.01f};
  int32_t rows[4];
  MapCurveRows(module, 4, true, 0, -100, 40, 5, rows);
  EXPECT_EQ(rows[0], 5);
  EXPECT_EQ(rows[1], 5 + 39);  // 0 in dB is -600 dB: the bottom row
  EXPECT_EQ(rows[2], 5);       // above the range: the top row
  EXPECT_EQ(rows[3], 5 + 16);
  // Phase (or linear) values are taken as they are.
  const float phase[] = {180.0f, 0.0f, -180.0f};
  MapCurveRows(phase, 3, false, 180, -180, 36, 0, rows);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 18);
  EXPECT_EQ(rows[2], 35);
}

TEST(PlotGeometryTest, MarkerLabelsStackDownAndWrapToTheTop) {
  const LabelBox boxes[] = {{10, 30, 12}, {20, 30, 12}, {30, 30, 12}, {100, 30, 12}, {105, 30, 12}};
  int32_t tops[5];
  StackLabels(boxes, 5, 0, 40, tops);
  EXPECT_EQ(tops[0], 0);
  EXPECT_EQ(tops[1], 14);  // meets the first: down by its height plus 2
  EXPECT_EQ(tops[2], 28);  // 28 + 12 = 40 still fits
  EXPECT_EQ(tops[3], 0);   // far enough right: back at the top
  EXPECT_EQ(tops[4], 14);
  const LabelBox tight[] = {{10, 30, 12}, {20, 30, 12}, {30, 30, 12}};
  StackLabels(tight, 3, 0, 39, tops);
  EXPECT_EQ(tops[2], 0);  // 28 + 12 would leave a 39-pixel area
}

}  // namespace
}  // namespace tapsmith::testing
