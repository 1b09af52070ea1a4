// The picture object: its computes, handles, resizing with its undo step,
// its geometry and size records, and the paste.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/services/colour_values.h"
#include "core/storage/record_header.h"
#include "core/undo/undo.h"
#include "kinds/pictures/picture_resize.h"
#include "kinds/pictures/pictures.h"
#include "resources/construction_code_ids.h"
#include "tests/kinds/kind_model_fixture.h"
#include "tests/support/undo_inspect.h"

namespace {

// Builds pictures on a test page and checks the frames, stored sizes and undo records that follow
// from dragging, resizing, streaming and pasting. PictureTest's helper creates a picture, gives it
// a frame and recomputes it, so one with parents takes its place from them while an independent
// one keeps the given frame. A resize runs as Begin, one or more Track calls, then End; the calls
// after Begin name no picture, so the one in progress is held between them. PastePictureTest puts
// fakes behind the clipboard services, and they share two globals: one decides whether a picture
// is offered, the other counts released images.
constexpr uint32_t kUndoActionResizePicture = 19;

class PictureTest : public KindModelTest {
 protected:
  /* A picture of the construction on the parents, w x h with that natural size, its frame at (left, top). */
  SketchObject* Picture(int32_t code, std::initializer_list<SketchObject*> parents, int16_t w, int16_t h,
                        int16_t left = 0, int16_t top = 0, int16_t naturalW = 0, int16_t naturalH = 0) {
    PictureSizeRecord size{w, h, naturalW, naturalH};
    HandleList list = 0;
    // The parents keep the order of the call, which fixes their index in the object's parent list.
    for (SketchObject* p : parents) ListAppendObject(&list, p);
    CreationSpec spec{code, 0, kShown, kKindPicture, kLineNormal, kTypePicture, 0};
    int32_t status = 0;
    SketchObject* picture = CreateObject(&spec, &size, list, 0, nullptr, true, false, &status, false);
    EXPECT_NE(picture, nullptr);
    // Creation is given only the size, so the frame is set here, before the recompute that lets
    // parents override it. The sums are ints and need the casts to go into 16-bit fields.
    picture->bounds = {left, top, static_cast<int16_t>(left + w), static_cast<int16_t>(top + h)};
    RecomputeObject(picture, nullptr, false);
    return picture;
  }
  static const PictureKindData& Data(const SketchObject* p) { return *PictureOf(p); }
};

TEST_F(PictureTest, APinnedPictureFollowsItsPointWithinTheScreenRange) {
  SketchObject* point = Point(-45000, 10);
  SketchObject* picture = Picture(kCodePictureAtPoint, {point}, 120, 80);
  // The point itself may lie at -45000; only the frame is clamped. The right edge is then counted
  // from the clamped left: -30000 + 120 = -29880.
  EXPECT_EQ(picture->bounds.left, -30000);
  EXPECT_EQ(picture->bounds.right, -30000 + 120);
  EXPECT_EQ(picture->bounds.bottom, 90);
  // Near the far edge a 5000-pixel picture ends at the clamp instead of wrapping.
  SketchObject* wide = Picture(kCodePictureAtPoint, {Point(29000.4, 0)}, 5000, 10);
  // 29000.4 rounds to 29000, and 29000 + 5000 = 34000 would not fit in 16 bits. The right edge
  // stops at 30000, so the frame is 1000 wide while the stored width stays 5000.
  EXPECT_EQ(wide->bounds.left, 29000);
  EXPECT_EQ(wide->bounds.right, 30000);
  EXPECT_EQ(Data(wide).width, 5000) << "the frame's size is kept";
  // 100.6 rounds up to 101, and the stored width of 120 puts the right edge at 221: the earlier
  // clamping has not eaten into the size.
  Drag(point, 100.6, 20);
  EXPECT_EQ(picture->bounds.left, 101);
  EXPECT_EQ(picture->bounds.right, 221);
}

TEST_F(PictureTest, AFramedPictureNeedsAWidthAndAHeight) {
  SketchObject* a = Point(50, 40);
  SketchObject* b = Point(50, 140);
  SketchObject* picture = Picture(kCodePictureBetweenPoints, {a, b}, 10, 10);
  // Both points have x = 50, so the frame would have no width, and the picture is undefined
  // although the points are 100 apart vertically.
  EXPECT_EQ(picture->defined, 0);
  Drag(a, 250, 200);
  EXPECT_EQ(picture->defined, 1);
  // The first parent is now the lower right corner, (250, 200) against (50, 140), so the edges
  // must be sorted. The 200 x 60 between the points replaces the 10 x 10 given at creation.
  EXPECT_EQ(picture->bounds.left, 50);
  EXPECT_EQ(picture->bounds.top, 140);
  EXPECT_EQ(picture->bounds.right, 250);
  EXPECT_EQ(picture->bounds.bottom, 200);
  EXPECT_EQ(Data(picture).width, 200);
  EXPECT_EQ(Data(picture).height, 60);
}

TEST_F(PictureTest, HandlesByHowThePictureIsPlaced) {
  SketchObject* free = Picture(kCodeIndependent, {}, 100, 50, 10, 20);
  SketchObject* pinned = Picture(kCodePictureAtPoint, {Point(10, 20)}, 100, 50);
  SketchObject* framed = Picture(kCodePictureBetweenPoints, {Point(10, 20), Point(110, 70)}, 0, 0);
  SketchObject* locked = Picture(kCodeIndependent, {}, 100, 50, 10, 20);
  locked->selectable = 0;
  // All four pictures have the frame (10, 20, 110, 70), so one pair of boxes serves every row.
  // Each box is 3 pixels square and 1 pixel inside its corner: 10 + 1 = 11 to 14 on the left, 110
  // - 4 = 106 to 109 on the right.
  const Rect16 topLeft{11, 21, 14, 24}, bottomRight{106, 66, 109, 69};
  const struct {
    const char* what;
    SketchObject* picture;
    bool hasTopLeft, hasBottomRight;
  } cases[] = {
      {"free", free, true, true},
      {"pinned at a point", pinned, false, true},
      {"framed by two points", framed, false, false},
      {"not selectable", locked, false, false},
  };
  for (const auto& c : cases) {
    Rect16 box{};
    // A corner held by a parent point has no handle: a pinned picture loses the top-left one, a
    // framed picture both.
    ASSERT_EQ(PictureTopLeftHandle(c.picture, &box), c.hasTopLeft) << c.what;
    if (c.hasTopLeft) {
      EXPECT_EQ(std::memcmp(&box, &topLeft, sizeof box), 0) << c.what;
    }
    ASSERT_EQ(PictureBottomRightHandle(c.picture, &box), c.hasBottomRight) << c.what;
    if (c.hasBottomRight) {
      EXPECT_EQ(std::memcmp(&box, &bottomRight, sizeof box), 0) << c.what;
    }
  }
  // Handles are hit only on a selected picture, the top-left one first.
  EXPECT_EQ(HitPictureHandle(free, {12, 22}), kPictureNoHandle);
  SelectObject(free);
  EXPECT_EQ(HitPictureHandle(free, {12, 22}), kPictureTopLeft);
  // (109, 69) lies exactly on the right and bottom edges of the box and still counts as a hit.
  EXPECT_EQ(HitPictureHandle(free, {109, 69}), kPictureBottomRight);
  EXPECT_EQ(HitPictureHandle(free, {60, 40}), kPictureNoHandle);
}

TEST_F(PictureTest, TheHandlesOfATinyPictureStayInsideIt) {
  SketchObject* tiny = Picture(kCodeIndependent, {}, 2, 3, 100, 100);
  Rect16 box{};
  auto same = [](const Rect16& a, const Rect16& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // The frame is (100, 100, 102, 103): (101, 101, 104, 104) comes in on the right and at the bottom,
  // (98, 99, 101, 102) on the left and at the top.
  ASSERT_TRUE(PictureTopLeftHandle(tiny, &box));
  EXPECT_TRUE(same(box, {101, 101, 102, 103}));
  ASSERT_TRUE(PictureBottomRightHandle(tiny, &box));
  EXPECT_TRUE(same(box, {100, 100, 101, 102}));
  Rect16 collapsed{10, 10, 20, 20};
  // Both x edges are brought to the frame's right edge, 20 to 5 and 10 to 5, so the box ends up
  // empty rather than inverted. Its height is already within 0 to 30.
  ClipHandleToFrame(&collapsed, {0, 0, 5, 30});  // the box lies wholly right of the frame
  EXPECT_EQ(collapsed.left, 5);
  EXPECT_EQ(collapsed.right, 5);
}

TEST_F(PictureTest, ResizingKeepsTwelvePixelsAndTheNaturalProportions) {
  SketchObject* picture = Picture(kCodeIndependent, {}, 200, 100, 0, 0, 200, 100);
  SelectObject(picture);
  ASSERT_TRUE(BeginPictureResize(picture, {198, 98}));  // 1 pixel inside the corner: offset (2, 2)
  // With the offset the corner would go to (-48, -48), past the fixed top-left corner; the minimum
  // size stops it at 12.
  TrackPictureResize({-50, -50}, false);
  EXPECT_EQ(picture->bounds.right, 12);
  EXPECT_EQ(picture->bounds.bottom, 12);
  // The natural size is 2:1 and the width leads in these rows. At x = 148 the corner is at 150,
  // which gives a height of 75 even though the pointer's y is 300.
  const struct {
    int16_t x, y;
    int16_t width, height;
  } proportional[] = {
      {201, 40, 200, 100},  // 203 wide: within 5 pixels of the natural width
      {148, 300, 150, 75},
      {292, 0, 294, 147},
  };
  for (const auto& c : proportional) {
    // Each step is worked out from the pointer and the offset taken at the press, not from the
    // step before, so the rows don't build on each other.
    TrackPictureResize({c.x, c.y}, true);
    EXPECT_EQ(Data(picture).width, c.width) << c.x;
    EXPECT_EQ(Data(picture).height, c.height) << c.x;
  }
  EndPictureResize();
  // Without a natural size nothing is kept but the pointer.
  SketchObject* stored = Picture(kCodeIndependent, {}, 100, 100, 300, 0);
  SelectObject(stored);
  ASSERT_TRUE(BeginPictureResize(stored, {397, 97}));
  // The press was 3 pixels inside the corner (400, 100), so the corner goes to (450, 30).
  // Proportions are asked for, but with a natural size of 0 x 0 there is no ratio to apply.
  TrackPictureResize({447, 27}, true);
  EXPECT_EQ(Data(stored).width, 150);
  EXPECT_EQ(Data(stored).height, 30);
  EndPictureResize();
}

TEST_F(PictureTest, AResizeIsOneUndoStep) {
  SketchObject* picture = Picture(kCodeIndependent, {}, 100, 60, 40, 40);
  SelectObject(picture);
  // Taken after the picture is made, so that only the resize counts in the difference.
  const int depth = UndoDepth(page());
  ASSERT_TRUE(BeginPictureResize(picture, {42, 42}));  // the top-left handle
  TrackPictureResize({12, 22}, false);
  // A second step before the end shows that tracking adds no undo record of its own.
  TrackPictureResize({10, 20}, false);
  EndPictureResize();
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  // The action number sits in the low byte of the stored code, hence the mask.
  EXPECT_EQ(static_cast<uint32_t>(page()->lastDoneUndo->storedCode & 0xFF), kUndoActionResizePicture);
  const std::vector<UndoEntryView> entries = UndoEntriesOf(page()->lastDoneUndo);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].type, kUndoEntryPictureFrame);
  EXPECT_EQ(entries[0].payload.size(), 3u);
  // The press at (42, 42) was 2 pixels inside the corner (40, 40), so the pointer at (10, 20) puts
  // the corner at (8, 18).
  EXPECT_EQ(picture->bounds.left, 8);
  EXPECT_EQ(picture->bounds.top, 18);
  // The argument 1 undoes and 0 redoes. The stored size has to come back along with the frame: 100
  // after the undo, 140 - 8 = 132 after the redo.
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(picture->bounds.left, 40);
  EXPECT_EQ(picture->bounds.top, 40);
  EXPECT_EQ(Data(picture).width, 100);
  ASSERT_EQ(ReplayUndoRecord(0), kResultOk);
  EXPECT_EQ(picture->bounds.left, 8);
  EXPECT_EQ(Data(picture).width, 132);
}

TEST_F(PictureTest, TheGeometryRecordIsFourSignExtendedWords) {
  SketchObject* picture = Picture(kCodeIndependent, {}, 300, 20, -200, 5);
  uint8_t record[16] = {};
  TransferContext out;
  out.source = LiveEnd(picture);
  out.target = StoredEnd(record, sizeof record);
  ASSERT_EQ(StreamPictureGeometry(&out), kResultOk);
  // The four words are left, top, right and bottom. Without sign extension the left edge would
  // read as 65336 instead of -200.
  EXPECT_EQ(static_cast<int32_t>(LoadLE32(record)), -200);
  EXPECT_EQ(static_cast<int32_t>(LoadLE32(record + 8)), 100);
  EXPECT_EQ(LoadLE32(record + 12), 25u);
  // Read back: clamped to the screen and normalised.
  StoreLE32(record, 70000);
  StoreLE32(record + 4, 40);
  StoreLE32(record + 8, static_cast<uint32_t>(-100));
  StoreLE32(record + 12, 10);
  TransferContext in;
  in.source = StoredEnd(record, sizeof record);
  in.target = LiveEnd(picture);
  ASSERT_EQ(StreamPictureGeometry(&in), kResultOk);
  // The record says left 70000, top 40, right -100, bottom 10. The clamp has to come before
  // narrowing, since 70000 cut to 16 bits would be 4464; then each pair of edges is swapped into
  // order.
  EXPECT_EQ(picture->bounds.left, -100);
  EXPECT_EQ(picture->bounds.top, 10);
  EXPECT_EQ(picture->bounds.right, 30000);
  EXPECT_EQ(picture->bounds.bottom, 40);
  // The frame spans 30100 pixels, from -100 to 30000, so the width is limited separately from the
  // edges.
  EXPECT_EQ(Data(picture).width, 30000) << "the 16-bit size holds at most the screen range";
  // A short record changes nothing; the handheld layout has no pictures.
  const Rect16 before = picture->bounds;
  // Twelve bytes hold only three of the four words. The length must be checked before the frame is
  // touched, or the picture would be left half updated.
  in.source = StoredEnd(record, 12);
  EXPECT_EQ(StreamPictureGeometry(&in), kResultDamaged);
  EXPECT_EQ(std::memcmp(&before, &picture->bounds, sizeof before), 0);
  out.target = StoredEnd(record, sizeof record, kLayoutHandheld, kLayoutHandheld);
  // The refusal is already reported when measuring, before a byte is written.
  out.operation = kTransferMeasure;
  EXPECT_EQ(StreamPictureGeometry(&out), kResultObjectsLeftOut);
}

TEST_F(PictureTest, TheSizeRecordCarriesTheNaturalSize) {
  SketchObject* picture = Picture(kCodePictureAtPoint, {Point(0, 0)}, 320, 200, 0, 0, 640, 400);
  uint8_t record[8] = {};
  TransferContext out;
  out.source = LiveEnd(picture);
  out.target = StoredEnd(record, sizeof record);
  ASSERT_EQ(StreamPictureKindData(&out), kResultOk);
  PictureSizeRecord back{};
  TransferContext in;
  in.source = StoredEnd(record, sizeof record);
  // The record is read into a plain size record instead of an object, which the detached address
  // kind tells the stream.
  in.target = LiveEnd(&back, kAddressDetached);
  ASSERT_EQ(StreamPictureKindData(&in), kResultOk);
  // The first and the last field are compared, so a shifted or reordered record would show.
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.naturalHeight, 400);
  out.target = StoredEnd(record, sizeof record, kLayoutHandheld, kLayoutHandheld);
  EXPECT_EQ(StreamPictureKindData(&out), kResultObjectsLeftOut);
}

// --- Pasting ------------------------------------------------------------------------------

// The clipboard's picture as the fake services give it: a 1-byte block standing for the DIB.
int g_freed = 0;
bool g_offerPicture = true;
bool FakeClipboard(PictureData* data) {
  *data = {};
  if (!g_offerPicture) return false;
  data->dib = NewGlobalHandle(1);
  return true;
}
// Ownership of the image moves to the picture: the caller's data is blanked after the copy so that
// the handles have one owner and are not freed twice.
void FakeSetPictureData(SketchObject* picture, PictureData* data) {
  PictureKindData* p = PictureOf(picture);
  p->data = *data;
  *data = {};
  picture->bounds.right = static_cast<int16_t>(picture->bounds.left + 64);
  picture->bounds.bottom = static_cast<int16_t>(picture->bounds.top + 48);
  p->width = p->naturalWidth = 64;
  p->height = p->naturalHeight = 48;
}
void FakeFreePictureData(PictureData* data) {
  // Only data that holds an image is counted, so releasing blanked data leaves the count alone.
  if (data->dib) ++g_freed;
  FreeGlobalHandle(data->dib);
  FreeGlobalHandle(data->metafile);
  *data = {};
}

class PastePictureTest : public PictureTest {
 protected:
  // The globals outlive a test, so each one starts by resetting them.
  PastePictureTest() {
    g_freed = 0;
    g_offerPicture = true;
    ui_.Services().PastePictureFromClipboard = FakeClipboard;
    ui_.Services().SetPictureData = FakeSetPictureData;
    ui_.Services().FreePictureData = FakeFreePictureData;
    // The transaction selects what draws a selection: pictures do once their renderers are in.
    MutableObjectKind(kKindPicture)->drawSelected = [](DrawPort*, SketchObject*) {};
  }
  // The kind table is shared beyond this fixture, so the stub renderer is taken out again for the
  // tests that follow.
  ~PastePictureTest() override { MutableObjectKind(kKindPicture)->drawSelected = nullptr; }
};

TEST_F(PastePictureTest, TheSelectionDecidesHowThePictureIsPlaced) {
  SketchObject* a = Point(100, 100);
  SketchObject* b = Point(300, 250);
  SketchObject* segment = Build(kCodeSegment, {a, b});
  const struct {
    const char* what;
    std::vector<SketchObject*> selection;
    int32_t code;
  } cases[] = {
      {"one point", {b}, kCodePictureAtPoint},
      {"two points", {b, a}, kCodePictureBetweenPoints},
      {"a point and a segment", {a, segment}, kCodeIndependent},
      {"nothing", {}, kCodeIndependent},
  };
  for (const auto& c : cases) {
    // The paste before left its own picture selected, which would otherwise join this row's
    // selection.
    DeselectAll();
    for (SketchObject* o : c.selection) SelectObject(o);
    SketchObject* picture = PastePicture();
    ASSERT_NE(picture, nullptr) << c.what;
    EXPECT_EQ(picture->constructionCode, c.code) << c.what;
    EXPECT_EQ(picture->colour, static_cast<int32_t>(page()->prefs.colours.colours[kColourBackground])) << c.what;
    EXPECT_EQ(SelectionOf(page()), std::vector<SketchObject*>{picture}) << c.what;
    const Rect16& frame = picture->bounds;
    switch (c.code) {
      case kCodePictureAtPoint:
        EXPECT_EQ(frame.left, 300) << c.what;
        break;
      case kCodePictureBetweenPoints:
        EXPECT_EQ(ObjectAt(picture->parents, 0), b) << c.what << ": the one selected first";
        // b is the point further right, so the right edge is 300 whichever parent comes first; the
        // check on the parents is what shows the order.
        EXPECT_EQ(frame.right, 300) << c.what;
        break;
      default:
        EXPECT_EQ(frame.right - frame.left, 64) << c.what;
    }
  }
}

TEST_F(PastePictureTest, UndoTakesThePictureAndItsImageAway) {
  const int depth = UndoDepth(page());
  SketchObject* picture = PastePicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(UndoDepth(page()), depth + 1);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_TRUE(OrderOf(page()).empty());
  DropRedoRecords(page(), nullptr);  // the undone creation is discarded for good
  // Read after both the undo and the discard, so 1 means that the image was released exactly once
  // over the two.
  EXPECT_EQ(g_freed, 1);
}

TEST_F(PastePictureTest, WithoutAPictureOrMemoryNothingIsLeftBehind) {
  g_offerPicture = false;
  EXPECT_EQ(PastePicture(), nullptr);
  EXPECT_TRUE(OrderOf(page()).empty());
  g_offerPicture = true;
  const int64_t blocks = EngineLiveBlocks();
  {
    ScopedAllocFaults faults({.failAbove = 64});  // the image's block passes, the object's record does not
    EXPECT_EQ(PastePicture(), nullptr);
  }
  EXPECT_TRUE(OrderOf(page()).empty());
  // No object took the image over, so the paste itself has to release it. The first attempt had no
  // image to free, so the count comes from this one.
  EXPECT_EQ(g_freed, 1);
  EXPECT_EQ(EngineLiveBlocks(), blocks);
}

}  // namespace
