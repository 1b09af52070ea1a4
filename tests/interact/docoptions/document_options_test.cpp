// Document Options' model, headless: the dialog is a script that works on
// the document and the tool snapshot through the model's services, then
// answers OK or Cancel. Cancel after every kind of page and tool edit gives
// back the document byte for byte; OK asks before pages go or links break
// and gives the order, names and marks the dialog showed; the page services
// (names, moving, removing the current page, copies keeping their links and
// named after their source) and the broken-link count.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/commands/command_table.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/storage/record_stream.h"
#include "interact/docoptions/document_options.h"
#include "interact/targets/action_buttons.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_definition.h"
#include "interact/tools/tool_list.h"
#include "interact/toolbox/toolbox.h"
#include "tests/support/sketch_harness.h"

namespace {

// The dialog while it is open: the script, then OK (1) or Cancel (0).
std::function<int32_t(FieldRecord*)> g_dialog;
// The arguments of the latest PlayDialog call, -1 until a dialog has opened. The fixture does not
// reset them, so a test reads them after its own run.
int32_t g_kind = -1, g_topic = -1;
// Keyed by address, so the fixture empties it once the documents are freed: a later document could
// be given the same address and would inherit the old title.
std::map<const SketchDocument*, std::string> g_titles;

// Takes the place of the modal dialog service. The script runs synchronously inside the call and
// its return value is the user's answer; with no script set the dialog answers 0, Cancel.
int32_t PlayDialog(int32_t kind, void* data, FieldChangeCallback, int32_t topic, int32_t) {
  g_kind = kind;
  g_topic = topic;
  return g_dialog ? g_dialog(static_cast<FieldRecord*>(data)) : 0;
}

// A title longer than the buffer is cut and still terminated. A document without an entry gets an
// empty title, since the lookup inserts one.
void TitleOf(SketchDocument* document, char* buffer, int32_t size) {
  std::snprintf(buffer, static_cast<size_t>(size), "%s", g_titles[document].c_str());
}

/* The document as its file would hold it. */
std::vector<uint8_t> Saved(SketchDocument* document) {
  // The contents are taken after the stream is closed. The block then belongs to this function, so
  // it is copied into the vector before EngineFree releases it.
  StreamHandle stream = 0;
  EXPECT_EQ(StreamOpenMemory(0, &stream), kResultOk);
  EXPECT_FALSE(IsFatalError(WriteDocument(stream, document, false)));
  EXPECT_EQ(StreamClose(stream, nullptr), kResultOk);
  int32_t length = 0;
  auto* bytes = static_cast<uint8_t*>(StreamTakeContents(stream, &length));
  std::vector<uint8_t> out(bytes, bytes + length);
  EngineFree(bytes);
  return out;
}

// The starting point for each test is a document of three pages, with the second named "Second", a
// button on the first page linking to the third, and tools T0, T1 and T2. Indices are zero-based
// throughout, so the link's target is index 2.
class DocumentOptionsTest : public ::testing::Test {
 protected:
  // The stream table and the two replaced services are set up before the document is built, and
  // page 0 is brought to the front last, after the tools have been made on the harness page.
  DocumentOptionsTest() {
    StreamTableCreate();
    h.ui().Services().RunModalDialog = PlayDialog;
    h.ui().Services().GetDocumentTitle = TitleOf;
    g_dialog = nullptr;
    doc = NewDocument("figures.dvl", 3);
    Sketch* page2 = doc->pages[2];
    SetSketchName(doc->pages[1], "Second");
    {
      // LinkButton builds on whatever page is current, so page 0 is made current just for this
      // call.
      ScopedCurrentPage on(doc->pages[0]);
      link = LinkButton(page2->pageId);
    }
    for (const char* name : {"T0", "T1", "T2"}) AttachDocumentItem(doc, MakeTool(name), kDocumentTools);
    // Building the document may have marked it changed. Clearing the mark here means that a test
    // which finds it set is seeing its own edits.
    doc->changed = 0;
    Front(doc, 0);
  }
  // Snapshots and the current tool are let go before the documents, because they can refer to
  // tools the documents hold. The harness page then becomes current again, as the page that was
  // current went with its document, and the stream table goes last.
  ~DocumentOptionsTest() override {
    FreeDocumentSnapshots();
    SetCurrentTool(nullptr, nullptr);
    for (SketchDocument* d : documents) FreeSketchDocument(d);
    SetCurrentPage(h.page());
    ActivateCurrentPage();
    g_titles.clear();
    g_dialog = nullptr;
    StreamTableFree();
  }

  /* A document of the title with n pages, a point on each at a place of its own. */
  SketchDocument* NewDocument(const std::string& title, int32_t pages) {
    // The document is recorded in the documents list, which the fixture frees, so a test must not
    // free it as well. Points lie at x = 100, 110, 120 and so on, which makes pages of the same
    // document differ in content and lets a wrong page order show up in the saved bytes.
    SketchDocument* d = nullptr;
    NewSketchDocument(&d, nullptr);
    for (int32_t i = 0; i < pages; ++i) {
      Sketch* page = nullptr;
      AddPage(d, &page, kDocumentPages);
      page->window = {0, 0, 800, 600};
      ScopedCurrentPage on(page);
      h.Point(100 + 10 * i, 100);
    }
    documents.push_back(d);
    g_titles[d] = title;
    return d;
  }
  /* Makes page index of the document the front page. */
  void Front(SketchDocument* d, int32_t index) {
    // The document's own current page and the engine's current page are separate state. Both are
    // set here so that they agree before a test begins.
    GoToPage(d, index);
    SetCurrentPage(d->pages[index]);
    ActivateCurrentPage();
  }
  /* A link-to-page button on the current page, to a page id and a button id there. */
  SketchObject* LinkButton(int32_t pageId, int32_t buttonId = 0) {
    // A buttonId of 0 links to the page alone; any other value also names a button that has to
    // exist on that page. The id is stored as 16 bits.
    SketchObject* b = h.Build(kCodeActionButton, {h.Point(50, 50)});
    ButtonData(b)->type = kButtonLinkPage;
    ButtonData(b)->link = {pageId, 0};
    ButtonData(b)->secondOption = static_cast<int16_t>(buttonId);
    return b;
  }
  /* A tool of a segment on two points, made on the harness page and named. */
  Sketch* MakeTool(const char* name) {
    // Working on the harness page keeps the construction out of the document's pages. The tool
    // comes back unattached: the caller hands it to AttachDocumentItem when it should belong to a
    // document.
    ScopedCurrentPage page(h.page());
    SketchObject* a = h.Point(100, 100);
    SketchObject* b = h.Point(300, 100);
    // The tool is defined from the whole selection, so anything left selected by an earlier call
    // has to be dropped first.
    DeselectAll();
    for (SketchObject* o : {a, b, h.Build(kCodeSegment, {a, b})}) SelectObject(o);
    // The answer must be queued before the definition runs, because that is when the new tool
    // dialog is asked for.
    h.ui().QueueAnswerFor("RunNewToolDialog", 1);
    Sketch* tool = nullptr;
    EXPECT_EQ(DefineToolFromSelection(nullptr, &tool), kResultOk);
    SetSketchName(tool, name, 255);
    return tool;
  }
  // Reads the document's real tool list and not the dialog's snapshot, so it shows what remained
  // after OK or Cancel.
  std::vector<std::string> ToolNames() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ToolCount(doc->tools); ++i) {
      char name[256];
      GetToolName(doc->tools, i, name, sizeof name);
      out.push_back(name);
    }
    return out;
  }
  // An unnamed page is listed under its number, so the fixture's document gives "1", "Second",
  // "3".
  std::vector<std::string> PageNames(SketchDocument* d) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < d->pageCount; ++i) {
      char name[kOptionsNameBytes];
      GetPageName(d, i, name, sizeof name);
      out.push_back(name);
    }
    return out;
  }
  /* Runs Document Options with the script and the answer. */
  bool Run(bool pagesView, std::function<void()> script, bool ok) {
    // The lambda keeps copies of the script and the answer and checks the view and document before
    // the script starts. An ASSERT that fails in a script leaves only the script; the dialog still
    // returns the chosen answer.
    g_dialog = [=](FieldRecord* view) {
      EXPECT_EQ(view->value.integer, pagesView ? kOptionsPagesView : kOptionsToolsView);
      EXPECT_EQ(DocumentOptionsDocument(), doc);
      if (script) script();
      return ok ? 1 : 0;
    };
    return RunDocumentOptions(pagesView);
  }
  // Counts the message boxes since the calls were last cleared, not just those of the latest run.
  size_t QuestionCount() { return h.ui().CallsNamed("ShowMessageBox").size(); }

  SketchHarness h;
  SketchDocument* doc = nullptr;
  SketchObject* link = nullptr;
  std::vector<SketchDocument*> documents;
};

TEST_F(DocumentOptionsTest, CancelGivesBackTheDocumentExactly) {
  SketchDocument* other = NewDocument("other.dvl", 2);
  // Starting from page 1 rather than page 0 means that Cancel has to restore a current page other
  // than the first.
  Front(doc, 1);
  const std::vector<uint8_t> before = Saved(doc);
  Sketch* current = doc->currentPage;
  const std::vector<std::string> tools = ToolNames();
  // Both values are tried because Cancel must put back the earlier mark: a document that was
  // already changed stays so, and an unchanged one does not become changed. The second pass also
  // runs the dialog on a document restored by the first.
  for (int32_t changed : {0, 1}) {
    doc->changed = changed;
    Run(true, [&] {
      Sketch* blank = nullptr;
      ASSERT_EQ(AddPage(doc, &blank, kDocumentPages), kResultOk);
      EXPECT_FALSE(IsFatalError(DuplicatePage(doc, doc->pages[0], nullptr)));
      EXPECT_FALSE(IsFatalError(DuplicatePage(doc, other->pages[1], nullptr)));
      NameCopiedPage(doc, other, 1);
      // The document has six pages by now: three of its own, a blank one and two copies. Moving 0
      // to 4 gives the order 1, 2, 3, 4, 0, 5, so the rename that follows falls on the former page
      // 1, which already had a name to restore.
      MovePage(doc, 0, 4);
      ASSERT_EQ(SetPageName(doc, 0, "Renamed"), kResultOk);
      EXPECT_TRUE(RemovePageFromDocument(doc, 1));        // the current page, then
      EXPECT_TRUE(RemovePageFromDocument(doc, doc->pageCount - 1));  // one added here
      GoToPage(doc, 2);
      doc->showPageTabs = 0;
      // Rows shift with each edit. After the rename and the move they read "Changed", T2, T0, so
      // the removal takes the renamed tool, and Cancel has to undo both edits on the same entry.
      RenameToolSnapshotEntry(1, "Changed");
      MoveToolSnapshotEntry(0, 2);
      RemoveToolSnapshotEntry(0);
    }, false);
    EXPECT_EQ(Saved(doc), before);
    EXPECT_EQ(doc->changed, changed);
    EXPECT_EQ(doc->currentPage, current);
    // The document's current page was compared just above; this is the engine's own, which could
    // otherwise still point to a page added or removed in the dialog.
    EXPECT_EQ(CurrentPage(), current) << "the engine's current page too";
    EXPECT_EQ(doc->showPageTabs, 1);
    EXPECT_EQ(ToolNames(), tools);
    // Pages were removed in the script, yet the questions belong to OK, so Cancel must not ask
    // any.
    EXPECT_EQ(QuestionCount(), 0u);
  }
  EXPECT_EQ(g_kind, kDialogDocumentOptions);
  EXPECT_EQ(g_topic, 40);
}

// The cases share one document and run in order, so a case that really loses a page has to rebuild
// the layout for the next: three pages, with the link on page 0 aimed at page 2.
TEST_F(DocumentOptionsTest, RemovingPagesAsksAndNoPutsThemBack) {
  struct Case {
    int32_t remove;                  // the page taken out
    std::vector<int> answers;        // to the questions, in order
    std::vector<std::string> asked;  // their captions
    int32_t pagesAfter;
  } cases[] = {
      {1, {0}, {"Pages Removed"}, 3},                    // No: the page back in its place
      {1, {1}, {"Pages Removed"}, 2},                    // Yes: gone
      {2, {1, 0}, {"Pages Removed", "Broken Link"}, 3},  // the link button's target: No to the broken link
      {2, {1, 1}, {"Pages Removed", "Broken Link"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.remove));
    h.ui().ClearCalls();
    // Answers are used up in the order queued. Removing page 2 needs two, one for the removal and
    // one for the link that would break; page 1 is no link's target and needs one.
    for (int a : c.answers) h.ui().QueueAnswer(a);
    Sketch* removed = doc->pages[c.remove];
    const std::vector<std::string> names = PageNames(doc);
    Run(true, [&] { EXPECT_TRUE(RemovePageFromDocument(doc, c.remove)); }, true);
    std::vector<std::string> asked;
    for (const RecordedCall& call : h.ui().CallsNamed("ShowMessageBox")) asked.push_back(call.text[0]);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(doc->pageCount, c.pagesAfter);
    if (c.pagesAfter == 3) {
      // The pointer is compared, so a new page with equal content at that index would not pass.
      EXPECT_EQ(doc->pages[c.remove], removed) << "back at its index";
      EXPECT_EQ(PageNames(doc), names);
    } else {
      // The button on page 0 still holds the id of the page it led to. Losing page 2 therefore
      // leaves one broken link, and losing page 1 leaves none.
      EXPECT_EQ(CountBrokenLinkButtons(doc, doc->pages[0], false), c.remove == 2 ? 1 : 0);
      // Put the document back to three pages for the next case.
      AddPage(doc, nullptr, kDocumentPages);
      // AddPage appends. With page 1 gone the pages are 0, 2, new, so the new one moves to index 1
      // and the old link target is at index 2 again.
      if (c.remove == 1) MovePage(doc, 2, 1);
      ScopedCurrentPage on(doc->pages[0]);
      // After page 2 was lost its replacement has an id of its own, so the link is aimed at
      // whichever page now stands at index 2.
      ButtonData(link)->link.pageId = doc->pages[2]->pageId;
    }
  }
}

TEST_F(DocumentOptionsTest, TheQuestionsSayWhatIsLost) {
  // The first run answers No, which also leaves all three pages in place for the second run.
  h.ui().QueueAnswer(0);
  Run(true, [&] { RemovePageFromDocument(doc, 2); }, true);
  auto calls = h.ui().CallsNamed("ShowMessageBox");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_FALSE(calls[0].text.empty());
  EXPECT_EQ(calls[0].text[0], "Pages Removed");
  EXPECT_EQ(calls[0].text[1],
            "Your changes will permanently remove one or more pages from this document. Removed pages cannot be "
            "retrieved. Do you really want to make this change?");
  h.ui().ClearCalls();
  // Yes to the removal, then No to the broken link. The second No takes back the removal as well,
  // so the page count is still 3 at the end.
  h.ui().QueueAnswer(1);
  h.ui().QueueAnswer(0);
  Run(true, [&] { RemovePageFromDocument(doc, 2); }, true);
  calls = h.ui().CallsNamed("ShowMessageBox");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].text[0], "Broken Link");
  EXPECT_EQ(doc->pageCount, 3);
}

// Removing index 1 of three brings the next page to that index and makes it current. Removing
// index 1 again takes out the last page, so the current page falls back to the one before it.
TEST_F(DocumentOptionsTest, RemovingTheCurrentPageGoesToTheNextOrThePrevious) {
  Front(doc, 1);
  Sketch* next = doc->pages[2];
  Run(true, [&] {
    EXPECT_TRUE(RemovePageFromDocument(doc, 1));
    EXPECT_EQ(doc->currentPage, next);
    EXPECT_EQ(GetCurrentPageIndex(doc), 1);
    EXPECT_EQ(FrontPage(), next);
    Sketch* previous = doc->pages[0];
    EXPECT_TRUE(RemovePageFromDocument(doc, 1));  // now the current last page
    EXPECT_EQ(doc->currentPage, previous);
    EXPECT_FALSE(RemovePageFromDocument(doc, 0)) << "the only page stays";
    // An index past the end is refused with false and leaves the pages alone.
    EXPECT_FALSE(RemovePageFromDocument(doc, 5));
    EXPECT_EQ(doc->pageCount, 1);
  }, false);
  EXPECT_EQ(doc->pageCount, 3);
}

TEST_F(DocumentOptionsTest, NamingAPageItsNumberOrNothingLeavesItUnnamed) {
  std::string han;
  // Each of the 85 characters takes three bytes in UTF-8, 255 in all. The expected name is 80
  // characters or 240 bytes, so the limit counts characters and the cut never splits one.
  for (int i = 0; i < 85; ++i) han += "图";
  struct Case {
    int32_t page;
    std::string text;
    bool named;
    std::string shown;
    int32_t changed;
  } cases[] = {
      {2, "3", false, "3", 0},          {2, "", false, "3", 0},
      {2, "Intro", true, "Intro", 1},   {1, "Second", true, "Second", 0},
      {1, "2", false, "2", 1},          {0, han, true, han.substr(0, 80 * 3), 1},
      {0, "", false, "1", 1},
  };
  // Cases build on each other: page 2 is "Intro" after the third, and the last one removes the
  // long name given just before it. The changed mark is expected only where the stored name really
  // differs, so giving page 1 the name "Second" again leaves it at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    doc->changed = 0;
    EXPECT_EQ(SetPageName(doc, c.page, c.text.c_str()), kResultOk);
    char shown[kOptionsNameBytes];
    EXPECT_EQ(GetPageName(doc, c.page, shown, sizeof shown), c.named);
    EXPECT_EQ(std::string(shown), c.shown);
    EXPECT_EQ(doc->changed, c.changed);
  }
}

TEST_F(DocumentOptionsTest, MovingAPageShiftsThoseBetween) {
  Sketch* p[3] = {doc->pages[0], doc->pages[1], doc->pages[2]};
  // Moving 0 to 2 gives 1, 2, 0: the destination is the page's final index, and the pages between
  // move down by one. Moving 2 to 0 is the exact inverse.
  MovePage(doc, 0, 2);
  EXPECT_EQ(std::vector<Sketch*>(doc->pages, doc->pages + 3), (std::vector<Sketch*>{p[1], p[2], p[0]}));
  MovePage(doc, 2, 0);
  EXPECT_EQ(std::vector<Sketch*>(doc->pages, doc->pages + 3), (std::vector<Sketch*>{p[0], p[1], p[2]}));
  // The order is back where it began, but the moves have still marked the document.
  EXPECT_EQ(doc->changed, 1);
  EXPECT_FALSE(h.ui().CallsNamed("RebuildPageTabs").empty());
}

TEST_F(DocumentOptionsTest, CopiesKeepTheirLinksAndAreNamedAfterTheirSource) {
  Sketch* target = doc->pages[2];
  ASSERT_FALSE(IsFatalError(DuplicatePage(doc, doc->pages[0], nullptr)));
  ASSERT_EQ(doc->pageCount, 4);
  Sketch* copy = doc->pages[3];
  EXPECT_NE(copy->pageId, doc->pages[0]->pageId);
  SketchObject* copiedLink = nullptr;
  // PageLinkOf gives null for objects that are not page links, so the walk picks out the copied
  // button.
  for (SketchObject* o = copy->firstObject; o; o = o->orderNext) {
    if (PageLinkOf(o)) copiedLink = o;
  }
  ASSERT_NE(copiedLink, nullptr);
  // The copy gets a new page id, but its link goes on naming the original target, which is still
  // in this document.
  EXPECT_EQ(PageLinkOf(copiedLink)->pageId, target->pageId);
  EXPECT_EQ(CountBrokenLinkButtons(doc, copy, false), 0);
  NameCopiedPage(doc, doc, 0);
  EXPECT_EQ(copy->name, nullptr) << "a copy within the document keeps no source name";

  struct Case {
    std::string title;
    int32_t pages;
    std::string first, second;
  } cases[] = {
      {"geometry.dvl", 2, "geometry:1", "geometry:2"},
      {"几何图形.dvl", 1, "几何图形", ""},
      {"v1.2 notes", 1, "v1.2 notes", ""},
      {"圆.几何", 1, "圆", ""},
      {std::string(79, 'x'), 2, std::string(79, 'x'), std::string(79, 'x')},
  };
  // Each copy is appended to the same growing document and NameCopiedPage works on the page added
  // last, so it must be called straight after its DuplicatePage. A number is added only when the
  // source has several pages: "geometry.dvl" with two gives "geometry:1" and "geometry:2". With
  // ":1" the title of 79 letters would reach 81, and both copies are expected to carry the title
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SketchDocument* source = NewDocument(c.title, c.pages);
    for (int32_t i = 0; i < c.pages; ++i) {
      ASSERT_FALSE(IsFatalError(DuplicatePage(doc, source->pages[i], nullptr)));
      NameCopiedPage(doc, source, i);
      EXPECT_STREQ(doc->pages[doc->pageCount - 1]->name, (i == 0 ? c.first : c.second).c_str());
    }
  }
  // A copy that has a name of its own keeps it.
  SketchDocument* named = NewDocument("named.dvl", 1);
  SetSketchName(named->pages[0], "Own");
  DuplicatePage(doc, named->pages[0], nullptr);
  NameCopiedPage(doc, named, 0);
  EXPECT_STREQ(doc->pages[doc->pageCount - 1]->name, "Own");
}

TEST_F(DocumentOptionsTest, BrokenLinksAreCountedAndSelected) {
  ScopedCurrentPage on(doc->pages[0]);
  // Takes 0x8001 unless page 0 already has that id, so the button cannot end up linking to its own
  // page.
  SketchObject* toNowhere = LinkButton(0x8001 == doc->pages[0]->pageId ? 0x8002 : 0x8001);
  // The page exists here but has no button 77, which counts as broken just like a missing page.
  SketchObject* toMissingButton = LinkButton(doc->pages[1]->pageId, 77);
  SetObjectHidden(toNowhere, kHiddenByUser, false);
  EXPECT_FALSE(LinkTargetExists(doc, toNowhere));
  EXPECT_FALSE(LinkTargetExists(doc, toMissingButton));
  EXPECT_TRUE(LinkTargetExists(doc, link));
  EXPECT_EQ(CountBrokenLinkButtons(doc, doc->pages[0], false), 2);
  // With true the broken buttons are also selected, and a hidden one is shown so that the user can
  // see it. The working link stays unselected.
  EXPECT_EQ(CountBrokenLinkButtons(doc, doc->pages[0], true), 2);
  EXPECT_EQ(toNowhere->hidden, kShown);
  EXPECT_TRUE(IsSelected(toNowhere));
  EXPECT_TRUE(IsSelected(toMissingButton));
  EXPECT_FALSE(IsSelected(link));
  {
    ScopedCurrentPage there(doc->pages[1]);
    SketchObject* b = h.Build(kCodeActionButton, {h.Point(10, 10)});
    // Giving a button on page 1 the missing id mends the link with no edit to the link itself: the
    // target is looked up at each call.
    ButtonData(b)->buttonId = 77;
  }
  EXPECT_TRUE(LinkTargetExists(doc, toMissingButton));
}

TEST_F(DocumentOptionsTest, ReorderedToolsTakeTheDialogsOrder) {
  // Attaching the tools may have left change flags, which would make the check after the reorder
  // pass for the wrong reason.
  for (int32_t i = 0; i < 3; ++i) ClearToolFlags(doc->tools, i, kToolChangedMask);
  Sketch* tools[3] = {doc->tools->entries[0].tool, doc->tools->entries[1].tool, doc->tools->entries[2].tool};
  EXPECT_TRUE(Run(false, [&] {
    MoveToolSnapshotEntry(2, 0);  // rows now [2, 0, 1]
    char name[kOptionsNameBytes];
    GetToolSnapshotName(0, name, sizeof name);
    EXPECT_STREQ(name, "T2");
    // A null buffer asks for the size only: "T2" gives 3, two letters and the terminator.
    EXPECT_EQ(GetToolSnapshotName(0, nullptr, 0), 3);
    EXPECT_EQ(ToolSnapshotCount(), 3);
  }, true));
  EXPECT_EQ(ToolNames(), (std::vector<std::string>{"T2", "T0", "T1"}));
  for (int32_t i = 0; i < 3; ++i) {
    // Row i must hold the tool that was at (i + 2) % 3, that is 2, 0, 1. Comparing pointers shows
    // that entries moved with their tools, not just their names.
    EXPECT_EQ(doc->tools->entries[i].tool, tools[(i + 2) % 3]);
    EXPECT_TRUE(TestToolFlags(doc->tools, i, kToolChangedToo)) << "moved tools are marked changed";
  }
  EXPECT_EQ(doc->changed, 1);
}

TEST_F(DocumentOptionsTest, OkKeepsToolsCopiedInDropsRemovedOnesAndNamesRenamedOnes) {
  for (int32_t i = 0; i < 3; ++i) ClearToolFlags(doc->tools, i, kToolChangedMask);
  EXPECT_TRUE(Run(false, [&] {
    // Copying takes two steps: the tool is attached to the document, then a snapshot row is
    // appended for it. With T0 removed, row 0 is T1, which is the one renamed.
    AttachDocumentItem(doc, MakeTool("Copied"), kDocumentTools);  // what the copy menu does
    ASSERT_TRUE(AppendToolSnapshotEntry());
    RemoveToolSnapshotEntry(0);
    RenameToolSnapshotEntry(0, "T1 renamed");
  }, true));
  EXPECT_EQ(ToolNames(), (std::vector<std::string>{"T1 renamed", "T2", "Copied"}));
  for (int32_t i = 0; i < 3; ++i) {
    // The working flags describe edits of an open dialog only, so none may remain once OK has
    // applied them.
    EXPECT_FALSE(TestToolFlags(doc->tools, i, kToolWorkingCopied | kToolWorkingRemoved | kToolWorkingRenamed));
  }
  EXPECT_TRUE(TestToolFlags(doc->tools, 0, kToolChangedToo));
  EXPECT_TRUE(TestToolFlags(doc->tools, 2, kToolChanged)) << "a copied tool counts as a change";
}

TEST_F(DocumentOptionsTest, RenamingAToolRetitlesTheScriptViewAndCancelGivesItsNameBack) {
  Sketch* copied = MakeTool("Copied");  // made before: defining a tool makes it the Script View's
  SetCurrentTool(doc->tools->entries[1].tool, doc);
  const std::vector<uint8_t> before = Saved(doc);
  // The title most recently sent to the Script View, or an empty string if none was recorded.
  auto lastTitle = [&] {
    auto calls = h.ui().CallsNamed("SetScriptViewTitle");
    return calls.empty() ? std::string() : calls.back().text[0];
  };
  const std::string own = lastTitle();
  Run(false, [&] {
    RenameToolSnapshotEntry(1, "N");
    EXPECT_NE(lastTitle().find("N"), std::string::npos);
    RenameToolSnapshotEntry(1, "New name");
    EXPECT_NE(lastTitle().find("New name"), std::string::npos) << "at every keystroke";
    // A tool copied in and an original taken out in the same session: Cancel has to drop the first
    // and bring T2 back.
    AttachDocumentItem(doc, copied, kDocumentTools);
    AppendToolSnapshotEntry();
    RemoveToolSnapshotEntry(2);
  }, false);
  // Cancel must send the old title again, because the renames had already reached the Script View
  // while the dialog was open.
  EXPECT_EQ(lastTitle(), own);
  EXPECT_EQ(ToolNames(), (std::vector<std::string>{"T0", "T1", "T2"}));
  EXPECT_EQ(Saved(doc), before);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(TestToolFlags(doc->tools, i, kToolWorkingCopied | kToolWorkingRemoved | kToolWorkingRenamed));
  }
}

TEST_F(DocumentOptionsTest, TheCommandOpensThePagesViewAndTheToolMenuTheToolsView) {
  int32_t view = -1;
  // Set directly and not through Run, which expects one fixed view; this script records whichever
  // view it is given and answers Cancel.
  g_dialog = [&](FieldRecord* field) {
    view = field->value.integer;
    return 0;
  };
  ASSERT_NE(GetCommandHandler(41), nullptr);
  GetCommandHandler(41)(0);
  EXPECT_EQ(view, kOptionsPagesView);
  RunDocumentOptions(false);
  EXPECT_EQ(view, kOptionsToolsView);
  EXPECT_EQ(DocumentOptionsDocument(), nullptr) << "nothing is kept after the dialog";
}

}  // namespace
