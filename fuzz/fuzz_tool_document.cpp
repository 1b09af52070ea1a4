// Reads arbitrary bytes as a Tool Folder document (tools only), from memory,
// as start-up does with files nobody chose. The first byte chooses the
// mode: below 128 every allocation is granted; from 128 on every Nth
// allocation is refused while the document is read (N = 2 + the byte's low
// seven bits). The rest is the document.
//
// For every tool read: its name, the tool made current, every Script View
// row described, both custom-tool menus built; a tool whose givens are all
// points is applied all at once to a page of that many selected free points
// and its use ended. Checked: the reader's result is 0, a notice or a fatal
// code; the test page keeps its invariants and its list pool its layout;
// nothing is left allocated once the lists and the page are gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_handle.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/ui_services.h"
#include "fuzz/fuzz_engine_setup.h"
#include "fuzz/fuzz_stream_input.h"
#include "interact/toolfolder/tool_folder.h"
#include "interact/toolfolder/tool_menus.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_list.h"
#include "interact/tools/tool_use/script_rows.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_invariants.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kPointType = 4;
constexpr int32_t kMostGivensApplied = 64;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The window side's few services the tool code reaches: a clock that runs
// fast (so the display's tail after the last step takes one pass) and
// pop-up menus that only count what they are given.
uint32_t g_tick = 1000;
int32_t g_menuItems = 0;

uint32_t FastTick() { return g_tick += 100; }

int32_t CountItem(void*, int32_t type, const char*, int32_t, int32_t, int32_t* nextId, int32_t* id) {
  ++g_menuItems;
  int32_t taken = nextId && type == 3 ? (*nextId)++ : 0;
  if (id) *id = taken;
  return 1;
}

int32_t CountSubmenu(void* menu, void** submenu, const char*) {
  ++g_menuItems;
  *submenu = menu;
  return 1;
}

const UiServices kServices = [] {
  UiServices s{};
  s.GetTickCount = FastTick;
  s.AppendPopupMenuItem = CountItem;
  s.AppendPopupSubmenu = CountSubmenu;
  return s;
}();

void BuildMenus() {
  for (int32_t mode : {kToolMenuToolbox, kToolMenuCopy}) {
    CustomToolMenuList* list = NewCustomToolMenuList(mode);
    int32_t next = 1280;
    int dummyMenu = 0;
    if (BuildCustomToolMenu(&dummyMenu, &list, &next)) Check(list && list->count >= 0);
    FreeCustomToolMenuList(list);
  }
}

/* Every row of the current tool, with its text. */
void DescribeRows() {
  const ToolUseState& use = CurrentToolUse();
  for (int32_t row = 1; row <= use.rowCount + 1; ++row) {
    ScriptRowInfo info;
    MarkupNode* text = nullptr;
    bool inside = DescribeScriptRow(row, &info, &text);
    Check(inside == (row <= use.rowCount));
    FreeMarkupNode(text);
    if (info.object) Check(ScriptRowOf(info.object) == row);
  }
  char prompt[256];
  bool apply = false;
  GetToolStepPrompt(prompt, sizeof prompt, &apply);
}

/* Whether every given of the tool stands for a point. */
bool GivensArePoints(const Sketch* tool) {
  if (tool->givenCount <= 0 || tool->givenCount > kMostGivensApplied || !tool->givensMap) return false;
  for (int32_t i = 0; i < tool->givenCount; ++i) {
    if (!TypeIsA(tool->givensMap[i].type, kPointType)) return false;
  }
  return true;
}

/* Applies the tool to a page of as many selected free points as it has givens. */
void ApplyToPointsPage(Sketch* tool) {
  Sketch* page = NewSketch(0, nullptr);
  if (!page) return;
  Sketch* previous = SetCurrentPage(page);
  page->window = {0, 0, 800, 600};
  ActivateCurrentPage();
  for (int32_t i = 0; i < tool->givenCount; ++i) {
    int32_t status = 0;
    SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
    if (!p) break;
    SetPointValue(p, 100 + 37 * i, 100 + 23 * (i % 7), 1, nullptr, 0);
    RecomputeObject(p, nullptr, true);
    SelectObject(p);
  }
  MatchSelectionToGivens();
  ApplyToolSteps(true);
  ApplyToolSteps(true);  // after an Escape or a failed step, the rest
  CancelToolUse();
  Check(CurrentToolUse().state != kToolStepping);
  Check(CheckPageInvariants(page).empty());
  Check(ListPoolFault(CurrentListPool()) == nullptr);
  DisposeSketch(page);
  SetCurrentPage(previous);
  ActivateCurrentPage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed || size < 1) return 0;
  const UiServices* before = InstallUiServices(&kServices);
  const bool faults = data[0] >= 128;
  int64_t blocks = EngineLiveBlocks();
  uint32_t handles = LiveObjectHandles();
  StreamHandle stream = OpenFuzzInputStream(data + 1, size - 1);
  if (stream == 0) {
    InstallUiServices(before);
    return 0;
  }
  if (faults) SetAllocFaultPlan({.failEvery = 2u + (data[0] & 0x7Fu)});
  ToolList* tools = nullptr;
  ResultCode result = ReadToolDocument(stream, &tools);
  ClearAllocFaultPlan();
  StreamDiscard(stream);
  Check(result >= 0);
  Check(!IsFatalError(result) || tools == nullptr);
  if (tools) {
    Check(GetToolListOwner(tools) == nullptr);
    if (!AddToolFolderList(tools, "fuzz")) FreeToolList(tools);
    for (int32_t i = 0; i < ToolFolderCount(); ++i) {
      ToolList* list = ToolFolderAt(i)->tools;
      for (int32_t t = 0; t < ToolCount(list); ++t) {
        char name[1024];
        GetToolName(list, t, name, sizeof name);
        Sketch* tool = list->entries[t].tool;
        if (!tool) continue;
        SetCurrentTool(tool, nullptr);
        DescribeRows();
        BuildMenus();
        if (GivensArePoints(tool)) ApplyToPointsPage(tool);
        SetCurrentTool(nullptr, nullptr);
      }
    }
    FreeToolFolder();
  }
  Check(EngineLiveBlocks() == blocks);
  Check(LiveObjectHandles() == handles);
  InstallUiServices(before);
  return 0;
}
