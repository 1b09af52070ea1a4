// Plot Points: the field model's conversions in the four quadrants and on
// the axes, its defaults and the edited point's values, plotting from the
// dialog's Plot button while it stays open, the system made for the values,
// and editing a plotted point as one step.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/construction_codes.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/graphs/graph_commands.h"
#include "kinds/graphs/plot_points.h"
#include "tests/kinds/graphs/graph_fixture.h"

namespace {

// Checks Plot Points at three levels: the conversion functions called directly, the field record
// changed by hand and passed to its change handler, and the whole command. For the command, each
// test assigns `dialog` a script that plays the user: it fills in the fields, may call the change
// callback, and returns 1 to accept or 0 to close. The results are then read from the page, where
// objects are found by construction code and their numbers through `Stored`.
class PlotPointsTest : public GraphTest {
 protected:
  static PlotPointsFields& Fields(void* data) { return *static_cast<PlotPointsFields*>(data); }
  // Index 0 is x or the distance, index 1 is y or the angle; a stored angle is in radians whatever
  // the page's unit.
  static double Stored(const SketchObject* point, uint32_t i) { return ValueItem(point, i); }
};

TEST_F(PlotPointsTest, PolarAnglesComeFromAtan2InZeroToATurnInEveryQuadrantAndOnTheAxes) {
  struct Case {
    double x, y, r, degrees;
  };
  // The last four quadrant and axis angles run past 180: for (-1, -1) atan2 alone gives -135
  // degrees, and a full turn more makes the 225 expected here. The origin has no direction, so its
  // angle is fixed at 0.
  const Case cases[] = {
      {1, 1, std::sqrt(2.0), 45},    {-1, 1, std::sqrt(2.0), 135},  {-1, -1, std::sqrt(2.0), 225},
      {1, -1, std::sqrt(2.0), 315},  {1, 0, 1, 0},                  {0, 1, 1, 90},
      {-1, 0, 1, 180},               {0, -1, 1, 270},               {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PlotCoordinates degrees = RectangularToPolar(c.x, c.y, true);
    EXPECT_NEAR(degrees.first, c.r, 1e-12) << c.x << ", " << c.y;
    EXPECT_NEAR(degrees.second, c.degrees, 1e-9) << c.x << ", " << c.y;
    const PlotCoordinates radians = RectangularToPolar(c.x, c.y, false);
    EXPECT_NEAR(radians.second, c.degrees * kRadiansPerDegree, 1e-12);
    // The range is half open: a negative angle fails, and so does a full turn in place of 0.
    EXPECT_GE(radians.second, 0);
    EXPECT_LT(radians.second, 2 * 3.14159265358979);
    const PlotCoordinates back = PolarToRectangular(degrees.first, degrees.second, true);
    EXPECT_NEAR(back.first, c.x, 1e-12);
    EXPECT_NEAR(back.second, c.y, 1e-12);
  }
}

TEST_F(PlotPointsTest, TheFieldsStartRectangularOrPolarByTheMarkedGridAndConvertOnAFormChange) {
  PlotPointsFields f;
  InitPlotPointsFields(&f, nullptr);
  EXPECT_EQ(f.items[kPlotForm].value.integer, kPlotRectangular);
  EXPECT_EQ(f.items[kPlotFirst].value.real, 1);
  EXPECT_EQ(f.items[kPlotSecond].value.real, 1);
  // To polar: the degrees of this page.
  f.items[kPlotFirst].value.real = -1;
  f.items[kPlotSecond].value.real = -1;
  f.items[kPlotForm].value.integer = kPlotPolar;
  // The numbers are still rectangular when the form already says polar, so this call converts
  // them: (-1, -1) becomes the square root of 2 at 180 + 45 = 225 degrees. The result 1 tells the
  // caller to read the fields again.
  EXPECT_EQ(PlotPointsFieldChanged(&f), 1);
  EXPECT_NEAR(f.items[kPlotFirst].value.real, 1.41421356, 1e-8);
  EXPECT_NEAR(f.items[kPlotSecond].value.real, 225, 1e-9);
  // A call with the form unchanged must leave the numbers alone; converting again would take 225
  // for a y coordinate.
  EXPECT_EQ(PlotPointsFieldChanged(&f), 0) << "no change, nothing to read again";
  f.items[kPlotForm].value.integer = kPlotRectangular;
  PlotPointsFieldChanged(&f);
  EXPECT_NEAR(f.items[kPlotFirst].value.real, -1, 1e-12);
  EXPECT_NEAR(f.items[kPlotSecond].value.real, -1, 1e-12);

  SketchObject* polar = CreateCoordinateSystem(0, 0, 1, kGridPolar, nullptr, nullptr);
  // The defaults follow the marked system's grid, so the new system has to be the marked one
  // before the fields are set up again.
  ASSERT_EQ(Marked(), polar);
  InitPlotPointsFields(&f, nullptr);
  EXPECT_EQ(f.items[kPlotForm].value.integer, kPlotPolar);
  EXPECT_EQ(f.items[kPlotSecond].value.real, 45);
  // The default angle is given in the page's unit, so the same 45 degrees now appears as a quarter
  // of pi. The comparison is exact.
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  InitPlotPointsFields(&f, nullptr);
  EXPECT_EQ(f.items[kPlotSecond].value.real, 0.78539816339745);
}

TEST_F(PlotPointsTest, APolarPointOnADegreePageStoresItsAngleInRadians) {
  dialog = [](int32_t kind, void* data, FieldChangeCallback) {
    EXPECT_EQ(kind, kDialogPlotPoints);
    PlotPointsFields& f = Fields(data);
    f.items[kPlotForm].value.integer = kPlotPolar;
    // The callback is not called after the form is switched, so 1 and 45 are taken as polar
    // numbers as they stand.
    f.items[kPlotFirst].value.real = 1;
    f.items[kPlotSecond].value.real = 45;
    return 1;
  };
  ExpectUndoneAndRedone([&] { EXPECT_EQ(PlotPointsCommand(0), 1); });
  EXPECT_EQ(dialogTopic, 29);
  ASSERT_EQ(OfCode(kCodePlotStoredPolar).size(), 1u);
  const SketchObject* point = OfCode(kCodePlotStoredPolar)[0];
  EXPECT_EQ(Stored(point, 0), 1);
  EXPECT_EQ(Stored(point, 1), 45 * 0.017453292519943334);
  // No system was there: one made for polar values has the polar grid, in the same step.
  ASSERT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u);
  EXPECT_EQ(SystemData(OfCode(kCodeCoordinateSystem)[0]).gridForm, kGridPolar);
}

TEST_F(PlotPointsTest, ThePlotButtonPlotsEachPointWhileTheDialogStaysOpen) {
  dialog = [](int32_t, void* data, FieldChangeCallback onChange) {
    PlotPointsFields& f = Fields(data);
    for (double x : {1.0, 2.0, 3.0}) {
      f.items[kPlotFirst].value.real = x;
      f.items[kPlotSecond].value.real = -x;
      f.items[kPlotNow].value.integer = 1;
      // One press of the button: the callback plots the point from the current fields and clears
      // the flag, which makes the next pass of the loop a new press.
      EXPECT_EQ(onChange(data), 1);
      EXPECT_EQ(f.items[kPlotNow].value.integer, 0);
    }
    return 0;  // Done: nothing more
  };
  // The command returns 0 although three points were made, because closing the dialog adds no
  // further point and keeps those already plotted.
  EXPECT_EQ(PlotPointsCommand(0), 0);
  const std::vector<SketchObject*> points = OfCode(kCodePlotStoredRectangular);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(Stored(points[2], 0), 3);
  EXPECT_EQ(Stored(points[2], 1), -3);
  EXPECT_EQ(OfCode(kCodeCoordinateSystem).size(), 1u) << "the first point's system serves the others";
  // Each press is a step of its own, and the system made for the first point belongs to that
  // point's step; otherwise there would be four.
  EXPECT_EQ(Steps(), 3);
}

TEST_F(PlotPointsTest, EditingAPlottedPointStartsWithItsValuesAndIsOneStep) {
  SketchObject* system = CreateCoordinateSystem(0, 0, 1, kGridSquare, nullptr, nullptr);
  // The angle is given in radians, a third of pi, which the dialog must show as 60 on a page in
  // degrees.
  SketchObject* point = Build(kCodePlotStoredPolar, {system}, {2, 3.14159265358979 / 3});
  SelectObject(point);
  dialog = [](int32_t, void* data, FieldChangeCallback) {
    PlotPointsFields& f = Fields(data);
    EXPECT_EQ(f.items[kPlotForm].value.integer, kPlotPolar);
    EXPECT_EQ(f.items[kPlotFirst].value.real, 2);
    EXPECT_NEAR(f.items[kPlotSecond].value.real, 60, 1e-9);
    f.items[kPlotForm].value.integer = kPlotRectangular;
    f.items[kPlotFirst].value.real = 4;
    f.items[kPlotSecond].value.real = 5;
    return 1;
  };
  // Parameter 1 edits the selected point, where 0 plots new ones.
  ExpectUndoneAndRedone([&] { EXPECT_EQ(PlotPointsCommand(1), 1); });
  EXPECT_EQ(dialogTopic, 30);
  // The same object changes from polar to rectangular, so pointers to it stay valid across the
  // edit.
  EXPECT_EQ(point->constructionCode, kCodePlotStoredRectangular);
  EXPECT_EQ(Stored(point, 0), 4);
  // The point's position must follow its new numbers, not just the stored values.
  EXPECT_EQ(At(point).x, 240);
  EXPECT_EQ(OfCode(kCodePlotStoredRectangular).size(), 1u) << "edited, not a new point";
}

}  // namespace
