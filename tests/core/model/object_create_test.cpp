// Making objects: reuse of identical objects in every search mode, the
// creation status, the undo steps of creations, types and styles from the
// construction rows, and every failure leaving the page as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/undo/undo.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_fixture.h"
#include "tests/support/undo_inspect.h"
#include "text/labels/auto_labels.h"

namespace {

// Each test starts with two free points 100 apart. They are the first objects the tests here make,
// which the numbered-label test counts on.
class ObjectCreateTest : public PageFixture {
 protected:
  void SetUp() override {
    a_ = FreePoint(0, 0);
    b_ = FreePoint(100, 0);
  }
  SketchObject* a_;
  SketchObject* b_;
};

// Undo recording is asked for on every call, yet only the first may add a step: a request met by
// an existing object changes nothing on the page, so there is nothing to undo.
TEST_F(ObjectCreateTest, ASegmentOnReversedEndpointsIsTheExistingOneWithoutAStep) {
  int32_t status = -1;
  SketchObject* ab = Construct(kCodeSegment, {a_, b_}, {}, true, &status);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(status, kCreationNew);
  // Both counts are taken after the first creation, so any growth below would come from a request
  // that should have reused ab.
  uint32_t objects = OrderCount();
  int depth = UndoDepth(page());

  EXPECT_EQ(Construct(kCodeSegment, {b_, a_}, {}, true, &status), ab);
  EXPECT_EQ(status, kCreationReused | kCreationReversed);
  EXPECT_EQ(OrderCount(), objects);
  EXPECT_EQ(UndoDepth(page()), depth);
  EXPECT_EQ(Construct(kCodeSegment, {a_, b_}, {}, true, &status), ab);
  EXPECT_EQ(status, kCreationReused);
  ExpectConsistent();
}

// Reuse of a hidden object does change the page, so unlike a plain reuse it has to leave a step
// behind, and that step is a show and not a construction.
TEST_F(ObjectCreateTest, AHiddenMatchIsShownAgainAsOneShowStep) {
  SketchObject* ab = Construct(kCodeSegment, {a_, b_});
  ASSERT_EQ(SetObjectHidden(ab, kHiddenByUser, false), kResultOk);
  ASSERT_EQ(page()->hiddenCount, 1);
  int depth = UndoDepth(page());

  int32_t status = -1;
  EXPECT_EQ(Construct(kCodeSegment, {b_, a_}, {}, true, &status), ab);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(ab->hidden, kShown);
  EXPECT_EQ(page()->hiddenCount, 0);
  // The depth is asserted before the step is read, because lastDoneUndo would otherwise be some
  // earlier record.
  ASSERT_EQ(UndoDepth(page()), depth + 1);
  EXPECT_EQ(page()->lastDoneUndo->storedCode, kUndoActionShow);
  // 14 is the type a segment carries, so the expected word is 2 * 14 - 2 = 26.
  EXPECT_EQ(page()->lastDoneUndo->typeWord, 2 * 14 - 2);
  auto entries = UndoEntriesOf(page()->lastDoneUndo);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, kUndoEntryShown);
  EXPECT_EQ(entries[0].payload, std::vector<uint32_t>{ab->handle});
  ExpectConsistent();
}

// Showing the match and recording that step succeed or fail together. When the record cannot be
// allocated, the caller gets null although a match exists, and both the object's flag and the
// page's hidden count go back.
TEST_F(ObjectCreateTest, ReuseAfterAFailedShowStepFailsAndHidesTheMatchAgain) {
  SketchObject* ab = Construct(kCodeSegment, {a_, b_});
  SetObjectHidden(ab, kHiddenByUser, false);
  // The list is built before the shortage begins, so that only the creation call runs into it.
  HandleList parents = MakeList({b_, a_});
  int32_t status = -1;
  SketchObject* made;
  {
    ScopedAllocFaults faults({.exhausted = true});
    made = CreateObjectByCode(kCodeSegment, nullptr, parents, 0, true, true, &status);
  }
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(ab->hidden, kHiddenByUser);
  EXPECT_EQ(page()->hiddenCount, 1);
  ExpectConsistent();
}

TEST_F(ObjectCreateTest, ACreationStepListsTheObjectAndTheSelectionBefore) {
  // The points are selected in the opposite order to the segment's parents, so the b, a order
  // expected below can only come from the selection.
  SelectObject(b_);
  SelectObject(a_);
  SketchObject* ab = Construct(kCodeSegment, {a_, b_}, {}, true);
  ASSERT_NE(ab, nullptr);
  const UndoRecord* step = page()->lastDoneUndo;
  EXPECT_EQ(step->storedCode, kUndoActionConstruct);
  auto entries = UndoEntriesOf(step);
  // The size is asserted because both entries are indexed next: the created object comes first,
  // the former selection second.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, kUndoEntryCreated);
  EXPECT_EQ(entries[0].payload, std::vector<uint32_t>{ab->handle});
  EXPECT_EQ(entries[1].type, kUndoEntrySelectionBefore);
  EXPECT_EQ(entries[1].payload, (std::vector<uint32_t>{b_->handle, a_->handle}));  // oldest first
}

// Recording is called on its own here, on a finished segment, to show that it takes the object
// away again when it fails. After a null result the caller's pointer to the object must not be
// used.
TEST_F(ObjectCreateTest, AFailedCreationStepDeletesTheNewObject) {
  // Both counts are taken before the segment exists, so finding them equal afterwards means that
  // it is gone from the order and from the handle table.
  uint32_t objects = OrderCount(), handles = LiveObjectHandles();
  SketchObject* ab = Construct(kCodeSegment, {a_, b_});
  ScopedAllocFaults faults({.exhausted = true});
  EXPECT_EQ(RecordCreationUndo(ab, true, kCreationNew), nullptr);
  EXPECT_EQ(OrderCount(), objects);
  EXPECT_EQ(LiveObjectHandles(), handles);
  EXPECT_EQ(ListCount(a_->children), 0u);
  ExpectConsistent();
}

// Reflecting twice in one mirror leads back to the start, so the second request returns the
// original point instead of stacking a third one on top of it. The match is made through the
// parents, not by comparing positions.
TEST_F(ObjectCreateTest, ReflectingAReflectionInTheSameMirrorGivesThePreImage) {
  SketchObject* m = Construct(kCodeSegment, {FreePoint(0, 50), FreePoint(100, 50)});
  SketchObject* p = FreePoint(30, 10);
  int32_t status = -1;
  SketchObject* image = Construct(kCodeReflect, {p, m}, {}, false, &status);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(status, kCreationNew);
  EXPECT_NE(image, p);
  EXPECT_DOUBLE_EQ(PositionOf(image).x, 30);
  // The mirror lies at y = 50, so y = 10 goes to 2 * 50 - 10 = 90 and x stays 30.
  EXPECT_DOUBLE_EQ(PositionOf(image).y, 90);
  EXPECT_EQ(Construct(kCodeReflect, {image, m}, {}, false, &status), p);
  EXPECT_EQ(status, kCreationReused);
  // In another mirror the image is new.
  SketchObject* other = Construct(kCodeSegment, {FreePoint(50, 0), FreePoint(50, 100)});
  SketchObject* second = Construct(kCodeReflect, {image, other}, {}, false, &status);
  EXPECT_EQ(status, kCreationNew);
  EXPECT_NE(second, p);
  ExpectConsistent();
}

// Two segments that share an endpoint meet there, so the existing point is returned and no
// intersection object is made. The cases cover both parent orders and the shared point as first or
// second endpoint.
TEST_F(ObjectCreateTest, TheIntersectionOfSegmentsSharingAnEndpointIsThatEndpoint) {
  SketchObject* p = FreePoint(10, 10);
  SketchObject* q = FreePoint(90, 10);
  SketchObject* r = FreePoint(10, 90);
  SketchObject* pq = Construct(kCodeSegment, {p, q});
  SketchObject* pr = Construct(kCodeSegment, {p, r});
  SketchObject* rp = Construct(kCodeSegment, {r, p});
  int32_t status = -1;
  EXPECT_EQ(Construct(kCodeIntersectStraights, {pq, pr}, {}, false, &status), p);
  EXPECT_EQ(status, kCreationReused);  // never reported as reversed
  EXPECT_EQ(Construct(kCodeIntersectStraights, {pr, pq}, {}, false, &status), p);
  EXPECT_EQ(Construct(kCodeIntersectStraights, {rp, pq}, {}, false, &status), p);  // P as the second endpoint
  // Segments without a shared point make a new intersection, found again either way round.
  SketchObject* qr = Construct(kCodeSegment, {q, r});
  SketchObject* diagonal = Construct(kCodeSegment, {FreePoint(0, 0), FreePoint(100, 100)});
  SketchObject* x = Construct(kCodeIntersectStraights, {qr, diagonal}, {}, false, &status);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(status, kCreationNew);
  // The segment from (90, 10) to (10, 90) lies on x + y = 100 and the diagonal on y = x, so they
  // cross at (50, 50).
  EXPECT_NEAR(PositionOf(x).x, 50, 1e-9);
  EXPECT_NEAR(PositionOf(x).y, 50, 1e-9);
  EXPECT_EQ(Construct(kCodeIntersectStraights, {diagonal, qr}, {}, false, &status), x);
  EXPECT_EQ(status, kCreationReused);
  ExpectConsistent();
}

// A rotation of a rotated object follows the chain back while the centre stays the same, adding
// the angles. Where the sum is a whole number of turns, the object at that point of the chain is
// the answer.
TEST_F(ObjectCreateTest, FixedRotationsAddingUpToWholeTurnsGiveThePreImage) {
  SketchObject* c = FreePoint(0, 0);
  SketchObject* p = FreePoint(10, 0);
  int32_t status = -1;
  SketchObject* quarter = Construct(kCodeRotateFixed, {p, c}, RotationBlock(90), false, &status);
  ASSERT_EQ(status, kCreationNew);
  EXPECT_NEAR(PositionOf(quarter).x, 0, 1e-12);
  EXPECT_NEAR(PositionOf(quarter).y, -10, 1e-12);  // counter-clockwise on the screen
  // The quarter image already carries 90 degrees, and 90 + 270 = 360 leads back to p.
  EXPECT_EQ(Construct(kCodeRotateFixed, {quarter, c}, RotationBlock(270), false, &status), p);
  EXPECT_EQ(status, kCreationReused);
  EXPECT_EQ(Construct(kCodeRotateFixed, {p, c}, RotationBlock(90), false, &status), quarter);  // same block
  EXPECT_EQ(Construct(kCodeRotateFixed, {p, c}, RotationBlock(360), false, &status), p);
  // Whole turns count in either direction and in any number: -720 is two turns backwards, so p
  // itself is returned.
  EXPECT_EQ(Construct(kCodeRotateFixed, {p, c}, RotationBlock(-720), false, &status), p);

  SketchObject* half = Construct(kCodeRotateFixed, {quarter, c}, RotationBlock(90), false, &status);
  EXPECT_EQ(status, kCreationNew);  // 180 degrees in all: a new object
  EXPECT_NE(half, p);
  EXPECT_EQ(Construct(kCodeRotateFixed, {half, c}, RotationBlock(180), false, &status), p);  // 90 + 90 + 180
  // About another centre the chain does not count.
  SketchObject* d = FreePoint(5, 5);
  // The angles again add up to 360, but the first 90 were turned about c, so the result does not
  // fall on p and has to be a new object.
  Construct(kCodeRotateFixed, {quarter, d}, RotationBlock(270), false, &status);
  EXPECT_EQ(status, kCreationNew);
  ExpectConsistent();
}

// For this code the search compares the first parent alone. A request for {a, b} therefore finds
// the object made from {a}, while {b, a} starts with another parent and makes a new one.
TEST_F(ObjectCreateTest, SameFirstParentModeIgnoresTheOtherParents) {
  int32_t status = -1;
  SketchObject* d1 = Construct(kCodeDerivative, {a_});
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->type, 59);  // code 80 takes the creation spec's type
  EXPECT_EQ(Construct(kCodeDerivative, {a_, b_}, {}, false, &status), d1);
  EXPECT_EQ(status, kCreationReused);
  // A child with a as a second parent is no match.
  SketchObject* d2 = Construct(kCodeDerivative, {b_, a_}, {}, false, &status);
  EXPECT_EQ(status, kCreationNew);
  EXPECT_NE(d2, d1);
}

// An empty or too short parent list must end a search quietly with null, before any parent is
// looked up.
TEST_F(ObjectCreateTest, SearchesWithoutEnoughParentsFindNothing) {
  // It starts as true so that the first search is seen to write the flag even when nothing is
  // found.
  bool reversed = true;
  for (int32_t mode : {1, 2, 3, 4, 5, 6, 7, 9}) {
    EXPECT_EQ(FindIdenticalObject(mode, 0, 0, kCodeSegment, &reversed), nullptr) << mode;
    EXPECT_FALSE(reversed);
  }
  HandleList one = MakeList({a_});
  // These modes need more than one parent. The flag pointer may be null when the caller does not
  // care about the order.
  for (int32_t mode : {5, 6, 7}) EXPECT_EQ(FindIdenticalObject(mode, one, 0, kCodeSegment, nullptr), nullptr);
  // A search only reads the list, so it still belongs to the caller.
  ListFree(&one);
}

// With no parents there is nothing to construct from, so the object is stored as independent, yet
// its kind and type still come from the segment's row.
TEST_F(ObjectCreateTest, ASegmentWithoutParentsIsAnIndependentObjectOfTheRow) {
  int32_t status = -1;
  SketchObject* s = CreateObjectByCode(kCodeSegment, nullptr, 0, 0, true, false, &status);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(status, kCreationNew);
  EXPECT_EQ(s->constructionCode, kCodeIndependent);
  EXPECT_EQ(s->kind, kKindStraight);
  EXPECT_EQ(s->type, 14);
  ExpectConsistent();
}

// Constructed objects take their colour from the page's colour for their class and their line
// style from the preferences. Images instead copy their look from the first parent, the pre-image.
TEST_F(ObjectCreateTest, StyleAndTypeComeFromTheRowOrTheFirstParent) {
  SketchObject* ab = Construct(kCodeSegment, {a_, b_});
  EXPECT_EQ(static_cast<uint32_t>(ab->colour), page()->prefs.colours.colours[kColourStraight]);
  EXPECT_EQ(ab->lineStyle, g_prefs.defaultLineStyle);
  EXPECT_EQ(a_->lineStyle, kLineNormal);  // points have no line style
  EXPECT_EQ(static_cast<uint32_t>(a_->colour), page()->prefs.colours.colours[kColourPoints]);

  SketchObject* m = Construct(kCodeMidpoint, {ab});
  EXPECT_EQ(m->type, 11);
  // A colour set by hand makes the copy visible: had the image taken the class colour, it would
  // differ from this value.
  m->colour = 0x123456;
  SketchObject* image = Construct(kCodeReflect, {m, ab});
  EXPECT_EQ(image->kind, kKindPoint);
  EXPECT_EQ(image->type, 4);  // a midpoint's image is a point
  EXPECT_EQ(image->colour, 0x123456);
  SketchObject* segmentImage = Construct(kCodeReflect, {ab, Construct(kCodeSegment, {b_, FreePoint(0, 9)})});
  EXPECT_EQ(segmentImage->kind, kKindStraight);
  EXPECT_EQ(segmentImage->type, 14);
  EXPECT_EQ(segmentImage->lineStyle, ab->lineStyle);
}

// The style lives at file scope because the hook is a plain function pointer and cannot carry a
// capture; the test reads it back after the creation.
TextStyle g_kindStyle;
TextStyle* KindStyle(SketchObject*) { return &g_kindStyle; }
const TextObjectOps kCaptionOps = {.styleAddress = KindStyle};

TEST_F(ObjectCreateTest, TextsTakeTheirCategorysStyleInTheirClasssColour) {
  MutableObjectKind(kKindCaption)->textObjectOps = &kCaptionOps;
  // The size is set before the creation, since it is copied into the new label at that moment.
  g_prefs.defaultStyles[kTextCaption].size = 18;
  g_kindStyle = {};
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
  int32_t status;
  SketchObject* caption = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
  EXPECT_EQ(caption->label.style.size, 18);
  ColorRef colour;
  // The label style keeps its colour as separate components, so it is turned into one colour value
  // before the comparison.
  TripleToColor(&caption->label.style, &colour);
  EXPECT_EQ(colour, page()->prefs.colours.colours[kColourTexts]);
  EXPECT_EQ(g_kindStyle.size, 18);  // the kind's own text style follows
  // A point's label style has no colour of its own.
  EXPECT_EQ(a_->label.style.size, g_prefs.defaultStyles[0].size);
  EXPECT_EQ(a_->label.style.red, 0);
}

// A segment without parents becomes an independent object, but an image has no meaning without
// something to map, so the same empty list is refused here even though values are given.
TEST_F(ObjectCreateTest, AnImageWithoutAPreImageIsRefused) {
  uint32_t objects = OrderCount();
  int32_t status = -1;
  EXPECT_EQ(CreateObjectByCode(kCodeReflect, nullptr, 0, MakeValueList({1, 2}), true, true, &status), nullptr);
  EXPECT_EQ(OrderCount(), objects);
}

TEST_F(ObjectCreateTest, OutOfMemoryLeavesThePageAsItWas) {
  uint32_t objects = OrderCount(), handles = LiveObjectHandles();
  // Live blocks are compared as well as objects and handles, so that a half-made object left
  // allocated but unlinked would show up too.
  int64_t blocks = EngineLiveBlocks();
  HandleList parents = MakeList({a_, b_});
  {
    ScopedAllocFaults faults({.exhausted = true});
    int32_t status = -1;
    EXPECT_EQ(CreateObjectByCode(kCodeSegment, nullptr, parents, 0, true, true, &status), nullptr);
  }
  EXPECT_EQ(OrderCount(), objects);
  EXPECT_EQ(LiveObjectHandles(), handles);
  EXPECT_EQ(EngineLiveBlocks(), blocks);
  ExpectConsistent();
}

// The two valid parents come first in the list, so a creation that linked parents one by one and
// stopped at the bad handle would leave a child on a and b.
TEST_F(ObjectCreateTest, AParentThatNamesNoObjectIsRefusedWithoutTouchingTheOthers) {
  HandleList parents = MakeList({a_, b_});
  ListAppend(&parents, 0xFFFF0);  // no object
  int32_t status = -1;
  EXPECT_EQ(CreateObjectByCode(kCodeSegment, nullptr, parents, 0, true, false, &status), nullptr);
  EXPECT_EQ(ListCount(a_->children), 0u);
  EXPECT_EQ(ListCount(b_->children), 0u);
  ExpectConsistent();
}

int g_initCalls = 0;
int g_releasedArguments = 0;
// The kind's hook serves two purposes: with an object it initialises it, and with a null object it
// only gives the argument back. A result of 0 means failure.
int FailingInit(SketchObject* object, void* argument) {
  if (!object) {
    ++g_releasedArguments;
    return 1;
  }
  ++g_initCalls;
  return argument ? 0 : 1;  // fails whenever an argument is given
}

TEST_F(ObjectCreateTest, AFailingKindInitialisationDeletesTheHalfMadeObject) {
  MutableObjectKind(kKindStraight)->initData = FailingInit;
  // The counters are file-scope and are set back before use, so the exact numbers below hold.
  g_initCalls = g_releasedArguments = 0;
  uint32_t objects = OrderCount(), handles = LiveObjectHandles();
  int argument = 0;
  int32_t status = -1;
  EXPECT_EQ(CreateObjectByCode(kCodeSegment, &argument, MakeList({a_, b_}), 0, true, true, &status), nullptr);
  EXPECT_EQ(g_initCalls, 1);
  EXPECT_EQ(OrderCount(), objects);
  EXPECT_EQ(LiveObjectHandles(), handles);
  // The new segment was already known to its parents or would have become so; after the failure
  // neither it nor a link to it may remain.
  EXPECT_EQ(ListCount(a_->children), 0u);

  // A reused object gives the creation argument back to the kind.
  SketchObject* ab = Construct(kCodeSegment, {a_, b_});
  // The reversed parents find ab, so nothing is initialised and the argument would be lost. The
  // hook is called once with a null object to release it.
  EXPECT_EQ(CreateObjectByCode(kCodeSegment, &argument, MakeList({b_, a_}), 0, true, false, &status), ab);
  EXPECT_EQ(g_releasedArguments, 1);
  ExpectConsistent();
}

// The creation call takes over the label's heap text whether it makes an object or finds one, so a
// caller must not free or use that text afterwards.
TEST_F(ObjectCreateTest, TheLabelTextIsOwnedInEveryOutcome) {
  CreationSpec spec{kCodeSegment, 0, kShown, kKindStraight, kLineNormal, 14, 0};
  auto labelled = [](const char* text) {
    LabelBlock label{};
    size_t n = std::strlen(text);
    // One byte more than the length is allocated for the terminator, which heapLength leaves out:
    // "segment" takes 8 bytes and is stored with length 7.
    label.heapText = static_cast<char*>(EngineAlloc(n + 1, 0));
    std::memcpy(label.heapText, text, n + 1);
    label.heapLength = static_cast<int16_t>(n);
    label.origin = kLabelTyped;
    return label;
  };
  int64_t blocks = EngineLiveBlocks();
  LabelBlock first = labelled("segment");
  int32_t status = -1;
  SketchObject* ab = CreateObjectNoUndo(&spec, nullptr, MakeList({a_, b_}), 0, &first, &status, true);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(LabelText(ab), "segment");
  EXPECT_EQ(ab->label.origin, kLabelTyped);
  LabelBlock second = labelled("again");
  EXPECT_EQ(CreateObjectNoUndo(&spec, nullptr, MakeList({a_, b_}), 0, &second, &status, true), ab);
  EXPECT_EQ(status, kCreationReused);
  // The text "again" is not among the two, which shows that it was freed when the existing segment
  // was returned.
  EXPECT_EQ(EngineLiveBlocks(), blocks + 2);  // the object and the label it kept
}

TEST_F(ObjectCreateTest, AGivenLabelKeepsTheKindsStyleAndNoPlacement) {
  // Every field of the given label arrives but the appearance style, its
  // extra word and the measured placement, whatever order the block has.
  CreationSpec spec{kCodeSegment, 0, kShown, kKindStraight, kLineNormal, 14, 0};
  // Made without a label, this segment shows the style that the kind gives by itself and serves as
  // the reference below.
  SketchObject* plain = CreateObjectNoUndo(&spec, nullptr, MakeList({a_, b_}), 0, nullptr, nullptr, false);
  ASSERT_NE(plain, nullptr);
  // The text sits in the block itself, so heapText stays null and heapLength stays 0.
  LabelBlock given{};
  std::memcpy(given.inlineText, "ab", 3);
  given.subscriptPosition = 1;
  // Nearly every field gets a value of its own, so that two fields swapped in copying would be
  // noticed.
  given.baseWidth = 11;
  given.baseHeight = 12;
  given.origin = kLabelTyped;
  given.shown = 1;
  given.flags = 0x1234;
  given.anchorParameter = 0.25;
  given.offsetX = -3;
  given.offsetY = 7;
  given.style.size = 99;
  given.style.bold = 1;
  given.styleExtra = 77;
  given.positionX = 500;
  given.positionY = 501;
  given.width = 502;
  given.height = 503;
  // The last argument turns off the search for an identical object; with true, as in the ownership
  // test, the same parents would give back the existing segment.
  SketchObject* o = CreateObjectNoUndo(&spec, nullptr, MakeList({a_, b_}), 0, &given, nullptr, false);
  ASSERT_NE(o, nullptr);
  const LabelBlock& l = o->label;
  EXPECT_EQ(LabelText(o), "ab");
  EXPECT_EQ(std::tuple(l.heapLength, l.subscriptPosition, l.baseWidth, l.baseHeight, l.origin, l.shown, l.flags),
            std::tuple(int16_t{0}, int16_t{1}, int16_t{11}, int16_t{12}, int32_t{kLabelTyped}, 1, 0x1234));
  EXPECT_EQ(std::tuple(l.anchorParameter, l.offsetX, l.offsetY), std::tuple(0.25, int16_t{-3}, int16_t{7}));
  // The given size 99 and bold must not come through: the whole style has to match the reference
  // byte for byte.
  EXPECT_EQ(std::memcmp(&l.style, &plain->label.style, sizeof(TextStyle)), 0);
  EXPECT_EQ(l.styleExtra, plain->label.styleExtra);
  EXPECT_EQ(std::tuple(l.positionX, l.positionY, l.width, l.height), std::tuple(0, 0, 0, 0));
}

// Numbers follow the order of creation, so the two points made in SetUp hold 1 and 2 and the point
// made here is the third.
TEST_F(ObjectCreateTest, NewObjectsGetNumberedPlaceholderLabels) {
  SketchObject* c = FreePoint(1, 1);
  EXPECT_EQ(LabelText(a_), "#1");
  EXPECT_EQ(LabelText(b_), "#2");
  EXPECT_EQ(LabelText(c), "#3");
  EXPECT_EQ(c->label.origin, kLabelPlaceholder);
  EXPECT_EQ(c->label.offsetX, 8);
  EXPECT_EQ(c->label.offsetY, 5);
}

}  // namespace
