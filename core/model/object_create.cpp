#include "core/model/object_create.h"

#include <cstddef>
#include <span>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/construction_codes.h"
#include "core/model/label_text.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"

namespace {

using InitDataFn = int (*)(SketchObject*, void*);

/* The creation argument goes back to its kind when no new object takes it. */
void ReleaseCreationArgument(InitDataFn initData, void* argument) {
  if (argument && initData) initData(nullptr, argument);
}

/* Frees a label block's heap text that the caller handed over. */
void ReleaseLabelText(const LabelBlock* label) {
  if (label) ReleaseLabelBlockText(*label);
}

/*
** Gives back what a creation was handed when no new object takes it: the
** creation argument to its kind, the lists and the label's heap text. A
** list that is 0 already (taken by the object, or never given) is skipped.
*/
void ReleaseCreationInputs(InitDataFn initData, void* argument, HandleList* parents, HandleList* values,
                           const LabelBlock* label) {
  ReleaseCreationArgument(initData, argument);
  ListFree(parents);
  ListFree(values);
  ReleaseLabelText(label);
}

/* The row's kind; 20 stands for the image kind of the first parent's kind. -1 when none can be had. */
int32_t KindOfRow(const ConstructionCodeRow* row, HandleList parents) {
  if (row->kind != kKindImageOfFirstParent) return row->kind;
  SketchObject* first = ObjectAt(parents, 0);
  const ObjectKind* kind = first ? GetObjectKind(first->kind) : nullptr;
  return kind ? kind->imageKind : -1;
}

/* The type of a new object of the row: the row's, with the first-parent forms 76 and 77 resolved. */
int32_t TypeOfRow(int32_t type, const SketchObject* first) {
  if (type == kTypeLocusOfFirstParent) return first && first->kind == kKindPoint ? 37 : 38;
  if (type != kTypeOfFirstParent) return type;
  if (!first) return 1;
  int32_t t = first->type;
  for (const TypeRow* row = GetTypeRow(t); row && (row->flags & kTypeImageTakesParentType) && t > 0;
       row = GetTypeRow(t)) {
    t = row->parent;
  }
  return t;
}

/* Takes the object out of the children lists of the first `end` parents of `parents`. */
void UnlinkFirstParents(SketchObject* object, HandleList parents, uint32_t end) {
  for (uint32_t i = 0; i < end; ++i) {
    SketchObject* p = ObjectAt(parents, static_cast<uint16_t>(i));
    if (p && !IsNotLinked(p)) ListRemove(p->children, object->handle, false);
  }
}

}  // namespace

SketchObject* NewObjectRecord(int32_t kind, const CreationSpec* spec) {
  const ObjectKind* k = GetObjectKind(kind);
  if (!k || k->recordSize < static_cast<int32_t>(kKindDataOffset)) return nullptr;
  Sketch* page = CurrentPage();
  auto* o = static_cast<SketchObject*>(
      RecordPoolAlloc(page ? &page->recordPool : nullptr, static_cast<size_t>(k->recordSize)));
  if (!o) return nullptr;
  if (RegisterObjectHandle(o) == kNoObject) {
    RecordPoolFree(o);
    return nullptr;
  }
  o->constructionCode = spec->constructionCode;
  o->trace = spec->trace;
  o->hidden = spec->hidden;
  o->kind = kind;
  o->lineStyle = spec->lineStyle;
  o->type = spec->type;
  o->colour = spec->colour;
  o->orderPrev = o->orderNext = NotLinked();
  o->selectionLink = NotLinked();
  o->ringNext = o->ringPrev = NotLinked();
  o->ringIndex = -1;
  o->movingLink = NotLinked();
  o->scratchLink = nullptr;
  o->defined = 0;
  o->selectable = 1;
  o->givenIndex = -1;
  o->scriptIndex = -1;
  EmptyRect(&o->bounds);
  EmptyRect(&o->definingBounds);
  return o;
}

SketchObject* CreateObject(const CreationSpec* spec, void* creationArgument, HandleList parents, HandleList values,
                           const LabelBlock* label, bool insert, bool recordUndo, int32_t* status, bool allowReuse) {
  int32_t localStatus;
  if (!status) status = &localStatus;
  *status = kCreationNew;
  int32_t code = spec->constructionCode;
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  int32_t kind = row && code != kCodeIndependent ? KindOfRow(row, parents) : spec->kind;
  const ObjectKind* k = GetObjectKind(kind);
  auto initData = k ? k->initData : nullptr;
  if (!row || !k) {
    ReleaseCreationInputs(initData, creationArgument, &parents, &values, label);
    return nullptr;
  }

  // An identical object stands in for the new one.
  if (allowReuse && row->duplicateSearch != 0) {
    bool reversed = false;
    SketchObject* match = FindIdenticalObject(row->duplicateSearch, parents, values, code, &reversed);
    if (match) {
      ReleaseCreationInputs(initData, creationArgument, &parents, &values, label);
      *status = kCreationReused | (reversed ? kCreationReversed : 0);
      if (spec->hidden == kShown && match->hidden != kShown) {
        *status |= kCreationReshown;
        SetObjectHidden(match, kShown, false);
      }
      return recordUndo ? RecordCreationUndo(match, true, *status) : match;
    }
  }

  SketchObject* o = NewObjectRecord(kind, spec);
  if (!o) {
    ReleaseCreationInputs(initData, creationArgument, &parents, &values, label);
    return nullptr;
  }
  bool linked = LinkToParents(o, parents);
  parents = 0;  // the object's now, or freed by LinkToParents
  if (!linked) {
    ReleaseObjectHandle(o->handle);
    RecordPoolFree(o);
    ReleaseCreationInputs(initData, creationArgument, &parents, &values, label);
    return nullptr;
  }
  o->values = values;
  SketchObject* first = FirstParent(o);
  if (code != kCodeIndependent && code != kCodeDerivative) {
    o->type = TypeOfRow(row->type, first);
    if (ListCount(o->parents) == 0) o->constructionCode = kCodeIndependent;
  }

  // The appearance style and the rest of the label block are zero already
  // (the record is zero-filled); the kind's default style goes in.
  if (k->textCategory != kTextNone) ApplyDefaultStyle(o);
  if (label) {
    // The given label's fields but the appearance style, its extra word and
    // the measured placement, which stay as the record has them; the record
    // owns the heap text now.
    LabelBlock kept = o->label;
    o->label = *label;
    o->label.style = kept.style;
    o->label.styleExtra = kept.styleExtra;
    o->label.positionX = kept.positionX;
    o->label.positionY = kept.positionY;
    o->label.width = kept.width;
    o->label.height = kept.height;
  }
  // The first automatic label comes before the kind's own initialisation, so
  // that a kind which names its objects (an axis is "x" or "y") keeps its name.
  if (!label) layers::InitObjectLabel(o);
  if (initData && !initData(o, creationArgument)) {
    DeleteObject(o, false, true);
    return nullptr;
  }
  if (insert) InsertInOrder(o, NotLinked());
  return recordUndo ? RecordCreationUndo(o, insert, *status) : o;
}

SketchObject* CreateObjectByCode(int32_t code, void* creationArgument, HandleList parents, HandleList values,
                                 bool insert, bool recordUndo, int32_t* status) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  Sketch* page = CurrentPage();
  int32_t kind = row ? KindOfRow(row, parents) : -1;
  const ObjectKind* k = GetObjectKind(kind);
  if (!row || !k || !page) {
    if (status) *status = kCreationNew;
    ReleaseCreationInputs(k ? k->initData : nullptr, creationArgument, &parents, &values, nullptr);
    return nullptr;
  }
  CreationSpec spec{};
  spec.constructionCode = code;
  spec.kind = kind;
  spec.trace = 0;
  spec.hidden = kShown;
  SketchObject* first = ObjectAt(parents, 0);
  if ((row->flags & kCcStyleFromFirstParent) && first && !IsNotLinked(first)) {
    spec.lineStyle = first->lineStyle;
    spec.colour = first->colour;
  } else {
    spec.lineStyle = k->hasLineStyle ? g_prefs.defaultLineStyle : kLineNormal;
    int32_t c = k->colourClass;
    spec.colour = c >= 0 && c < kDefaultColourCount ? static_cast<int32_t>(page->prefs.colours.colours[c]) : 0;
  }
  spec.type = code == kCodeDerivative ? 59 : 4;
  return CreateObject(&spec, creationArgument, parents, values, nullptr, insert, recordUndo, status, true);
}

SketchObject* CreateObjectNoUndo(const CreationSpec* spec, void* creationArgument, HandleList parents,
                                 HandleList values, const LabelBlock* label, int32_t* status, bool allowReuse) {
  return CreateObject(spec, creationArgument, parents, values, label, true, false, status, allowReuse);
}

bool LinkToParents(SketchObject* object, HandleList parents) {
  Sketch* page = CurrentPage();
  if (page) ++page->structureCounter;
  object->parents = 0;
  uint32_t n = ListCount(parents);
  if (n == 0) {
    ListFree(&parents);
    return true;
  }
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = ObjectAt(parents, static_cast<uint16_t>(i));
    if (!p || IsNotLinked(p) || !ListAppendObject(&p->children, object)) {
      // A parent that names no object is refused like a memory failure.
      UnlinkFirstParents(object, parents, i);
      ListFree(&parents);
      return false;
    }
  }
  object->parents = parents;
  return true;
}

void UnlinkFromParents(SketchObject* object) {
  Sketch* page = CurrentPage();
  if (page) ++page->structureCounter;
  uint32_t n = ListCount(object->parents);
  for (uint32_t i = 0; i < n; ++i) {
    SketchObject* p = ObjectAt(object->parents, static_cast<uint16_t>(i));
    if (!p || IsNotLinked(p)) continue;
    // The last child moves into the hole. Children are mostly taken out
    // newest first, so the search starts at the end.
    auto items = ListSpan(p->children);
    for (size_t j = items.size(); j-- > 0;) {
      if (items[j] == object->handle) {
        items[j] = items[items.size() - 1];
        ListSetCount(p->children, static_cast<uint32_t>(items.size() - 1));
        break;
      }
    }
  }
}

void ApplyDefaultStyle(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || kind->textCategory < 0 || kind->textCategory >= kTextCategoryCount) return;
  object->label.style = g_prefs.defaultStyles[kind->textCategory];
  if (kind->textCategory != kTextCaption && kind->textCategory != kTextValue) return;
  Sketch* page = CurrentPage();
  if (page && kind->colourClass >= 0 && kind->colourClass < kDefaultColourCount) {
    ColorToTriple(page->prefs.colours.colours[kind->colourClass], &object->label.style);
  }
  if (kind->textObjectOps && kind->textObjectOps->styleAddress) {
    if (TextStyle* own = kind->textObjectOps->styleAddress(object)) *own = object->label.style;
  }
}

namespace {

void AppendObjects(uint32_t** cursor, uint32_t type, std::span<SketchObject* const> objects) {
  if (objects.empty()) return;
  AppendUndoWord(cursor, type, static_cast<uint32_t>(4 * objects.size()));
  for (SketchObject* o : objects) *(*cursor)++ = o->handle;
}

}  // namespace

bool RecordCreationStep(const UndoSpec& spec, std::span<SketchObject* const> created,
                        std::span<SketchObject* const> shown) {
  Sketch* page = CurrentPage();
  uint32_t selected = SelectionCount();
  uint32_t entries = (created.empty() ? 0 : 1) + (shown.empty() ? 0 : 1) + (selected ? 1 : 0);
  uint32_t payload = static_cast<uint32_t>(4 * (created.size() + shown.size() + selected));
  uint32_t* cursor = nullptr;
  UndoRecord* record = page ? NewUndoRecord(&spec, entries, payload, &cursor) : nullptr;
  if (!record) {
    for (size_t i = created.size(); i-- > 0;) DeleteCreatedObject(0, nullptr, created[i], kCreationNew);
    for (SketchObject* o : shown) DeleteCreatedObject(0, nullptr, o, kCreationReused | kCreationReshown);
    return false;
  }
  AppendObjects(&cursor, kUndoEntryCreated, created);
  AppendObjects(&cursor, kUndoEntryShown, shown);
  if (selected) {
    AppendUndoWord(&cursor, kUndoEntrySelectionBefore, 4 * selected);
    uint32_t* end = cursor + selected;
    for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) *--end = o->handle;
    cursor += selected;
  }
  LinkUndoRecord(record, false);
  return true;
}

SketchObject* RecordCreationUndo(SketchObject* object, bool /*inserted*/, int32_t status) {
  bool reshown = (status & kCreationReshown) != 0;
  if ((status & kCreationReused) && !reshown) return object;
  UndoSpec spec{};
  spec.actionCode = reshown ? kUndoActionShow : kUndoActionConstruct;
  spec.typeWord = static_cast<int16_t>(2 * object->type - 2);
  SketchObject* const one[1] = {object};
  std::span<SketchObject* const> none;
  return RecordCreationStep(spec, reshown ? none : one, reshown ? one : none) ? object : nullptr;
}

void DeleteCreatedObject(int32_t index, void* userData, SketchObject* object, int32_t status) {
  if (!object) return;
  if (status == kCreationNew) {
    if (IsSelected(object)) DeselectObject(object);
    DeleteObject(object, true, true);
  } else if (status & kCreationReshown) {
    SetObjectHidden(object, kHiddenByUser, false);
  }
}
