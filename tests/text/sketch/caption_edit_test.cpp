// Captions edited in the sketch, scripted through the pointer and key
// entries as the view drives them, on the fixed-metrics port (size 12:
// characters 6 wide, lines 15 high): making a caption with the text tool,
// editing one by a double click, the undo steps they leave, the ways an edit
// ends, the caption's width handle, the text-style commands, and the menu
// commands while an editor is open.
#include "text/sketch/caption_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/services/command_refresh.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/engine_startup.h"
#include "core/model/construction_codes.h"
#include "core/model/motion_state.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/undo/undo.h"
#include "interact/keys/key_commands.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/toolbox/toolbox.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/sketch_harness.h"
#include "text/editor/markup_editor.h"
#include "text/install_text.h"
#include "text/labels/captions.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_text.h"
#include "text/markup/line_stack.h"
#include "text/sketch/text_styles.h"
#include "text/sketch/text_width.h"

namespace {

FakeTextPort* g_screen = nullptr;
char g_viewPort;  // the page's view port: only its address is handed round

TextPort* ScreenOf(DrawPort*) { return g_screen; }

class CaptionEditTest : public ::testing::Test {
 protected:
  CaptionEditTest() {
    InstallTextEngine();
    SetDesktopTextPort(&measure_);
    g_screen = &screen_;
    SetDrawPortTextSource(ScreenOf);
    h_.ui().Services().GetViewPort = [](Sketch*) { return reinterpret_cast<DrawPort*>(&g_viewPort); };
    // Captions in a plain 12-point style.
    TextStyle& caption = g_prefs.defaultStyles[kTextCaption];
    FillTextStyle(&caption, kStylePlain);
    caption.font = 1;
    caption.size = 12;
    caption.nesting = 0;
    caption.red = caption.green = caption.blue = 0;
    SelectTool(kToolText);
  }
  ~CaptionEditTest() override {
    EndCaptionEdit();
    SetDrawPortTextSource(nullptr);
    SetDesktopTextPort(nullptr);
    g_screen = nullptr;
    FreeTextDrawingCaches();
  }

  MarkupEditor* Editor() { return h_.page()->activeEditor; }

  /* The text tool's double click on empty space: a new caption and its editor. */
  void NewCaption(int16_t x, int16_t y) {
    h_.Click(x, y);
    h_.DoubleClick(x, y);
    h_.Release(x, y);
    ASSERT_NE(Editor(), nullptr);
  }

  void Type(const char* text) { SketchTypedText(text, static_cast<int32_t>(std::strlen(text))); }
  void Key(int32_t code, bool shift = false) { SketchKeyCommand(code, shift ? 1 : 0); }
  void ClickOutside() { h_.Click(700, 500); }

  SketchObject* OnlyCaption() {
    SketchObject* found = nullptr;
    for (SketchObject* o = h_.page()->firstObject; o; o = o->orderNext) {
      if (o->kind == kKindCaption) {
        EXPECT_EQ(found, nullptr) << "more than one caption";
        found = o;
      }
    }
    return found;
  }

  std::string TextOf(const SketchObject* o) { return o && o->textTree ? MarkupText(o->textTree) : ""; }

  /* The menu entry of a row, its state brought up to date. */
  int32_t Entry(int32_t row) {
    int32_t entry = -1;
    if (!FindMenuEntry(row, &entry)) {
      EXPECT_TRUE(ReserveMenuEntries(1));
      MenuItemSpec item{static_cast<uint32_t>(0x9000 + row), nullptr, 0};
      entry = AddMenuEntry(&item, row);
    }
    FlushCommandState();  // the selection summary the programs read, as before a menu shows
    UpdateMenuItemState(entry);
    return entry;
  }
  int32_t StateOf(int32_t row) {
    int32_t text = 0, marks = 0, state = 0;
    uint32_t parameter = 0;
    GetMenuEntryState(Entry(row), &text, &marks, &state, &parameter);
    return state;
  }

  SketchHarness h_;
  FakeTextPort measure_;
  FakeTextPort screen_;
};

// --- Making captions ---------------------------------------------------------------------------

TEST_F(CaptionEditTest, TheTextToolMakesACaptionThatIsOneUndoStep) {
  NewCaption(100, 100);
  EXPECT_TRUE(g_runningModes & kModeTextEditing);
  SketchObject* caption = OnlyCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->hidden, kHiddenBySystem);  // its copy is edited
  Type("abc");
  EXPECT_EQ(MarkupText(Editor()->root), "<VL<T3xabc>>");
  ClickOutside();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_FALSE(g_runningModes & kModeTextEditing);
  ASSERT_EQ(OnlyCaption(), caption);
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_EQ(PlainTextOf(caption->textTree), "abc");
  EXPECT_EQ(h_.UndoDepth(), 1);
  EXPECT_EQ(h_.Selection(), std::vector<SketchObject*>{caption});
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(h_.CountOfKind(kKindCaption), 0);
}

TEST_F(CaptionEditTest, ANewCaptionLeftEmptyLeavesNothing) {
  NewCaption(100, 100);
  Key(1);  // Escape
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(h_.CountOfKind(kKindCaption), 0);
  EXPECT_EQ(h_.UndoDepth(), 0);
}

TEST_F(CaptionEditTest, ADragOfTheTextToolMakesACaptionInItsFrame) {
  h_.Drag({100, 100}, {300, 160});
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(GetWrapWidth(Editor()->root, nullptr), 200 - 11);
  EXPECT_EQ(Editor()->frame.left, 101 + 4);
}

TEST_F(CaptionEditTest, TheDefaultWidthIsAThirdOfTheWindowEnding20PixelsBeforeItsEdge) {
  struct Row {
    int32_t x;
    int32_t width;
  };
  // The window is 800 wide: a third is 266.
  for (const Row& row : {Row{100, 266}, Row{600, 180}, Row{765, 20}, Row{790, 20}}) {
    ASSERT_EQ(NewCaptionAt(row.x, 100, 0, 0), kResultOk);
    EXPECT_EQ(GetWrapWidth(Editor()->root, nullptr), row.width) << row.x;
    EndCaptionEdit();
  }
}

TEST_F(CaptionEditTest, WithoutAViewNoEditStarts) {
  h_.ui().Services().GetViewPort = [](Sketch*) -> DrawPort* { return nullptr; };
  EXPECT_EQ(NewCaptionAt(100, 100, 0, 0), kResultDataMissing);
  EXPECT_EQ(h_.CountOfKind(kKindCaption), 0);
  EXPECT_FALSE(g_runningModes & kModeTextEditing);
}

// --- Editing captions ---------------------------------------------------------------------------

class CaptionWithTextTest : public CaptionEditTest {
 protected:
  void SetUp() override {
    NewCaption(100, 100);
    Type("hello world");
    ClickOutside();
    caption_ = OnlyCaption();
    ASSERT_NE(caption_, nullptr);
    before_ = TextOf(caption_);
    bounds_ = caption_->bounds;
  }
  /* A click of the text tool on the caption opens its editor with a caret there. */
  void Edit() {
    h_.Click(static_cast<int16_t>(caption_->bounds.left + 10), static_cast<int16_t>(caption_->bounds.top + 6));
    ASSERT_NE(Editor(), nullptr);
  }
  /* A double click on it: the editor opens and the word under the pointer is selected. */
  void DoubleClickEdit() {
    const int16_t x = static_cast<int16_t>(caption_->bounds.left + 10), y = static_cast<int16_t>(caption_->bounds.top + 6);
    h_.Click(x, y);
    h_.DoubleClick(x, y);
    h_.Release(x, y);
    ASSERT_NE(Editor(), nullptr);
  }
  SketchObject* caption_ = nullptr;
  std::string before_;
  Rect16 bounds_{};
};

TEST_F(CaptionWithTextTest, EndShiftLeftTwiceAndBoldMakeOneEditCaptionStep) {
  const int32_t depth = h_.UndoDepth();
  DoubleClickEdit();
  EXPECT_EQ(Editor()->selectionStart, 0);  // the word "hello"
  EXPECT_EQ(Editor()->selectionEnd, 5);
  EXPECT_EQ(caption_->hidden, kHiddenBySystem);
  Key(11);
  Key(2, true);
  Key(2, true);
  ToggleTextStyleField(kStyleBold, kStyleOn, 0);
  ClickOutside();
  const std::string after = TextOf(caption_);
  EXPECT_EQ(after, "<VL<H<T9xhello wor><SW2<T2xld>>>>");
  EXPECT_EQ(caption_->hidden, kShown);
  ASSERT_EQ(h_.UndoDepth(), depth + 1);
  EXPECT_EQ(PageLastDone(h_.page())->storedCode, 15);  // "Edit Caption"
  const Rect16 edited = caption_->bounds;
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(TextOf(caption_), before_);
  EXPECT_EQ(caption_->bounds.left, bounds_.left);
  EXPECT_EQ(caption_->bounds.top, bounds_.top);
  ASSERT_EQ(ReplayUndoRecord(0), kResultOk);
  EXPECT_EQ(TextOf(caption_), after);
  EXPECT_EQ(caption_->bounds.left, edited.left);
}

TEST_F(CaptionWithTextTest, ANoChangeEditLeavesNoStep) {
  const int32_t depth = h_.UndoDepth();
  Edit();
  ClickOutside();
  EXPECT_EQ(h_.UndoDepth(), depth);
  EXPECT_EQ(TextOf(caption_), before_);
}

TEST_F(CaptionWithTextTest, AHeldDragSelectsAndADoubleClickSelectsAWord) {
  Edit();
  MarkupEditor* e = Editor();
  // The caption's text starts 4 pixels inside its bounds: character k at left + 4 + 6k.
  const int16_t x0 = static_cast<int16_t>(e->frame.left), y = static_cast<int16_t>(e->frame.top + 6);
  h_.AdvanceClock(600);  // long after the click that opened the editor
  h_.Press(static_cast<int16_t>(x0 + 6 * 1 + 1), y);
  h_.Move(static_cast<int16_t>(x0 + 6 * 6 + 1), y);
  h_.AdvanceClock(300);
  h_.Release(static_cast<int16_t>(x0 + 6 * 6 + 1), y);
  EXPECT_EQ(e->selectionStart, 1);
  EXPECT_EQ(e->selectionEnd, 6);
  // A click, then a second press within 4 pixels and 500 ms: the word.
  h_.Click(static_cast<int16_t>(x0 + 6 * 8 + 1), y, 0, 100);
  h_.AdvanceClock(100);
  h_.DoubleClick(static_cast<int16_t>(x0 + 6 * 8 + 3), y);
  h_.Release(static_cast<int16_t>(x0 + 6 * 8 + 3), y);
  EXPECT_EQ(e->selectionStart, 6);
  EXPECT_EQ(e->selectionEnd, 11);
}

TEST_F(CaptionWithTextTest, ClearingAllTheTextDeletesTheCaptionAsOneStep) {
  const int32_t depth = h_.UndoDepth();
  Edit();
  Key(11);
  Key(10, true);
  Key(7);
  ClickOutside();
  EXPECT_EQ(h_.CountOfKind(kKindCaption), 0);
  EXPECT_EQ(h_.UndoDepth(), depth + 1);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  ASSERT_EQ(OnlyCaption(), caption_);
  EXPECT_EQ(TextOf(caption_), before_);
  EXPECT_EQ(caption_->hidden, kShown);
}

TEST_F(CaptionWithTextTest, RightAlignedAndCentredTextKeepTheirEdgeOrCentre) {
  for (int32_t alignKey : {13, 14}) {
    Edit();
    Key(alignKey);
    Key(11);
    Key(6);
    Key(6);
    Key(6);
    ClickOutside();  // a commit fits the width, and the alignment's edge stays
    const Rect16 b0 = caption_->bounds;
    Edit();
    Key(11);
    Key(6);
    Key(6);
    ClickOutside();
    const Rect16 b1 = caption_->bounds;
    if (alignKey == 13) {
      EXPECT_EQ(b1.right, b0.right) << "right aligned";
    } else {
      EXPECT_NEAR((b1.left + b1.right) / 2.0, (b0.left + b0.right) / 2.0, 1.0) << "centred";
    }
    EXPECT_LT(b1.right - b1.left, b0.right - b0.left);
  }
}

TEST_F(CaptionWithTextTest, EveryWayOutOfAnEditShowsTheCaption) {
  Edit();
  Key(1);  // Escape
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(caption_->hidden, kShown);
  Edit();
  StopModes(0);  // another command, Quit, switching or closing the page all stop the modes
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(caption_->hidden, kShown);
  Edit();
  Type("!");
  ASSERT_TRUE(SelectTool(kToolTranslateArrow));  // another tool
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(PlainTextOf(caption_->textTree), "h!ello world");  // typed where the click put the caret
}

TEST_F(CaptionWithTextTest, QuitEndsTheEditFirst) {
  Edit();
  Type("!");
  ExecuteMenuCommand(Entry(kRowQuit));
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(caption_->hidden, kShown);
  EXPECT_EQ(PlainTextOf(caption_->textTree), "h!ello world");
  int32_t code = 0, value = 0;
  EXPECT_TRUE(TakeExitRequest(&code, &value));
}

TEST_F(CaptionWithTextTest, ClosingThePageEndsTheEditFirst) {
  // A second page editing a caption, disposed of as a closing window
  // disposes of it: in front, or after the document's last window went and
  // left no page in front. Either way the edit ends before the page goes,
  // and nothing later reaches the freed page.
  for (bool inFront : {true, false}) {
    SCOPED_TRACE(inFront ? "in front" : "no page in front");
    Sketch* page = NewSketch(0, nullptr);
    ASSERT_NE(page, nullptr);
    Sketch* before = SetCurrentPage(page);
    page->window = {0, 0, 800, 600};
    ActivateCurrentPage();
    ASSERT_EQ(NewCaptionAt(50, 50, 0, 0), kResultOk);
    Type("x");
    EXPECT_TRUE(g_runningModes & kModeTextEditing);
    if (!inFront) {
      SetCurrentPage(nullptr);
      ActivateCurrentPage();
      ASSERT_EQ(FrontPage(), nullptr);
    }
    ASSERT_EQ(CaptionEditPage(), page);
    DisposeSketch(page);
    EXPECT_EQ(ActiveCaptionEditor(), nullptr);
    EXPECT_EQ(CaptionEditPage(), nullptr);
    EXPECT_FALSE(g_runningModes & kModeTextEditing);
    EndCaptionEdit();  // what a later tool change does: nothing is left to end
    SetCurrentPage(before);
    ActivateCurrentPage();
  }
}

TEST_F(CaptionWithTextTest, TheGrowCornerDragsTheWrapWidth) {
  Edit();
  MarkupEditor* e = Editor();
  const int32_t width = GetWrapWidth(e->root, nullptr);
  const int16_t x = static_cast<int16_t>(e->frame.right + 5), y = static_cast<int16_t>(e->frame.bottom + 3);
  bool corner = false;
  ASSERT_TRUE(HitActiveEditor({x, y}, &corner));
  EXPECT_TRUE(corner);
  h_.Press(x, y);
  h_.Move(static_cast<int16_t>(x - 30), y);
  EXPECT_EQ(GetWrapWidth(e->root, nullptr), width - 30);
  h_.Release(static_cast<int16_t>(x - 30), y);
  EXPECT_FALSE(HitActiveEditor({static_cast<int16_t>(e->frame.right + 7), y}, nullptr));
  ClickOutside();
  EXPECT_EQ(PlainTextOf(caption_->textTree), "hello world");
  EXPECT_EQ(h_.UndoDepth(), 2);  // the edit is one step
}

TEST_F(CaptionEditTest, ACaptionHoldingAChoiceIsEditedAndItsEditUndone) {
  CaptionSpec spec = {};
  spec.style = g_prefs.defaultStyles[kTextCaption];
  spec.root = ParseTree("<VL<H<T1xa><?1<T1x1><T1x2>>>>").release();
  spec.x = 100;
  spec.y = 100;
  CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
  SketchObject* caption = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
  ASSERT_NE(caption, nullptr);
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultOk);
  Type("z");
  EXPECT_TRUE(EditorCanUndo(Editor(), false));
  EndCaptionEdit();
  EXPECT_EQ(MarkupText(caption->textTree).substr(0, 12), "<VL<H<T2xza>");
}

TEST_F(CaptionEditTest, TheCaretIsScrolledIntoView) {
  ASSERT_EQ(NewCaptionAt(700, 100, 400, 0), kResultOk);
  Type("abcdefghijklmnopqrstuvwxyz");  // the caret passes the window's right edge at 800
  ScrollCaretIntoView();
  const auto scrolls = h_.ui().CallsNamed("ScrollSketchTo");
  ASSERT_FALSE(scrolls.empty());
  const int64_t caret = Editor()->caretTop.x;
  EXPECT_EQ(scrolls.back().numbers[0], caret + kCaretScrollMargin - 800);  // by what it sticks out
  EXPECT_EQ(scrolls.back().numbers[1], 0);
}

TEST_F(CaptionEditTest, TheTextToolShowsAPointsLabelAndTheArrowDragsIt) {
  // Labels measure as plain text: 6 pixels a character, 12 high.
  h_.ui().Services().MeasureStyledText = [](const char*, int32_t n, const TextStyle*, int16_t* w, int16_t* h) {
    *w = static_cast<int16_t>(6 * n);
    *h = 12;
  };
  SketchObject* p = h_.Point(300, 300);
  ASSERT_FALSE(p->label.shown);
  h_.Click(300, 300);
  EXPECT_TRUE(p->label.shown);
  Rect16 label{};
  ASSERT_NE(GetLabelRect(p, &label), 0);
  EXPECT_EQ(label.right, 299);  // placed above and left of the point
  EXPECT_EQ(label.bottom, 299);
  ASSERT_TRUE(SelectTool(kToolTranslateArrow));
  const int16_t x = static_cast<int16_t>((label.left + label.right) / 2);
  const int16_t y = static_cast<int16_t>((label.top + label.bottom) / 2);
  h_.Drag({x, y}, {static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 4)});
  Rect16 moved{};
  ASSERT_NE(GetLabelRect(p, &moved), 0);
  EXPECT_NE(moved.left, label.left);
}

// --- The width handle ----------------------------------------------------------------------------

TEST_F(CaptionEditTest, TheWidthHandleDragIsOneStepAndStopsAt10) {
  NewCaption(100, 100);
  Type("a b c d e f");
  ClickOutside();
  SketchObject* caption_ = OnlyCaption();
  ASSERT_NE(caption_, nullptr);
  const Rect16 bounds_ = caption_->bounds;
  ASSERT_TRUE(SelectTool(kToolTranslateArrow));
  SelectObject(caption_);
  ASSERT_TRUE(HasTextWidthHandle(caption_));
  const int32_t width = GetWrapWidth(caption_->textTree, nullptr);
  const int16_t x = static_cast<int16_t>(caption_->bounds.right - 2), y = static_cast<int16_t>(caption_->bounds.bottom - 2);
  const int32_t depth = h_.UndoDepth();
  h_.Press(x, y);
  EXPECT_EQ(h_.PointerStateNow(), kPointerCaptionWidth);
  h_.Move(static_cast<int16_t>(caption_->bounds.left - 50), y);
  EXPECT_EQ(GetWrapWidth(caption_->textTree, nullptr), kMinimumDraggedWidth);
  h_.Release(static_cast<int16_t>(caption_->bounds.left - 50), y);
  EXPECT_EQ(h_.UndoDepth(), depth + 1);
  EXPECT_NE(GetWrapWidth(caption_->textTree, nullptr), width);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(GetWrapWidth(caption_->textTree, nullptr), width);
  EXPECT_EQ(caption_->bounds.left, bounds_.left);
  EXPECT_EQ(caption_->bounds.top, bounds_.top);
}

// --- Text styles ---------------------------------------------------------------------------------

TEST_F(CaptionWithTextTest, StylesGoToTheEditorsTextTypedNextOrToTheSelectedCaptions) {
  Edit();
  Key(11);
  ToggleTextStyleField(kStyleItalic, kStyleOn, 0);
  Type("X");
  Type("Y");
  ClickOutside();
  EXPECT_EQ(PlainTextOf(caption_->textTree, kWriteStacksAsRows), "hello worldXY");
  EXPECT_NE(TextOf(caption_).find("<SS2<T2xXY>>"), std::string::npos) << TextOf(caption_);
  EXPECT_EQ(TextOf(caption_).find("<SS2<T5x"), std::string::npos) << TextOf(caption_);
  // Without an editor the selected captions take the style, and the captions' default with it.
  SelectObject(caption_);
  TextStyle current{};
  ASSERT_TRUE(GetCurrentTextStyle(&current));
  ToggleTextStyleField(kStyleBold, kStyleOn, 0);
  EXPECT_EQ(ResolvedObjectTextStyle(caption_).bold, kStyleOn);
  EXPECT_EQ(g_prefs.defaultStyles[kTextCaption].bold, kStyleOn);
  // With nothing selected and no editor there is no current style.
  DeselectAll();
  EXPECT_FALSE(GetCurrentTextStyle(&current));
}

TEST_F(CaptionWithTextTest, TheTextStyleDialogAppliesWhatItGivesOnOk) {
  SelectObject(caption_);
  h_.ui().Services().RunModalDialog = [](int32_t kind, void* data, FieldChangeCallback, int32_t help, int32_t) {
    EXPECT_EQ(kind, kDialogTextStyle);
    EXPECT_EQ(help, 28);
    auto* style = static_cast<TextStyle*>(static_cast<FieldRecord*>(data)[0].value.pointer);
    style->underline = kStyleOn;
    return 1;
  };
  ChooseTextStyleCommand(1);
  EXPECT_EQ(ResolvedObjectTextStyle(caption_).underline, kStyleOn);
  EXPECT_NE(g_prefs.defaultStyles[kTextCaption].underline, kStyleOn);  // defaults kept
  h_.ui().Services().RunModalDialog = [](int32_t, void* data, FieldChangeCallback, int32_t, int32_t) {
    static_cast<TextStyle*>(static_cast<FieldRecord*>(data)[0].value.pointer)->italic = kStyleOn;
    return 0;  // Cancel
  };
  ChooseTextStyleCommand(0);
  EXPECT_NE(ResolvedObjectTextStyle(caption_).italic, kStyleOn);
}

// --- Menu commands -------------------------------------------------------------------------------

TEST_F(CaptionWithTextTest, EditCommandsActOnTheOpenEditor) {
  Edit();
  MarkupEditor* e = Editor();
  // Select All.
  ExecuteMenuCommand(Entry(kRowSelectAll));
  EXPECT_EQ(e->selectionStart, 0);
  EXPECT_EQ(e->selectionEnd, 11);
  // Copy and Cut hand the selection to the clipboard as mark-up and plain text; Cut deletes it.
  SetEditorSelection(e, 0, 6);
  ASSERT_NE(StateOf(kRowCopy), 0);
  ExecuteMenuCommand(Entry(kRowCopy));
  ExecuteMenuCommand(Entry(kRowCut));
  const auto puts = h_.ui().CallsNamed("PutClipboardText");
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[1].text[1], "hello ");  // the mark-up, then the plain text
  EXPECT_EQ(MarkupText(e->root), "<VL<T5xworld>>");
  // Clear deletes the editor's selection; with none it does nothing and Clear is offered no more.
  SetEditorSelection(e, 0, 1);
  ExecuteMenuCommand(Entry(kRowClear));
  EXPECT_EQ(MarkupText(e->root), "<VL<T4xorld>>");
  EXPECT_EQ(StateOf(kRowClear), 0);
  // Undo and Redo are the editor's own.
  ASSERT_NE(StateOf(kRowUndo), 0);
  ExecuteMenuCommand(Entry(kRowUndo));
  EXPECT_EQ(MarkupText(e->root), "<VL<T5xworld>>");
  ExecuteMenuCommand(Entry(kRowRedo));
  EXPECT_EQ(MarkupText(e->root), "<VL<T4xorld>>");
  EXPECT_NE(Editor(), nullptr);  // these rows keep text editing on
  // The whole edit is one step of the page, whose undo gives back the caption.
  ClickOutside();
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(TextOf(caption_), before_);
}

TEST_F(CaptionWithTextTest, EditingACaptionShowsThePaletteOnlyByThePagesOption) {
  for (int32_t option : {1, 0}) {
    SCOPED_TRACE(option);
    h_.page()->prefs.textBarWhileEditing = option;
    const size_t before = h_.ui().CallsNamed("ShowTextPalette").size();
    Edit();
    const auto shown = h_.ui().CallsNamed("ShowTextPalette");
    ASSERT_EQ(shown.size(), before + (option ? 1 : 0));
    if (option) EXPECT_EQ(shown.back().numbers[0], 1);
    ClickOutside();
  }
}

TEST_F(CaptionWithTextTest, TheTextRowsRunThroughTheirMenuEntries) {
  // Text Style (84), answered by the dialog stub as Cancel: nothing changes.
  SelectObject(caption_);
  ASSERT_NE(StateOf(kRowTextStyle), 0);
  ExecuteMenuCommand(Entry(kRowTextStyle));
  EXPECT_EQ(h_.ui().CallsNamed("RunModalDialog").size(), 1u);
  EXPECT_EQ(TextOf(caption_), before_);
  // The text bar (85); the caption's edit may have asked for it already.
  const size_t before = h_.ui().CallsNamed("ShowTextPalette").size();
  ExecuteMenuCommand(Entry(kRowTextBar));
  const auto shown = h_.ui().CallsNamed("ShowTextPalette");
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back().numbers[0], 1);
}

}  // namespace
