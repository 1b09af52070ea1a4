// Text styles of objects: the size steps, a change applied to one object,
// and to the selection with the defaults following unless they are kept.
#include "text/labels/text_styles.h"

#include <gtest/gtest.h>

#include "core/base/text_style.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/selection.h"
#include "core/prefs/prefs.h"
#include "tests/support/page_fixture.h"
#include "text/labels/label_placement.h"

namespace {

// The steps seen in this file are 8, 9, 12, 14, 18, 72 and 128. A size between two steps moves to
// the next one in the step's direction, so 13 goes up to 14 and down to 12.
TEST(TextSizeStepsTest, StepsMoveThroughTheSizesTheCommandsOffer) {
  struct Case {
    int16_t size;
    int32_t step;
    int16_t stepped;
  };
  // Stepping stops at the ends: 72 by 3 ends at 128. A size outside the range moves only back
  // toward it, so 200 by 1 stays 200 but 200 by -1 gives 128.
  const Case cases[] = {
      {12, 1, 14}, {13, 1, 14}, {128, 1, 128}, {200, 1, 200}, {5, 1, 8},  {8, 1, 9},
      {9, -1, 8},  {13, -1, 12}, {128, -1, 72}, {200, -1, 128}, {5, -1, 5}, {8, -1, 8},
      {12, 0, 12}, {72, 3, 128},
  };
  for (const Case& c : cases) EXPECT_EQ(StepTextSize(c.size, c.step), c.stepped) << c.size << " by " << c.step;
  EXPECT_EQ(TextSizeSteps().size(), 12u);
}

class TextStylesTest : public PageFixture {
 protected:
  // Builds a change from the filled style, with size and bold overwritten; a size of 0 leaves the
  // object's size to the step alone.
  TextStyle Change(int16_t size = 0, int16_t bold = 0) {
    TextStyle s;
    FillTextStyle(&s, 0);
    s.size = size;
    s.bold = bold;
    return s;
  }
};

TEST_F(TextStylesTest, AChangeCopiesItsSetFieldsAndStepsTheSize) {
  SketchObject* a = FreePoint(10, 10);
  a->label.style.size = 12;
  a->label.style.italic = kStyleOn;
  ApplyTextStyleToObject(a, Change(0, kStyleOn), 1);
  EXPECT_EQ(a->label.style.size, 14);
  EXPECT_EQ(a->label.style.bold, kStyleOn);
  EXPECT_EQ(a->label.style.italic, kStyleOn) << "an unset field of the change leaves the object's";
}

TEST_F(TextStylesTest, TheSelectionsDefaultsFollowUnlessTheyAreKept) {
  MutableObjectKind(kKindPoint)->labelFollowsGeometry = [](SketchObject*) { return 1; };  // as the points' kind says
  SketchObject* a = FreePoint(10, 10);
  SketchObject* b = FreePoint(50, 10);
  SketchObject* hidden = FreePoint(90, 10);
  // All three start equal, so a hidden label that is still 12 at the end was skipped and not
  // merely stepped to the same value.
  for (SketchObject* p : {a, b, hidden}) p->label.style.size = 12;
  SetLabelShown(a, true, nullptr, false);
  SetLabelShown(b, true, nullptr, false);
  SelectObject(a);
  SelectObject(b);
  SelectObject(hidden);
  const TextStyle before = g_prefs.defaultStyles[kTextLabelOnly];
  ApplyTextStyleToSelection(Change(0, kStyleOn), 1, true);
  EXPECT_EQ(a->label.style.size, 14);
  EXPECT_EQ(b->label.style.bold, kStyleOn);
  EXPECT_EQ(hidden->label.style.size, 12) << "a hidden label takes no style";
  EXPECT_TRUE(TextStylesEqual(g_prefs.defaultStyles[kTextLabelOnly], before)) << "kept: neither style nor size";
  // An empty change still steps the size, here from 14 to 18.
  ApplyTextStyleToSelection(Change(), 1, false);
  EXPECT_EQ(a->label.style.size, 18);
  EXPECT_EQ(g_prefs.defaultStyles[kTextLabelOnly].size, 18) << "every changed object ended at 18";
  // With a at 18 and b at 9, a step of -1 gives 14 and 8. No common size results, yet bold still
  // reaches the default.
  b->label.style.size = 9;
  ApplyTextStyleToSelection(Change(0, kStyleOn), -1, false);
  EXPECT_EQ(g_prefs.defaultStyles[kTextLabelOnly].size, 18) << "sizes differ: the default size stays";
  EXPECT_EQ(g_prefs.defaultStyles[kTextLabelOnly].bold, kStyleOn);
}

TEST_F(TextStylesTest, TheSharedMethodsFillTheKindsWithoutTheirOwn) {
  InstallSharedKindMethods();
  for (int32_t kind : {kKindPoint, kKindStraight, kKindCircle, kKindArc, kKindLocus, kKindAxis}) {
    EXPECT_EQ(GetObjectKind(kind)->refreshTextMetrics, RefreshTextMetricsCommon) << kind;
  }
  // The caption must not end up with the common method, so installing may not simply assign it to
  // every kind.
  EXPECT_NE(GetObjectKind(kKindCaption)->refreshTextMetrics, RefreshTextMetricsCommon);
  for (int32_t kind : {kKindActionButton, kKindPicture, kKindTable}) {
    EXPECT_EQ(GetObjectKind(kind)->streamGeometry, StreamFrameRect) << kind;
    EXPECT_EQ(GetObjectKind(kind)->mapGeometry, MapFrameRect) << kind;
  }
}

}  // namespace
