// The commands that change what is selected rather than construct: marks,
// hiding and showing, deleting, tracing, selecting relatives, labels, line
// styles, action buttons and the Toolbox.

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/selection_summary.h"
#include "core/document/sketch_document.h"
#include "core/model/marks.h"
#include "core/model/motion_state.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "interact/buttons/buttons.h"
#include "interact/targets/action_buttons.h"
#include "interact/commands/engine_commands.h"
#include "interact/motion/motion.h"
#include "interact/targets/action_buttons.h"
#include "interact/tools/custom_tools.h"
#include "kinds/transforms/transform_dialog.h"
#include "text/editor/markup_editor.h"
#include "text/labels/label_placement.h"
#include "kinds/coords/coordinate_systems.h"

namespace {

constexpr int32_t kVectorPolar = 0;        // the Translate dialog's vector forms
constexpr int32_t kVectorRectangular = 1;
constexpr int32_t kVectorMarked = 2;
constexpr int32_t kFadeOut = 0, kFadeIn = 3;
constexpr uint16_t kClearKeepModes = kModeMotion | kModePaused | kModeTextEditing;
constexpr int32_t kLinkButtonRow = 52;     // the generic state passes the row: a link to a page
constexpr ResultCode kAlertLinkNotLast = 148;  // link buttons only at the end of a presentation
constexpr ResultCode kAlertUrlNotPresented = 149;
constexpr int32_t kGroupSnap = 11, kGroupGrid = 12, kGroupToolbox = 9, kGroupLineStyles = 7, kGroupTextStyle = 14;

// Does nothing when there is no current page.
void MarkDocumentChanged() {
  if (Sketch* page = CurrentPage()) SetDocumentChanged(page->document, 1);
}

/* The selection, oldest first, as a list of the current pool; false when empty or memory is short. */
bool SelectionList(uint32_t* count, HandleList* list) {
  // The caller owns the list, and must free it, only after true: an empty snapshot is freed here
  // before false is returned.
  if (!CurrentPage() || !SnapshotSelection(count, list, 0)) return false;
  if (*count > 0) return true;
  ListFree(list);
  return false;
}

/* The type word of the selection for an undo name: the summary's common type, singular or plural. */
int16_t SelectionTypeWord() {
  int32_t type = 0, count = 0;
  if (!GetSummarizedSelectionType(&type, &count) || type <= 0) return kUndoTypeFromSelection;
  // Undo names hold a singular and a plural word for each type, so type 5 gives 8 for one object
  // and 9 for several. A type of 0 or less has no such pair, hence the fallback above.
  return static_cast<int16_t>(2 * type - 2 + (count > 1 ? 1 : 0));
}

}  // namespace

// Fills mark slots from the selection, one object to a slot, beginning at the slot in the
// parameter. The result is 1 once there was a selection to try, even if no object could be marked.
int32_t MarkCommand(uint32_t parameter) {
  int32_t slot = static_cast<int32_t>(parameter & 0x1F);
  Sketch* page = CurrentPage();
  // Five bits reach 31, so the slot is checked against the slot count before it is used.
  if (!page || slot >= kMarkSlotCount) return 0;
  if (slot == kSlotCoordinateSystem) {
    // The head is the most recently selected object; the walk follows the links to the oldest one,
    // stopping before the marker that ends the chain.
    SketchObject* first = page->selectionHead;
    while (first && first->selectionLink && !IsNotLinked(first->selectionLink)) first = first->selectionLink;
    SketchObject* system = first ? CoordSystemOfObject(first) : nullptr;
    if (!system) return 0;
    // The selection is dropped only after a system was found, so a command that fails here leaves
    // it as it was.
    DeselectAll();
    MarkObject(kSlotCoordinateSystem, system, 1);
    for (int32_t group : {kGroupSnap, 1, kGroupGrid}) MarkCommandStateStale(group);
    return 1;
  }
  uint32_t count = 0;
  HandleList list = 0;
  if (!SelectionList(&count, &list)) return 0;
  // From the most recently selected object on.
  for (uint32_t i = count; i-- > 0;) {
    SketchObject* o = ObjectAt(list, static_cast<uint16_t>(i));
    // An object that the slot does not take is passed over without using the slot up, so the next
    // older object is tried for it. The list is a snapshot, which is why the object is tested for
    // still being selected.
    if (!o || !IsSelected(o) || !MarkObject(slot, o, 1)) continue;
    // What was marked leaves the selection, so the objects still selected at the end are those
    // that found no slot.
    DeselectObject(o);
    if (slot == kSlotSecondDistance) {
      // The distance the Translate dialog reads: a marked vector gives way
      // to polar, and polar takes the same distance for its one as well.
      int32_t choice = GetTranslationVectorChoice();
      if (choice == kVectorMarked) {
        SetTranslationVectorChoice(kVectorPolar);
        choice = GetTranslationVectorChoice();
      }
      if (choice == kVectorPolar) MarkObject(kSlotFirstDistance, o, 1);
      // This pair is filled backwards, second distance before first, and the continue skips the
      // usual step to the next slot. With two distances selected, the newer becomes the second;
      // the older then becomes the first and switches the vector to rectangular below. With only
      // one selected, the loop ends here and a polar vector stays polar.
      slot = kSlotFirstDistance;
      continue;
    }
    if (IsGroupEndSlot(slot)) {
      if (slot == kSlotFirstDistance) SetTranslationVectorChoice(kVectorRectangular);
      // Marking stops at the end of a slot group, so any older objects stay selected and unmarked.
      break;
    }
    ++slot;
  }
  ListFree(&list);
  return 1;
}

int32_t HideCommand(uint32_t) {
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return 0;
  // The type word and the chain are both taken from the selection, so they must come before
  // DeselectAll.
  const int16_t typeWord = SelectionTypeWord();
  SketchObject* chain = ChainSelection();
  DeselectAll();
  FadeObjects(chain, kFadeOut, 0);
  UndoSpec spec{kUndoActionHide, typeWord, 0, nullptr};
  return RecordListChange(&spec, chain, true) == kResultOk;
}

int32_t ShowAllHiddenCommand(uint32_t) {
  Sketch* page = CurrentPage();
  if (!page || page->hiddenCount == 0) return 0;
  // One walk of the order gathers the objects (in order), their chain for
  // the fade and their common type for the step's name.
  const uint32_t capacity = static_cast<uint32_t>(page->hiddenCount);
  // The buffer is sized by the page's count of hidden objects, and the walk below stops at that
  // number, so it cannot be overrun even if the count and the order disagree.
  auto* handles = static_cast<uint32_t*>(EngineAlloc(sizeof(uint32_t) * capacity, 0));
  if (!handles) return 0;
  SketchObject* chain = nullptr;
  SketchObject* tail = nullptr;
  uint32_t count = 0;
  int32_t type = 0;
  for (SketchObject* o = page->firstObject; o && count < capacity; o = o->orderNext) {
    if (o->hidden != kHiddenByUser) continue;
    // The type starts as the first object's own and widens to the common ancestor with each
    // further one, so the step's name fits them all.
    type = count == 0 ? o->type : CommonAncestorType(type, o->type);
    handles[count++] = o->handle;
    // Each object is appended as the chain's end, so a link left over from an earlier use of the
    // field must be cleared.
    o->scratchLink = nullptr;
    (tail ? tail->scratchLink : chain) = o;
    tail = o;
  }
  DeselectAll();
  // Done by the undo machinery: the objects are shown and the defined ones selected.
  UndoSpec spec{kUndoActionShow, static_cast<int16_t>(type > 0 ? 2 * type - 2 + (count > 1 ? 1 : 0) : kUndoNoType), 0,
                nullptr};
  uint32_t* cursor = nullptr;
  // When the walk found nothing no record is made, and the command returns 0 below.
  UndoRecord* record = count ? NewUndoRecord(&spec, 1, count * kUndoItemSize, &cursor) : nullptr;
  if (record) {
    // The record has one entry: a word with its kind and byte size, then the handles. The cursor
    // counts 32-bit words, so it moves on by count, not by bytes.
    AppendUndoWord(&cursor, kUndoEntryShown, count * kUndoItemSize);
    std::memcpy(cursor, handles, count * sizeof(uint32_t));
    cursor += count;
    FinishUndoRecord(record, cursor);
  }
  // The handles were copied into the record, so the buffer is freed on the failing path as well.
  EngineFree(handles);
  if (!record || PushUndoRecord(record, true) != kResultOk) return 0;
  FadeObjects(chain, kFadeIn, 0);
  return 1;
}

int32_t TraceCommand(uint32_t) {
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return 0;
  // One traceable object that is not tracing is enough to turn tracing on for all: traces of 1, 0,
  // 1 become 1, 1, 1, and the next use makes them 0, 0, 0. Objects that cannot trace have no say.
  bool allTrace = true;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->traceable && !o->trace) allTrace = false;
  }
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || !kind->traceable) continue;
    o->trace = allTrace ? 0 : 1;
    if (o->trace) InvalidateObject(o);
  }
  MarkDocumentChanged();
  MarkCommandStateStale(1);
  return 1;
}

int32_t ClearCommand(uint32_t) {
  // Text editing is among the modes named here because the active editor is looked for just below.
  StopModes(kClearKeepModes);
  Sketch* page = CurrentPage();
  if (!page) return 0;
  // An open editor takes the command for itself, so selected objects are not deleted while text is
  // being edited.
  if (page->activeEditor) {
    EditorClear(page->activeEditor);
    return 1;
  }
  if (!page->selectionHead) return 0;
  // A refusal ends the command before anything is deleted.
  if (!ConfirmEndToolUse()) return 0;
  // The type word is worked out as the argument, while the objects it describes still exist and
  // are selected.
  const ResultCode r = DeleteSelectedObjects(SelectionTypeWord());
  RefreshView(0);
  return r == kResultOk;
}

int32_t SelectRelativesCommand(uint32_t parameter) {
  const bool children = (parameter & 1) != 0;
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return 0;
  // The old selection is kept as a chain through scratchLink, because DeselectAll clears it before
  // the relatives are looked up.
  SketchObject* chain = ChainSelection();
  DeselectAll();
  for (SketchObject* o = chain; o; o = o->scratchLink) {
    HandleList relatives = children ? o->children : o->parents;
    bool any = false;
    for (uint32_t i = 0, n = ListCount(relatives); i < n; ++i) {
      SketchObject* r = ObjectAt(relatives, static_cast<uint16_t>(i));
      if (!r || !InOrder(r) || r->hidden != kShown || !r->defined) continue;
      any = true;
      SelectObject(r);
    }
    // An object without a relative that can be selected stays selected itself. Asked for parents,
    // a segment gives way to its two end points, while a free point remains.
    if (!any) SelectObject(o);
  }
  return 1;
}

int32_t ActionButtonCommand(uint32_t parameter) {
  int32_t type = static_cast<int32_t>(parameter & 0xFF);
  // This must come before the range check, which would turn 52 away as being above the last type.
  if (type == kLinkButtonRow) type = kButtonLinkPage;
  Sketch* page = CurrentPage();
  if (!page || type > kButtonPresentation) return 0;
  uint32_t count = 0;
  HandleList targets = 0;
  // Unlike the other commands that take a snapshot, this one does not refuse an empty selection.
  if (!SnapshotSelection(&count, &targets, 0)) return 0;
  if (type == kButtonPresentation) {
    // A presentation presses buttons: a link to another page only as its
    // first, a link to a URL never.
    ResultCode refusal = kResultOk;
    for (uint32_t i = 0; i < count && !refusal; ++i) {
      int32_t t = ButtonType(ObjectAt(targets, static_cast<uint16_t>(i)));
      if (t == kButtonLinkUrl) refusal = kAlertUrlNotPresented;
      if (t == kButtonLinkPage && i > 0) refusal = kAlertLinkNotLast;
    }
    if (refusal) {
      // CreateActionButton, which would take over the list, is not reached on this path, so the
      // list is freed here.
      ListFree(&targets);
      ShowEngineAlert(refusal);
      return 0;
    }
  }
  HandleList data = 0;
  if (type == kButtonAnimate) {
    // An animate button's targets are the objects its controllers would drive, not the selection
    // itself, so the snapshot is released before the call fills the list anew.
    ListFree(&targets);
    if (!InitAnimationEntriesForTargets(ChainSelection(), &targets, &data)) return 0;
  }
  // Types 0 and 1 are made at once, while those from 2 on ask for their properties. Neither list
  // may be freed after this call, as they now belong to the button.
  SketchObject* button = CreateActionButton(type, targets, data, type > 1 ? 1 : 0, 1);
  return button != nullptr;
}

int32_t ShowLabelsCommand(uint32_t parameter) {
  const bool show = (parameter & 1) != 0;
  Sketch* page = CurrentPage();
  if (!page) return 0;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    // Only kinds whose text is just a label are changed; other selected objects are passed over.
    if (kind && kind->textCategory == kTextLabelOnly) SetLabelShown(o, show, nullptr, true);
  }
  MarkCommandStateStale(1);
  MarkCommandStateStale(kGroupTextStyle);
  return 1;
}

int32_t ToolboxCommand(uint32_t parameter) {
  ShowToolbox((parameter & 1) ? 0 : 1);
  MarkCommandStateStale(kGroupToolbox);
  return 1;
}

int32_t LineStyleCommand(uint32_t parameter) {
  const int32_t style = static_cast<int32_t>(parameter & 0x7F);
  Sketch* page = CurrentPage();
  if (!page || style > kLineThick) return 0;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind || !kind->hasLineStyle) continue;
    // The object is invalidated under its old style and again under the new one, so that a thick
    // line made thin is also cleared where it was wider.
    InvalidateObject(o);
    o->lineStyle = style;
    InvalidateObject(o);
  }
  MarkDocumentChanged();
  // A parameter of 0x02 makes thick the default too, while 0x82 changes only the selected objects.
  // With nothing selected the loop does nothing, but the default can still change.
  if (!(parameter & 0x80)) g_prefs.defaultLineStyle = style;
  MarkCommandStateStale(kGroupLineStyles);
  return 1;
}
