// The formatted-text editor on the fixed-metrics port (size 12: characters
// 6 wide, ascent 12, descent 3, lines 15 apart): keys, structures, typed
// and pasted text, cut and copy, styles, the one-level undo, the mouse with
// its hold and double-click rules on the services' clock, and a property
// run of random edits.
#include "text/editor/markup_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/base/engine_memory.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "text/charsets/windows1252.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_node.h"

namespace {

// Holds one open editor at a time for the tests below. Open parses mark-up, hands the tree to a
// new editor and sets the selection; the tests then drive the editor through its functions and
// compare Text(), Selection() and Beeps(). Key, typing and mouse calls change the same editor, so
// each call in a test starts from the state the one before it left, until the next Open.
class EditorTest : public PageFixture {
 protected:
  // Runs before the members are destroyed, so the editor is freed while the port and context it
  // was opened with still exist.
  ~EditorTest() override { Close(); }

  /* Opens an editor on the mark-up with the selection [start, end), the fixed end at the start. */
  void Open(const char* markup, int32_t start = 0, int32_t end = 0) {
    // Lets a test open many editors in a loop: the one before is freed first, together with its
    // tree, its selection and its undo state.
    Close();
    Tree tree = ParseTree(markup);
    ASSERT_TRUE(tree) << markup;
    // release() gives the root up to the editor. From here the Tree no longer frees it; Close
    // does.
    editor_ = NewMarkupEditor(tree.release(), &context_, {10, 20, 400, 300}, kEditorCaretAtStart, Changed, 0,
                              nullptr, Ended);
    ASSERT_NE(editor_, nullptr);
    SetEditorSelection(editor_, start, end);
    // Set by hand after the selection, so that Shift moves the other end: Shift+Right on [1, 3)
    // gives [1, 4) and leaves 1 in place.
    editor_->anchorAtStart = 1;
  }

  void Close() {
    // Nothing is open on the first Open of a test, which calls this before it has made an editor.
    if (!editor_) return;
    // The root is read from the editor, as edits may have put another node at the top since Open,
    // and before the editor is freed, as it can't be read afterwards.
    MarkupNode* root = editor_->root;
    FreeMarkupEditor(editor_, 1);
    FreeMarkupNode(root);
    editor_ = nullptr;
  }

  std::string Text() const { return MarkupText(editor_->root); }
  std::pair<int32_t, int32_t> Selection() const { return {editor_->selectionStart, editor_->selectionEnd}; }
  // The count runs on through a test, since Open doesn't reset it: Pastes sees 0, then 1, then 3.
  size_t Beeps() const { return ui_.CallsNamed("AlertBeep").size(); }

  // Passes the length with the text, so a row with a NUL inside reaches the editor whole and the
  // editor decides what to do with it.
  void Type(const std::string& text) { EXPECT_TRUE(EditorInsertText(editor_, text.data(), text.size())); }

  static void Changed(MarkupEditor*, uint32_t) { ++changes_; }
  static void Ended(MarkupEditor*, int32_t commit) { ended_ = commit; }

  FakeTextPort port_;
  // Built from the address of port_, so port_ has to stay declared above it: members are
  // initialised in the order of declaration.
  TextContext context_ = PlainTextContext(&port_, 12);
  MarkupEditor* editor_ = nullptr;
  static inline int32_t changes_ = 0;
  static inline int32_t ended_ = -1;
};

// --- Keys -----------------------------------------------------------------------------------

TEST_F(EditorTest, Keys) {
  constexpr const char* kLine = "<T4xabcd>";
  // The step from one line to the next takes a position of its own: 3 is the end of "abc" and 4 is
  // before "d".
  constexpr const char* kStack = "<VL<T3xabc><T2xde>>";  // line 2 starts at 4; the end is 6
  struct Row {
    const char* tree;
    int32_t start, end;
    int32_t code;
    bool shift;
    int32_t wantStart, wantEnd;
    const char* wantText;  // null: unchanged
  };
  // Edits over a range cut first and act at the cut. Enter on [1, 3) of "abcd" leaves "ad" with
  // the caret at 1, then the break takes a position and the caret ends at 2. Backspace at 4 in the
  // stack removes the step between 3 and 4, which joins the lines. Down from 1 lands at 5, one
  // character into the line starting at 4.
  const Row rows[] = {
      // Left and Right: a caret steps, a range collapses, Shift moves the selection's moving end.
      {kLine, 2, 2, kEditorKeyLeft, false, 1, 1, nullptr},
      {kLine, 0, 0, kEditorKeyLeft, false, 0, 0, nullptr},
      {kLine, 1, 3, kEditorKeyLeft, false, 1, 1, nullptr},
      {kLine, 2, 2, kEditorKeyLeft, true, 1, 2, nullptr},
      {kLine, 0, 0, kEditorKeyLeft, true, 0, 0, nullptr},
      {kLine, 2, 2, kEditorKeyRight, false, 3, 3, nullptr},
      {kLine, 4, 4, kEditorKeyRight, false, 4, 4, nullptr},
      {kLine, 1, 3, kEditorKeyRight, false, 3, 3, nullptr},
      {kLine, 0, 0, kEditorKeyRight, true, 0, 1, nullptr},
      {kLine, 1, 3, kEditorKeyRight, true, 1, 4, nullptr},
      {kLine, 4, 4, kEditorKeyRight, true, 4, 4, nullptr},
      // Home and End.
      {kLine, 2, 2, kEditorKeyHome, false, 0, 0, nullptr},
      {kLine, 2, 2, kEditorKeyEnd, false, 4, 4, nullptr},
      {kLine, 1, 1, kEditorKeyEnd, true, 1, 4, nullptr},
      {kLine, 3, 3, kEditorKeyHome, true, 0, 3, nullptr},
      {kStack, 1, 1, kEditorKeyEnd, false, 6, 6, nullptr},
      // Up and Down by the pixel search; from the first line up and the last down the ends.
      {kStack, 1, 1, kEditorKeyDown, false, 5, 5, nullptr},
      {kStack, 5, 5, kEditorKeyUp, false, 1, 1, nullptr},
      {kStack, 5, 5, kEditorKeyDown, false, 6, 6, nullptr},
      {kStack, 1, 1, kEditorKeyUp, false, 0, 0, nullptr},
      {kStack, 1, 1, kEditorKeyDown, true, 1, 5, nullptr},
      {kLine, 2, 2, kEditorKeyDown, false, 4, 4, nullptr},
      {kLine, 2, 2, kEditorKeyUp, false, 0, 0, nullptr},
      // Backspace and Delete: the selection, else the position before or after a caret.
      {kLine, 2, 2, kEditorKeyBackspace, false, 1, 1, "<T3xacd>"},
      {kLine, 0, 0, kEditorKeyBackspace, false, 0, 0, nullptr},
      {kLine, 1, 3, kEditorKeyBackspace, false, 1, 1, "<T2xad>"},
      {kLine, 2, 2, kEditorKeyDelete, false, 2, 2, "<T3xabd>"},
      {kLine, 4, 4, kEditorKeyDelete, false, 4, 4, nullptr},
      {kLine, 1, 3, kEditorKeyDelete, false, 1, 1, "<T2xad>"},
      {kStack, 4, 4, kEditorKeyBackspace, false, 3, 3, "<T5xabcde>"},
      {kStack, 3, 3, kEditorKeyDelete, false, 3, 3, "<T5xabcde>"},
      // Enter breaks the line; over a range it replaces it.
      {kLine, 2, 2, kEditorKeyEnter, false, 3, 3, "<VL<T2xab><T2xcd>>"},
      {kLine, 1, 3, kEditorKeyEnter, false, 2, 2, "<VL<T1xa><T1xd>>"},
      {kStack, 5, 5, kEditorKeyEnter, false, 6, 6, "<VL<T3xabc><T1xd><T1xe>>"},
      // Select all.
      {kStack, 2, 2, kEditorKeySelectAll, false, 0, 6, nullptr},
      // Alignment of the selected lines.
      {kStack, 0, 6, kEditorKeyAlignRight, false, 0, 6, "<VR<T3xabc><T2xde>>"},
      {kStack, 4, 4, kEditorKeyAlignCentre, false, 4, 4, "<VC<T3xabc><T2xde>>"},
      {kStack, 4, 4, kEditorKeyAlignCentre2, false, 4, 4, "<VC<T3xabc><T2xde>>"},
      {"<VR<T1xa><T1xb>>", 0, 0, kEditorKeyAlignLeft, false, 0, 0, "<VL<T1xa><T1xb>>"},
      // A symbol at a caret and over a range.
      {kLine, 1, 1, kEditorKeySymbol + 0x70, false, 2, 2, "<H<T1xa><!70><T3xbcd>>"},
      {kLine, 1, 3, kEditorKeySymbol + 0x70, false, 2, 2, "<H<T1xa><!70><T1xd>>"},
  };
  // A new editor for each row, so no row depends on the caret or the undo state left by another.
  for (const Row& row : rows) {
    Open(row.tree, row.start, row.end);
    // True means the key was used, not that something changed: Left at 0 and Delete at the end
    // expect true with the tree and the selection as they were.
    EXPECT_TRUE(EditorKey(editor_, row.code, row.shift));
    const std::string what = std::string(row.tree) + " [" + std::to_string(row.start) + ", " +
                             std::to_string(row.end) + ") code " + std::to_string(row.code) +
                             (row.shift ? " with Shift" : "");
    EXPECT_EQ(Selection(), std::make_pair(row.wantStart, row.wantEnd)) << what;
    EXPECT_EQ(Text(), row.wantText ? row.wantText : row.tree) << what;
  }
  // One check for the whole table, as the beeps add up over the rows. A key with nothing to do at
  // either end of the text stays silent.
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(EditorTest, AlignmentWithoutALineStackBeepsAndUnknownCodesAreNotUsed) {
  Open("<T4xabcd>", 1, 1);
  // The key is used even though there are no lines to align: the refusal shows as a beep, while
  // false is kept for codes the editor leaves to its caller.
  EXPECT_TRUE(EditorKey(editor_, kEditorKeyAlignRight, false));
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(Text(), "<T4xabcd>");
  EXPECT_FALSE(EditorKey(editor_, 1, false));  // Escape is the owner's
  EXPECT_FALSE(EditorKey(editor_, 24, false));
}

TEST_F(EditorTest, ShiftThenLeftCollapsesAndUpDownKeepTheColumn) {
  Open("<T4xabcd>");
  EditorKey(editor_, kEditorKeyRight, true);
  EXPECT_EQ(Selection(), std::make_pair(0, 1));
  // Without Shift, Left on a range goes to its start, here 0, and takes no further step.
  EditorKey(editor_, kEditorKeyLeft, false);
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
  // From the end of a long line through a short one to the next long line, the column is kept.
  Open("<VL<T6xabcdef><T1xg><T6xhijklm>>", 5, 5);
  // The lines cover 0 to 6, 7 to 8 and 9 to 15. Caret 5 is 30 pixels in, but "g" is only 6 wide,
  // so Down stops at its end, 8.
  EditorKey(editor_, kEditorKeyDown, false);
  EXPECT_EQ(Selection(), std::make_pair(8, 8));  // the end of "g"
  // The search still uses the 30 pixels of the first line, giving 9 + 5 = 14. Taken from the caret
  // at 8, 6 pixels in, it would give 10.
  EditorKey(editor_, kEditorKeyDown, false);
  EXPECT_EQ(Selection(), std::make_pair(14, 14));  // column 5 of the third line
}

// --- Structures ------------------------------------------------------------------------------

TEST_F(EditorTest, StructuresAtACaretSelectTheirFirstPart) {
  struct Row {
    int32_t code;
    const char* text;
    int32_t start, end;
  };
  // Fractions, brackets and radicals take a position on entry, so with "a" before them their first
  // part starts at 2. A superscript or subscript takes none before its base, so there the first
  // "?" is [1, 2).
  const Row rows[] = {
      {kEditorKeyFraction, "<H<T1xa></<T1x?><T1x?>><T1xb>>", 2, 3},
      {kEditorKeyBrackets, "<H<T1xa><[<T1x?>><T1xb>>", 2, 3},
      {kEditorKeyParentheses, "<H<T1xa><(<T1x?>><T1xb>>", 2, 3},
      {kEditorKeyBraces, "<H<T1xa><{<T1x?>><T1xb>>", 2, 3},
      {kEditorKeySuperscript, "<H<T1xa><+<T1x?><T1x?>><T1xb>>", 1, 2},
      {kEditorKeyRadical, "<H<T1xa><R<T1x?>><T1xb>>", 2, 3},
      {kEditorKeyAbsoluteValue, "<H<T1xa><|<T1x?>><T1xb>>", 2, 3},
      {kEditorKeySubscript, "<H<T1xa><-<T1x?><T1x?>><T1xb>>", 1, 2},
  };
  for (const Row& row : rows) {
    Open("<T2xab>", 1, 1);
    EditorKey(editor_, row.code, false);
    EXPECT_EQ(Text(), row.text) << "code " << row.code;
    EXPECT_EQ(Selection(), std::make_pair(row.start, row.end)) << "code " << row.code;
  }
}

TEST_F(EditorTest, StructuresOverARangeTakeItIntoTheirReceivingPart) {
  struct Row {
    int32_t code;
    const char* text;
    int32_t start, end;  // the part named to select after replacing, or a caret after the structure
  };
  // The range "x" replaces the first "?". Where a second part is left, that part is selected: the
  // fraction opens at 1, its numerator is 2 to 3, so the denominator's "?" is [4, 5). With one
  // part the caret goes behind the structure, at 4.
  const Row rows[] = {
      {kEditorKeyFraction, "<H<T1xa></<T1xx><T1x?>><T1xb>>", 4, 5},
      {kEditorKeyBrackets, "<H<T1xa><[<T1xx>><T1xb>>", 4, 4},
      {kEditorKeyParentheses, "<H<T1xa><(<T1xx>><T1xb>>", 4, 4},
      {kEditorKeyBraces, "<H<T1xa><{<T1xx>><T1xb>>", 4, 4},
      {kEditorKeySuperscript, "<H<T1xa><+<T1xx><T1x?>><T1xb>>", 3, 4},
      {kEditorKeyRadical, "<H<T1xa><R<T1xx>><T1xb>>", 4, 4},
      {kEditorKeyAbsoluteValue, "<H<T1xa><|<T1xx>><T1xb>>", 4, 4},
      {kEditorKeySubscript, "<H<T1xa><-<T1xx><T1x?>><T1xb>>", 3, 4},
  };
  for (const Row& row : rows) {
    Open("<T3xaxb>", 1, 2);
    EditorKey(editor_, row.code, false);
    EXPECT_EQ(Text(), row.text) << "code " << row.code;
    EXPECT_EQ(Selection(), std::make_pair(row.start, row.end)) << "code " << row.code;
  }
  // Lines taken into a fixed part become one row.
  Open("<VL<T1xa><T1xb>>", 0, 3);
  // The range [0, 3) covers both lines and the step between them. That step is dropped, so "a" and
  // "b" meet in one run inside the parentheses.
  EditorKey(editor_, kEditorKeyParentheses, false);
  EXPECT_EQ(Text(), "<(<T2xab>>");
}

// --- Text ----------------------------------------------------------------------------------

TEST_F(EditorTest, TypedTextBreaksLinesAndLeavesControlsOut) {
  // A std::string and not a char pointer, because one row carries a NUL that would end a C string
  // early.
  struct Row {
    std::string typed;
    const char* text;
    int32_t caret;
  };
  // A pair of different line-end characters is one break, two equal ones are two. Other controls
  // are dropped and the text after them is kept, but a NUL ends the text, so "b" behind it is
  // lost. Run lengths count UTF-8 bytes and carets count characters: "été" adds 5 bytes and moves
  // the caret by 3. Literals are split before "b" and "ab" because those letters would be read as
  // part of the hex escape.
  const Row rows[] = {
      {"xy", "<T4xxyab>", 2},
      {"1\r2", "<VL<T1x1><T3x2ab>>", 3},
      {"1\n2", "<VL<T1x1><T3x2ab>>", 3},
      {"1\r\n2", "<VL<T1x1><T3x2ab>>", 3},
      {"1\n\r2", "<VL<T1x1><T3x2ab>>", 3},
      {"1\n\n2", "<VL<T1x1><0><T3x2ab>>", 4},
      {"a\tb", "<T5xa bab>", 3},
      {std::string("a\x01\x7F" "b"), "<T4xabab>", 2},
      {std::string("a\0b", 3), "<T3xaab>", 1},
      {"\xE9t\xE9", "<T7x\xC3\xA9t\xC3\xA9" "ab>", 3},  // Windows-1252 bytes
      {"你好", "<T8x你好ab>", 2},
  };
  for (const Row& row : rows) {
    Open("<T2xab>");
    Type(row.typed);
    EXPECT_EQ(Text(), row.text) << row.typed;
    EXPECT_EQ(Selection(), std::make_pair(row.caret, row.caret)) << row.typed;
  }
}

TEST_F(EditorTest, Pastes) {
  Open("<T2xac>", 1, 1);
  // The line end between "a" and "b" makes one break, so the old "a" and "c" end up on different
  // lines, each joined with a pasted letter.
  EditorPaste(editor_, "a\r\nb", 4, false);
  EXPECT_EQ(Text(), "<VL<T2xaa><T2xbc>>");
  Open("<T2xac>", 1, 1);
  EditorPaste(editor_, "<SW2<T1xb>>", 11, true);
  EXPECT_EQ(Text(), "<H<T1xa><SW2<T1xb>><T1xc>>");  // bold "b"
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  EXPECT_EQ(Beeps(), 0u);
  // Invalid mark-up and an empty paste beep and change nothing.
  EditorPaste(editor_, "<SW2<T1xb>", 10, true);
  // Length 10 leaves out the last bracket of the 11-byte mark-up above, so it doesn't parse. There
  // is no Open in between: the tree must still be the one from the good paste.
  EXPECT_EQ(Beeps(), 1u);
  EditorPaste(editor_, "", 0, false);
  EditorPaste(editor_, "\0x", 2, true);
  // Two more beeps: one for the empty text and one for mark-up that starts with a NUL, although
  // its length is 2.
  EXPECT_EQ(Beeps(), 3u);
  EXPECT_EQ(Text(), "<H<T1xa><SW2<T1xb>><T1xc>>");
}

TEST_F(EditorTest, CutAndCopyGiveMarkupAndPlainText) {
  char *markup = nullptr, *plain = nullptr;
  size_t markupLength = 0, plainLength = 0;
  Open("<T4xabcd>", 1, 3);
  EditorCopy(editor_, &markup, &markupLength, &plain, &plainLength);
  ASSERT_TRUE(markup && plain);
  EXPECT_STREQ(markup, "<T2xbc>");
  EXPECT_STREQ(plain, "bc");
  // The length leaves out the terminator, which the string comparisons above rely on.
  EXPECT_EQ(markupLength, 7u);
  EXPECT_EQ(Text(), "<T4xabcd>");
  // Both buffers belong to the caller. They have to be freed before the cut, which writes new
  // pointers into the same variables.
  EngineFree(markup);
  EngineFree(plain);
  EditorCut(editor_, &markup, &markupLength, &plain, &plainLength);
  EXPECT_STREQ(markup, "<T2xbc>");
  EXPECT_STREQ(plain, "bc");
  EXPECT_EQ(Text(), "<T2xad>");
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  EngineFree(markup);
  EngineFree(plain);
  // An empty selection gives nothing.
  EditorCopy(editor_, &markup, &markupLength, &plain, &plainLength);
  // The variables still held the addresses freed above, so null here shows that the copy sets its
  // outputs even when it has nothing to give.
  EXPECT_EQ(markup, nullptr);
  EXPECT_EQ(plain, nullptr);
}

// --- Styles ---------------------------------------------------------------------------------

TEST_F(EditorTest, AStyleAtACaretGoesToTheTextTypedNext) {
  Open("<T2xab>", 1, 1);
  TextStyle bold{};
  bold.bold = kStyleOn;
  EditorApplyStyle(editor_, bold);
  // At a caret there are no characters to style, so the tree stays as it is and the style waits
  // for the next typed text, though the current style already reports it.
  EXPECT_EQ(Text(), "<T2xab>");
  EXPECT_EQ(EditorCurrentStyle(editor_).bold, kStyleOn);
  Type("X");
  Type("Y");
  EXPECT_EQ(Text(), "<H<T1xa><SW2<T2xXY>><T1xb>>");
  // A caret moved elsewhere forgets it.
  EditorApplyStyle(editor_, bold);
  // Moving the caret drops the waiting bold, so "Z" joins the plain "a" and not a bold run.
  SetEditorSelection(editor_, 0, 0);
  Type("Z");
  EXPECT_EQ(Text(), "<H<T2xZa><SW2<T2xXY>><T1xb>>");
  // Over a range the style goes to its characters.
  SetEditorSelection(editor_, 1, 2);
  // [1, 2) is the "a" after "Z". Once bold it stands next to the bold "XY", and the two become one
  // run.
  EditorApplyStyle(editor_, bold);
  EXPECT_EQ(Text(), "<H<T1xZ><SW2<T3xaXY>><T1xb>>");
  EXPECT_EQ(EditorCurrentStyle(editor_).bold, kStyleOn);
}

// --- Undo -----------------------------------------------------------------------------------

TEST_F(EditorTest, UndoTakesBackTheRunOfEditsSinceTheSelectionChanged) {
  Open("<0>");
  Type("a");
  Type("b");
  Type("c");
  // Going away and coming back ends the run of edits "a", "b", "c", though the caret is at 3
  // again. Without the two calls "d" would belong to the same run and undo would take back all
  // four letters.
  SetEditorSelection(editor_, 1, 1);
  SetEditorSelection(editor_, 3, 3);
  Type("d");
  EXPECT_EQ(Text(), "<T4xabcd>");
  // The two flags read opposite ways: EditorCanUndo takes false to ask about undo and true about
  // redo, while EditorUndo takes true to undo and false to redo.
  ASSERT_TRUE(EditorCanUndo(editor_, false));
  EditorUndo(editor_, true);
  EXPECT_EQ(Text(), "<T3xabc>");
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  // Only one level is kept: "abc" was typed too, but after this undo there is nothing earlier to
  // go back to, only the redo.
  EXPECT_FALSE(EditorCanUndo(editor_, false));
  ASSERT_TRUE(EditorCanUndo(editor_, true));
  EditorUndo(editor_, false);
  EXPECT_EQ(Text(), "<T4xabcd>");
  EXPECT_EQ(Selection(), std::make_pair(4, 4));
  EXPECT_TRUE(EditorCanUndo(editor_, false));
}

TEST_F(EditorTest, UndoIsOfferedOnATreeHoldingAChoice) {
  Open("<H<T1xa><?1<T1x1><T1x2>>>", 0, 0);
  Type("z");
  ASSERT_TRUE(EditorCanUndo(editor_, false));
  EditorUndo(editor_, true);
  // The choice has to come back written exactly as before, with its number and both of its parts.
  EXPECT_EQ(Text(), "<H<T1xa><?1<T1x1><T1x2>>>");
}

TEST_F(EditorTest, ASnapshotThatCannotBeMadeOffersNoUndo) {
  Open("<T2xab>", 1, 1);
  {
    // Allocations fail only inside these braces. The caret still moves from 1 to 2, as the next
    // "x" lands after "b".
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EditorKey(editor_, kEditorKeyRight, false);  // the selection changes: the snapshot is due
  }
  Type("x");
  EXPECT_EQ(Text(), "<T3xabx>");
  EXPECT_TRUE(EditorCanUndo(editor_, false));  // the edit took its own snapshot
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    SetEditorSelection(editor_, 0, 0);
    // An edit that can't get its memory reports false and leaves the tree whole, as the comparison
    // below shows once the faults are over.
    EXPECT_FALSE(EditorInsertText(editor_, "y", 1));
  }
  EXPECT_EQ(Text(), "<T3xabx>");
}

// --- The mouse ------------------------------------------------------------------------------

// The frame's left is 10 and the pen's baseline 20 + 12: a point (10 + 6k + 1, 26) lies in character k.
TextPoint InChar(int32_t k, int32_t dx = 0) { return {10 + 6 * k + 1 + dx, 26}; }

TEST_F(EditorTest, APressHeldPast250MsDragsTheSelection) {
  Open("<T9xabcd efgh>");
  EditorMouseDown(editor_, InChar(1), false);
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  // The clock hasn't moved since the press, so even five characters of travel leave the caret at
  // 1.
  EditorMouseMove(editor_, InChar(6));  // within 250 ms: not a drag yet
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  ui_.AdvanceTick(300);
  EditorMouseMove(editor_, InChar(5));
  EXPECT_EQ(Selection(), std::make_pair(1, 5));
  // The release also sets the moving end: the last move left it at 5 and the button comes up at 6.
  EditorMouseUp(editor_, InChar(6));
  EXPECT_EQ(Selection(), std::make_pair(1, 6));
  EXPECT_EQ(EditorTrackingState(editor_), kEditorNotTracking);
}

TEST_F(EditorTest, ASecondClickWithin4PixelsAnd500MsSelectsTheWord) {
  Open("<T9xabcd efgh>");
  EditorMouseDown(editor_, InChar(6), false);
  ui_.AdvanceTick(100);
  EditorMouseUp(editor_, InChar(6));
  ui_.AdvanceTick(200);
  // 300 ms after the first press and 200 ms after its release, 4 pixels to the right, so inside
  // both limits. The word at character 6 is "efgh", [5, 9).
  EditorMouseDown(editor_, InChar(6, 4), false);
  EXPECT_EQ(Selection(), std::make_pair(5, 9));
  // Too far, or too late: a caret.
  for (const auto& [dx, wait] : {std::pair{5, 100}, std::pair{0, 600}}) {
    Open("<T9xabcd efgh>");
    EditorMouseDown(editor_, InChar(6), false);
    EditorMouseUp(editor_, InChar(6));
    ui_.AdvanceTick(static_cast<uint32_t>(wait));
    EditorMouseDown(editor_, InChar(6, dx), false);
    // Checks only that there is no range. The caret may differ between the cases, since 5 pixels
    // more reach the left edge of character 7.
    EXPECT_EQ(editor_->selectionStart, editor_->selectionEnd) << dx << " px after " << wait << " ms";
    EditorMouseUp(editor_, InChar(6, dx));
  }
}

TEST_F(EditorTest, ShiftPressExtendsAndTheWrapWidthDragIsOneUndoStep) {
  Open("<T9xabcd efgh>", 2, 2);
  EditorMouseDown(editor_, InChar(7), true);
  EXPECT_EQ(Selection(), std::make_pair(2, 7));
  EditorMouseUp(editor_, InChar(7));
  // The wrap width follows the pointer from its start, positive widths only.
  Open("<VL<T9xabcd efgh>>");
  ASSERT_TRUE(SetWrapWidth(&editor_->root, 60, 1));
  // The width was changed directly on the tree and not through the editor, so the test has to
  // bring the layout up to date itself before the drag.
  MeasureMarkup(editor_->root, &editor_->context);
  const std::string before = Text();
  // The width is 60 plus the pointer's distance from this starting x of 100, not from the last
  // move: 70 gives 30 and 90 gives 50. At 0 it would be -40, so the 30 before it stays.
  DragEditorWrapWidth(editor_, {100, 30});
  EXPECT_EQ(EditorTrackingState(editor_), kEditorWrapDrag);
  EditorMouseMove(editor_, {70, 30});
  EXPECT_EQ(GetWrapWidth(editor_->root, nullptr), 30);
  EditorMouseMove(editor_, {0, 30});
  EXPECT_EQ(GetWrapWidth(editor_->root, nullptr), 30);
  EditorMouseUp(editor_, {90, 30});
  EXPECT_EQ(GetWrapWidth(editor_->root, nullptr), 50);
  EXPECT_EQ(EditorTrackingState(editor_), kEditorNotTracking);
  // The two moves and the release go back in a single undo.
  EditorUndo(editor_, true);
  EXPECT_EQ(Text(), before);
}

TEST_F(EditorTest, TheCaretBlinksOnTheClockAndShowsOnlyAtACaret) {
  Open("<T2xab>", 1, 1);
  EXPECT_EQ(editor_->caretDrawn, 1);
  EXPECT_EQ(editor_->caretTop.x, 10 + 6 - 1);  // one pixel left of the position
  // No time has passed, so the call changes nothing. The caret flips only once the blink time is
  // over, and calling more often doesn't make it faster.
  BlinkEditorCaret(editor_);
  EXPECT_EQ(editor_->caretDrawn, 1);
  ui_.AdvanceTick(kEditorBlinkMs);
  BlinkEditorCaret(editor_);
  EXPECT_EQ(editor_->caretDrawn, 0);
  SetEditorSelection(editor_, 0, 2);
  EXPECT_EQ(editor_->caretDrawn, 0);
  // Zero means no blink is due, as a range has no caret to flip.
  EXPECT_EQ(editor_->caretDeadline, 0u);
  // Drawing: the frame, the text, then the highlight or the caret line.
  FakeTextPort screen;
  // Drawn to a port of its own, so its list holds the calls of this redraw and none from opening
  // or selecting.
  RedrawEditor(editor_, &screen);
  ASSERT_FALSE(screen.calls.empty());
  EXPECT_EQ(screen.calls.front().op, "fill");
  EXPECT_EQ(screen.calls.back().op, "invert");
  SetEditorSelection(editor_, 2, 2);
  screen.calls.clear();
  RedrawEditor(editor_, &screen);
  EXPECT_EQ(screen.calls.back().op, "xorLine");
}

// --- Random edits ------------------------------------------------------------------------------

/* Whether every position lies between characters: counted again, the tree has the positions it says. */
void ExpectWellFormed(MarkupEditor* e, const std::string& what) {
  const int32_t n = e->root->positions;
  CountTreePositions(e->root);
  ASSERT_EQ(e->root->positions, n) << what;
  ASSERT_LE(0, e->selectionStart) << what;
  ASSERT_LE(e->selectionStart, e->selectionEnd) << what;
  ASSERT_LE(e->selectionEnd, n) << what;
  const std::string written = MarkupText(e->root);
  // The written mark-up must parse and give the same text again, which catches trees that can be
  // built by edits but not read back.
  Tree again = ParseTree(written);
  ASSERT_TRUE(again) << what << ": " << written;
  EXPECT_EQ(MarkupText(again.get()), written) << what;
  // Fails if a lone byte such as the typed "\xE9" got in unconverted, or if an edit cut a
  // multi-byte character in two.
  EXPECT_TRUE(IsValidUtf8(PlainTextOf(e->root))) << what;
}

TEST_F(EditorTest, RandomEditsKeepTheTreeAndTheSelectionSound) {
  const char* starts[] = {"<0>", "<T5xhello>", "<VL<T3xabc><H<T1xd></<T1x1><T1x2>>>>",
                          "<H<SW2<T2xab>><+<T1xx><T1x2>><(<T1xy>>>", "<VC<T9x你好吗><T2xok>>"};
  // Chosen for their edges: characters of several bytes, line breaks, a byte that isn't valid
  // UTF-8, and "<", which must stay text although it opens mark-up.
  const char* typed[] = {"a", "你", "好 ", "x\ny", "\r\n", "\xE9", "<", "\t"};
  const char* pastes[] = {"<SW2<T1xb>>", "</<T1x1><T1x2>>", "<VL<T1xp><T1xq>>", "<broken"};
  const int32_t keys[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 0x800 + 0x70};
  // A fixed seed repeats the same edits on each run, so the round and step in a failure message
  // lead back to it.
  std::mt19937 random(27);
  for (int round = 0; round < 60; ++round) {
    Open(starts[round % std::size(starts)]);
    for (int step = 0; step < 40; ++step) {
      const int32_t n = editor_->root->positions;
      const uint32_t what = random() % 10;
      std::string done;
      if (what < 4) {
        const int32_t key = keys[random() % std::size(keys)];
        const bool shift = random() % 2;
        EditorKey(editor_, key, shift);
        done = "key " + std::to_string(key);
      } else if (what < 6) {
        const std::string t = typed[random() % std::size(typed)];
        EditorInsertText(editor_, t.data(), t.size());
        done = "typed " + t;
      } else if (what < 7) {
        const std::string p = pastes[random() % std::size(pastes)];
        EditorPaste(editor_, p.data(), p.size(), true);
        done = "pasted " + p;
      } else if (what < 8) {
        TextStyle s{};
        // 1 or 2 and never 0, which is what a range of mixed bold reports.
        s.bold = static_cast<int16_t>(1 + random() % 2);
        EditorApplyStyle(editor_, s);
        done = "style";
      } else if (what < 9) {
        // Picks from 0 to n inclusive, as a tree with n positions can have a caret behind the
        // last. The first value may be the larger: the check after the step still wants the start
        // no later than the end.
        const int32_t a = n ? static_cast<int32_t>(random() % (n + 1)) : 0;
        const int32_t b = n ? static_cast<int32_t>(random() % (n + 1)) : 0;
        SetEditorSelection(editor_, a, b);
        done = "select";
      } else {
        // Undo right after an edit that follows a selection change gives back the tree before it.
        if (n == 0) continue;
        const int32_t at = editor_->selectionEnd;
        // Goes to a position that is certainly another one, 1 from 0 and 0 from elsewhere, to end
        // the current run of edits. Position 1 exists because a tree with no positions was skipped
        // above.
        SetEditorSelection(editor_, at == 0 ? 1 : 0, at == 0 ? 1 : 0);
        SetEditorSelection(editor_, at, at);
        // Taken after the selection calls and right before the edit, so the undo must remove the
        // "q" and nothing earlier.
        const std::string before = Text();
        EditorInsertText(editor_, "q", 1);
        EditorUndo(editor_, true);
        EXPECT_EQ(Text(), before) << "round " << round << " step " << step;
        done = "undo";
      }
      ExpectWellFormed(editor_, "round " + std::to_string(round) + " step " + std::to_string(step) + " " + done);
      // An ASSERT inside the helper leaves only the helper, so the test has to stop itself before
      // it edits a broken tree further.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
