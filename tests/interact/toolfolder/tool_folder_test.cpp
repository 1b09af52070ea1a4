// The Tool Folder and the custom-tool menus: scanning a folder of
// documents, links, a pipe and files that are no documents one entry per
// idle pass; display names; the menus of both modes as they are built;
// choosing a tool, copying one into a document; and shut-down.
#include "interact/toolfolder/tool_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/host_settings.h"
#include "core/storage/record_stream.h"
#include "interact/toolbox/toolbox.h"
#include "interact/toolfolder/tool_menus.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_definition.h"
#include "interact/tools/tool_list.h"
#include "tests/support/sketch_harness.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// --- A menu tree in place of the window side's pop-ups -----------------------------------------

struct FakeMenu;
// One line of a fake menu. An id of 0 means the item cannot be chosen, and a submenu pointer is
// set only for titles that open one.
struct FakeItem {
  std::string text;
  bool enabled;
  bool checked;
  int32_t id;
  FakeMenu* submenu;
};
struct FakeMenu {
  std::vector<FakeItem> items;
};

// The services are plain function pointers with no room for a context, so the fakes reach the
// fixture's members through these. The submenus sit in a deque because their addresses are handed
// out: adding at its end leaves earlier elements in place, where a vector could move them.
std::deque<FakeMenu>* g_submenus = nullptr;
std::vector<SketchDocument*>* g_openDocuments = nullptr;
std::map<SketchDocument*, std::string>* g_titles = nullptr;

// Stands in for the window side's append call: type 0 is a separator, 3 an enabled item, and
// anything else a greyed one.
int32_t AppendFakeItem(void* menu, int32_t type, const char* text, int32_t checked, int32_t, int32_t* nextId,
                       int32_t* id) {
  auto* m = static_cast<FakeMenu*>(menu);
  if (id) *id = 0;
  if (type == 0) {
    m->items.push_back({"-", false, false, 0, nullptr});
    return 1;
  }
  bool enabled = type == 3;
  // An enabled item takes the next id, and a greyed one does so only if the caller asked for it.
  // Starting from 1280, the first enabled item gets 1280 and leaves 1281 in the counter; a greyed
  // heading with no id pointer leaves the counter alone.
  int32_t itemId = nextId && (enabled || id) ? (*nextId)++ : 0;
  if (id) *id = itemId;
  m->items.push_back({text ? text : "", enabled, checked != 0, itemId, nullptr});
  return 1;
}

int32_t AppendFakeSubmenu(void* menu, void** submenu, const char* title) {
  FakeMenu* sub = &g_submenus->emplace_back();
  static_cast<FakeMenu*>(menu)->items.push_back({title, true, false, 0, sub});
  *submenu = sub;
  return 1;
}

void VisitOpenDocuments(DocumentVisitor visit, void* data) {
  for (SketchDocument* d : *g_openDocuments) visit(d, d->currentPage, data);
}

// Cuts the title to the buffer and terminates it. A document without a title gets an empty one,
// since the map's [] adds it.
void TitleOf(SketchDocument* document, char* buffer, int32_t size) {
  std::snprintf(buffer, static_cast<size_t>(size), "%s", (*g_titles)[document].c_str());
}

/* The menu as lines: "(text)" greyed, "[x] text" checked, "> title" a submenu with its items indented. */
void Describe(const FakeMenu& menu, const std::string& indent, Lines* out) {
  for (const FakeItem& item : menu.items) {
    // Submenus are tested first, so their titles are never taken for separators or greyed items,
    // and each level goes two spaces deeper.
    if (item.submenu) {
      out->push_back(indent + "> " + item.text);
      Describe(*item.submenu, indent + "  ", out);
    } else if (item.text == "-") {
      out->push_back(indent + "-");
    } else {
      out->push_back(indent + (item.checked ? "[x] " : "") + (item.enabled ? item.text : "(" + item.text + ")"));
    }
  }
}

/* The id of the first item with the text, anywhere in the menu. */
int32_t IdOf(const FakeMenu& menu, const std::string& text) {
  for (const FakeItem& item : menu.items) {
    if (item.submenu) {
      // A 0 from a submenu means not found there, so the search goes on with the next item. Titles
      // of submenus are not matched themselves.
      if (int32_t id = IdOf(*item.submenu, text)) return id;
    } else if (item.text == text) {
      return item.id;
    }
  }
  return 0;
}

// --- The fixture ---------------------------------------------------------------------------

class ToolFolderTest : public ::testing::Test {
 protected:
  ToolFolderTest() {
    StreamTableCreate();
    // A writable array is needed because mkdtemp replaces the X's in place. Each test gets a fresh
    // folder of its own.
    char pattern[] = "/tmp/dravelin_tool_folder_XXXXXX";
    root_ = mkdtemp(pattern);
    g_submenus = &submenus_;
    g_openDocuments = &openDocuments_;
    g_titles = &titles_;
    s.ui().Services().AppendPopupMenuItem = AppendFakeItem;
    s.ui().Services().AppendPopupSubmenu = AppendFakeSubmenu;
    s.ui().Services().ForEachDocument = VisitOpenDocuments;
    s.ui().Services().GetDocumentTitle = TitleOf;
  }
  // Undoes the state that outlives a fixture: the Tool Folder, the active and current tool, the
  // current page and the folder paths.
  ~ToolFolderTest() override {
    FreeToolFolder();
    SelectTool(kToolTranslateArrow);
    for (SketchDocument* d : openDocuments_) FreeSketchDocument(d);
    SetCurrentTool(nullptr, nullptr);
    // Tests make a page of an open document current, and those documents have just been freed, so
    // the harness page takes its place.
    SetCurrentPage(s.page());
    ActivateCurrentPage();
    SetToolFolderPaths({});
    fs::remove_all(root_);
  }

  /* A tool of a segment on two points, made on the harness page and named. */
  Sketch* MakeTool(const std::string& name) {
    ScopedCurrentPage page(s.page());
    SketchObject* a = s.Point(100, 100);
    SketchObject* b = s.Point(300, 100);
    // The selection is what the tool is made from, so anything still selected from earlier would
    // end up in it.
    DeselectAll();
    // The whole list is evaluated before the loop begins, so the segment is built before the first
    // object is selected.
    for (SketchObject* o : {a, b, s.Build(kCodeSegment, {a, b})}) SelectObject(o);
    // The answer has to be queued before the definition runs, as that is when the dialog asks for
    // it.
    s.ui().QueueAnswerFor("RunNewToolDialog", 1);
    Sketch* tool = nullptr;
    EXPECT_EQ(DefineToolFromSelection(nullptr, &tool), kResultOk);
    SetSketchName(tool, name.c_str(), 255);
    return tool;
  }

  /* A document file holding tools of the names (none: one empty page instead). */
  void WriteDocument(const fs::path& path, const Lines& tools) {
    SketchDocument* doc = nullptr;
    ASSERT_EQ(NewSketchDocument(&doc, nullptr), kResultOk);
    if (tools.empty()) AddPage(doc, nullptr, kDocumentPages);
    for (const std::string& name : tools) ASSERT_EQ(AttachDocumentItem(doc, MakeTool(name), kDocumentTools), kResultOk);
    // Only a fatal result fails the helper; lesser ones from saving are let through.
    EXPECT_FALSE(IsFatalError(SaveDocumentFile(doc, path.c_str(), false)));
    FreeSketchDocument(doc);
  }

  /* An open document with a page and tools of the names, titled. */
  SketchDocument* OpenDocument(const std::string& title, const Lines& tools) {
    SketchDocument* doc = nullptr;
    NewSketchDocument(&doc, nullptr);
    Sketch* page = nullptr;
    AddPage(doc, &page, kDocumentPages);
    page->window = {0, 0, 800, 600};
    for (const std::string& name : tools) AttachDocumentItem(doc, MakeTool(name), kDocumentTools);
    openDocuments_.push_back(doc);
    titles_[doc] = title;
    return doc;
  }

  /* The folder of the scan test: two documents with tools among everything else a folder can hold. */
  void FillFolder() {
    fs::create_directories(root_ / "tools" / "sub");
    fs::create_directories(root_ / "elsewhere");
    // The extension is in capitals here, so the scan must accept it in either case.
    WriteDocument(root_ / "tools" / (Long33() + ".DVL"), {"t1", "t2"});
    WriteDocument(root_ / "tools" / "无工具.dvl", {});
    WriteDocument(root_ / "tools" / "damaged.dvl", {"lost"});
    // Half the file remains, so it starts like a document but its end is missing.
    fs::resize_file(root_ / "tools" / "damaged.dvl", fs::file_size(root_ / "tools" / "damaged.dvl") / 2);
    std::ofstream(root_ / "tools" / "notes.dvl") << "not a document\n";
    // A real document with a tool, but one level down: it must not turn up, since the scan does
    // not enter subfolders.
    WriteDocument(root_ / "tools" / "sub" / "inner.dvl", {"inner"});
    WriteDocument(root_ / "elsewhere" / "real.dvl", {"linked tool"});
    // The link must be followed to its document, yet the entry is named after the link and not
    // after "real.dvl".
    fs::create_symlink(root_ / "elsewhere" / "real.dvl", root_ / "tools" / "圆的工具.dvl");
    // The target is never created, so this link leads nowhere.
    fs::create_symlink(root_ / "elsewhere" / "missing.dvl", root_ / "tools" / "gone.dvl");
    // Opening a pipe for reading normally waits for a writer, and none comes here; a scan that
    // simply opened it would hang.
    ASSERT_EQ(mkfifo((root_ / "tools" / "pipe.dvl").c_str(), 0600), 0);
  }

  // With ".DVL" the name has 37 characters, over the display limit of 35. Cutting before removing
  // the extension would leave ".D" at the end.
  static std::string Long33() { return "a-tool-document-of-33-characters!"; }

  /* Runs idle passes until no task is left (at most 200). */
  int32_t IdleUntilDone() {
    int32_t passes = 0;
    // The limit turns a task that never finishes into a failed check instead of a test that hangs.
    while (IdleTasksActive() && passes < 200) {
      IdleTick();
      ++passes;
    }
    return passes;
  }

  /* The menu of a mode as lines. */
  Lines Menu(int32_t mode, FakeMenu* kept = nullptr, CustomToolMenuList** list = nullptr) {
    FakeMenu menu;
    CustomToolMenuList* l = NewCustomToolMenuList(mode);
    int32_t next = 1280;
    // The list is passed by address because a failed build frees it and sets the pointer to null.
    EXPECT_TRUE(BuildCustomToolMenu(&menu, &l, &next));
    Lines lines;
    Describe(menu, "", &lines);
    // The copy still points to the same submenus, which live in the fixture's deque, so it stays
    // usable after this call returns.
    if (kept) *kept = menu;
    // A caller that asks for the list has to free it; otherwise it is freed here.
    if (list) {
      *list = l;
    } else {
      FreeCustomToolMenuList(l);
    }
    return lines;
  }

  SketchHarness s;
  fs::path root_;
  std::deque<FakeMenu> submenus_;
  std::vector<SketchDocument*> openDocuments_;
  std::map<SketchDocument*, std::string> titles_;
};

TEST_F(ToolFolderTest, TheScanListsExactlyTheDocumentsWithToolsOneEntryAPass) {
  FillFolder();
  // The first path does not exist, so the scan has to get past it to the second.
  SetToolFolderPaths({(root_ / "no such folder").string(), (root_ / "tools").string()});
  // Making the tools above went through the recorded services, and the checks below must see the
  // calls of the scan alone.
  s.ui().ClearCalls();
  // Taken after the folder is filled, so the final comparison covers what the scan allocates and
  // FreeToolFolder releases.
  int64_t live = EngineLiveBlocks();
  ScheduleToolFolderScan();
  int32_t passes = IdleUntilDone();
  // The folder has eight entries: five documents or would-be documents counting the damaged and
  // the plain text file with the link to a real one, then the subfolder, the dead link and the
  // pipe. Nine passes allow for at least one that handles no entry.
  EXPECT_GE(passes, 9) << "one entry a pass";
  ASSERT_EQ(ToolFolderCount(), 2);
  Lines names;
  for (int32_t i = 0; i < ToolFolderCount(); ++i) {
    ToolFolderEntry* entry = ToolFolderAt(i);
    names.push_back(entry->displayName + std::string(":") + std::to_string(ToolCount(entry->tools)));
    EXPECT_EQ(GetToolListOwner(entry->tools), nullptr);
  }
  // A directory gives its entries in no fixed order, so both sides are compared sorted.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Lines{Long33() + ":2", "圆的工具:1"}));
  EXPECT_TRUE(s.ui().CallsNamed("ShowMessageDialog").empty()) << "nothing is shown for what cannot be read";
  std::vector<RecordedCall> progress = s.ui().CallsNamed("BeginProgress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress[0].numbers[0], 4) << "\"Preparing Custom Tools...\"";
  FreeToolFolder();
  EXPECT_EQ(ToolFolderCount(), 0);
  EXPECT_EQ(EngineLiveBlocks(), live);
}

TEST_F(ToolFolderTest, AFolderThatCannotBeOpenedEndsTheScanQuietly) {
  SetToolFolderPaths({(root_ / "missing").string(), ""});
  ScheduleToolFolderScan();
  IdleUntilDone();
  EXPECT_FALSE(IdleTasksActive());
  EXPECT_EQ(ToolFolderCount(), 0);
  EXPECT_TRUE(s.ui().CallsNamed("ShowMessageDialog").empty());
}

TEST(ToolFolderNameTest, DisplayNamesLoseTheExtensionBeforeTheCutAndCutOnCharacters) {
  struct Case {
    std::string name;
    std::string display;
  };
  std::string ascii36(36, 'x');
  std::string mixed = std::string(34, 'y') + "圆和";  // the 35th character is 圆
  // The limit is 35 characters, not bytes: 34 letters and 圆, three bytes in UTF-8, make 37 bytes
  // and are kept whole. Just one extension comes off, and a name that is nothing but the extension
  // stays.
  const Case cases[] = {
      {ascii36.substr(0, 32) + ".dvl", ascii36.substr(0, 32)},
      {ascii36.substr(0, 33) + ".DVL", ascii36.substr(0, 33)},
      {ascii36.substr(0, 34) + ".Dvl", ascii36.substr(0, 34)},
      {ascii36.substr(0, 35) + ".dvl", ascii36.substr(0, 35)},
      {ascii36 + ".dvl", ascii36.substr(0, 35)},
      {mixed + ".dvl", std::string(34, 'y') + "圆"},
      {"圆.dvl.dvl", "圆.dvl"},
      {"plain", "plain"},
      {".dvl", ".dvl"},
  };
  for (const Case& c : cases) {
    char buffer[kFolderNameBytes];
    // The returned length is in bytes and has to agree with what was written to the buffer.
    size_t n = ToolFolderDisplayName(c.name, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), c.display) << c.name;
  }
}

TEST_F(ToolFolderTest, WithNoToolsTheMenusHoldOnlyTheirFixedEntries) {
  // A selected object is what enables the entry for creating a tool; the next test has none, and
  // there the entry is greyed.
  SelectObject(s.Point(10, 10));
  EXPECT_EQ(Menu(kToolMenuToolbox), (Lines{"创建新工具...", "(工具选项...)", "(显示脚本视图)", "-", "(-- 这篇文档 --)"}));
  EXPECT_EQ(Menu(kToolMenuCopy), (Lines{"(没有可用的工具)"}));
  EXPECT_FALSE(AnyCustomToolsAvailable(false));
}

TEST_F(ToolFolderTest, TheMenusListThisDocumentOtherDocumentsAndTheToolFolder) {
  fs::create_directories(root_ / "tools");
  WriteDocument(root_ / "tools" / (Long33() + ".DVL"), {"t1", "t2"});
  WriteDocument(root_ / "tools" / "圆.dvl", {"t3"});
  // Loading the two documents directly instead of scanning fixes their order, which the expected
  // menu and ToolFolderAt(1) below depend on.
  ASSERT_EQ(LoadToolFolderDocument((root_ / "tools" / (Long33() + ".DVL")).c_str(), Long33()), kResultOk);
  ASSERT_EQ(LoadToolFolderDocument((root_ / "tools" / "圆.dvl").c_str(), "圆"), kResultOk);
  SketchDocument* active = OpenDocument("Mine", {"mine"});
  OpenDocument("Other & more.dvl", {"theirs"});
  // Has no tools, so neither menu may show a submenu for it.
  OpenDocument("Empty", {});
  SetCurrentPage(active->pages[0]);
  ActivateCurrentPage();
  ToolboxLayout* previous = nullptr;
  ASSERT_EQ(InstallToolboxLayout(NewDefaultToolboxLayout(), &previous), kResultOk);

  Lines folder = {"(-- 工具文件夹 --)", "> " + Long33(), "  t1", "  t2", "> 圆", "  t3"};
  // The active document's tool stands directly in the menu, while other documents get submenus.
  // "Other & more.dvl" loses its extension but keeps its "&" single.
  Lines toolbox = {"(创建新工具...)", "工具选项...", "显示脚本视图", "-", "(-- 这篇文档 --)", "mine", "-",
                   "(-- 其他文档 --)", "> Other & more", "  theirs", "-"};
  toolbox.insert(toolbox.end(), folder.begin(), folder.end());
  EXPECT_EQ(Menu(kToolMenuToolbox), toolbox);
  // The copy menu leaves out the fixed entries and the active document's own tools.
  Lines copy = {"(-- 其他文档 --)", "> Other & more", "  theirs", "-"};
  copy.insert(copy.end(), folder.begin(), folder.end());
  EXPECT_EQ(Menu(kToolMenuCopy), copy);

  // A Tool Folder tool chosen with Shift: the custom tool in use, the Script View shown, checked next time.
  FakeMenu menu;
  CustomToolMenuList* list = nullptr;
  Menu(kToolMenuToolbox, &menu, &list);
  // The id means something only together with the list built along with this menu, so the list is
  // freed after the choice and not before.
  EXPECT_TRUE(ChooseCustomToolMenuItem(IdOf(menu, "t2"), list, active, true));
  FreeCustomToolMenuList(list);
  EXPECT_EQ(ActiveTool(), kToolCustomInUse);
  std::vector<RecordedCall> shown = s.ui().CallsNamed("ShowScriptView");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().numbers[0], 1);
  Lines again = Menu(kToolMenuToolbox);
  EXPECT_NE(std::find(again.begin(), again.end(), "  [x] t2"), again.end());
  // Exactly one item is checked in the whole menu, so the mark belongs to t2 alone.
  EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const std::string& l) { return l.find("[x]") != std::string::npos; }), 1);

  // Copied into the active document: its last tool, flagged as copied in.
  Menu(kToolMenuCopy, &menu, &list);
  // The count before the copy is also the index the new tool gets, as it is added at the end.
  int32_t before = ToolCount(active->tools);
  EXPECT_TRUE(ChooseCustomToolMenuItem(IdOf(menu, "t3"), list, active, false));
  FreeCustomToolMenuList(list);
  ASSERT_EQ(ToolCount(active->tools), before + 1);
  std::vector<RecordedCall> progress = s.ui().CallsNamed("BeginProgress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().numbers[0], 3) << "\"Copying...\"";
  EXPECT_TRUE(TestToolFlags(active->tools, before, kToolChanged));
  EXPECT_STREQ(active->tools->entries[before].tool->name, "t3");
  EXPECT_NE(active->tools->entries[before].tool, ToolFolderAt(1)->tools->entries[0].tool) << "a copy";

  // Shut-down with a Tool Folder tool current.
  int64_t live = EngineLiveBlocks();
  // The chosen tool t2 belongs to the folder being freed, so the current custom tool must be given
  // up along with it; a pointer left behind would lead to freed memory.
  FreeToolFolder();
  EXPECT_FALSE(GetCurrentCustomTool(nullptr, nullptr));
  EXPECT_LT(EngineLiveBlocks(), live);
  EXPECT_NE(ActiveTool(), kToolCustomInUse);
  InstallToolboxLayout(nullptr, &previous);
  EngineFree(previous);
}

TEST_F(ToolFolderTest, AnEntryWhoseDocumentClosedIsNotTakenAndMemoryShortFreesTheMenu) {
  SketchDocument* active = OpenDocument("Mine", {});
  SketchDocument* other = OpenDocument("Other", {"theirs"});
  SetCurrentPage(active->pages[0]);
  ActivateCurrentPage();
  FakeMenu menu;
  CustomToolMenuList* list = nullptr;
  Menu(kToolMenuToolbox, &menu, &list);
  int32_t id = IdOf(menu, "theirs");
  ASSERT_NE(id, 0);
  // Taken out of the list before it is freed, so the visitor no longer reports it and the fixture
  // does not free it a second time.
  openDocuments_.erase(std::find(openDocuments_.begin(), openDocuments_.end(), other));
  FreeSketchDocument(other);
  // The menu list still has the entry from when the document was open, so the choice has to find
  // out that its document is gone.
  EXPECT_FALSE(ChooseCustomToolMenuItem(id, list, active, false));
  // No item of this small menu was given such a high id.
  EXPECT_FALSE(ChooseCustomToolMenuItem(9999, list, active, false));
  FreeCustomToolMenuList(list);

  OpenDocument("Third", {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"});
  // The list is made before memory runs out, so it is the build that fails and not the list's
  // creation.
  list = NewCustomToolMenuList(kToolMenuToolbox);
  int32_t next = 1280;
  FakeMenu failing;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_FALSE(BuildCustomToolMenu(&failing, &list, &next));
  }
  // The failed build has already freed the list, which is why no call to free it follows.
  EXPECT_EQ(list, nullptr);
}

}  // namespace
