// The Edit and Display commands on the engine's side: the Paste entry's
// state from the clipboard's flags, Copy, Cut and Paste of constructions
// between pages through a clipboard kept by the test, what a copy of a
// table or of a picture hands over, Clear, and colours that new objects
// take with the page's option.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/services/ui_services.h"
#include "core/storage/record_stream.h"
#include "core/undo/undo.h"
#include "interact/editing/edit_commands.h"
#include "kinds/pictures/pictures.h"
#include "tests/support/sketch_harness.h"

namespace {

// The clipboard the test keeps: what the last copy handed over.
struct KeptCopy {
  int32_t withPicture = -1;
  SketchObject* picture = nullptr;
  std::string text;
  std::vector<uint8_t> script;
  std::vector<uint8_t> header;
};
KeptCopy g_copy;

void KeepOnClipboard(int32_t withPicture, const Rect16*, SketchObject* picture, char* text, int32_t textLength,
                     char* formatted, int32_t, char* script, int32_t scriptLength, const void* header,
                     int32_t headerLength) {
  g_copy.withPicture = withPicture;
  g_copy.picture = picture;
  g_copy.text = text ? std::string(text, static_cast<size_t>(textLength)) : "";
  g_copy.script.assign(reinterpret_cast<uint8_t*>(script), reinterpret_cast<uint8_t*>(script) + scriptLength);
  const auto* h = static_cast<const uint8_t*>(header);
  g_copy.header.assign(h, h + (h ? headerLength : 0));
  EngineFree(text);  // taken over, as the platform's copy takes them
  EngineFree(formatted);
  EngineFree(script);
}

char* TakeFromClipboard(int32_t* length, void* header, int32_t expectedHeaderLength) {
  if (g_copy.script.empty() || static_cast<int32_t>(g_copy.header.size()) != expectedHeaderLength) return nullptr;
  auto* block = static_cast<char*>(EngineAlloc(g_copy.script.size(), 0));
  std::memcpy(block, g_copy.script.data(), g_copy.script.size());
  std::memcpy(header, g_copy.header.data(), g_copy.header.size());
  *length = static_cast<int32_t>(g_copy.script.size());
  return block;
}

class EditCommandsTest : public ::testing::Test {
 protected:
  EditCommandsTest() {
    StreamTableCreate();  // copies go through memory streams
    g_copy = {};
    s.ui().Services().CopyToClipboard = KeepOnClipboard;
    s.ui().Services().PasteScriptFromClipboard = TakeFromClipboard;
    UpdateClipboardFlags(0, 0, 0, 0);
  }
  ~EditCommandsTest() override { UpdateClipboardFlags(0, 0, 0, 0); }
  SketchHarness s;
};

TEST_F(EditCommandsTest, ThePasteEntrySaysWhatTheClipboardHolds) {
  struct Case {
    struct {
      int32_t construction, plainText, formattedText, picture;
    } flags;
    bool page;
    int32_t text;
    int32_t enabled;
  } cases[] = {
      {{0, 1, 0, 0}, true, 187, 0},   // text only: a picture it is not
      {{0, 1, 0, 1}, true, 187, 1},   // text and a picture
      {{1, 0, 0, 0}, true, 169, 1},   // a construction
      {{1, 1, 1, 1}, false, 169, 0},  // no front page
  };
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
  SetCurrentPage(s.page());
  ActivateCurrentPage();
}

TEST_F(EditCommandsTest, ACopiedConstructionIsPastedOnAnotherPageAndCutDeletesAsItsOwnStep) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 150);
  SketchObject* segment = s.Build(kCodeSegment, {a, b});
  SelectObject(segment);
  CopyCommand(0);
  ASSERT_FALSE(g_copy.script.empty());
  EXPECT_EQ(g_copy.withPicture, 1);
  EXPECT_EQ(g_copy.header.size(), 8u);  // the copy's extent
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
  SetCurrentPage(s.page());
  ActivateCurrentPage();
  DeselectAll();
  SelectObject(segment);
  const int32_t depth = s.UndoDepth();
  CutCommand(0);
  EXPECT_FALSE(InOrder(segment));
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  UndoCommand(0);
  EXPECT_TRUE(InOrder(segment));
}

TEST_F(EditCommandsTest, ATableGoesAlsoAsTextAndAPictureAsItselfWithoutAConstruction) {
  SketchObject* a = s.Build(kCodeMeasureLength, {s.Build(kCodeSegment, {s.Point(10, 10), s.Point(40, 10)})});
  SketchObject* b = s.Build(kCodeMeasureLength, {s.Build(kCodeSegment, {s.Point(10, 30), s.Point(60, 30)})});
  SketchObject* table = s.Build(kCodeTable, {a, b});
  ASSERT_NE(table, nullptr);
  DeselectAll();
  SelectObject(table);
  CopyCommand(0);
  EXPECT_FALSE(g_copy.script.empty());
  EXPECT_EQ(g_copy.picture, nullptr);
  ASSERT_FALSE(g_copy.text.empty()) << "the table's cells as text";
  EXPECT_NE(g_copy.text.find('\t'), std::string::npos);
  EXPECT_EQ(g_copy.text.substr(g_copy.text.size() - 2), "\r\n");

  DeselectAll();
  PictureSizeRecord size{60, 40, 60, 40};
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindPicture, kLineNormal, kTypePicture, 0};
  SketchObject* picture = CreateObject(&spec, &size, 0, 0, nullptr, true, false, nullptr, false);
  ASSERT_NE(picture, nullptr);
  picture->bounds = {100, 100, 160, 140};
  SelectObject(picture);
  CopyCommand(0);
  EXPECT_EQ(g_copy.picture, picture);
  EXPECT_EQ(g_copy.withPicture, 0) << "the picture itself, not a picture of the area";
  EXPECT_TRUE(g_copy.script.empty());
  EXPECT_TRUE(g_copy.header.empty());
}

TEST_F(EditCommandsTest, AColourGivenToTheSelectionIsWhatTheNextSegmentTakes) {
  constexpr ColorRef kRed = 0x0000FF;
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(200, 100);
  SketchObject* first = s.Build(kCodeSegment, {a, b});
  const int32_t defaultColour = first->colour;
  SelectObject(first);
  ApplyColorToSelection(kRed, 1);  // keeping the defaults
  EXPECT_EQ(static_cast<ColorRef>(first->colour), kRed);
  EXPECT_EQ(s.Build(kCodeSegment, {a, s.Point(300, 300)})->colour, defaultColour);
  ApplyTextColor(kRed);  // the Display menu's colour, with the page's option on
  EXPECT_EQ(static_cast<ColorRef>(s.Build(kCodeSegment, {b, s.Point(300, 400)})->colour), kRed);
  s.page()->prefs.newObjectsTakeLastColour = 0;
  DeselectAll();
  SketchObject* blue = s.Build(kCodeSegment, {a, s.Point(10, 400)});
  SelectObject(blue);
  ApplyTextColor(0xFF0000);
  EXPECT_EQ(static_cast<ColorRef>(s.Build(kCodeSegment, {b, s.Point(10, 500)})->colour), kRed) << "the option is off";
}

TEST_F(EditCommandsTest, ClearDeletesTheSelectionAndFlushingStartsTheTickOfAPageWithRepaints) {
  SketchObject* a = s.Point(100, 100);
  SelectObject(a);
  ClearOrDeleteCommand(0);
  EXPECT_FALSE(InOrder(a));
  s.page()->invalidRect = {10, 10, 20, 20};
  FlushPendingRedraws();
  EXPECT_TRUE(SketchTickActive(s.page()));
}

}  // namespace
