#include "kinds/tables/table_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/commands/command_table.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_dialogs.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/tables/tables.h"
#include "text/labels/label_placement.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr std::string_view kNumericCharacters = "01234567890.-^,*+e";
constexpr size_t kLongestCellText = 511;
constexpr int32_t kTextList = 3, kLongTextItem = 30;  // "..."
constexpr ResultCode kAlertNoPlottableData = 413;
constexpr int32_t kHelpTables = 44;
constexpr int32_t kMinRepeatedEntries = 2, kMaxRepeatedEntries = 25, kDefaultRepeatedEntries = 10;
constexpr char kPairTemplate[] = "<(<H<%1><T', '><%2>>>";

/* The most recently selected object when it is a table. */
SketchObject* SelectedTable() {
  const Sketch* page = CurrentPage();
  SketchObject* o = page ? page->selectionHead : nullptr;
  return o && o->kind == kKindTable && TableDataOf(o) ? o : nullptr;
}

/*
** Cell (row, column)'s plain text into the buffer (NUL-terminated), the kept
** text when there is one; false for an empty cell or one longer than 511
** characters.
*/
bool CellPlainText(const TableKindData* d, int32_t row, int32_t column, char (&buffer)[kLongestCellText + 1],
                   size_t* length, bool* tooLong) {
  *length = 0;
  *tooLong = false;
  buffer[0] = '\0';
  const TableCell* cell = TableCellAt(d, row, column);
  if (!cell || !cell->tree) return false;
  if (std::string_view kept; KeptCellText(d, row, column, &kept)) {
    std::memcpy(buffer, kept.data(), kept.size());
    buffer[kept.size()] = '\0';
    *length = kept.size();
    return true;
  }
  WriteOptions options{};
  options.flags = kWritePlainText;
  const size_t needed = WriteMarkup(cell->tree, std::span<char>(buffer, kLongestCellText), &options);
  if (needed > kLongestCellText) {
    *tooLong = true;
    return false;
  }
  buffer[needed] = '\0';
  *length = needed;
  return true;
}

/* Whether each byte is one of kNumericCharacters: one look-up a character, not a search of the set. */
constexpr std::array<bool, 256> kIsNumericCharacter = [] {
  std::array<bool, 256> is{};
  for (char c : kNumericCharacters) is[static_cast<unsigned char>(c)] = true;
  return is;
}();

/* The length of the leading run of numeric characters. */
size_t NumericRun(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && kIsNumericCharacter[static_cast<unsigned char>(text[n])]) ++n;
  return n;
}

/* Whether cell (row, column) reads as a number, with its value. */
bool CellNumber(const TableKindData* d, int32_t row, int32_t column, double* value) {
  char text[kLongestCellText + 1];
  size_t length = 0;
  bool tooLong = false;
  return CellPlainText(d, row, column, text, &length, &tooLong) && TableTextNumber(text, length, value);
}

bool ColumnIsNumeric(const TableKindData* d, int32_t column) {
  double v;
  for (int32_t r = kTableFirstEntryRow; r < d->rowsInUse; ++r) {
    if (CellNumber(d, r, column, &v)) return true;
  }
  return false;
}

/*
** Fetches ahead for a walk of a table's cells that reads the cell at index
** and then those stride cells apart, up to the cell index end, so that the
** trees of the cells that keep no text of their own (a value's cell is a row
** of a row of its number and a run of its unit, spread over the heap as the
** entries were added) are in the caches when the walk reaches them: the root
** of the tree sixteen steps on, what the root eight steps on leads to, what
** its first child leads to four steps on, and what that child's first child
** and next sibling lead to two steps on. Each stage reads only nodes the
** stage before asked for. Only a hint: nothing is changed.
*/
void FetchCellTrees(const TableKindData* d, int64_t index, int64_t stride, int64_t end) {
  const auto root = [&](int64_t steps) -> const MarkupNode* {
    const int64_t at = index + steps * stride;
    return at < end && !CellTextKept(d, at) ? d->cells[at].tree : nullptr;
  };
  FetchNodeRecord(root(16));
  FetchNodeLinks(root(8));
  if (const MarkupNode* r = root(4)) FetchNodeLinks(r->firstChild);
  if (const MarkupNode* r = root(2); r && r->firstChild) {
    FetchNodeLinks(r->firstChild->firstChild);
    FetchNodeLinks(r->firstChild->nextSibling);
  }
}

// A growable engine text for TableToText.
struct TextBuilder {
  char* text = nullptr;
  size_t length = 0, capacity = 0;
  bool failed = false;

  /* Room for n more bytes and the NUL after them; false once the text could not grow. */
  bool Reserve(size_t n) {
    if (failed) return false;
    if (length + n + 1 > capacity) {
      size_t grown = std::max<size_t>(capacity * 2, length + n + 256);
      void* p = text;
      if (!EngineRealloc(&p, grown, true)) {
        failed = true;
        return false;
      }
      text = static_cast<char*>(p);
      capacity = grown;
    }
    return true;
  }
  void Append(std::string_view s) {
    if (s.empty() || !Reserve(s.size())) return;
    std::memcpy(text + length, s.data(), s.size());
    length += s.size();
    text[length] = '\0';
  }
  /*
  ** A cell's plain text at the end, cut to its number run when numberRun is
  ** set: the kept text copied.
  */
  void AppendKept(std::string_view kept, bool numberRun) {
    Append(numberRun ? kept.substr(0, NumericRun(kept)) : kept);
  }
  /*
  ** A tree's plain text written in place at the end (cut to its number run
  ** when numberRun is set), or "..." for one longer than 511 characters.
  */
  void AppendTree(const MarkupNode* tree, bool numberRun) {
    if (!Reserve(kLongestCellText)) return;
    WriteOptions options{};
    options.flags = kWritePlainText;
    size_t n = WriteMarkup(tree, std::span<char>(text + length, kLongestCellText), &options);
    if (n > kLongestCellText) {
      text[length] = '\0';
      Append(ListString(kTextList, kLongTextItem));
      return;
    }
    if (numberRun) n = NumericRun(std::string_view(text + length, n));
    length += n;
    text[length] = '\0';
  }
};

// The points Plot Table Data makes, for its transaction.
struct TablePlot {
  double* values = nullptr;  // pairs
  int32_t count = 0;
  bool polar = false;
  double largestX = 0, largestY = 0;
  SketchObject* system = nullptr;
};

SketchObject* CreateTablePoint(int32_t index, void* userData, int32_t* status) {
  auto* plot = static_cast<TablePlot*>(userData);
  if (index == 0) {
    bool created = false;
    plot->system = GetMarkedCoordinateSystem(plot->polar ? kGridPolar : kGridSquare, true, &created,
                                             &plot->largestX, &plot->largestY);
  }
  if (!plot->system) return nullptr;
  HandleList parents = 0, values = 0;
  if (!ListAppendObject(&parents, plot->system)) return nullptr;
  if (!ListAlloc(4, 4, &values)) {
    ListFree(&parents);
    return nullptr;
  }
  std::memcpy(ListItems(values), plot->values + 2 * index, 2 * sizeof(double));
  // A point of its own for each entry: two equal entries are two points, and no
  // search of the system's other points makes a long table's plot quadratic.
  const int32_t code = plot->polar ? kCodePlotStoredPolar : kCodePlotStoredRectangular;
  return CreatePointOfCode(code, kShown, parents, values, status, false);
}

// The pair's sample: the table and its two column choices.
struct PairChoices {
  SketchObject* table;
  int32_t choice[2];
};

/* Placeholders %1 and %2 of the pair's sample: copies of the chosen headings. */
int32_t PairHeading(MarkupNode** out, const char* name, int32_t nameLength, MarkupNode* parent,
                    const ParseOptions* options) {
  const auto* pair = static_cast<const PairChoices*>(options->user);
  const int32_t which = nameLength == 1 && (name[0] == '1' || name[0] == '2') ? name[0] - '1' : -1;
  bool plottable = false;
  MarkupNode* heading = which >= 0 ? PlotTableColumnChoice(pair->table, pair->choice[which], &plottable) : nullptr;
  if (!heading) heading = NewMarkupNode(kEmptyNode, nullptr, 0);
  return EmitPlaceholderNode(heading, parent, out);
}

}  // namespace

bool TableTextNumber(const char* text, size_t length, double* value) {
  const std::string_view run(text, NumericRun(std::string_view(text, length)));
  if (run.empty()) return false;
  return EvaluateTypedNumber(run, value);
}

char* TableToText(SketchObject* table, bool withHeadings, bool wholeTexts, const char* separator,
                  const char* rowEnd, size_t* length) {
  *length = 0;
  const TableKindData* d = TableDataOf(table);
  if (!d || !d->cells) return nullptr;
  TextBuilder out;
  out.Append(std::string_view());
  const std::string_view between(separator), after(rowEnd);
  const int64_t end = static_cast<int64_t>(d->rowsInUse) * d->columns;
  for (int32_t r = withHeadings ? 1 : kTableFirstEntryRow; r < d->rowsInUse; ++r) {
    const bool numberRun = !wholeTexts && r >= kTableFirstEntryRow;
    const int64_t first = static_cast<int64_t>(r) * d->columns;
    for (int32_t c = 1; c < d->columns; ++c) {
      if (c > 1) out.Append(between);
      const MarkupNode* tree = d->cells[first + c].tree;
      if (!tree) continue;
      if (CellTextKept(d, first + c)) {
        const CellText& kept = d->texts[first + c];
        out.AppendKept(std::string_view(kept.text, kept.length - 1u), numberRun);
      } else {
        // Only a walk of trees fetches ahead: a table whose texts are kept reads its cell array alone.
        FetchCellTrees(d, first + c, 1, end);
        out.AppendTree(tree, numberRun);
      }
    }
    out.Append(after);
  }
  if (!out.text && !out.failed) out.text = static_cast<char*>(EngineAlloc(1, kAllocZeroFill));
  if (out.failed || !out.text) {
    EngineFree(out.text);
    return nullptr;
  }
  *length = out.length;
  return out.text;
}

MarkupNode* PlotTableColumnChoice(SketchObject* table, int32_t choice, bool* plottable) {
  *plottable = false;
  const TableKindData* d = TableDataOf(table);
  const int32_t column = choice - 1;
  if (!d || column < 1 || column >= d->columns || d->rowsInUse < 2) return nullptr;
  *plottable = ColumnIsNumeric(d, column);
  const MarkupNode* heading = TableCellAt(d, 1, column)->tree;
  return heading ? DuplicateSubtree(heading) : NewMarkupNode(kEmptyNode, nullptr, 0);
}

MarkupNode* CoordinatePairMarkup(SketchObject* table, int32_t xChoice, int32_t yChoice) {
  PairChoices pair{table, {xChoice, yChoice}};
  ParseOptions options{};
  options.placeholder = PairHeading;
  options.user = &pair;
  MarkupNode* root = nullptr;
  return ParseMarkup(&root, kPairTemplate, &options) < kParseOutOfMemory ? root : nullptr;
}

int32_t AddTableEntry(uint32_t) {
  SketchObject* table = SelectedTable();
  if (!table) return 0;
  TableKindData* d = TableDataOf(table);
  AddTableFields fields{};
  FieldRecord* it = fields.items;
  it[kAddTableChoice] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 0}, 1, 0};
  it[kAddTableCount] = {kFieldInteger, kFieldEnabled | kFieldVisible,
                        {.integer = d->autoAddRemaining > 0 ? d->autoAddRemaining : kDefaultRepeatedEntries},
                        kMaxRepeatedEntries, kMinRepeatedEntries};
  it[kAddTableSeconds] = {kFieldReal, kFieldEnabled | kFieldVisible, {.real = d->autoAddInterval / 1000.0}, 0, 0};
  if (!RunModalDialog(kDialogAddTableData, &fields, nullptr, kHelpTables, 0)) return 0;
  if (it[kAddTableChoice].value.integer == 0) {
    AppendTableEntry(table);
    return 1;
  }
  // Seconds to whole milliseconds, at least one: a deadline of none would add an entry on every compute.
  const double ms = it[kAddTableSeconds].value.real * 1000.0;
  const int32_t interval = std::isfinite(ms) ? static_cast<int32_t>(std::clamp(ms, 1.0, 2147483647.0)) : 1000;
  StartRepeatedTableEntries(table, it[kAddTableCount].value.integer, interval);
  return 1;
}

int32_t RemoveTableEntries(uint32_t) {
  SketchObject* table = SelectedTable();
  if (!table || !TableCanRemoveEntry(table)) return 0;
  RemoveTableFields fields{};
  fields.items[kRemoveTableChoice] = {kFieldChoice, kFieldEnabled | kFieldVisible, {.integer = 0}, 1, 0};
  if (!RunModalDialog(kDialogRemoveTableData, &fields, nullptr, kHelpTables, 0)) return 0;
  if (fields.items[kRemoveTableChoice].value.integer == 0) {
    RemoveLastTableEntry(table);
  } else {
    RemoveAllTableEntries(table);
  }
  return 1;
}

int32_t PlotTableData(uint32_t) {
  SketchObject* table = SelectedTable();
  if (!table) return 0;
  const TableKindData* d = TableDataOf(table);
  int32_t x = -1, y = -1;
  for (int32_t c = 1; c < d->columns && y < 0; ++c) {
    if (!ColumnIsNumeric(d, c)) continue;
    (x < 0 ? x : y) = c;
  }
  if (x < 0) {
    ShowEngineAlert(kAlertNoPlottableData);
    return 0;
  }
  if (y < 0) y = x;
  PlotTableFields fields{};
  FieldRecord* it = fields.items;
  it[kPlotTableX] = {kFieldInteger, kFieldEnabled | kFieldVisible, {.integer = x + 1}, d->columns, 2};
  it[kPlotTableY] = {kFieldInteger, kFieldEnabled | kFieldVisible, {.integer = y + 1}, d->columns, 2};
  it[kPlotTableForm] = {kFieldChoice, kFieldEnabled | kFieldVisible,
                        {.integer = CoordSystemGridForm(ExistingCoordinateSystem()) == kGridPolar ? 1 : 0}, 1, 0};
  it[kPlotTableTable] = {kFieldCustom, 0, {.pointer = table}, 0, 0};
  if (!RunModalDialog(kDialogPlotTableData, &fields, nullptr, 0, 0)) return 0;
  x = it[kPlotTableX].value.integer - 1;
  y = it[kPlotTableY].value.integer - 1;
  if (x < 1 || x >= d->columns || y < 1 || y >= d->columns) return 0;

  TablePlot plot;
  plot.polar = it[kPlotTableForm].value.integer == 1;
  const int32_t entries = std::max(d->rowsInUse - kTableFirstEntryRow, 0);
  plot.values = static_cast<double*>(EngineAlloc(sizeof(double) * 2 * static_cast<size_t>(std::max(entries, 1)), 0));
  if (!plot.values) {
    ShowEngineAlert(kResultOutOfMemory);
    return 0;
  }
  const bool degrees = CurrentPageUnits().angleUnit != kAngleRadians;
  const int64_t end = static_cast<int64_t>(d->rowsInUse) * d->columns;
  for (int32_t r = kTableFirstEntryRow; r < d->rowsInUse; ++r) {
    FetchCellTrees(d, x + static_cast<int64_t>(r) * d->columns, d->columns, end);
    if (y != x) FetchCellTrees(d, y + static_cast<int64_t>(r) * d->columns, d->columns, end);
    double a, b;
    if (!CellNumber(d, r, x, &a) || !CellNumber(d, r, y, &b)) continue;
    if (plot.polar && degrees) b *= kRadiansPerDegree;
    plot.values[2 * plot.count] = a;
    plot.values[2 * plot.count + 1] = b;
    plot.largestX = std::max(plot.largestX, std::fabs(a));
    plot.largestY = std::max(plot.largestY, std::fabs(b));
    ++plot.count;
  }
  if (plot.count == 0) {
    EngineFree(plot.values);
    ShowEngineAlert(kAlertNoPlottableData);
    return 0;
  }
  SketchObject* last =
      ConstructTransaction(true, false, plot.count, CreateTablePoint, nullptr, &plot, kUndoTypeFromSelection);
  EngineFree(plot.values);
  if (!last) return 0;
  for (SketchObject* o = CurrentPage()->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    if (o->kind == kKindPoint) AutoShowPointLabel(o);
  }
  return 1;
}

void InstallTableCommands() {
  // clang-format off
  //   handler                   function
  static constexpr struct { int32_t slot; CommandHandler handler; } kHandlers[] = {
    {kHandlerAddTableData,     AddTableEntry},
    {kHandlerRemoveTableData,  RemoveTableEntries},
    {kHandlerPlotTableData,    PlotTableData},
  };
  // clang-format on
  for (const auto& row : kHandlers) RegisterCommandHandler(row.slot, row.handler);
}
