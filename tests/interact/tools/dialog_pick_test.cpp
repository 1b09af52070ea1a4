// Picking objects while a dialog is open: the hover highlight of an
// acceptable object, the click that hands it over or refuses it, the end of
// a run, and the properties highlight that shows a hidden object for a time.
#include "interact/tools/dialog_pick.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/undo/undo.h"
#include "interact/pointer/pointer.h"
#include "tests/support/sketch_harness.h"
#include "text/labels/label_placement.h"

namespace {

constexpr int32_t kPointType = 4;

// What the dialog's model saw.
struct Seen {
  std::vector<SketchObject*> asked;  // every object the accept test was given (null for nothing)
  std::vector<SketchObject*> picked;
  // Holds null for a click on empty space.
  std::vector<SketchObject*> refused;
};

// The object is recorded before it is judged, so the log also shows what was rejected. The null
// check comes first because the test is also called with nothing under the pointer.
int AcceptPoints(SketchObject* object, void* data) {
  static_cast<Seen*>(data)->asked.push_back(object);
  return object && TypeIsA(object->type, kPointType);
}

void Picked(SketchObject* object, void* data, void** /*result*/) { static_cast<Seen*>(data)->picked.push_back(object); }

void Refused(SketchObject* object, void* data, void** /*result*/) {
  static_cast<Seen*>(data)->refused.push_back(object);
}

class DialogPickTest : public ::testing::Test {
 protected:
  // Runs before seen and the harness are destroyed: the run still holds the address of seen, and
  // the highlight may still hold an object of the harness's page.
  ~DialogPickTest() override {
    EndDialogPick();
    SetPickHighlight(nullptr);
  }

  /* The centre of the object's shown label. */
  static PointerPoint LabelCentre(SketchObject* o) {
    // Halves in whole numbers, so an odd sum loses its half: edges 101 and 110 give 105.
    Rect16 r{};
    layers::GetLabelRect(o, &r);
    return {static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
  }

  SketchHarness s;
  Seen seen;
};

TEST_F(DialogPickTest, HoverHighlightsOnlyAnAcceptableObjectItself) {
  SketchObject* a = s.Point(100, 100);
  SetLabelShown(a, true, nullptr, true);
  PointerPoint onLabel = LabelCentre(a);
  ASSERT_TRUE(PointOnLabel(a, onLabel));
  // Together with the check above, this makes sure the point is on the label and off the object,
  // so that the refusal below can only be due to the label.
  ASSERT_FALSE(ObjectUnderPoint(a, onLabel));
  EXPECT_EQ(BeginDialogPick(AcceptPoints, Picked, nullptr, &seen), 0);
  // Starting a run asks the accept test once with null, so the dialog begins with nothing under
  // the pointer.
  EXPECT_EQ(seen.asked, (std::vector<SketchObject*>{nullptr}));

  EXPECT_FALSE(DialogPickHover(onLabel)) << "a label is nothing";
  EXPECT_FALSE(a->drawFlags & kDrawPicked);
  EXPECT_TRUE(DialogPickHover({100, 100}));
  EXPECT_TRUE(a->drawFlags & kDrawPicked);
  // Emptied so that the log holds only what the next hover asks.
  seen.asked.clear();
  EXPECT_FALSE(DialogPickHover({400, 400}));
  EXPECT_FALSE(a->drawFlags & kDrawPicked);
  EXPECT_EQ(seen.asked, (std::vector<SketchObject*>{nullptr})) << "the accept test hears that nothing is there";
  seen.asked.clear();
  // Nothing has changed since the last hover, so the accept test is not called again.
  EXPECT_FALSE(DialogPickHover({400, 400}));
  EXPECT_TRUE(seen.asked.empty()) << "told once";
}

TEST_F(DialogPickTest, AClickHandsOverAnAcceptableObjectOrGoesToTheRefusedCallback) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  BeginDialogPick(AcceptPoints, Picked, nullptr, &seen);
  void* result = nullptr;
  EXPECT_TRUE(DialogPickClick({100, 100}, &result));
  EXPECT_EQ(seen.picked, (std::vector<SketchObject*>{a}));
  // (200, 100) is halfway along AB and clear of both end points, so the segment is found and the
  // accept test turns it down.
  EXPECT_FALSE(DialogPickClick({200, 100}, &result)) << "no refused callback: the click goes on to the view";
  EXPECT_FALSE(a->drawFlags & kDrawPicked);

  // Starting again without ending the first run replaces the callbacks. With a refused callback,
  // the same click is used up.
  BeginDialogPick(AcceptPoints, Picked, Refused, &seen);
  EXPECT_TRUE(DialogPickClick({200, 100}, &result));
  EXPECT_TRUE(DialogPickClick({400, 400}, &result));
  // A rejected object and empty space both go to the refused callback, the latter as null.
  EXPECT_EQ(seen.refused, (std::vector<SketchObject*>{ab, nullptr}));
}

TEST_F(DialogPickTest, EndingTheRunClearsTheHoverAndForgetsTheCallbacks) {
  SketchObject* a = s.Point(100, 100);
  a->drawFlags |= kDrawPicked;  // highlighted before the run: the hover keeps it while it moves on
  BeginDialogPick(AcceptPoints, Picked, Refused, &seen);
  EXPECT_TRUE(DialogPickHover({100, 100}));
  EXPECT_FALSE(DialogPickHover({400, 400}));
  EXPECT_TRUE(a->drawFlags & kDrawPicked);
  EXPECT_TRUE(DialogPickHover({100, 100}));
  EndDialogPick();
  EXPECT_FALSE(a->drawFlags & kDrawPicked) << "ending always takes the highlight off";
  // Emptied after the run has ended, so any entry found below would mean that a callback was still
  // reached.
  seen = {};
  void* result = nullptr;
  EXPECT_FALSE(DialogPickHover({100, 100}));
  EXPECT_FALSE(DialogPickClick({100, 100}, &result));
  EXPECT_TRUE(seen.asked.empty() && seen.picked.empty() && seen.refused.empty()) << "the dialog's data is not reached";
}

TEST_F(DialogPickTest, DeletingOrUndoingTheHoveredObjectLetsItGo) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  BeginDialogPick(AcceptPoints, Picked, nullptr, &seen);
  ASSERT_TRUE(DialogPickHover({100, 100}));
  // The object is deleted while it is the hovered one, so the run must drop its pointer before the
  // next hover tries to clear the highlight.
  DeleteObject(a, true, true);
  EXPECT_FALSE(DialogPickHover({400, 400})) << "no hover is left to clear";
  ClearDialogPickHover();

  SketchObject* ab = s.Build(kCodeSegment, {b, s.Point(300, 300)});
  ASSERT_NE(ab, nullptr);
  SetObjectHidden(ab, kHiddenByUser, false);
  // The result is the object highlighted before, here none. Highlighting a hidden object shows it
  // for the time being.
  EXPECT_EQ(SetPickHighlight(ab), nullptr);
  EXPECT_EQ(ab->hidden, kShown);
  DeleteObject(ab, true, true);
  EXPECT_EQ(SetPickHighlight(nullptr), nullptr) << "the deleted object is no longer highlighted";

  // A point made as an undo step, hidden, highlighted, and undone: it leaves as it was.
  int32_t status = 0;
  SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, true, &status);
  ASSERT_NE(p, nullptr);
  SetObjectHidden(p, kHiddenByUser, false);
  SetPickHighlight(p);
  // The undo takes the point away while it is highlighted and temporarily shown. The highlight has
  // to be taken back first, or the redo would bring the point back shown.
  UndoCommand(0);
  EXPECT_FALSE(InOrder(p));
  EXPECT_EQ(p->hidden, kHiddenByUser);
  EXPECT_FALSE(p->drawFlags & kDrawPicked);
  EXPECT_EQ(SetPickHighlight(nullptr), nullptr);
  UndoCommand(1);  // redo: back, still hidden
  EXPECT_TRUE(InOrder(p));
  EXPECT_EQ(p->hidden, kHiddenByUser);
}

TEST_F(DialogPickTest, ThePropertiesHighlightShowsAHiddenObjectAndItsLabelForItsTime) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  a->label.origin = kLabelLetter;
  ASSERT_EQ(SetObjectHidden(a, kHiddenByUser, false), kResultOk);
  // Taken while a is hidden, to prove later that showing and hiding it again leaves the page's
  // count as it was.
  int32_t hiddenCount = s.page()->hiddenCount;
  EXPECT_EQ(SetPickHighlight(a), nullptr);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_TRUE(a->label.shown);
  EXPECT_TRUE(a->drawFlags & kDrawPicked);
  // Set before b is highlighted, so that the highlight finds the flag already there and must leave
  // it when it moves on.
  b->drawFlags |= kDrawPicked;
  EXPECT_EQ(SetPickHighlight(a), a) << "the same object: nothing";
  EXPECT_EQ(SetPickHighlight(b), a);
  EXPECT_EQ(a->hidden, kHiddenByUser) << "hidden again when the highlight moves on";
  EXPECT_FALSE(a->label.shown);
  EXPECT_FALSE(a->drawFlags & kDrawPicked);
  EXPECT_EQ(s.page()->hiddenCount, hiddenCount);
  EXPECT_EQ(SetPickHighlight(nullptr), b);
  EXPECT_TRUE(b->drawFlags & kDrawPicked) << "b had the flag before: it keeps it";
}

}  // namespace
