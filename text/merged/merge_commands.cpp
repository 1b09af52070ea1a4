// Merge Text (with and without a template caption), Merge Text to Point,
// splitting merged text, and the undo entries that exchange hidden states.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "text/drawing/caption_text.h"
#include "text/editing/merge_interface.h"
#include "text/labels/captions.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"
#include "text/merged/merged_text.h"

namespace {

constexpr int32_t kTypePoint = 4;
constexpr int16_t kActionMergeText = 5;  // "Merge Text"
constexpr int16_t kActionSplitText = 8;  // "Split Text"
constexpr int32_t kAlertSplitMerged = 122;
constexpr int32_t kAlertSplitFromPoint = 123;
constexpr int32_t kAlertSplitTemplate = 124;
constexpr int32_t kAlertSplitTemplateCommand = 125;

// One (object, hidden state) pair of entries 5 and 8.
struct HiddenPair {
  ObjectHandle object;
  int32_t hidden;
};

std::vector<SketchObject*> SelectionInOrder() {
  std::vector<SketchObject*> objects;
  uint32_t count = 0;
  HandleList list = 0;
  if (!SnapshotSelection(&count, &list, 0)) return objects;
  for (uint32_t i = 0; i < count; ++i) objects.push_back(ObjectAt(list, static_cast<uint16_t>(i)));
  ListFree(&list);
  return objects;
}

/* A text style to start from: the caption's own. */
TextStyle TextStyleOf(SketchObject* object) {
  const CaptionText* text = CaptionTextOf(object);
  return text ? text->style : object->label.style;
}

/* The caption's plain text. */
std::string PlainText(const SketchObject* object) {
  if (!object->textTree) return {};
  WriteOptions options = {};
  options.flags = kWritePlainText;
  std::string text(WriteMarkup(object->textTree, {}, &options), '\0');
  WriteMarkup(object->textTree, std::span<char>(text.data(), text.size()), &options);
  return text;
}

/* A caption whose plain text is longer than one character, starts with "=" and holds "{1}". */
bool IsTemplate(const SketchObject* object) {
  if (object->kind != kKindCaption || IsMergedText(object)) return false;
  const std::string text = PlainText(object);
  return text.size() > 1 && text[0] == '=' && text.find("{1}") != std::string::npos;
}

// --- Templates -------------------------------------------------------------------------------

// The template's write: the other selected objects (numbered from 1), the
// new number of each (0: not referenced), what the write found.
struct TemplateWrite {
  const std::vector<SketchObject*>* others;
  const std::vector<int32_t>* renumber;
  std::vector<bool> referenced;
  int32_t references;
  bool equalsDropped;
};

/* Reads "{n}" or "{n.m}" at the text's start: its length (0 when it is none), n and m. */
size_t ReadReference(std::string_view text, int32_t* n, int32_t* m) {
  size_t i = 1;
  auto digits = [&](int32_t* out) {
    const size_t from = i;
    int64_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - from < 5) {
      v = v * 10 + (text[i] - '0');
      ++i;
    }
    *out = static_cast<int32_t>(v);
    return i > from;
  };
  *m = 0;
  if (text.empty() || text[0] != '{' || !digits(n)) return 0;
  if (i < text.size() && text[i] == '.' && (++i, !digits(m))) return 0;
  return i < text.size() && text[i] == '}' ? i + 1 : 0;
}

void WriteRunPiece(MarkupWriteCursor* cursor, std::string_view text) {
  if (text.empty()) return;
  WriteMarkupChars(cursor, "<T");
  WriteHex(cursor, static_cast<uint32_t>(text.size()));
  WriteMarkupChars(cursor, "x");
  WriteMarkupChars(cursor, text);
  WriteMarkupChars(cursor, ">");
}

/*
** The template's text runs: the first run that starts with "=" loses it, and
** every reference "{n}" or "{n.m}" (n from 1 to the number of other
** selected objects, m below that object's part count) becomes a reference
** node to that object, numbered as renumbered. A run without either is
** written as it is.
*/
int32_t TemplateReferenceCallout(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options) {
  if (node->kind != kTextRunNode) return 0;
  auto* w = static_cast<TemplateWrite*>(options->user);
  std::string_view text = NodeTextView(node);
  bool dropEquals = false;
  if (!w->equalsDropped && !text.empty() && text[0] == '=') {
    w->equalsDropped = true;
    dropEquals = true;
    text.remove_prefix(1);
  }
  const int32_t count = static_cast<int32_t>(w->others->size());
  bool any = dropEquals;
  for (size_t i = 0; i < text.size() && !any; ++i) {
    int32_t n = 0, m = 0;
    any = text[i] == '{' && ReadReference(text.substr(i), &n, &m) > 0 && n >= 1 && n <= count;
  }
  if (!any) return 0;
  WriteMarkupChars(cursor, "<H");
  size_t from = 0;
  for (size_t i = 0; i < text.size();) {
    int32_t n = 0, m = 0;
    const size_t length = text[i] == '{' ? ReadReference(text.substr(i), &n, &m) : 0;
    SketchObject* object = length && n >= 1 && n <= count ? (*w->others)[static_cast<size_t>(n - 1)] : nullptr;
    const MergeInterface* iface = MergeInterfaceOf(object);
    if (!iface || !iface->partCount || m >= iface->partCount(object)) {
      ++i;
      continue;
    }
    WriteRunPiece(cursor, text.substr(from, i - from));
    w->referenced[static_cast<size_t>(n - 1)] = true;
    ++w->references;
    const int32_t number = (*w->renumber)[static_cast<size_t>(n - 1)];
    WriteMarkupChars(cursor, "<?x");
    WriteHex(cursor, static_cast<uint32_t>(ReferenceWord(number, m)));
    WriteMarkupChars(cursor, ">");
    i += length;
    from = i;
  }
  WriteRunPiece(cursor, text.substr(from));
  if (text.empty()) WriteMarkupChars(cursor, "<0>");
  WriteMarkupChars(cursor, ">");
  return 1;
}

/* Writes the template's tree with its references (shown alternatives only) into a new string. */
std::string WriteMergeTemplate(const MarkupNode* tree, TemplateWrite* w) {
  WriteOptions options = {};
  options.flags = kWriteShownChoice;
  options.writeNode = TemplateReferenceCallout;
  options.user = w;
  const bool equals = w->equalsDropped;
  w->references = 0;
  const size_t n = WriteMarkup(tree, {}, &options);
  std::string text(n, '\0');
  w->equalsDropped = equals;
  w->references = 0;
  std::fill(w->referenced.begin(), w->referenced.end(), false);
  WriteMarkup(tree, std::span<char>(text.data(), n), &options);
  return text;
}

/*
** The template step: the first selected object is the template, the
** others are referenced through it; objects not referenced are dropped
** from the parents and the references renumbered. 0 with the tree, the
** parents, the position and the style; 1 when the first object is no
** template (or references nothing); 2 when memory is short.
*/
int32_t MergeFromTemplate(const std::vector<SketchObject*>& selection, MarkupNode** tree,
                          std::vector<SketchObject*>* parents, PointD* position, TextStyle* style) {
  *tree = nullptr;
  if (selection.size() < 2 || !IsTemplate(selection[0])) return 1;
  SketchObject* model = selection[0];
  const std::vector<SketchObject*> others(selection.begin() + 1, selection.end());
  std::vector<int32_t> numbers(others.size());
  for (size_t i = 0; i < others.size(); ++i) numbers[i] = static_cast<int32_t>(i + 1);
  TemplateWrite w{&others, &numbers, std::vector<bool>(others.size()), 0, false};
  std::string text = WriteMergeTemplate(model->textTree, &w);
  if (w.references == 0) return 1;
  parents->clear();
  int32_t next = 1;
  for (size_t i = 0; i < others.size(); ++i) {
    numbers[i] = w.referenced[i] ? next++ : 0;
    if (w.referenced[i]) parents->push_back(others[i]);
  }
  if (parents->size() != others.size()) {
    w.equalsDropped = false;
    text = WriteMergeTemplate(model->textTree, &w);
  }
  ParseOptions options = {};
  options.flags = kParseIgnoreLineBreaks;
  const int32_t r = ParseMarkup(tree, text, &options);
  if (r == kParseOutOfMemory) return 2;
  if (r == kParseSyntaxError || !*tree) return 1;
  *position = {static_cast<double>(model->bounds.left), static_cast<double>(model->bounds.top)};
  *style = TextStyleOf(model);
  return 0;
}

/*
** Without a template: a row of one reference node per selected object
** (index i + 1, part 0), at the position and in the style of the first
** caption among them; null when an object cannot be merged or memory is
** short.
*/
MarkupNode* BuildMergedTree(const std::vector<SketchObject*>& selection, PointD* position, TextStyle* style) {
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return nullptr;
  bool placed = false;
  for (size_t i = 0; i < selection.size(); ++i) {
    SketchObject* o = selection[i];
    MarkupNode* reference = NewReferenceNode(o, static_cast<int32_t>(i + 1), 0);
    if (!reference) {
      FreeMarkupNode(row);
      return nullptr;
    }
    AppendChildNode(row, reference);
    if (!placed && o->kind == kKindCaption) {
      *position = {static_cast<double>(o->bounds.left), static_cast<double>(o->bounds.top)};
      *style = TextStyleOf(o);
      placed = true;
    }
  }
  return row;
}

// --- Hidden states ----------------------------------------------------------------------------

/*
** Entries 5 and 8: each pair's stored state and the object's are exchanged
** (without undo of their own); the objects made visible in the selecting
** direction are selected when defined.
*/
ResultCode SwapHiddenStates(uint32_t* payload, uint32_t length, bool select) {
  const uint32_t n = length / sizeof(HiddenPair);
  for (uint32_t i = 0; i < n; ++i) {
    HiddenPair pair;
    std::memcpy(&pair, payload + 2 * i, sizeof pair);
    SketchObject* o = ObjectFromHandle(pair.object);
    if (!o) continue;
    const int32_t now = o->hidden;
    SetObjectHidden(o, pair.hidden, false);
    pair.hidden = now;
    std::memcpy(payload + 2 * i, &pair, sizeof pair);
    if (select && o->defined && o->hidden == kShown && !IsSelected(o)) SelectObject(o);
  }
  return kResultOk;
}

ResultCode SwapMergedHiddenStates(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  return SwapHiddenStates(payload, length, undo != 0);
}
ResultCode SwapSplitHiddenStates(int32_t undo, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  return SwapHiddenStates(payload, length, undo == 0);
}

constexpr UndoEntryOps kMergedHiddenOps = {SwapMergedHiddenStates, nullptr};
constexpr UndoEntryOps kSplitHiddenOps = {SwapSplitHiddenStates, nullptr};

void AppendPairs(uint32_t** cursor, uint32_t type, const std::vector<SketchObject*>& objects, bool zero) {
  AppendUndoWord(cursor, type, static_cast<uint32_t>(objects.size() * sizeof(HiddenPair)));
  for (SketchObject* o : objects) {
    const HiddenPair pair{o->handle, zero ? kShown : o->hidden};
    std::memcpy(*cursor, &pair, sizeof pair);
    *cursor += 2;
  }
}

/*
** Makes the merged object of the row from the tree and parents as one step
** (its creation and the parents' hidden states), computes and selects it,
** and hides the parents that hide when merged. Null when it cannot be made.
*/
SketchObject* CreateMerged(int32_t code, MarkupNode* tree, const std::vector<SketchObject*>& parents,
                           PointD position, const TextStyle& style, bool hideParents) {
  HandleList list = 0;
  for (SketchObject* p : parents) {
    if (!ListAppendObject(&list, p)) {
      ListFree(&list);
      FreeMarkupNode(tree);
      return nullptr;
    }
  }
  CaptionSpec spec{tree, style, static_cast<int32_t>(position.x), static_cast<int32_t>(position.y)};
  int32_t status = 0;
  SketchObject* merged = CreateObjectByCode(code, &spec, list, 0, true, false, &status);
  FreeMarkupNode(spec.root);  // what creation did not take
  if (!merged) return nullptr;
  if (status == kCreationNew) {
    merged->label.style = style;
    ColorRef colour = kNoColour;
    TripleToColor(&style, &colour);
    if (colour != kNoColour) merged->colour = static_cast<int32_t>(colour);
  }
  SketchObject* chain = nullptr;
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
    (*it)->scratchLink = chain;
    chain = *it;
  }
  const int16_t action = code == kCodeMergedText ? kActionMergeText : static_cast<int16_t>(kUndoActionConstruct);
  const UndoSpec undo{action,
                      CommonTypeWord(chain, &SketchObject::scratchLink), 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record =
      NewUndoRecord(&undo, 2, static_cast<uint32_t>(4 + parents.size() * sizeof(HiddenPair)), &cursor);
  if (!record) {
    DeleteObject(merged, true, true);
    AlertBeep();
    return nullptr;
  }
  AppendUndoWord(&cursor, kUndoEntryCreated, 4);
  *cursor++ = merged->handle;
  AppendPairs(&cursor, kUndoEntryTextSplit, parents, false);
  LinkUndoRecord(record, false);
  BindMergedSlots(merged);
  RecomputeObject(merged, nullptr, true);
  merged->defined = 1;
  if (hideParents) {
    for (SketchObject* p : parents) {
      const MergeInterface* iface = MergeInterfaceOf(p);
      if (iface && iface->hidesWhenMerged && iface->hidesWhenMerged(p)) SetObjectHidden(p, kHiddenBySystem, false);
    }
  }
  DeselectAll();
  SelectObject(merged);
  InvalidateObject(merged);
  return merged;
}

int32_t SplitTextHandler(uint32_t) { return SplitMergedTextCommand(); }
int32_t MergeTextHandler(uint32_t parameter) { return MergeTextCommand(static_cast<int32_t>(parameter)); }

}  // namespace

int32_t MergeTextCommand(int32_t toPoint) {
  Sketch* page = FrontPage();
  if (!page) return 0;
  ScopedCurrentPage current(page);
  if (toPoint) {
    SketchObject* a = page->selectionHead;
    SketchObject* b = a && !IsNotLinked(a->selectionLink) ? a->selectionLink : nullptr;
    if (!a || !b) return 0;
    const bool aPoint = TypeIsA(a->type, kTypePoint), bPoint = TypeIsA(b->type, kTypePoint);
    if (aPoint == bPoint) {
      AlertBeep();
      return 0;
    }
    MergeTextToPoint(aPoint ? b : a, aPoint ? a : b);
    RefreshView(1);
    return 0;
  }
  const std::vector<SketchObject*> selection = SelectionInOrder();
  if (selection.empty()) return 0;
  PointD position = PlaceNewObject(kKindCaption);
  TextStyle style = g_prefs.defaultStyles[kTextCaption];
  std::vector<SketchObject*> parents;
  MarkupNode* tree = nullptr;
  const int32_t r = MergeFromTemplate(selection, &tree, &parents, &position, &style);
  if (r == 2) {
    AlertBeep();
    return 0;
  }
  const bool usedTemplate = r == 0;
  if (!usedTemplate) {
    parents = selection;
    tree = BuildMergedTree(selection, &position, &style);
    if (!tree) {
      AlertBeep();
      return 0;
    }
  }
  CreateMerged(kCodeMergedText, tree, parents, position, style, !usedTemplate);
  RefreshView(1);
  return 0;
}

bool MergeTextToPoint(SketchObject* text, SketchObject* point) {
  if (!text || !point || !TypeIsA(point->type, kTypePoint) || TypeIsA(text->type, kTypePoint)) return false;
  MarkupNode* reference = NewReferenceNode(text, 2, 0);
  if (!reference) return false;
  const PointD at = PlaceNewObject(kKindCaption);
  return CreateMerged(kCodeValueCaption, reference, {point, text}, at, TextStyleOf(text), true) != nullptr;
}

bool SplitMergedText(SketchObject* merged) {
  if (!IsMergedText(merged)) return false;
  std::vector<SketchObject*> parents;
  for (uint32_t i = 0; i < ListCount(merged->parents); ++i) {
    if (SketchObject* p = ObjectAt(merged->parents, static_cast<uint16_t>(i))) parents.push_back(p);
  }
  const bool dependents = ListCount(merged->children) > 0;
  const bool entry = !dependents || merged->hidden == kShown;
  merged->scratchLink = nullptr;
  const UndoSpec spec{kActionSplitText, CommonTypeWord(merged, &SketchObject::scratchLink), 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, entry ? 2 : 1,
                                     static_cast<uint32_t>((entry ? 4 : 0) + parents.size() * sizeof(HiddenPair)), &cursor);
  if (!record) {
    AlertBeep();
    return false;
  }
  if (entry) {
    AppendUndoWord(&cursor, dependents ? kUndoEntryHidden : kUndoEntryDeleted, 4);
    *cursor++ = merged->handle;
  }
  AppendPairs(&cursor, kUndoEntryTextSplitReverse, parents, true);
  return PushUndoRecord(record, true) == kResultOk;
}

void ConfirmSplitMergedText(SketchObject* merged) {
  if (!IsMergedText(merged)) return;
  const int32_t alert = merged->constructionCode == kCodeValueCaption ? kAlertSplitFromPoint
                        : MergedTextHasTemplate(merged)                ? kAlertSplitTemplate
                                                                       : kAlertSplitMerged;
  if (AskEngineQuestion(alert, false, 0)) {
    SplitMergedText(merged);
    RefreshView(1);
  }
}

int32_t SplitMergedTextCommand() {
  Sketch* page = FrontPage();
  if (!page) return 0;
  ScopedCurrentPage current(page);
  SketchObject* merged = page->selectionHead;
  if (!IsMergedText(merged)) return 0;
  if (merged->constructionCode == kCodeMergedText && MergedTextHasTemplate(merged) &&
      !AskEngineQuestion(kAlertSplitTemplateCommand, false, 0)) {
    return 0;
  }
  SplitMergedText(merged);
  RefreshView(1);
  return 0;
}

void InstallMergedText() {
  RegisterConstructionCompute(kCodeMergedText, ComputeMergedText);
  RegisterConstructionCompute(kCodeValueCaption, ComputeTextOnPoint);
  RegisterUndoEntryOps(kUndoEntryTextSplit, &kMergedHiddenOps);
  RegisterUndoEntryOps(kUndoEntryTextSplitReverse, &kSplitHiddenOps);
  RegisterCommandHandler(kHandlerSplitText, SplitTextHandler);
  RegisterCommandHandler(kHandlerMergeText, MergeTextHandler);
  SetMergedTextReset(DropMergedRenderings);
  // The merge interfaces of captions and of the geometric kinds.
  MutableObjectKind(kKindCaption)->getValueInterface = CaptionMergeInterface;
  for (int32_t kind : {kKindPoint, kKindStraight, kKindCircle, kKindPolygonInterior, kKindCircleInterior, kKindLocus,
                       kKindAxis, kKindArc, kKindArcInterior}) {
    if (ObjectKind* k = MutableObjectKind(kind)) k->getValueInterface = GeometricMergeInterface;
  }
}
