// Least stand-ins for what other parts of the engine will supply (see
// stand_ins.h). Each command stand-in is installed only into a slot that is
// still empty.
#include "kinds/tables/stand_ins.h"

#include <cmath>
#include <span>

#include "core/base/engine_memory.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_table.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/data/object_values.h"
#include "kinds/tables/tables.h"
#include "text/labels/label_placement.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace stand_in {

MarkupNode* FlattenTextTreeCopy(const MarkupNode* tree, bool, bool joinLines) {
  if (!tree) return nullptr;
  WriteOptions options{};
  options.flags = static_cast<uint16_t>(kWriteShownChoice | (joinLines ? kWriteStacksAsRows : 0));
  const size_t length = WriteMarkup(tree, {}, &options);
  char* text = static_cast<char*>(EngineAlloc(length + 1, 0));
  if (!text) return nullptr;
  WriteMarkup(tree, std::span<char>(text, length), &options);
  MarkupNode* copy = nullptr;
  const int32_t r = ParseMarkup(&copy, std::string_view(text, length), nullptr);
  EngineFree(text);
  return r < kParseOutOfMemory ? copy : nullptr;
}

namespace {

// --- The selection as the state programs see it ----------------------------------------------

constexpr int32_t kMaxListed = 64;  // objects of the selection the stand-ins look at

struct Summary {
  int32_t n[kTypeCount] = {};            // selected objects of each type or below
  SketchObject* list[kMaxListed] = {};   // the selection, oldest first
  int32_t count = 0;
  bool valuesFinite = true;              // F8
};

Summary Summarize() {
  Summary s;
  uint32_t count = 0;
  HandleList list = 0;
  if (!SnapshotSelection(&count, &list, 0)) return s;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* o = ObjectAt(list, static_cast<uint16_t>(i));
    if (!o || IsNotLinked(o)) continue;
    if (s.count < kMaxListed) s.list[s.count++] = o;
    for (int32_t t = o->type, steps = 0; t > 0 && t < kTypeCount && steps < kTypeCount; ++steps) {
      ++s.n[t];
      const TypeRow* row = GetTypeRow(t);
      if (!row || row->parent >= t) break;
      t = row->parent;
    }
    double v;
    if (TypeIsA(o->type, 28) && (!o->defined || !ObjectValue(o, &v) || !std::isfinite(v))) s.valuesFinite = false;
  }
  ListFree(&list);
  return s;
}

const SketchObject* First(const Summary& s) { return s.count > 0 ? s.list[0] : nullptr; }

bool NoPolarSystemMarked() {
  const Sketch* page = CurrentPage();
  const MarkSlot& slot = page->marks.slot[kSlotCoordinateSystem];
  return slot.state != kMarkStateSet || CoordSystemGridForm(slot.object) != kGridPolar;
}

bool DefinedSystemMarked() {
  const MarkSlot& slot = CurrentPage()->marks.slot[kSlotCoordinateSystem];
  return slot.state == kMarkStateSet && slot.object && slot.object->defined;
}

// A state: text item, handler, parameter; enabled unless off.
struct State {
  int32_t text;
  int32_t handler;
  uint32_t parameter;
  bool enabled;
};
constexpr State On(int32_t text, int32_t handler, uint32_t parameter) { return {text, handler, parameter, true}; }
constexpr State Off(int32_t text) { return {text, 0, 0, false}; }

/* The clauses of the rows the stand-in serves; false for another row. */
bool RowState(int32_t row, const Summary& s, bool page, State* out) {
  const auto& N = s.n;
  const int32_t n1 = N[1];
  const bool F8 = s.valuesFinite;
  switch (row) {
    case 44:
      *out = !page ? Off(82)
             : N[4] >= 1 && n1 == N[4] && NoPolarSystemMarked() ? On(82, 0, 97)
             : N[4] >= 1 && n1 == N[4]                         ? On(82, 0, 107)
                                                                : Off(82);
      return true;
    case 45:
      *out = !page                           ? Off(83)
             : n1 == 1 && n1 == N[12] + N[22] ? On(83, 40, 0)
             : n1 >= 2 && n1 == N[12] + N[22] ? On(84, 40, 0)
                                              : Off(83);
      return true;
    case 54:
      *out = !page                                               ? Off(97)
             : N[4] == 1 && n1 == 1                              ? On(112, 26, 1)
             : n1 == 1 && N[22] == 1                             ? On(113, 26, 8)
             : n1 == 1 && n1 == N[14] + N[43] && F8              ? On(114, 26, 2)
             : n1 == 2 && N[4] == 1 && n1 == N[14] + N[43] + N[4] && F8 ? On(114, 26, 3)
             : n1 == 2 && n1 == N[14] + N[43] && F8              ? On(115, 26, 6)
             : n1 == 3 && N[4] == 1 && n1 == N[14] + N[43] + N[4] && F8 ? On(115, 26, 7)
             : !DefinedSystemMarked()                            ? On(97, 26, 0)
                                                                 : Off(97);
      return true;
    case 55:
      *out = page && n1 == 1 && n1 == N[33] + N[4] + N[34] + N[22] && CoordSystemOfObject(s.list[0])
                 ? On(98, 5, 20)
                 : Off(98);
      return true;
    case 58:
      *out = !page                                               ? Off(104)
             : N[28] == 2 && n1 == 2 && NoPolarSystemMarked() && F8 ? On(106, 0, 101)
             : N[28] == 2 && n1 == 2 && F8                       ? On(107, 0, 104)
             : N[65] == 1 && n1 == 1                             ? On(196, 63, 16384)
                                                                 : On(104, 29, 32768);
      return true;
    case 59:
      *out = !page                            ? Off(108)
             : N[54] == 1 && n1 == 1          ? On(157, 49, 16384)
             : N[54] >= 2 && n1 == N[54]      ? On(158, 49, 16384)
             : N[54] == 0                     ? On(108, 39, 32773)
                                              : Off(108);
      return true;
    case 77:
    case 78:
      *out = page && N[4] >= 1 && n1 == N[4] ? On(row == 77 ? 131 : 132, 0, row == 77 ? 84 : 89)
                                             : Off(row == 77 ? 131 : 132);
      return true;
    case 105: {
      const SketchObject* f = First(s);
      const bool plotted = f && (f->constructionCode == kCodePlotStoredRectangular ||
                                 f->constructionCode == kCodePlotStoredPolar);
      *out = page && N[53] == 1 && n1 == 1 && plotted ? On(105, 29, 16385) : Off(184);
      return true;
    }
    case 106: *out = page && n1 == 2 && N[4] == 2 ? On(190, 0, 129) : Off(190); return true;
    case 107: *out = page && N[7] >= 1 && n1 == N[7] ? On(191, 0, 132) : Off(191); return true;
    case 109: *out = page && n1 >= 1 && n1 == N[28] + N[21] + N[56] ? On(193, 0, 139) : Off(193); return true;
    case 110: *out = page && N[66] == 1 && n1 == 1 ? On(194, 61, 0) : Off(194); return true;
    case 111:
      *out = page && N[66] == 1 && n1 == 1 && TableCanRemoveEntry(s.list[0]) ? On(195, 62, 0) : Off(195);
      return true;
    default: return false;
  }
}

int32_t ProgramState(int32_t, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                     uint32_t* parameter) {
  const CommandRow* row = GetCommandRow(argument);
  *marks = 0;
  *handler = 0;
  *parameter = 0;
  *text = row ? row->defaultText : 0;
  const bool page = CurrentPage() != nullptr;
  const Summary s = page ? Summarize() : Summary{};
  State state;
  if (!RowState(argument, s, page, &state)) return 0;
  *text = state.text;
  *handler = state.handler;
  uint32_t p = state.parameter;
  if (row && (row->flags & kRowMarksFromParameter)) p = (p & 0x3FFF) | (p & 0xC000) << 16;
  *parameter = p;
  return state.enabled && page ? 1 : 0;
}

// --- Recipes ------------------------------------------------------------------------------

// Opcodes: 0 c make c of the list; 1 k move the first of kind k to the front; 2 k c and
// 3 t c make c for each object of kind k (type t); 4 append the coordinate system; 5 the
// same, fitted to the first two values.
struct Recipe {
  uint32_t parameter;
  uint8_t program[6];
};
constexpr Recipe kRecipes[] = {
    {84, {4, 1, 1, 3, 4, 69}},  // abscissa of each point
    {89, {4, 1, 1, 3, 4, 70}},  // ordinate of each point
    {97, {4, 3, 4, 53}},        // coordinates of each point
    {101, {5, 0, 73}},          // plot (x, y)
    {104, {5, 0, 74}},          // plot (r, theta)
    {107, {4, 3, 4, 78}},       // polar coordinates of each point
    {111, {4, 2, 11, 76}},      // function plots
    {129, {4, 0, 88}},          // distance in the coordinate system
    {132, {4, 3, 7, 89}},       // slope in the coordinate system
    {139, {0, 91}},             // table
};

constexpr int32_t kMaxBuilt = kMaxListed;

struct RecipeRun {
  SketchObject* list[kMaxListed + 1] = {};  // the selection, then the coordinate system's place
  int32_t count = 0;
  int32_t systemAt = -1;
  bool fit = false;
  double fitX = 0, fitY = 0;
  int32_t code = 0;
  // Each object made: its parents as indexes into the list.
  int8_t parents[kMaxBuilt][kMaxListed + 1] = {};
  int32_t parentCount[kMaxBuilt] = {};
  int32_t built = 0;
};

/* Resolves the coordinate system on the first creation, inside the transaction. */
SketchObject* CreateRecipeObject(int32_t index, void* userData, int32_t* status) {
  auto* run = static_cast<RecipeRun*>(userData);
  if (index == 0 && run->systemAt >= 0) {
    bool created = false;
    run->list[run->systemAt] = GetMarkedCoordinateSystem(kGridSquare, true, &created, run->fit ? &run->fitX : nullptr,
                                                         run->fit ? &run->fitY : nullptr);
    if (!run->list[run->systemAt]) return nullptr;
  }
  HandleList parents = 0;
  for (int32_t i = 0; i < run->parentCount[index]; ++i) {
    if (!ListAppendObject(&parents, run->list[run->parents[index][i]])) {
      ListFree(&parents);
      return nullptr;
    }
  }
  return CreateObjectByCode(run->code, nullptr, parents, 0, true, false, status);
}

bool Matches(const SketchObject* o, uint8_t op, uint8_t what) {
  return op == 2 ? o->kind == what : TypeIsA(o->type, what);
}

int32_t RunRecipe(uint32_t parameter) {
  const Recipe* recipe = nullptr;
  for (const Recipe& r : kRecipes) {
    if (r.parameter == parameter) recipe = &r;
  }
  if (!recipe || !CurrentPage()) return 0;
  RecipeRun run;
  const Summary s = Summarize();
  for (int32_t i = 0; i < s.count; ++i) run.list[run.count++] = s.list[i];
  const uint8_t* p = recipe->program;
  for (size_t at = 0; at < std::size(recipe->program);) {
    const uint8_t op = p[at++];
    if (op == 4 || op == 5) {
      run.systemAt = run.count++;
      if (op == 5) {
        double a, b;
        if (run.count >= 3 && ObjectValue(run.list[0], &a) && ObjectValue(run.list[1], &b) && std::isfinite(a) &&
            std::isfinite(b)) {
          run.fit = true;
          run.fitX = std::fabs(a);
          run.fitY = std::fabs(b);
        }
      }
    } else if (op == 1) {
      const uint8_t kind = p[at++];
      for (int32_t i = 0; i < run.count; ++i) {
        if (i == run.systemAt || run.list[i]->kind != kind) continue;
        SketchObject* front = run.list[i];
        for (int32_t j = i; j > 0; --j) run.list[j] = run.list[j - 1];
        run.list[0] = front;
        break;
      }
    } else if (op == 0 || op == 2 || op == 3) {
      const uint8_t what = op == 0 ? 0 : p[at++];
      run.code = p[at++];
      int32_t matches[kMaxListed + 1], m = 0;
      for (int32_t i = 0; op != 0 && i < run.count; ++i) {
        if (i != run.systemAt && Matches(run.list[i], op, what)) matches[m++] = i;
      }
      if (m < 2) {
        run.built = 1;
        run.parentCount[0] = run.count;
        for (int32_t i = 0; i < run.count; ++i) run.parents[0][i] = static_cast<int8_t>(i);
      } else {
        for (int32_t k = 0; k < m && run.built < kMaxBuilt; ++k, ++run.built) {
          int32_t n = 0;
          for (int32_t i = 0; i < run.count; ++i) {
            bool matched = false;
            for (int32_t j = 0; j < m; ++j) matched = matched || matches[j] == i;
            if (i == matches[0]) {
              run.parents[run.built][n++] = static_cast<int8_t>(matches[k]);
            } else if (!matched) {
              run.parents[run.built][n++] = static_cast<int8_t>(i);
            }
          }
          run.parentCount[run.built] = n;
        }
      }
      break;
    }
  }
  if (run.built == 0) return 0;
  if (!ConstructTransaction(true, false, run.built, CreateRecipeObject, nullptr, &run, kUndoTypeFromSelection)) {
    return 0;
  }
  for (SketchObject* o = CurrentPage()->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    if (o->kind == kKindPoint) AutoShowPointLabel(o);
  }
  return 1;
}

/* Mark (slot 20 only): the system the first selected object defines. */
int32_t MarkCoordinateSystem(uint32_t slot) {
  if (slot != kSlotCoordinateSystem || !CurrentPage()) return 0;
  const Summary s = Summarize();
  SketchObject* system = s.count > 0 ? CoordSystemOfObject(s.list[0]) : nullptr;
  if (!system) return 0;
  DeselectAll();
  MarkObject(kSlotCoordinateSystem, system, 1);
  MarkCommandStateStale(11);
  MarkCommandStateStale(1);
  MarkCommandStateStale(12);
  return 1;
}

// Equations: a line's (54) or a circle's (55) for each selected object.
struct EquationRun {
  SketchObject* objects[kMaxListed] = {};
  int32_t count = 0;
  SketchObject* system = nullptr;
};

SketchObject* CreateEquation(int32_t index, void* userData, int32_t* status) {
  auto* run = static_cast<EquationRun*>(userData);
  if (index == 0) {
    bool created = false;
    run->system = GetMarkedCoordinateSystem(kGridSquare, true, &created, nullptr, nullptr);
  }
  SketchObject* o = run->objects[index];
  HandleList parents = 0;
  if (!run->system || !ListAppendObject(&parents, o) || !ListAppendObject(&parents, run->system)) {
    ListFree(&parents);
    return nullptr;
  }
  const int32_t code = o->kind == kKindCircle ? kCodeQuadraticEquation : kCodeLinearEquation;
  return CreateObjectByCode(code, nullptr, parents, 0, true, false, status);
}

int32_t EquationCommand(uint32_t) {
  if (!CurrentPage()) return 0;
  const Summary s = Summarize();
  EquationRun run;
  for (int32_t i = 0; i < s.count; ++i) run.objects[run.count++] = s.list[i];
  if (run.count == 0) return 0;
  return ConstructTransaction(true, false, run.count, CreateEquation, nullptr, &run, kUndoTypeFromSelection) ? 1 : 0;
}

int32_t PlotFunctionCommand(uint32_t) { return RunRecipe(111); }

}  // namespace

void InstallCommandStandIns() {
  if (!GetCommandStateFunction(kStateProgram)) RegisterCommandStateFunction(kStateProgram, ProgramState);
  // clang-format off
  //   slot  stand-in
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerConstructByRecipe,  RunRecipe},
    {kHandlerMark,               MarkCoordinateSystem},
    {40,                         EquationCommand},
    {49,                         PlotFunctionCommand},
  };
  // clang-format on
  for (const auto& row : kHandlers) {
    if (!GetCommandHandler(row.slot)) RegisterCommandHandler(row.slot, row.handler);
  }
}

}  // namespace stand_in
