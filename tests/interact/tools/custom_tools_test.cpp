// Custom tools in use: defining one from a selection in a document, naming
// it, the Script View's rows, matching the selection to the givens and the
// prompt, applying the steps all at once or one at a time with their undo
// steps, Escape, object events while stepping, and the Tool Folder notice.
#include "interact/tools/custom_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_list.h"
#include "interact/tools/tool_use/script_rows.h"
#include "interact/tools/tool_use/tool_use_state.h"
#include "tests/interact/positions.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"
#include "text/labels/label_composer.h"
#include "text/markup/markup_node.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Objects = std::vector<SketchObject*>;

// The sum adds the 0 or 1 of each comparison while walking the order list, so hidden objects are
// counted like shown ones. An empty page gives 0.
int32_t CountCode(const Sketch* page, int32_t code) {
  int32_t n = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) n += o->constructionCode == code;
  return n;
}

// Counts from the newest done record back to the oldest. Undoing a step lowers the count, so the
// tests take the depth before an action and compare the difference; records already on the page
// then do not matter.
int32_t UndoDepthOf(const Sketch* page) {
  int32_t n = 0;
  for (UndoRecord* r = page->lastDoneUndo; r; r = r->older) ++n;
  return n;
}

// Each object is inserted at the front, so the result is the reverse of the link order: a chain of
// x, y, z comes out as z, y, x.
Objects SelectionOldestFirst(const Sketch* page) {
  Objects out;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) out.insert(out.begin(), o);
  return out;
}

// ActivateCurrentPage takes no page, so the page has to be set first.
void Front(Sketch* page) {
  SetCurrentPage(page);
  ActivateCurrentPage();
}

// The order of the list is the order of selection, which the tool definition and the matching of
// the givens depend on. An empty list just deselects.
void SelectOnly(std::initializer_list<SketchObject*> objects) {
  DeselectAll();
  for (SketchObject* o : objects) SelectObject(o);
}

/* A document of two pages of (0, 0, 800, 600); the first is the front page. */
class CustomToolTest : public ::testing::Test {
 protected:
  // The page that was current is noted before the first page comes to the front, so that the
  // destructor can put it back. The windows are set by hand to give both pages a known area.
  CustomToolTest() {
    NewSketchDocument(&doc_, nullptr);
    AddPage(doc_, &first_, kDocumentPages);
    AddPage(doc_, &second_, kDocumentPages);
    first_->window = second_->window = {0, 0, 800, 600};
    previous_ = CurrentPage();
    Front(first_);
  }
  // The tool use is ended while the document still exists, since its state can point at a page of
  // it (targetPage is the second page while stepping). The page that was current before the test
  // comes back last, when the pages of this document are gone.
  ~CustomToolTest() override {
    CancelToolUse();
    SelectTool(kToolTranslateArrow);
    FreeSketchDocument(doc_);
    SetCurrentTool(nullptr, nullptr);
    Front(previous_);
  }

  /* Creates the document's tool from the objects, selected in this order, accepting the proposed name. */
  Sketch* Create(std::initializer_list<SketchObject*> chosen) {
    // The dialog answer is queued before the call because the dialog runs inside
    // CreateNewCustomTool. An answer of 1 without a new text keeps the proposed name.
    SelectOnly(chosen);
    s.ui().QueueAnswerFor("RunNewToolDialog", 1);
    EXPECT_EQ(CreateNewCustomTool(), kResultOk);
    // The new tool is taken to be the last entry of the list. With an empty list the result is
    // null, which callers test with ASSERT_NE before they read the tool.
    int32_t n = ToolCount(doc_->tools);
    return n > 0 ? doc_->tools->entries[n - 1].tool : nullptr;
  }

  /* On the first page: the tool of a segment AB and its midpoint, defined from A, B, AB and M. */
  Sketch* MidpointTool() {
    // The tool's objects are numbered from 0: the givens A and B are 0 and 1, AB is 2 and M is 3.
    // Tests that read step or mapping.map rely on this order.
    Front(first_);
    SketchObject* a = s.Point(100, 100);
    SketchObject* b = s.Point(300, 100);
    SketchObject* ab = s.Build(kCodeSegment, {a, b});
    return Create({a, b, ab, s.Build(kCodeMidpoint, {ab})});
  }

  /* A tool of four steps from A and B: AB, its midpoint M, AM and its midpoint. */
  Sketch* MidpointChainTool() {
    // The objects are numbered 0 to 5: two givens, then AB, M, AM and the last midpoint as steps 2
    // to 5. All six are selected, so none is an intermediate that would be hidden.
    Front(first_);
    SketchObject* a = s.Point(100, 100);
    SketchObject* b = s.Point(500, 100);
    SketchObject* ab = s.Build(kCodeSegment, {a, b});
    SketchObject* m = s.Build(kCodeMidpoint, {ab});
    SketchObject* am = s.Build(kCodeSegment, {a, m});
    return Create({a, b, ab, m, am, s.Build(kCodeMidpoint, {am})});
  }

  /* Two points of the second page, selected in order, with the second page in front. */
  Objects TwoPointsOnSecondPage() {
    // The points are selected in the order c, d, so c matches the first given and d the second.
    // Nothing has been applied yet when this returns.
    Front(second_);
    SketchObject* c = s.Point(100, 400);
    SketchObject* d = s.Point(300, 500);
    SelectOnly({c, d});
    return {c, d};
  }

  SketchHarness s;
  // Members are destroyed in reverse order after the destructor body, so this one goes before the
  // harness but after the document has been freed.
  NoObjectLeft noObjectLeft_;
  SketchDocument* doc_ = nullptr;
  // The pages belong to doc_ and go with it in FreeSketchDocument; previous_ is only borrowed.
  Sketch* first_ = nullptr;
  Sketch* second_ = nullptr;
  Sketch* previous_ = nullptr;
};

// Follows one tool from its definition to its removal. The document has no tools at the start, so
// number 1 is the first free one.
TEST_F(CustomToolTest, AToolDefinedFromTheSelectionTakesTheFirstFreeNameAndTheScriptView) {
  Sketch* tool = MidpointTool();
  ASSERT_NE(tool, nullptr);
  std::vector<RecordedCall> dialogs = s.ui().CallsNamed("RunNewToolDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text[0], "工具 #1");
  EXPECT_STREQ(tool->name, "工具 #1");
  EXPECT_TRUE(TestToolFlags(doc_->tools, 0, kToolChanged));
  EXPECT_TRUE(DocumentIsModified(doc_));
  EXPECT_EQ(GetCurrentToolSketch(nullptr), tool);
  const ToolUseState& use = CurrentToolUse();
  // The five header rows are "Given:", two givens, the blank row and "Steps:". Step k therefore
  // stands in row 5 + k, which puts the two steps in rows 6 and 7.
  EXPECT_EQ(use.headerRows, 5);
  EXPECT_EQ(use.rowCount, 7);  // "Given:", two givens, a blank row, "Steps:", two steps
  std::vector<RecordedCall> shown = s.ui().CallsNamed("ShowToolInScriptView");
  ASSERT_FALSE(shown.empty());
  // The first number passed to the Script View is its row count, and the first text is the
  // comment; a tool without a comment of its own gets the default prompt.
  EXPECT_EQ(shown.back().numbers[0], 7);
  EXPECT_EQ(shown.back().text[0], "Type your comments here.");
  EXPECT_EQ(s.ui().CallsNamed("SetScriptViewTitle").back().text[0], "工具 #1 Script");

  // The pointer held in tool is dead after this, so the checks below go only through the current
  // tool and the recorded calls.
  RemoveTool(doc_->tools, 0, true);  // freed while current: the Script View shows no tool
  EXPECT_EQ(GetCurrentToolSketch(nullptr), nullptr);
  EXPECT_EQ(s.ui().CallsNamed("ShowToolInScriptView").back().numbers[0], 0);
  EXPECT_EQ(s.ui().CallsNamed("SetScriptViewTitle").back().text[0], "脚本视图");
}

TEST_F(CustomToolTest, ANameTakenShowsAlert205AndTheDialogRunsAgain) {
  MidpointTool();
  // Renaming the first tool to number 2 frees number 1 for the second tool. With both taken, in
  // either order, the first free number is 3.
  ASSERT_EQ(RenameTool(doc_->tools, 0, "工具 #2"), kResultOk);
  // The list is passed by address, so the next line reads doc_->tools again instead of keeping a
  // pointer from before the call.
  ASSERT_TRUE(AppendTool(&doc_->tools, NewSketch(0, nullptr), 0, 0));
  ASSERT_EQ(RenameTool(doc_->tools, 1, "工具 #1"), kResultOk);
  // The lambda captures nothing and reaches the proposals through this static. A static outlives a
  // single run of the test, hence the clear.
  static std::vector<std::string> proposals;
  proposals.clear();
  s.ui().Services().RunNewToolDialog = [](char* name, int32_t size) {
    proposals.emplace_back(name);
    // The proposal is recorded before this line, so the size is 1 in the first run, which answers
    // with a taken name, and 2 in the second, which answers "Mine".
    std::snprintf(name, static_cast<size_t>(size), "%s", proposals.size() == 1 ? "工具 #1" : "Mine");
    return true;
  };
  char name[kToolNameBufferBytes];
  ASSERT_TRUE(PromptNewToolName(doc_->tools, name, sizeof name));
  // The second run starts from the refused name, not from a freshly computed one, so the user can
  // edit what was typed.
  EXPECT_EQ(proposals, (std::vector<std::string>{"工具 #3", "工具 #1"}));
  EXPECT_STREQ(name, "Mine");
  std::vector<RecordedCall> alerts = s.ui().CallsNamed("ShowMessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].numbers[0], kResultToolNameTaken);
  // A dialog that returns false is a cancel: the prompt gives up at once instead of running the
  // dialog again.
  s.ui().Services().RunNewToolDialog = [](char*, int32_t) { return false; };
  EXPECT_FALSE(PromptNewToolName(doc_->tools, name, sizeof name));
}

TEST_F(CustomToolTest, TheSelectionMatchesTheGivensAndThePromptSaysWhatIsNext) {
  MidpointTool();
  Front(second_);
  // The tool has two points as its givens. Three points and a segment are enough for a partial
  // match, a full match, one object too many and an object of the wrong kind.
  SketchObject* p[3] = {s.Point(10, 10), s.Point(20, 20), s.Point(30, 30)};
  SketchObject* segment = s.Build(kCodeSegment, {p[0], p[1]});
  struct Case {
    std::vector<SketchObject*> selected;
    // The number of givens matched so far: 0 with nothing selected, 2 when both are matched, and
    // -1 when the selection cannot be continued to a match.
    int32_t position;
    const char* prompt;  // null: no prompt, Apply enabled
  };
  // With p[0] alone the position is 1 and the second given is asked for; p[0] and p[1] fill both
  // givens. A third point is one too many, and the segment matches neither given, whether it comes
  // first or second.
  const Case cases[] = {
      {{}, 0, "To apply to selections, first select "},
      {{p[0]}, 1, "To apply to selections, next select "},
      {{p[0], p[1]}, 2, nullptr},
      {{p[0], p[1], p[2]}, -1, "To apply to selections, deselect everything, then select "},
      {{segment}, -1, "To apply to selections, deselect everything, then select "},
      {{p[0], segment}, -1, "To apply to selections, deselect everything, then select "},
  };
  for (const Case& c : cases) {
    DeselectAll();
    for (SketchObject* o : c.selected) SelectObject(o);
    // The position is compared right after this explicit call, so the test does not depend on
    // selecting or deselecting to refresh the match.
    MatchSelectionToGivens();
    EXPECT_EQ(CurrentToolUse().position, c.position) << c.selected.size();
    char text[256];
    bool apply = false;
    // The return value and apply are opposites in each case: either there is something left to ask
    // for, or the steps can be applied.
    bool prompt = GetToolStepPrompt(text, sizeof text, &apply);
    EXPECT_EQ(prompt, c.prompt != nullptr);
    EXPECT_EQ(apply, c.prompt == nullptr);
    if (c.prompt) {
      EXPECT_THAT(text, StartsWith(c.prompt));
      EXPECT_THAT(text, HasSubstr(" to match Given "));
    }
  }
  // The construction run clicks the givens: the prompt asks to click (or construct) the given.
  Sketch* tool = GetCurrentToolSketch(nullptr);
  char text[256];
  // Starts as true so that the check for false below proves that the call writes it.
  bool apply = true;
  // The second argument is the given to click and the third chooses between "click or construct"
  // and plain "click".
  SetToolMatchTarget(tool, 1, true);
  EXPECT_EQ(CurrentToolUse().state, kToolClicking);
  ASSERT_TRUE(GetToolStepPrompt(text, sizeof text, &apply));
  EXPECT_THAT(text, StartsWith("To use this tool, click or construct "));
  EXPECT_FALSE(apply);
  SetToolMatchTarget(tool, 0, false);
  ASSERT_TRUE(GetToolStepPrompt(text, sizeof text, &apply));
  EXPECT_THAT(text, StartsWith("To use this tool, click "));
  // A target of -1 is no given at all and takes the state from clicking back to matching.
  SetToolMatchTarget(tool, -1, false);
  EXPECT_EQ(CurrentToolUse().state, kToolMatching);
  EXPECT_EQ(CurrentToolUse().position, -1) << "the three points are still selected";
}

TEST_F(CustomToolTest, ApplyingAllMakesEachStepOneUndoStepSelectsTheResultsAndUndoesStepByStep) {
  MidpointTool();
  Objects cd = TwoPointsOnSecondPage();
  int32_t depth = UndoDepthOf(second_);
  ApplyToolSteps(true);
  ASSERT_EQ(CountCode(second_, kCodeSegment), 1);
  ASSERT_EQ(CountCode(second_, kCodeMidpoint), 1);
  // The midpoint is made last, so it ends the page's order, and its first parent leads back to the
  // new segment.
  SketchObject* mid = second_->lastObject;
  SketchObject* segment = FirstParent(mid);
  EXPECT_EQ(ObjectAt(segment->parents, 0), cd[0]);
  EXPECT_EQ(ObjectAt(segment->parents, 1), cd[1]);
  // The midpoint of (100, 400) and (300, 500) is ((100 + 300) / 2, (400 + 500) / 2) = (200, 450).
  EXPECT_AT(mid, 200, 450);
  // Two steps were applied, and each left a record of its own.
  EXPECT_EQ(UndoDepthOf(second_), depth + 2);
  EXPECT_EQ(CurrentToolUse().state, kToolMatching);
  EXPECT_EQ(SelectionOldestFirst(second_), (Objects{mid, segment})) << "the results, last step first";
  // The counts of the mark sets start at index 0 for the set numbered kMarkSlotCount, hence the
  // subtraction. Both the count and the marks on the objects must be gone once the application is
  // over.
  EXPECT_EQ(second_->marks.setCount[kSetToolApplication - kMarkSlotCount], 0);
  for (SketchObject* o : {cd[0], cd[1], segment, mid}) EXPECT_FALSE(ObjectInMarkSet(kSetToolApplication, o));

  // The records come off newest first: the midpoint, which stands on the segment, goes before the
  // segment does.
  UndoCommand(0);
  EXPECT_EQ(CountCode(second_, kCodeMidpoint), 0);
  EXPECT_EQ(CountCode(second_, kCodeSegment), 1);
  UndoCommand(0);
  EXPECT_EQ(CountCode(second_, kCodeSegment), 0);
  EXPECT_EQ(UndoDepthOf(second_), depth);
  EXPECT_EQ(CurrentToolUse().state, kToolMatching);
}

TEST_F(CustomToolTest, SteppingMarksTheRowsAndUndoBackToTheGivensEndsTheToolUse) {
  MidpointTool();
  TwoPointsOnSecondPage();
  // With false a single step is made and the tool use stays open for the next.
  ApplyToolSteps(false);
  // This refers to the live state, so the same name shows the values after each later call.
  const ToolUseState& use = CurrentToolUse();
  ASSERT_EQ(use.state, kToolStepping);
  // The index of the next tool object to make, not the number of steps done: AB was number 2, so
  // M, number 3, is next.
  EXPECT_EQ(use.step, 3);
  EXPECT_EQ(use.targetPage, second_);
  ScriptRowInfo step1, step2, given;
  // Rows count from 1. After five header rows the steps are in rows 6 and 7, and row 2 is the
  // first given, below its heading.
  ASSERT_TRUE(DescribeScriptRow(6, &step1, nullptr));
  ASSERT_TRUE(DescribeScriptRow(7, &step2, nullptr));
  ASSERT_TRUE(DescribeScriptRow(2, &given, nullptr));
  EXPECT_EQ(step1.mark, kRowDone);
  EXPECT_EQ(step2.mark, kRowNext);
  EXPECT_EQ(given.mark, kRowDone);
  char text[256];
  bool apply = false;
  // While stepping there is no given to ask for, so there is no prompt and Apply stays enabled.
  EXPECT_FALSE(GetToolStepPrompt(text, sizeof text, &apply));
  EXPECT_TRUE(apply);
  SketchObject* segment = second_->lastObject;
  ASSERT_EQ(segment->constructionCode, kCodeSegment);
  EXPECT_TRUE(ObjectInMarkSet(kSetToolApplication, segment));
  // The argument is the tool's own object; the highlight goes to the object on the target page
  // that was made from it.
  EXPECT_TRUE(HighlightMatchedObject(step1.object));
  EXPECT_TRUE(segment->drawFlags & kDrawPicked);

  UndoCommand(0);  // back to the givens
  EXPECT_EQ(use.state, kToolMatching);
  // The undone segment was the highlighted object. Keeping the pointer would leave the state
  // referring to an object that is no longer on the page.
  EXPECT_EQ(use.highlighted, nullptr);
  EXPECT_EQ(CountCode(second_, kCodeSegment), 0);
  EXPECT_EQ(second_->marks.setCount[kSetToolApplication - kMarkSlotCount], 0);
}

TEST_F(CustomToolTest, EscapeDuringApplyAllLeavesTheToolSteppingAtTheNextStep) {
  MidpointChainTool();
  TwoPointsOnSecondPage();
  // The run polls as it goes: the first answer lets it continue and the second stops it.
  s.ui().QueueAnswerFor("PollUserInterrupt", 0);
  s.ui().QueueAnswerFor("PollUserInterrupt", 1);
  ApplyToolSteps(true);
  const ToolUseState& use = CurrentToolUse();
  EXPECT_EQ(use.state, kToolStepping);
  // AB and M, numbers 2 and 3, are made, so the next object is number 4, AM.
  EXPECT_EQ(use.step, 4) << "the step in hand is made, then the run stops";
  EXPECT_EQ(CountCode(second_, kCodeSegment), 1);
  EXPECT_EQ(CountCode(second_, kCodeMidpoint), 1);
  // Continues from step 4 and adds AM and its midpoint, which brings the page to two segments and
  // two midpoints. Nothing already made is made again.
  ApplyToolSteps(true);  // the rest
  EXPECT_EQ(use.state, kToolMatching);
  EXPECT_EQ(CountCode(second_, kCodeSegment), 2);
  EXPECT_EQ(CountCode(second_, kCodeMidpoint), 2);
}

TEST_F(CustomToolTest, TheIntermediateStepsAreHiddenAsOneHideStepAtTheEnd) {
  // Chosen: A, B and the last midpoint; AB, M and AM lie between and are stored hidden.
  Front(first_);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(500, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* m = s.Build(kCodeMidpoint, {ab});
  SketchObject* am = s.Build(kCodeSegment, {a, m});
  // AB, M and AM are not selected, but the last midpoint cannot be built without them, so the tool
  // takes them in: 2 givens + 3 intermediates + 1 result = 6 objects.
  Sketch* tool = Create({a, b, s.Build(kCodeMidpoint, {am})});
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->toolObjectCount, 6);
  TwoPointsOnSecondPage();
  int32_t depth = UndoDepthOf(second_);
  ApplyToolSteps(true);
  EXPECT_EQ(UndoDepthOf(second_), depth + 5) << "four creations and one Hide";
  // The mask drops the top bit of the stored code, so only the action number is compared.
  EXPECT_EQ(second_->lastDoneUndo->storedCode & 0x7FFF, static_cast<int16_t>(kUndoActionHide));
  int32_t hidden = 0;
  for (SketchObject* o = second_->firstObject; o; o = o->orderNext) hidden += o->hidden == kHiddenByUser;
  // The hidden ones are AB, M and AM. The givens and the result stay shown.
  EXPECT_EQ(hidden, 3);
  ASSERT_EQ(SelectionOldestFirst(second_).size(), 1u);
  EXPECT_EQ(SelectionOldestFirst(second_)[0], second_->lastObject) << "the one result";
  // No object may keep the preview flag after the run, whether it ended hidden or shown.
  for (SketchObject* o = second_->firstObject; o; o = o->orderNext) EXPECT_FALSE(o->drawFlags & kDrawPreview);
  UndoCommand(0);  // the Hide
  hidden = 0;
  // Counts whatever is not shown, for any reason, which is stricter than the count above. Undoing
  // the Hide alone brings the intermediates back and leaves the created objects in place.
  for (SketchObject* o = second_->firstObject; o; o = o->orderNext) hidden += o->hidden != kShown;
  EXPECT_EQ(hidden, 0);
}

TEST_F(CustomToolTest, DeletingTheObjectOfTheCurrentStepClearsItsEntryAndTheApplicationGoesOn) {
  MidpointTool();
  TwoPointsOnSecondPage();
  ApplyToolSteps(false);
  const ToolUseState& use = CurrentToolUse();
  ASSERT_EQ(use.state, kToolStepping);
  // Entry 2 is the first step, after the two givens, and holds the segment made on the second
  // page.
  SketchObject* segment = use.mapping.map[2].object;
  ASSERT_NE(segment, nullptr);
  // Highlighted on purpose, so that the deletion has two references to clear: the map entry and
  // the highlight.
  ASSERT_TRUE(HighlightMatchedObject(ToolObject(use.tool, 2)));
  DeselectAll();
  ASSERT_TRUE(DeleteObject(segment, true, true));
  EXPECT_EQ(use.mapping.map[2].object, nullptr);
  EXPECT_EQ(use.highlighted, nullptr);
  EXPECT_EQ(use.state, kToolStepping);
  // Forgets the earlier calls so that the alert counted below can only come from the next step.
  s.ui().ClearCalls();
  ApplyToolSteps(false);  // the midpoint has no segment to stand on
  std::vector<RecordedCall> alerts = s.ui().CallsNamed("ShowMessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].numbers[0], kResultNotDistinct);
  // The failed step makes no object and does not end the application.
  EXPECT_EQ(use.state, kToolStepping);
  EXPECT_EQ(CountCode(second_, kCodeMidpoint), 0);
}

TEST_F(CustomToolTest, DeletingWhileSteppingAsksFirstAndYesEndsTheApplication) {
  MidpointTool();
  TwoPointsOnSecondPage();
  ApplyToolSteps(false);
  ASSERT_EQ(CurrentToolUse().state, kToolStepping);
  // An answer of 0 declines: the result is 0 and the tool goes on stepping, so a caller must then
  // leave the selection alone.
  s.ui().QueueAnswerFor("ShowMessageBox", 0);
  EXPECT_EQ(ConfirmEndToolUse(), 0);
  EXPECT_EQ(CurrentToolUse().state, kToolStepping);
  std::vector<RecordedCall> asked = s.ui().CallsNamed("ShowMessageBox");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text[0], "Step-By-Step Warning");
  EXPECT_THAT(asked[0].text[1], StartsWith("Deleting the selection will stop stepping your custom tool"));
  s.ui().QueueAnswerFor("ShowMessageBox", 1);
  EXPECT_EQ(ConfirmEndToolUse(), 1);
  EXPECT_EQ(CurrentToolUse().state, kToolMatching);
  // The answer before this ended the stepping, so the call returns 1 without a box and the count
  // of boxes stays at 2.
  EXPECT_EQ(ConfirmEndToolUse(), 1) << "not stepping: nothing to ask";
  EXPECT_EQ(s.ui().CallsNamed("ShowMessageBox").size(), 2u);
}

TEST_F(CustomToolTest, AToolFolderToolWarnsOnceAboutChangesAndADocumentsToolMarksItsDocument) {
  Sketch* tool = MidpointTool();
  // Defining the tool has already marked the document and the tool as changed. Both are cleared so
  // that the next check can only pass through MarkToolDocumentChanged.
  SetDocumentChanged(doc_, 0);
  ClearToolFlags(doc_->tools, 0, kToolChangedMask);
  MarkToolDocumentChanged();
  EXPECT_TRUE(DocumentIsModified(doc_));
  EXPECT_TRUE(s.ui().CallsNamed("ShowMessageDialog").empty());
  SetCurrentTool(nullptr, nullptr);
  // The null document is what makes the difference: the same sketch now has no document to mark,
  // so a change is announced instead.
  SetCurrentTool(tool, nullptr);  // as a Tool Folder tool
  MarkToolDocumentChanged();
  // The second call must not bring a second alert.
  MarkToolDocumentChanged();
  std::vector<RecordedCall> alerts = s.ui().CallsNamed("ShowMessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].numbers[0], kResultFolderToolChanged);
  std::vector<RecordedCall> comments = s.ui().CallsNamed("ShowToolInScriptView");
  EXPECT_EQ(comments.back().text[0], "(This tool is stored in the Tools Folder.)");
}

TEST_F(CustomToolTest, TheScriptViewsCommentGoesIntoTheToolUnlessItIsTheDefaultPrompt) {
  Sketch* tool = MidpointTool();
  // The pointer itself is not const: the lambda reads it at each call, and the test later points
  // it at the default prompt.
  static const char* comment = "Halves AB.";
  s.ui().Services().GetScriptViewComment = []() -> char* {
    // One byte more than the length for the terminator. The block comes from the engine's
    // allocator, to match EngineFree.
    auto* copy = static_cast<char*>(EngineAlloc(std::strlen(comment) + 1, 0));
    std::strcpy(copy, comment);
    return copy;
  };
  // Leaving the tool is what fetches the comment from the Script View and stores it.
  SetCurrentTool(nullptr, nullptr);
  ASSERT_NE(tool->toolComment, nullptr);
  EXPECT_STREQ(tool->toolComment, "Halves AB.");
  EXPECT_EQ(StoreToolComment(tool), nullptr) << "not the current tool";
  SetCurrentTool(tool, doc_);
  EXPECT_EQ(s.ui().CallsNamed("ShowToolInScriptView").back().text[0], "Halves AB.");
  // The default prompt counts as no comment, so storing it removes the comment the tool had.
  comment = "Type your comments here.";
  // The caller has to free what StoreToolComment returns.
  EngineFree(StoreToolComment(tool));
  EXPECT_EQ(tool->toolComment, nullptr);
}

// --- The Script View's rows -------------------------------------------------------------

struct RowCase {
  const char* name;
  // Entry i goes with entry i of the tool's givensMap.
  std::vector<bool> assumed;                   // per given, in the order defined
  std::vector<std::vector<int32_t>> rows;      // {template, number, kind} per row
};

// googletest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class ScriptRowsTest : public CustomToolTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ScriptRowsTest, RowsFollowTheGivensSections) {
  Front(first_);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* c = s.Point(300, 300);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  Sketch* tool = Create({a, b, c, ab, s.Build(kCodeSegment, {b, c})});
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->givenCount, 3);
  for (int32_t i = 0; i < 3; ++i) {
    SketchObject* given = ObjectFromHandle(tool->givensMap[i].object);
    // This label flag is what makes a given an assumed one. Setting it directly does not rebuild
    // the rows, so RefreshToolGivens has to follow.
    if (GetParam().assumed[i]) given->label.flags |= kLabelAutoMatch;
  }
  RefreshToolGivens(ObjectFromHandle(tool->givensMap[0].object), false);
  const ToolUseState& use = CurrentToolUse();
  ASSERT_EQ(use.rowCount, static_cast<int32_t>(GetParam().rows.size()));
  // Rows are numbered from 1 while the expected rows are indexed from 0, hence row - 1 below.
  for (int32_t row = 1; row <= use.rowCount; ++row) {
    ScriptRowInfo info;
    MarkupNode* text = nullptr;
    ASSERT_TRUE(DescribeScriptRow(row, &info, &text)) << row;
    const std::vector<int32_t>& want = GetParam().rows[row - 1];
    EXPECT_EQ(info.templateItem, want[0]) << "row " << row;
    EXPECT_EQ(info.number, want[1]) << "row " << row;
    EXPECT_EQ(info.kind, want[2]) << "row " << row;
    // Headings and givens are parsed from their templates; steps take their objects' descriptions.
    if (info.templateItem != kRowStep) {
      EXPECT_EQ(text != nullptr, info.templateItem != kRowBlank) << "row " << row;
    }
    // The text belongs to the caller. A blank row has none, so this also runs with null.
    FreeMarkupNode(text);
    if (info.object) {
      // Looking up the row from the object must lead back to the row that named the object.
      EXPECT_EQ(ScriptRowOf(info.object), row);
    }
  }
  ScriptRowInfo outside;
  // Row 0 and the row after the last are both refused.
  EXPECT_FALSE(DescribeScriptRow(0, &outside, nullptr));
  EXPECT_FALSE(DescribeScriptRow(use.rowCount + 1, &outside, nullptr));
}

// The dotted line parts the assumed givens from the plain ones, the solid line the givens from the
// steps.
constexpr int32_t T = kRowText, Dot = kRowDottedLine, Solid = kRowSolidLine;

// In the mixed case only the second given is assumed. It moves up into a section of its own, and
// the numbering starts again at 1 in the plain section, so there are ten rows instead of eight.
INSTANTIATE_TEST_SUITE_P(
    Givens, ScriptRowsTest,
    ::testing::Values(
        RowCase{"AllPlain", {false, false, false},
                {{kRowGivenHeading, 0, T}, {kRowGiven, 1, T}, {kRowGiven, 2, T}, {kRowGiven, 3, T},
                 {kRowBlank, 0, Solid}, {kRowStepsHeading, 0, T}, {kRowStep, 1, T}, {kRowStep, 2, T}}},
        RowCase{"AllAssumed", {true, true, true},
                {{kRowAssumingHeading, 0, T}, {kRowGiven, 1, T}, {kRowGiven, 2, T}, {kRowGiven, 3, T},
                 {kRowBlank, 0, Solid}, {kRowStepsHeading, 0, T}, {kRowStep, 1, T}, {kRowStep, 2, T}}},
        RowCase{"Mixed", {false, true, false},
                {{kRowAssumingHeading, 0, T}, {kRowGiven, 1, T}, {kRowBlank, 0, Dot}, {kRowGivenHeading, 0, T},
                 {kRowGiven, 1, T}, {kRowGiven, 2, T}, {kRowBlank, 0, Solid}, {kRowStepsHeading, 0, T},
                 {kRowStep, 1, T}, {kRowStep, 2, T}}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

/*
** Every row shows its text: the headings and the numbered givens, and each
** step as its object's description (the step number, "Let", the object's
** name, how it is made from its parents), " (hidden)" after a hidden one.
*/
TEST_F(CustomToolTest, EveryRowShowsItsHeadingGivenOrStepText) {
  Front(first_);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* m = s.Build(kCodeMidpoint, {ab});
  SketchObject* circle = s.Build(kCodeCircleByPoint, {m, a});
  SketchObject* perpendicular = s.Build(kCodePerpendicular, {m, ab});
  // Set straight on the object before the tool is defined, so that the tool's copy is a hidden
  // step although it was selected.
  perpendicular->hidden = kHiddenByUser;
  Sketch* tool = Create({a, b, ab, m, circle, perpendicular});
  ASSERT_NE(tool, nullptr);
  // The tool page labels its copies afresh: the givens are B and A there.
  const std::vector<std::string> want = {
      "Given:", "1. B", "2. A", "", "Steps:",
      "1. Let BA = Segment from B to A",
      "2. Let C = Midpoint of BA",
      "3. Let Circle CB = Circle with centre C through B",
      "4. Let j = Perpendicular to BA through C (hidden)",
  };
  // Stops the test on a mismatch, because the loop below indexes want by the row number.
  ASSERT_EQ(CurrentToolUse().rowCount, static_cast<int32_t>(want.size()));
  for (int32_t row = 1; row <= CurrentToolUse().rowCount; ++row) {
    int32_t kind = 0, mark = 0;
    Tree text(GetScriptRowText(row, &kind, &mark));
    // A row without text compares as an empty string, which is what the blank row expects.
    EXPECT_EQ(text ? PlainTextOf(text.get()) : std::string(), want[static_cast<size_t>(row - 1)]) << "row " << row;
  }
}

/*
** A step's text names the parents in the places the construction keeps them
** (a digit beyond the parents would leave the row empty): constructions of
** two to five parents, straight, round, transformed and measured.
*/
TEST_F(CustomToolTest, AStepsTextNamesItsParentsWhereTheConstructionKeepsThem) {
  Front(first_);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* c = s.Point(200, 250);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  // This line is vertical at x = 200 and crosses AB at (200, 100), inside the segment, so the
  // intersection below exists.
  SketchObject* cd = s.Build(kCodeLine, {c, s.Point(200, 0)});
  struct Case {
    SketchObject* object;
    const char* text;
  };
  // The table builds its objects in order as it is filled, before any text is asked for. The
  // parents' order carries meaning: in the rotation {c, a, b, a, c} the first is the object
  // turned, the second the centre, and the last three give the angle BAC.
  const Case cases[] = {
      {s.Build(kCodePerpendicular, {c, ab}), "1. Let j = Perpendicular to AB through C"},
      {s.Build(kCodeAngleBisector, {a, b, c}), "1. Let k = Bisector of angle ABC"},
      {s.Build(kCodeCircleByRadius, {c, ab}), "1. Let c[1] = Circle with centre C and radius AB"},
      {s.Build(kCodeIntersectStraights, {ab, cd}), "1. Let D = Intersection of AB and CE"},
      {s.Build(kCodePolygonInterior, {a, b, c}), "1. Let Triangle ABC = Interior of polygon A, B 和 C"},
      {s.Build(kCodeReflect, {c, ab}), "1. Let C' = Reflection of C in AB"},
      {s.Build(kCodeTranslateByVector, {c, a, b}), "1. Let C' = Translation of C by vector AB"},
      {s.Build(kCodeRotateByThreePoints, {c, a, b, a, c}), "1. Let C' = Rotation of C about A by angle BAC"},
      {s.Build(kCodeMeasureAngle, {a, b, c}), "1. Let mAngle ABC = Angle ABC"},
      {s.Build(kCodeArcThroughPoints, {a, c, b}), "1. Let ACB = Arc through A, C and B"},
  };
  for (const Case& k : cases) {
    // A construction that failed would be null and must not reach DescriptionText.
    ASSERT_NE(k.object, nullptr) << k.text;
    Tree text(DescriptionText(1, k.object));
    // The placeholder makes a missing text differ from an empty one in the failure message.
    EXPECT_EQ(text ? PlainTextOf(text.get()) : std::string("(none)"), k.text);
  }
}

TEST_F(CustomToolTest, DraggingTheLastAssumedGivenAcrossTheBoundaryMakesAllPlain) {
  Front(first_);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* c = s.Point(300, 300);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  Sketch* tool = Create({a, b, c, ab, s.Build(kCodeSegment, {b, c})});
  ASSERT_NE(tool, nullptr);
  SketchObject* g[3];
  for (int32_t i = 0; i < 3; ++i) g[i] = ObjectFromHandle(tool->givensMap[i].object);
  // Only the first given is assumed, which gives the ten-row layout: heading, given, dotted line,
  // heading, two givens, solid line, heading and two steps.
  g[0]->label.flags |= kLabelAutoMatch;
  RefreshToolGivens(g[0], false);
  ASSERT_EQ(CurrentToolUse().rowCount, 10);
  int32_t rows = 0;
  bool reorderable = false;
  // Row 2 is the assumed given and can be dragged; row 3 is the dotted line and belongs to no
  // object.
  EXPECT_EQ(ScriptRowCanReorder(2, &reorderable), g[0]);
  EXPECT_TRUE(reorderable);
  EXPECT_EQ(ScriptRowCanReorder(3, &reorderable), nullptr);
  EXPECT_FALSE(reorderable);

  // Crossing the boundary only changes the section. The assumed section is then empty, so its
  // heading and the dotted line go: 10 - 2 = 8 rows.
  ASSERT_TRUE(MoveGivenInScript(g[0], g[2], &rows));  // across: the given becomes plain
  EXPECT_EQ(rows, 8);
  EXPECT_FALSE(IsAssumedGiven(g[0]));
  // The same call now finds both givens in one section and changes the order instead: g[0], g[1],
  // g[2] becomes g[1], g[0], g[2].
  ASSERT_TRUE(MoveGivenInScript(g[0], g[2], &rows));  // beside a plain given: the two change places
  EXPECT_EQ(ObjectFromHandle(tool->givensMap[1].object), g[0]);
  EXPECT_EQ(ObjectFromHandle(tool->givensMap[0].object), g[1]);
  EXPECT_EQ(rows, 8);
  EXPECT_FALSE(MoveGivenInScript(g[0], g[0], &rows));
  // Object 3 is the first one after the three givens, so it is a step.
  EXPECT_FALSE(MoveGivenInScript(g[0], ToolObject(tool, 3), &rows)) << "a step is no given";
}

TEST_F(CustomToolTest, AToolUsedWithTheMouseOnEmptySpaceMakesItsStepsOnTheNewPoints) {
  Front(first_);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  Create({a, b, s.Build(kCodeSegment, {a, b})});
  ToolList* list = nullptr;
  int32_t index = -1;
  ASSERT_TRUE(GetCurrentCustomTool(&list, &index));
  // The clicks below go to the tool chosen in the toolbox, so the custom tool has to be selected
  // there by its list and index.
  ASSERT_TRUE(SelectCustomTool(list, index));
  int32_t depth = UndoDepthOf(first_);
  // Both places are away from A, B and AB, so each click makes a new point for a given instead of
  // matching an existing object.
  s.Click(100, 300);
  s.Click(320, 260);
  SketchObject* made = first_->lastObject;
  ASSERT_EQ(made->constructionCode, kCodeSegment);
  EXPECT_AT(ObjectAt(made->parents, 0), 100, 300);
  EXPECT_AT(ObjectAt(made->parents, 1), 320, 260);
  // The two new points and the segment share one undo step, unlike ApplyToolSteps, which records
  // each step by itself.
  EXPECT_EQ(UndoDepthOf(first_), depth + 1);
  EXPECT_EQ(CurrentToolUse().state, kToolMatching) << "the Script View is back to matching";
}

}  // namespace
