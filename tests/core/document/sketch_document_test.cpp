// Documents: pages and their ids, removing pages, switching the current
// page, link targets, the modified test, menu blocks and the menu bar.
#include "core/document/sketch_document.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "core/base/random_numbers.h"
#include "core/commands/menu_description.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_shell.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/test_constructions.h"

namespace {

// Exercises a document through its pages, link targets, changed state and menus, each test
// starting from a new, empty document. Add appends a page, and the checks then read the document's
// fields directly or go through lookups by index or id. The current page and the active page are
// global state beside the document's own currentPage, so tests that set them put null back at the
// end. Page switches and menu building are observed through the fake UI shell, and link targets
// through a replaced layer hook.
class SketchDocumentTest : public DocumentTest {
 protected:
  // EXPECT rather than ASSERT, here and in Add: a fatal assertion returns without a value, which
  // neither a constructor nor a function returning a pointer allows.
  SketchDocumentTest() { EXPECT_EQ(NewSketchDocument(&document_, nullptr), kResultOk); }
  Sketch* Add() {
    Sketch* page = nullptr;
    EXPECT_EQ(AddPage(document_, &page, kDocumentPages), kResultOk);
    return page;
  }
};

TEST_F(SketchDocumentTest, PagesAreAddedWithUniqueIdsAndTheFirstIsCurrent) {
  EXPECT_EQ(document_->pageCount, 0);
  EXPECT_EQ(document_->showPageTabs, 1);
  Sketch* first = Add();
  EXPECT_EQ(document_->pageCount, 1);
  EXPECT_EQ(document_->currentPage, first);
  EXPECT_GE(first->pageId, 0x8000);
  EXPECT_EQ(first->document, document_);
  Sketch* second = Add();
  EXPECT_EQ(document_->currentPage, first);
  EXPECT_NE(second->pageId, first->pageId);
  EXPECT_EQ(GetDocumentPage(document_, 1), second);
  EXPECT_EQ(GetDocumentPage(document_, 2), nullptr);
  // Starts at -2, which neither lookup should give, so the 1 and the -1 below both prove that
  // FindPageById wrote the index, even when it got no document.
  int32_t index = -2;
  EXPECT_EQ(FindPageById(document_, second->pageId, &index), second);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(FindPageById(nullptr, second->pageId, &index), nullptr);
  EXPECT_EQ(index, -1);
  // The page array grows by its step.
  EXPECT_EQ(document_->pageCapacity, 4);
}

TEST_F(SketchDocumentTest, AttachedPagesKeepAnUnusedIdOnly) {
  Sketch* first = Add();
  // Three cases: 0 lies below the id range, the first page's id is taken, and 0x9234 is in range
  // and free. Just the last may survive attaching; the others must be replaced by an id from
  // 0x8000 up.
  for (uint16_t id : {uint16_t{0}, first->pageId, uint16_t{0x9234}}) {
    Sketch* page = NewSketch(0, nullptr);
    page->pageId = id;
    ASSERT_EQ(AttachDocumentItem(document_, page, kDocumentPages), kResultOk);
    EXPECT_EQ(page->document, document_);
    EXPECT_GE(page->pageId, 0x8000);
    // The page is attached by now and holds this very id, so the check must not count the page
    // itself as a clash.
    EXPECT_FALSE(PageIdInUse(page, document_));
    if (id == 0x9234) {
      EXPECT_EQ(page->pageId, 0x9234);
    }
  }
}

TEST_F(SketchDocumentTest, NewPageIdsNeverClashAndTheSearchIsBounded) {
  // The next 64 random ids all taken: the search falls back on the lowest free id.
  uint32_t seed = GetRandomSeed();
  std::set<uint16_t> drawn;
  // Setting the top bit puts each draw in the id range, for example 0x0123 becomes 0x8123. The set
  // merges repeated draws, so no two pages below are given the same id.
  for (int i = 0; i < 64; ++i) drawn.insert(static_cast<uint16_t>(0x8000 | NextRandom()));
  for (uint16_t id : drawn) Add()->pageId = id;
  // Rewinds the generator to where the draws began, whatever adding the pages consumed, so
  // NewPageId meets the taken ids again.
  SetRandomSeed(seed);
  uint16_t id = NewPageId(document_);
  EXPECT_EQ(drawn.count(id), 0u);
  EXPECT_EQ(id, drawn.count(0x8000) ? 0x8001 : 0x8000);
}

TEST_F(SketchDocumentTest, RemovingPages) {
  Add();
  Sketch* full = Add();
  {
    ScopedCurrentPage current(full);
    FreePoint(1, 1);
  }
  // Removing index 0 moves the full page down to index 0, which is why the second removal uses the
  // same index.
  EXPECT_EQ(RemoveDocumentItem(document_, 0, kDocumentPages, true), 1);
  EXPECT_EQ(document_->changed, 0);  // empty, and nothing unsaved in its undo
  // Losing the current page does not promote the one that remains.
  EXPECT_EQ(document_->currentPage, nullptr);
  // The active page: afterwards no page is current or active.
  SetCurrentPage(full);
  ActivateCurrentPage();
  EXPECT_EQ(RemoveDocumentItem(document_, 0, kDocumentPages, true), 1);
  // This page held a point, so removing it counts as a change to the document.
  EXPECT_EQ(document_->changed, 1);
  EXPECT_EQ(FrontPage(), nullptr);
  EXPECT_EQ(CurrentPage(), nullptr);
  EXPECT_EQ(document_->pageCount, 0);
  EXPECT_EQ(RemoveDocumentItem(document_, 0, kDocumentPages, true), 0);  // out of range: ignored
}

TEST_F(SketchDocumentTest, GoingToPages) {
  Sketch* first = Add();
  Sketch* second = Add();
  // Static because a lambda without captures, as a plain function pointer needs, can still reach
  // it. It is reset on the next line since its value outlives one run of the test.
  static PageSwitch switched;
  switched = {};
  ui_.Services().OnPageSwitched = [](const PageSwitch* change) { switched = *change; };
  EXPECT_EQ(GoToPage(document_, 0), kResultOk);  // the current index: nothing
  EXPECT_EQ(switched.document, nullptr);
  EXPECT_EQ(GoToPage(document_, 1), kResultOk);
  EXPECT_EQ(document_->currentPage, second);
  EXPECT_EQ(switched.document, document_);
  EXPECT_EQ(switched.oldPage, 0);
  EXPECT_EQ(switched.newPage, 1);
  EXPECT_EQ(FrontPage(), second);  // no document was active
  EXPECT_EQ(GetCurrentPageIndex(document_), 1);

  // Link buttons go through the current page's document.
  SetCurrentPage(first);
  EXPECT_EQ(GoToPageAndPressButton(5, 0), kResultMissingLinkedPage);
  // Page 0 exists but has no button 77, so the error names the button and not the page.
  EXPECT_EQ(GoToPageAndPressButton(0, 77), kResultMissingLinkedButton);
  EXPECT_EQ(document_->currentPage, first);
  // Button 0 asks for no press: the page is empty and the call still succeeds.
  EXPECT_EQ(GoToPageAndPressButton(1, 0), kResultOk);
  // With no current page there is no document to look in, so even index 0, valid a moment ago, is
  // reported as a missing page.
  SetCurrentPage(nullptr);
  EXPECT_EQ(GoToPageAndPressButton(0, 0), kResultMissingLinkedPage);
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
}

// Link targets of the fake link buttons: the action buttons registered here.
std::map<const SketchObject*, PageLinkTarget> g_links;
// Hands out a pointer into the map, so what FixPageLinks writes lands in g_links, where the tests
// read it. Null marks an object that is no link button.
PageLinkTarget* FakeLinkOf(SketchObject* object) {
  auto it = g_links.find(object);
  return it == g_links.end() ? nullptr : &it->second;
}

TEST_F(SketchDocumentTest, LinkTargetsTravelAsIndexesAndComeBackAsIds) {
  // The hooks are global, so the whole table is copied here and put back at the end for the tests
  // that follow.
  LayerHooks saved = *MutableLayerHooks();
  MutableLayerHooks()->PageLinkOf = FakeLinkOf;
  Sketch* first = Add();
  Sketch* second = Add();
  SketchObject* button = nullptr;
  {
    ScopedCurrentPage current(second);
    CreationSpec spec{.kind = kKindActionButton, .type = 20};
    int32_t status = 0;
    button = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
    FreePoint(0, 0);  // not a button: never asked
  }
  g_links[button] = {first->pageId, 0};
  FixPageLinks(document_, second, kLinksIndexesFromIds);
  EXPECT_EQ(g_links[button].pageIndex, 0);
  // Read back, the page may have another id: the index finds it.
  first->pageId = 0x8123;
  // Zeroed so that the id read back can come from the index alone.
  g_links[button].pageId = 0;
  FixPageLinks(document_, second, kLinksIdsFromIndexes);
  EXPECT_EQ(g_links[button].pageId, 0x8123);
  // A target that names no page keeps the number it had.
  g_links[button] = {0x8777, 0};
  // No page has id 0x8777, so the number itself is passed on as the index. The same holds the
  // other way below: index 9 is past the two pages and becomes id 9.
  FixPageLinks(document_, second, kLinksIndexesFromIds);
  EXPECT_EQ(g_links[button].pageIndex, 0x8777);
  g_links[button].pageIndex = 9;
  FixPageLinks(document_, second, kLinksIdsFromIndexes);
  EXPECT_EQ(g_links[button].pageId, 9);
  g_links.clear();
  *MutableLayerHooks() = saved;
}

// Buttons made between many other objects, the first and the last of the
// page among them, and after a button was deleted: each is converted, as a
// walk of the whole order would.
TEST_F(SketchDocumentTest, EveryLinkButtonAmongOtherObjectsIsConverted) {
  LayerHooks saved = *MutableLayerHooks();
  MutableLayerHooks()->PageLinkOf = FakeLinkOf;
  Sketch* first = Add();
  Sketch* second = Add();
  std::vector<SketchObject*> buttons;
  {
    ScopedCurrentPage current(second);
    auto button = [&] {
      CreationSpec spec{.kind = kKindActionButton, .type = 20};
      int32_t status = 0;
      SketchObject* b = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
      buttons.push_back(b);
      return b;
    };
    button();
    for (int i = 0; i < 50; ++i) {
      FreePoint(i, i);
      // Adds a button after points 3, 10, 17, 24, 31, 38 and 45, so with the one before the loop
      // there are eight.
      if (i % 7 == 3) button();
    }
    // Deletes the button made after point 10, in the middle of the order. The list drops it too,
    // because the pointer must not be used again.
    DeleteObject(buttons[2], true, true);
    buttons.erase(buttons.begin() + 2);
    button();
  }
  // The index starts at 5, so the expected 0 shows that each button was really converted.
  for (SketchObject* b : buttons) g_links[b] = {first->pageId, 5};
  FixPageLinks(document_, second, kLinksIndexesFromIds);
  for (SketchObject* b : buttons) EXPECT_EQ(g_links[b].pageIndex, 0);
  // Index 1 is the page the buttons themselves are on: a link may point to its own page.
  for (SketchObject* b : buttons) g_links[b] = {0, 1};
  FixPageLinks(document_, second, kLinksIdsFromIndexes);
  for (SketchObject* b : buttons) EXPECT_EQ(g_links[b].pageId, second->pageId);
  g_links.clear();
  *MutableLayerHooks() = saved;
}

TEST_F(SketchDocumentTest, ModifiedMeansChangedUnsavedUndoOrAnEditedTool) {
  Sketch* page = Add();
  EXPECT_FALSE(DocumentIsModified(document_));
  SetDocumentChanged(document_, 1);
  EXPECT_TRUE(DocumentIsModified(document_));
  // Clears the flag so that the undo step below is the one possible reason for a modified
  // document.
  SetDocumentChanged(document_, 0);
  {
    ScopedCurrentPage current(page);
    FreePoint(3, 4, true);  // an undo step
  }
  EXPECT_TRUE(DocumentIsModified(document_));
  MarkUndoPositionSaved(page);
  EXPECT_FALSE(DocumentIsModified(document_));
  // A tool marked changed is the only change.
  Sketch* tool = NewSketch(0, nullptr);
  ASSERT_TRUE(layers::AppendTool(&document_->tools, tool, 0x01, 0));
  EXPECT_TRUE(DocumentIsModified(document_));
  // The tool stays in the document; it is its unsaved flags that count, not its presence.
  layers::ClearToolFlags(document_->tools, 0, kToolUnsavedFlags);
  EXPECT_FALSE(DocumentIsModified(document_));
}

TEST_F(SketchDocumentTest, TheActiveDocumentsChangedFlagMarksTheDocumentStateStale) {
  Sketch* page = Add();
  SetCurrentPage(page);
  ActivateCurrentPage();
  // Cleared after activating the page, so that bit 4 below can come from SetDocumentChanged alone.
  ClearStaleCommandGroups();
  SetDocumentChanged(document_, 1);
  EXPECT_NE(StaleCommandGroups() & (1u << 4), 0u);
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
}

TEST_F(SketchDocumentTest, FreeingTheActiveDocumentLeavesNoPageActiveAndGivesTheOtherPageBack) {
  Sketch* page = Add();
  Sketch* other = NewPage();
  SetCurrentPage(page);
  ActivateCurrentPage();
  // Makes the current page differ from the active one: freeing the document must clear the active
  // page, which it owns, and keep the current page, which it does not.
  SetCurrentPage(other);
  FreeSketchDocument(document_);
  document_ = nullptr;
  EXPECT_EQ(FrontPage(), nullptr);
  EXPECT_EQ(CurrentPage(), other);
  SetCurrentPage(nullptr);
}

TEST_F(SketchDocumentTest, ARemovedMenuBlockStaysEmptyAndTheBuiltInMenusStandIn) {
  const uint8_t bytes[] = {9, 8, 7};
  ASSERT_EQ(AddMenuBlock(document_, bytes, 3), kResultOk);
  EXPECT_EQ(BuildDocumentMenus(document_, false), 0);
  auto built = ui_.CallsNamed("BuildMenuBar");
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].pointers[0], document_->menuBlocks[0].bytes);
  RemoveDocumentItem(document_, 0, kDocumentMenuBlocks, false);
  // Unlike a page, a removed menu block leaves its slot behind: the count stays 1 and the entry
  // holds null bytes and length 0.
  EXPECT_EQ(document_->menuBlockCount, 1);
  EXPECT_EQ(document_->menuBlocks[0].bytes, nullptr);
  EXPECT_EQ(document_->menuBlocks[0].length, 0);
  // Drops the recorded calls, so the size check below counts the next build alone.
  ui_.ClearCalls();
  BuildDocumentMenus(document_, false);  // the bar showed the document's menus: the built-in ones now
  built = ui_.CallsNamed("BuildMenuBar");
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].pointers[0], BuiltInMenuDescription().data());
  ui_.ClearCalls();
  BuildDocumentMenus(document_, false);  // nothing of the document's shows: the bar stays
  EXPECT_TRUE(ui_.CallsNamed("BuildMenuBar").empty());
}

TEST_F(SketchDocumentTest, AMenuBlockTheBuilderRefusesFallsBackOnTheBuiltInMenus) {
  const uint8_t bytes[] = {1};
  ASSERT_EQ(AddMenuBlock(document_, bytes, 1), kResultOk);
  // The answers are used in order: the first build is refused with 3, the second accepted with 0.
  // The overall result is that of the fallback, so the refusal is not reported to the caller.
  ui_.QueueAnswerFor("BuildMenuBar", 3);
  ui_.QueueAnswerFor("BuildMenuBar", 0);
  EXPECT_EQ(BuildDocumentMenus(document_, true), 0);
  auto built = ui_.CallsNamed("BuildMenuBar");
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[1].pointers[0], BuiltInMenuDescription().data());
}

}  // namespace
