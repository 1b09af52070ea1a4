// Merged text on the scripted page: merging captions, measurements and
// points with and without a template caption, merging a text to a point,
// splitting again, the value slots refreshed when a value changes, damaged
// references, the reference tags and the Split/Merge row's commands.
#include "text/merged/merged_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/undo/undo.h"
#include "kinds/geometry/points.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/sketch_harness.h"
#include "text/drawing/caption_text.h"
#include "text/labels/label_placement.h"
#include "text/install_text.h"
#include "text/labels/captions.h"
#include "text/markup/leaf_nodes.h"

namespace {

constexpr int32_t kCodeDistance = 41;  // distance between two points

// Each test gets its own page with three points, the text engine installed and a fake port in
// place of the desktop's. The default caption style is fixed here because Caption() copies it into
// what it creates, so the texts do not depend on the preferences in force.
class MergedTextTest : public ::testing::Test {
 protected:
  MergedTextTest() {
    InstallTextEngine();
    SetDesktopTextPort(&port_);
    TextStyle& caption = g_prefs.defaultStyles[kTextCaption];
    FillTextStyle(&caption, kStylePlain);
    caption.font = 1;
    caption.size = 12;
    caption.nesting = 0;
    caption.red = caption.green = caption.blue = 0;
    // The points lie so that the three distances differ: a_ to b_ is 100, a_ to c_ is 50, and b_
    // to c_ is the diagonal of the two, about 112. A value shown for the wrong pair can therefore
    // be told from the right one.
    a_ = h_.Point(10, 10);
    b_ = h_.Point(110, 10);
    c_ = h_.Point(10, 60);
  }
  ~MergedTextTest() override {
    // The port is a member and is destroyed after this body, so the text engine has to let go of
    // its pointer here, while the object still exists.
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* A free caption of the mark-up at (x, y). */
  SketchObject* Caption(const char* markup, int32_t x = 200, int32_t y = 200) {
    CaptionSpec spec = {};
    spec.style = g_prefs.defaultStyles[kTextCaption];
    // release() gives up the Tree's ownership, so the parsed nodes live on in the spec when the
    // temporary Tree goes.
    spec.root = ParseTree(markup).release();
    spec.x = x;
    spec.y = y;
    CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
    SketchObject* o = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
    if (o) RecomputeObject(o, nullptr, true);
    return o;
  }
  SketchObject* Distance(SketchObject* p, SketchObject* q) { return h_.Build(kCodeDistance, {p, q}); }

  // Clears the selection first, so a command that follows acts on exactly the objects listed,
  // selected in the order given.
  void Select(std::initializer_list<SketchObject*> objects) {
    DeselectAll();
    for (SketchObject* o : objects) SelectObject(o);
  }
  /* The newest object of the page. */
  SketchObject* Newest() { return h_.page()->lastObject; }
  // Writes the alternative each reference currently shows, so the result is the text a reader sees
  // and not the mark-up of the references.
  std::string Plain(const SketchObject* o) { return PlainTextOf(o->textTree, kWriteShownChoice); }

  SketchHarness h_;
  FakeTextPort port_;
  SketchObject *a_, *b_, *c_;
};

TEST_F(MergedTextTest, WithoutATemplateTheTextIsARowOfReferencesAndThePartsHide) {
  SketchObject* text = Caption("<T6xLength>");
  SketchObject* d = Distance(a_, b_);
  Select({text, d});
  // Read before the merge, so that the later depth + 1 proves that creating the text and hiding
  // its parts make up a single undo step.
  const int32_t depth = h_.UndoDepth();
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  ASSERT_TRUE(IsMergedText(merged));
  EXPECT_EQ(merged->constructionCode, kCodeMergedText);
  EXPECT_EQ(MarkupText(merged->textTree).substr(0, 9), "<H<?1x1<T");  // reference 1, part 0, rendered
  EXPECT_FALSE(MergedTextHasTemplate(merged));
  EXPECT_EQ(ListCount(merged->parents), 2u);
  // This is not the number of parents: the two merged objects give 8 references here.
  EXPECT_EQ(CountMergedReferences(merged), 8);
  EXPECT_EQ(text->hidden, kHiddenBySystem);
  EXPECT_EQ(d->hidden, kHiddenBySystem);
  const std::string shown = Plain(merged);
  EXPECT_EQ(shown.substr(0, 6), "Length");
  // "Length" is 6 characters, so anything beyond that comes from the distance, the second part in
  // the row.
  EXPECT_GT(shown.size(), 6u);
  EXPECT_EQ(h_.Selection(), std::vector<SketchObject*>{merged});
  EXPECT_EQ(h_.UndoDepth(), depth + 1);
  // Argument 1 undoes and 0 redoes: the first call removes the merged text and shows both parts
  // again, the second brings it back and hides them.
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(text->hidden, kShown);
  EXPECT_EQ(d->hidden, kShown);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 0);
  ASSERT_EQ(ReplayUndoRecord(0), kResultOk);
  EXPECT_EQ(text->hidden, kHiddenBySystem);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 1);
}

TEST_F(MergedTextTest, ATemplateCaptionReferencesTheOthersAndIsNoParent) {
  // The leading "=" and the "{1}" make this caption a template. Its numbers count the other
  // selected objects and leave the template out: {1} is ab and {2} is ac, although model is
  // selected first.
  SketchObject* model = Caption("<TFx=AB {1}, BC {2}>");
  SketchObject* ab = Distance(a_, b_);
  SketchObject* ac = Distance(a_, c_);
  Select({model, ab, ac});
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  ASSERT_TRUE(IsMergedText(merged));
  EXPECT_TRUE(MergedTextHasTemplate(merged));
  ASSERT_EQ(ListCount(merged->parents), 2u);
  EXPECT_EQ(ObjectAt(merged->parents, 0), ab);
  EXPECT_EQ(ObjectAt(merged->parents, 1), ac);
  EXPECT_EQ(model->hidden, kShown);  // a template is not merged away
  const std::string shown = Plain(merged);
  EXPECT_EQ(shown.substr(0, 3), "AB ");  // the "=" is gone
  EXPECT_NE(shown.find(", BC "), std::string::npos) << shown;
  // A brace left in the text would mean that a tag had stayed literal and not become a reference.
  EXPECT_EQ(shown.find('{'), std::string::npos) << shown;
}

TEST_F(MergedTextTest, ObjectsATemplateDoesNotReferenceAreDroppedAndTheRestRenumbered) {
  // Nothing names {2}, so ac does not become a parent. bc, the third object, moves up to parent 2,
  // and its reference has to be rewritten from 3 to 2 to keep pointing at it.
  SketchObject* model = Caption("<TCx={1} and {3}>");
  SketchObject* ab = Distance(a_, b_);
  SketchObject* ac = Distance(a_, c_);
  SketchObject* bc = Distance(b_, c_);
  Select({model, ab, ac, bc});
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  ASSERT_EQ(ListCount(merged->parents), 2u);
  EXPECT_EQ(ObjectAt(merged->parents, 0), ab);
  EXPECT_EQ(ObjectAt(merged->parents, 1), bc);
  // The second reference is to parent 2 now.
  std::string markup = MarkupText(merged->textTree);
  // For part 0 the user word equals the parent number, so the two references read x1 and x2, and
  // an x3 would be a number left from before the renumbering.
  EXPECT_NE(markup.find("<?1x1<"), std::string::npos) << markup;
  EXPECT_NE(markup.find("<?1x2<"), std::string::npos) << markup;
  EXPECT_EQ(markup.find("x3<"), std::string::npos) << markup;
  // The references show only the value, so the label up to and including "= " is cut from the
  // expected text. In a label such as "m = 5" the "= " is found at 2, and 2 more gives index 4,
  // the "5".
  EXPECT_EQ(Plain(merged), Plain(ab).substr(Plain(ab).find("= ") + 2) + " and " +
                               Plain(bc).substr(Plain(bc).find("= ") + 2));
  // A caption whose text does not start with "=" or holds no "{1}" is merged as a part.
  SketchObject* plain = Caption("<T3x{1}>");
  Select({plain, ab});
  MergeTextCommand(0);
  EXPECT_FALSE(MergedTextHasTemplate(Newest()));
  EXPECT_EQ(ListCount(Newest()->parents), 2u);
}

TEST_F(MergedTextTest, TheValuesFollowTheObjectsTheyShow) {
  SketchObject* d = Distance(a_, b_);
  SketchObject* e = Distance(a_, c_);
  Select({d, e});
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  const std::string before = Plain(merged);
  // Moves b_ from x 110 to 210, which doubles d from 100 to 200 and leaves e at 50, so only the
  // first of the two shown values changes.
  SetPointValue(b_, 210, 10, 1, nullptr, 0);
  RecomputeAndRedraw(b_);
  b_->scratchLink = nullptr;
  RecomputeChangedObjects(b_);
  const std::string after = Plain(merged);
  EXPECT_NE(after, before);
  // Each part 0 is the measurement's value: the text after its "=".
  EXPECT_EQ(after, Plain(d).substr(Plain(d).find("= ") + 2) + Plain(e).substr(Plain(e).find("= ") + 2));
}

TEST_F(MergedTextTest, TextMergedToAPointFollowsItCentred) {
  SketchObject* text = Caption("<T4xnote>");
  Select({a_, text});
  // Argument 1 asks for a text on a point, where 0 merges texts. The result has a construction
  // code of its own, kCodeValueCaption, and not kCodeMergedText.
  MergeTextCommand(1);
  SketchObject* merged = Newest();
  ASSERT_EQ(merged->constructionCode, kCodeValueCaption);
  EXPECT_EQ(Plain(merged), "note");
  // Reads the bounds anew on each call, so the same lambda serves before and after the point
  // moves. The tolerance of 1 in the checks leaves room for rounding.
  auto centre = [&] {
    return std::pair((merged->bounds.left + merged->bounds.right) / 2, (merged->bounds.top + merged->bounds.bottom) / 2);
  };
  EXPECT_NEAR(centre().first, 10, 1);
  EXPECT_NEAR(centre().second, 10, 1);
  SetPointValue(a_, 300, 250, 1, nullptr, 0);
  a_->scratchLink = nullptr;
  RecomputeChangedObjects(a_);
  EXPECT_NEAR(centre().first, 300, 1);
  EXPECT_NEAR(centre().second, 250, 1);
  // Two points, or two texts, make no text on a point.
  Select({a_, b_});
  // The text made above still exists, so the check compares with this count and not with zero.
  const int32_t n = h_.CountOfCode(kCodeValueCaption);
  MergeTextCommand(1);
  EXPECT_EQ(h_.CountOfCode(kCodeValueCaption), n);
}

TEST_F(MergedTextTest, SplittingDeletesOrHidesTheMergedTextAndShowsItsParts) {
  SketchObject* text = Caption("<T6xLength>");
  SketchObject* d = Distance(a_, b_);
  Select({text, d});
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  Select({merged});
  SplitMergedTextCommand();
  // Nothing depends on the merged text here, so splitting deletes it outright, and the undo below
  // has to bring it back and hide the parts again.
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 0);
  EXPECT_EQ(text->hidden, kShown);
  EXPECT_EQ(d->hidden, kShown);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 1);
  EXPECT_EQ(text->hidden, kHiddenBySystem);
  // With dependents it is hidden instead.
  merged = Newest();
  SketchObject* outer = Caption("<T1xx>");
  Select({merged, outer});
  MergeTextCommand(0);
  // Takes the object directly and not from the selection, which the merge before it has changed.
  ASSERT_TRUE(SplitMergedText(merged));
  EXPECT_EQ(merged->hidden, kHiddenBySystem);  // merged into the outer text already
  // The outer merge had already hidden the text, so the hidden flag alone proves little. That it
  // is still in the page's order shows that it was kept for the outer text and not deleted.
  EXPECT_TRUE(InOrder(merged));
  EXPECT_EQ(text->hidden, kShown);
}

TEST_F(MergedTextTest, SplittingATemplateAsksFirst) {
  // A template is not a parent of the merged text, so splitting cannot bring its wording back as a
  // part, which is why the user is asked first.
  SketchObject* model = Caption("<T5x=a{1}>");
  SketchObject* d = Distance(a_, b_);
  Select({model, d});
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  // The Split command asks alert 125; No keeps the merged text.
  Select({merged});
  // Answers are queued before the command because it asks while it runs; 0 stands for No and 1 for
  // Yes.
  h_.ui().QueueAnswer(0);
  SplitMergedTextCommand();
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 1);
  // A click on it asks 124 (from the confirm path); Yes splits.
  h_.ui().QueueAnswer(1);
  ConfirmSplitMergedText(merged);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 0);
  // Both questions are in the record in the order asked, so two entries mean that each way of
  // splitting asked exactly once.
  const auto asked = h_.ui().CallsNamed("ShowMessageBox");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].text[1].find("will be lost when split apart"), std::string::npos) << asked[0].text[1];
  EXPECT_NE(asked[1].text[1].find("You can edit its parts by splitting them apart"), std::string::npos)
      << asked[1].text[1];
}

TEST_F(MergedTextTest, AReferenceOutsideTheParentsIsDroppedNotFollowed) {
  SketchObject* d = Distance(a_, b_);
  Select({Caption("<T1xa>"), d});
  MergeTextCommand(0);
  SketchObject* merged = Newest();
  // As a damaged document would give it: references to parent 7 and to part 9 of parent 2.
  MarkupNode* root = merged->textTree;
  // There are only two parents, so 7 names none. The other reference names an existing parent but
  // a part it does not have, so both kinds of bad reference are covered.
  for (MarkupNode* c = root->firstChild; c; c = c->nextSibling) {
    c->userWord = c == root->firstChild ? ReferenceWord(7, 0) : ReferenceWord(2, 9);
  }
  // The slots are derived from the user words, so they are bound again after the edit and before
  // the values are refreshed.
  ASSERT_TRUE(BindMergedSlots(merged));
  RefreshMergedValues(merged, true);
  const TextCache* cache = CaptionTextOf(merged)->cache;
  EXPECT_EQ(CacheItem(cache, kSlotObject), 0);
  // Each reference has a run of kValueSlotItems cache items, so this index is the object item of
  // the second slot.
  EXPECT_EQ(CacheItem(cache, kValueSlotItems + kSlotObject), 0);
  EXPECT_EQ(AlternativeCount(root->firstChild), 0);
  EXPECT_EQ(Plain(merged), "");
}

TEST_F(MergedTextTest, ReferenceTags) {
  char tag[16];
  struct Row {
    int32_t number, part;
    bool braces;
    const char* text;
  };
  // Part 0 stands for the object as a whole and is left out of the tag: 3 with part 0 gives "{3}",
  // with part 2 "{3.2}".
  for (const Row& row : {Row{3, 0, true, "{3}"}, Row{3, 2, true, "{3.2}"}, Row{12, 0, false, "12"},
                         Row{1, 1, false, "1.1"}}) {
    EXPECT_EQ(FormatReferenceTag(tag, sizeof tag, row.number, row.part, row.braces), std::strlen(row.text));
    EXPECT_STREQ(tag, row.text);
  }
  // The full tag "{3.2}" needs 5 characters, but a buffer of 3 holds two and the terminator. The
  // result is the length written, not the length needed.
  EXPECT_EQ(FormatReferenceTag(tag, 3, 3, 2, true), 2u);  // cut to the buffer, terminated
  EXPECT_STREQ(tag, "{3");
}

TEST_F(MergedTextTest, TheSplitMergeRowOffersTheTextCommands) {
  SketchObject* text = Caption("<T6xLength>");
  SketchObject* d = Distance(a_, b_);
  ASSERT_TRUE(ReserveMenuEntries(1));
  MenuItemSpec item{0x9019, nullptr, 0};
  const int32_t entry = AddMenuEntry(&item, kRowSplitMerge);
  // The state is recomputed before it is read, because it depends on the selection and the command
  // mode at that moment. Only the text number and the third value are returned.
  auto state = [&] {
    UpdateMenuItemState(entry);
    int32_t t = 0, m = 0, s = 0;
    uint32_t p = 0;
    GetMenuEntryState(entry, &t, &m, &s, &p);
    return std::pair(t, s);
  };
  Select({text, d});
  EXPECT_EQ(state(), std::pair(59, 1));  // Merge Text
  // The merge leaves its result selected, so the same entry turns into Split Text without a new
  // selection.
  ExecuteMenuCommand(entry);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 1);
  EXPECT_EQ(state(), std::pair(58, 1));  // Split Text
  ExecuteMenuCommand(entry);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 0);
  // Undone newest first: the first call takes back the split, so the merged text exists again, and
  // the second takes back the merge.
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(h_.CountOfCode(kCodeMergedText), 0);
  EXPECT_EQ(text->hidden, kShown);
  // With Shift, a text and a point: Merge Text to Point.
  SetCommandMode(1);
  Select({text, a_});
  EXPECT_EQ(state(), std::pair(60, 1));
  ExecuteMenuCommand(entry);
  EXPECT_EQ(h_.CountOfCode(kCodeValueCaption), 1);
  SetCommandMode(0);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_EQ(h_.CountOfCode(kCodeValueCaption), 0);
  EXPECT_EQ(text->hidden, kShown);
  // Merge Text asks every selected object to show text: a point counts by its shown label.
  SetLabelShown(a_, false, nullptr, false);
  Select({text, d, a_});
  // With its label hidden the point shows no text, so one such object is enough to withdraw Merge
  // Text from the whole selection.
  EXPECT_NE(state().first, 59);
  SetLabelShown(a_, true, nullptr, false);
  EXPECT_EQ(state(), std::pair(59, 1));
  RemoveMenuEntry(entry);
}

}  // namespace
