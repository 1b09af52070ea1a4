// The Edit and Display commands on the engine's side: the Paste entry's
// state from the clipboard's flags, Copy, Cut and Paste of constructions
// between pages through a clipboard kept by the test, Clear, and colours
// that new objects take with the page's option.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/services/ui_services.h"
#include "core/storage/record_stream.h"
#include "core/undo/undo.h"
#include "interact/editing/edit_commands.h"
#include "tests/support/sketch_harness.h"

namespace {

// The clipboard the test keeps: the script block and its extent.
std::vector<uint8_t> g_script;
// Stored beside the script because a paste needs both.
Rect16 g_extent;

// The bytes are copied, so what is kept does not depend on the caller's block after the call.
bool KeepOnClipboard(const ClipboardContents* c) {
  g_script.assign(static_cast<const uint8_t*>(c->script), static_cast<const uint8_t*>(c->script) + c->scriptSize);
  g_extent = c->extent;
  return true;
}

// An empty clipboard gives null and leaves size and extent unwritten. Otherwise each call hands
// out a new engine block, so the same script can be pasted more than once.
void* TakeFromClipboard(int32_t* size, Rect16* extent) {
  if (g_script.empty()) return nullptr;
  void* block = EngineAlloc(g_script.size(), 0);
  std::memcpy(block, g_script.data(), g_script.size());
  *size = static_cast<int32_t>(g_script.size());
  *extent = g_extent;
  return block;
}

// The kept script and the clipboard flags are global, so the fixture resets the script at the
// start and the flags at both ends, which keeps one test's clipboard out of the next.
class EditCommandsTest : public ::testing::Test {
 protected:
  EditCommandsTest() {
    StreamTableCreate();  // copies go through memory streams
    g_script.clear();
    s.ui().Services().CopyToClipboard = KeepOnClipboard;
    s.ui().Services().PasteScriptFromClipboard = TakeFromClipboard;
    UpdateClipboardFlags(0, 0, 0, 0);
  }
  ~EditCommandsTest() override { UpdateClipboardFlags(0, 0, 0, 0); }
  SketchHarness s;
};

TEST_F(EditCommandsTest, ThePasteEntrySaysWhatTheClipboardHolds) {
  struct Case {
    ClipboardFlags flags;
    bool page;
    int32_t text;
    int32_t enabled;
  } cases[] = {
      {{0, 1, 0, 0}, true, 187, 0},   // text only: a picture it is not
      {{0, 1, 0, 1}, true, 187, 1},   // text and a picture
      {{1, 0, 0, 0}, true, 169, 1},   // a construction
      {{1, 1, 1, 1}, false, 169, 0},  // no front page
  };
  // A construction decides the entry's text even when other formats are present, as the last case
  // shows with 169. Without a front page the entry is disabled whatever the clipboard holds, but
  // its text is still chosen.
  for (const Case& c : cases) {
    UpdateClipboardFlags(c.flags.construction, c.flags.plainText, c.flags.formattedText, c.flags.picture);
    SetCurrentPage(c.page ? s.page() : nullptr);
    ActivateCurrentPage();
    int32_t text = 0, marks = 0, handler = 0;
    uint32_t parameter = 0;
    EXPECT_EQ(PasteCommandState(0, 0, &text, &marks, &handler, &parameter), c.enabled) << c.text;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(handler, kHandlerPaste);
  }
  // The last case leaves no current page, so the harness page is put back before teardown.
  SetCurrentPage(s.page());
  ActivateCurrentPage();
}

TEST_F(EditCommandsTest, ACopiedConstructionIsPastedOnAnotherPageAndCutDeletesAsItsOwnStep) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 150);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  // Only the segment is selected. The two points expected on the other page show that copying
  // brings along the objects it is built on.
  SelectObject(segment);
  CopyCommand(0);
  ASSERT_FALSE(g_script.empty());
  // The replaced copy service stores the script without touching the flags, so the test announces
  // the construction itself.
  UpdateClipboardFlags(1, 0, 0, 0);
  Sketch* other = NewSketch(0, nullptr);
  other->window = {0, 0, 800, 600};
  SetCurrentPage(other);
  ActivateCurrentPage();
  PasteCommand(0);
  int32_t points = 0, segments = 0;
  for (SketchObject* o = other->firstObject; o; o = o->orderNext) {
    points += o->kind == kKindPoint;
    segments += o->constructionCode == kCodeSegment;
  }
  EXPECT_EQ(points, 2);
  EXPECT_EQ(segments, 1);
  DisposeSketch(other);
  // The disposed sketch was the current page, so the harness page has to take its place before
  // anything else is selected or cut.
  SetCurrentPage(s.page());
  ActivateCurrentPage();
  DeselectAll();
  SelectObject(segment);
  const int32_t depth = s.UndoDepth();
  CutCommand(0);
  EXPECT_FALSE(InOrder(segment));
  // The whole cut is one undo step, so a single undo brings the segment back.
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  UndoCommand(0);
  EXPECT_TRUE(InOrder(segment));
}

TEST_F(EditCommandsTest, AColourGivenToTheSelectionIsWhatTheNextSegmentTakes) {
  // The low byte is red, so 0x0000FF is red and the 0xFF0000 used further down is blue.
  constexpr ColorRef kRed = 0x0000FF;
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* first = s.Build(kCodeSegment, {a, b});
  const int32_t defaultColour = first->colour;
  SelectObject(first);
  ApplyColorToSelection(kRed, 1);  // keeping the defaults
  EXPECT_EQ(static_cast<ColorRef>(first->colour), kRed);
  // Colouring a selection while keeping the defaults leaves new segments at the default colour.
  EXPECT_EQ(s.Build(kCodeSegment, {a, s.Point(300, 300)})->colour, defaultColour);
  ApplyTextColor(kRed);  // the Display menu's colour, with the page's option on
  EXPECT_EQ(static_cast<ColorRef>(s.Build(kCodeSegment, {b, s.Point(300, 400)})->colour), kRed);
  s.page()->prefs.newObjectsTakeLastColour = 0;
  DeselectAll();
  SketchObject* blue = s.Build(kCodeSegment, {a, s.Point(10, 400)});
  SelectObject(blue);
  ApplyTextColor(0xFF0000);
  // With the option off, blue colours the selection but is not remembered. The new segment takes
  // the red remembered earlier, neither blue nor the original default.
  EXPECT_EQ(static_cast<ColorRef>(s.Build(kCodeSegment, {b, s.Point(10, 500)})->colour), kRed) << "the option is off";
}

TEST_F(EditCommandsTest, ClearDeletesTheSelectionAndFlushingStartsTheTickOfAPageWithRepaints) {
  SketchObject* a = s.Point(100, 100);
  SelectObject(a);
  ClearOrDeleteCommand(0);
  EXPECT_FALSE(InOrder(a));
  // A pending repaint is set by hand, so that the flush has something to start the page's tick
  // for.
  s.page()->invalidRect = {10, 10, 20, 20};
  FlushPendingRedraws();
  EXPECT_TRUE(SketchTickActive(s.page()));
}

}  // namespace
