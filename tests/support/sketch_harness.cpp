/*
 * Drives the engine without a window: free functions create objects on the current page, and the
 * harness feeds one page with pointer events, menu commands and idle passes. The constructor puts
 * shared engine state back to a known start before it makes its page current, and the destructor
 * undoes this in an order that keeps the page valid until its disposal. Time comes from the
 * recording clock, which Click, Drag and Wait advance. The observers read the page's linked lists
 * directly, so they show the state after the latest event or idle pass.
 */
#include "tests/support/sketch_harness.h"

#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/random_numbers.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/services/command_refresh.h"
#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "interact/motion/drag_move.h"
#include "interact/motion/drag_plan.h"
#include "interact/motion/motion.h"
#include "interact/motion/motion_controller.h"
#include "interact/pointer/pointer.h"
#include "interact/toolbox/toolbox.h"
#include "kinds/params/parameters.h"
#include "core/base/units.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/geometry/points.h"
#include "kinds/values/calculations.h"
#include "tests/support/test_constructions.h"

namespace {

constexpr uint32_t kFrameMs = 16;

}  // namespace

SketchObject* MakeFreePoint(double x, double y) {
  int32_t status = 0;
  SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
  if (!p) return nullptr;
  SetPointValue(p, x, y, 1, nullptr, 0);
  RecomputeObject(p, nullptr, true);
  return p;
}

SketchObject* MakeObject(int32_t code, std::initializer_list<SketchObject*> parents,
                         std::initializer_list<double> values, void* creationArgument) {
  // A double fills two 32-bit list items, so {0.5, 2} becomes four words.
  std::vector<uint32_t> words(2 * values.size());
  // An empty list may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (values.size()) std::memcpy(words.data(), std::data(values), 8 * values.size());
  int32_t status = 0;
  SketchObject* o =
      CreateObjectByCode(code, creationArgument, MakeList(parents), MakeValueList(words), true, false, &status);
  // An object returned with another status is handed back as it is, without a recompute.
  if (o && status == kCreationNew) RecomputeObject(o, nullptr, true);
  return o;
}

SketchObject* MakeParameter(double value, double low, double high, double amount, double seconds, uint16_t flags,
                            int32_t type) {
  CalculationDefinition def = {};
  def.definition.form = kFormPlain;
  // Two tokens are enough: the first one, and a unit token for type 63 or 64. Type 62 leaves the
  // count at 1.
  if (!ReserveCalcTokens(&def.definition, 2)) return nullptr;
  def.definition.tokens[0] = 0;
  def.definition.count = 1;
  // A distance or an angle parameter is a number with the page's unit.
  PageUnits units = CurrentPageUnits();
  if (type == 63) def.definition.tokens[def.definition.count++] = static_cast<CalcToken>(kClassDistanceUnit + units.distanceUnit);
  if (type == 64) def.definition.tokens[def.definition.count++] = static_cast<CalcToken>(kClassAngleUnit + units.angleUnit);
  def.settings = {flags, {}, 1, low, high, amount, seconds};
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindCalculation, kLineNormal, type, 0};
  SketchObject* p = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false);
  if (!p) return nullptr;
  RecomputeObject(p, nullptr, true);
  // The value plays no part in the definition above; it goes into the finished object.
  SetParameterValue(p, value, 0);
  return p;
}

SketchObject* ChainOf(std::initializer_list<SketchObject*> objects) {
  SketchObject* chain = nullptr;
  // Walking backwards lets an object point at a successor that is already linked: for {a, b, c}, c
  // gets null, b gets c, a gets b, and a is returned. Old scratch links are overwritten, and an
  // object listed twice would close a loop.
  for (auto it = std::rbegin(objects); it != std::rend(objects); ++it) {
    (*it)->scratchLink = chain;
    chain = *it;
  }
  return chain;
}

SketchHarness::SketchHarness(uint32_t seed) {
  SetPrefsDefaults(&g_prefs);
  ClearStaleCommandGroups();
  ResetMotionControllerOps();
  ResetCommandTables();
  InstallConstructionKinds();  // their command-table entries again, after the reset
  InstallInteraction();
  ResetPointerState();
  SelectTool(kToolTranslateArrow);
  g_runningModes = 0;
  SetRandomSeed(seed);
  page_ = NewSketch(0, nullptr);
  // Throwing here, before SetCurrentPage, leaves nothing to restore for the page.
  if (!page_) throw std::runtime_error("no page");
  previous_ = SetCurrentPage(page_);
  // The rectangle is set before activation, so that whatever activation runs finds the 800 by 600
  // area.
  page_->window = {0, 0, 800, 600};
  ActivateCurrentPage();
}

SketchHarness::~SketchHarness() {
  // A test may have made another page current; the drag and pointer cleanup below should run with
  // this page current and still alive.
  SetCurrentPage(page_);
  if (CurrentDragMove().dragging) EndDragMove();
  ResetPointerState();
  DisposeSketch(page_);
  // The page is gone by now, so it must not become current again if it was also the previous one.
  SetCurrentPage(previous_ == page_ ? nullptr : previous_);
  g_runningModes = 0;
  SelectTool(kToolTranslateArrow);
  ResetMotionControllerOps();
  ResetCommandTables();
  ClearStaleCommandGroups();
}

void SketchHarness::Press(int16_t x, int16_t y, int32_t flags) { CanvasMouseDown(flags, {x, y}); }
void SketchHarness::Move(int16_t x, int16_t y, int32_t flags) { CanvasMouseMove(flags, {x, y}); }
void SketchHarness::Release(int16_t x, int16_t y, int32_t flags) { CanvasMouseUp(flags, {x, y}); }
void SketchHarness::DoubleClick(int16_t x, int16_t y, int32_t flags) { CanvasDoubleClick(flags, {x, y}); }

void SketchHarness::Click(int16_t x, int16_t y, int32_t flags, uint32_t holdMs) {
  Press(x, y, flags);
  // The hold time passes without an idle pass, unlike the time in Wait.
  AdvanceClock(holdMs);
  Release(x, y, flags);
}

// Integer division places the moves: from x 0 to 10 in 4 steps gives 2, 5, 7 and 10. With steps at
// 0 the loop is skipped, leaving a press and a release.
void SketchHarness::Drag(PointerPoint from, PointerPoint to, int32_t steps, int32_t flags) {
  Press(from.x, from.y, flags);
  for (int32_t i = 1; i <= steps; ++i) {
    // The right-button flag is removed for the moves, while the press and the release keep it.
    Move(static_cast<int16_t>(from.x + (to.x - from.x) * i / steps),
         static_cast<int16_t>(from.y + (to.y - from.y) * i / steps), flags & ~kPointerRight);
    Wait(kFrameMs);
  }
  Release(to.x, to.y, flags);
}

bool SketchHarness::BeginDrag(std::initializer_list<SketchObject*> objects, PointerPoint at, int32_t mode) {
  DragPlanEntry* plan = nullptr;
  MovedObject* moved = nullptr;
  if (!PlanDrag(ChainOf(objects), mode, &plan, &moved)) return false;
  // The list of moved objects is not needed to start the drag; the plan is passed on below.
  EngineFree(moved);
  // The undo action is found by adding the mode, so the action codes must follow
  // kUndoActionTranslate in the order of the modes.
  UndoSpec spec{static_cast<int16_t>(kUndoActionTranslate + mode), kUndoNoType, 0, nullptr};
  return BeginDragMoveInMode(at, plan, &spec, nullptr, mode);
}

int32_t SketchHarness::Menu(int32_t entry) { return ExecuteMenuCommand(entry); }

bool SketchHarness::Idle() { return IdleTick(); }

void SketchHarness::Wait(uint32_t ms) {
  while (ms > 0) {
    // The last step takes what is left: 40 ms runs as 16, 16 and 8, with three idle passes. Zero
    // runs none.
    uint32_t step = ms < kFrameMs ? ms : kFrameMs;
    AdvanceClock(step);
    IdleTick();
    ms -= step;
  }
}

PointD SketchHarness::PositionOf(const SketchObject* point) {
  // Zeroed first, so (0, 0) comes back if PointPosition writes nothing.
  PointD at{};
  ::PointPosition(point, &at);
  return at;
}

std::vector<SketchObject*> SketchHarness::Selection() const {
  std::vector<SketchObject*> out;
  // The list starts with the newest selection, so inserting at the front turns it oldest first.
  // The walk ends at null or at the not-linked marker.
  for (SketchObject* o = page_->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) out.insert(out.begin(), o);
  return out;
}

int32_t SketchHarness::UndoDepth() const {
  int32_t n = 0;
  for (UndoRecord* r = page_->lastDoneUndo; r; r = r->older) ++n;
  return n;
}

int32_t SketchHarness::PointerStateNow() const { return GetPointerState(nullptr); }

int32_t SketchHarness::CountOfKind(int32_t kind) const {
  int32_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (SketchObject* o = page_->firstObject; o; o = o->orderNext) n += o->kind == kind;
  return n;
}

int32_t SketchHarness::CountOfCode(int32_t code) const {
  int32_t n = 0;
  for (SketchObject* o = page_->firstObject; o; o = o->orderNext) n += o->constructionCode == code;
  return n;
}
