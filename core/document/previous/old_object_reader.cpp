// Reading one old object record: the record, its payload, its parents, the
// construction fixes, the transformation parameters, the object made
// without undo and what the record says of its label, colour and style
// (see core/document/previous/old_document.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/document/previous/old_document.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/model/type_hierarchy.h"
#include "core/services/colour_values.h"
#include "core/storage/record_header.h"

namespace {

constexpr int32_t kTypeMeasurement = 18, kTypeAnalytic = 21, kTypePoint = 4, kTypeCaption = 19, kTypeValue = 28;
constexpr uint16_t kNoParent = 0xFFFF;
constexpr int32_t kLastCode = 92;
constexpr int32_t kOldPointKind = 1;

/* Reads the record into its native layout: a swapped record is remapped and then swapped. */
ResultCode ReadRecord(OldDocumentRead* file, uint8_t record[kOldRecordBytes]) {
  if (!file->swapped) return StreamRead(file->stream, record, kOldRecordBytes);
  uint8_t stored[kOldSwappedRecordBytes];
  ResultCode r = StreamRead(file->stream, stored, sizeof stored);
  if (r != kResultOk) return r;
  RemapRecord(kOldRecordRemap, stored, {record, kOldRecordBytes}, nullptr);
  SwapFields(kOldRecordSwap, record, kOldRecordBytes);
  return kResultOk;
}

bool IsMeasurementType(int32_t type) {
  return type != kOldGenericType && (TypeIsA(type, kTypeMeasurement) || TypeIsA(type, kTypeAnalytic));
}

/*
** The creation record of steps 1 and 2: false when the kind, construction,
** type or trace is out of its table (the list then ends with 9).
*/
bool MakeCreationRecord(OldObjectRead* read) {
  const uint8_t* rec = read->record;
  OldConstruction construction;
  int32_t kind = 0, type = 0, trace = 0;
  if (!OldKindToKind(rec[kOldRecordKind], &kind) || !OldConstructionToCode(rec[kOldRecordConstruction], &construction) ||
      !OldTypeToType(LoadLE16(rec + kOldRecordType), &type) || !OldTraceToTrace(rec[kOldRecordTrace], &trace)) {
    return false;
  }
  CreationSpec& spec = read->spec;
  spec.constructionCode = construction.code;
  read->parentOrder = construction.parentOrder;
  spec.trace = trace;
  spec.hidden = rec[kOldRecordHidden] != 0 ? kHiddenByUser : kShown;
  spec.type = type;
  spec.kind = IsMeasurementType(type) ? int32_t{kKindMeasurement} : kind;
  const ObjectKind* k = GetObjectKind(spec.kind);
  // A kind that draws no lines counts its line-style byte as 0.
  spec.lineStyle = OldLineStyle(k && k->hasLineStyle ? rec[kOldRecordLineStyle] : 0);
  return true;
}

/* The type a free object takes: its stored type when it fits the kind, else the kind's own. */
int32_t FreeObjectType(int32_t kind, int32_t type) {
  switch (kind) {
    case kKindPoint: return TypeIsA(type, kTypePoint) ? type : kTypePoint;
    case kKindCaption: return TypeIsA(type, kTypeCaption) ? type : kTypeCaption;
    case kKindCalculation: return TypeIsA(type, kTypeValue) ? type : kTypeValue;
    default: return type;
  }
}

/* Frees what a read holds: a creation argument no object took (through its kind's init), the reader's state, the lists. */
void Release(OldObjectRead* read, const OldPayloadReader* reader) {
  if (read->argument) {
    const ObjectKind* kind = GetObjectKind(read->spec.kind);
    if (kind && kind->initData) kind->initData(nullptr, read->argument);
    read->argument = nullptr;
  }
  if (reader && reader->release) reader->release(read);
  ListFree(&read->parents);
  ListFree(&read->values);
}

/*
** Step 4's parents: parent count u16 indexes (0xFFFF none) after the
** payload. An index beyond the objects is 35; one whose object was not made
** (or not read yet) makes the object unknown (9), the rest being read all
** the same. The list is built in the construction's parent order.
*/
ResultCode ReadParents(OldObjectRead* read) {
  const uint16_t count = LoadLE16(read->record + kOldRecordParentCount);
  if (count == 0) return kResultOk;
  if (uint32_t{count} * 2 > OldBytesLeft(read)) return kResultEndOfData;
  auto* stored = static_cast<uint8_t*>(EngineAlloc(size_t{count} * 2, 0));
  auto* handles = static_cast<uint32_t*>(EngineAlloc(sizeof(uint32_t) * (size_t{count} * 2 + 1), 0));
  if (!stored || !handles) {
    EngineFree(stored);
    EngineFree(handles);
    return kResultOutOfMemory;
  }
  ResultCode result = StreamRead(read->file->stream, stored, uint32_t{count} * 2);
  size_t n = 0;
  for (uint32_t i = 0; i < count && result == kResultOk; ++i) {
    uint8_t* at = stored + 2 * i;
    if (read->file->swapped) std::swap(at[0], at[1]);
    const uint16_t index = LoadLE16(at);
    if (index == kNoParent) continue;
    if (index > read->file->objectCount) {
      result = kResultDamaged;
      break;
    }
    SketchObject* parent = index < static_cast<uint32_t>(read->index) ? OldObjectAt(read, index) : nullptr;
    if (!parent) {
      result = kResultUnknownObjects;  // every index has been read already: the stream is past them
      break;
    }
    handles[n++] = parent->handle;
  }
  EngineFree(stored);
  if (result == kResultOk && n > 0) {
    uint32_t* ordered = handles + count;  // room for count + 1 entries after the first count
    const size_t m = ReorderOldParents(read->parentOrder, {handles, n}, {ordered, n + 1});
    if (ListAlloc(static_cast<uint32_t>(m), static_cast<uint32_t>(m), &read->parents)) {
      std::copy(ordered, ordered + m, ListItems(read->parents));
    } else {
      result = kResultOutOfMemory;
    }
  }
  EngineFree(handles);
  return result;
}

/* Whether the object descends, along principal parents, from the ancestor. */
bool DescendsAlongPrincipals(const SketchObject* object, const SketchObject* ancestor) {
  for (uint32_t steps = 0; object && steps <= kOldObjectLimit; ++steps) {
    if (object == ancestor) return true;
    const ConstructionCodeRow* row = GetConstructionCodeRow(object->constructionCode);
    if (!row || row->principalParent < 0 || static_cast<uint32_t>(row->principalParent) >= ListCount(object->parents)) {
      return false;
    }
    object = ObjectAt(object->parents, static_cast<uint16_t>(row->principalParent));
  }
  return false;
}

/* A value list of doubles, two words each; false when memory is short. */
bool MakeDoubleList(std::initializer_list<double> values, HandleList* list) {
  const auto words = static_cast<uint32_t>(2 * values.size());
  if (!ListAlloc(words, words, list)) return false;
  uint32_t* at = ListItems(*list);
  for (double v : values) {
    std::memcpy(at, &v, sizeof v);
    at += 2;
  }
  return true;
}

/*
** The construction fixes of step 4, with the parents in their new order:
** 11 and 12 exchanged for an intersection on the file's vertical axis (or
** on what follows it), 81 made 82 on a point, the unit length of 56 and the
** stored values of 71 and 72. A code above 92 is unknown.
*/
ResultCode FixConstruction(OldObjectRead* read) {
  CreationSpec& spec = read->spec;
  int32_t& code = spec.constructionCode;
  if (code > kLastCode) return kResultUnknownObjects;
  SketchObject* first = read->parents ? ObjectAt(read->parents, 0) : nullptr;
  if ((code == kCodeIntersectStraightCircle1 || code == kCodeIntersectStraightCircle2) && read->file->system &&
      DescendsAlongPrincipals(first, read->file->systemAxes[1])) {
    code = code == kCodeIntersectStraightCircle1 ? kCodeIntersectStraightCircle2 : kCodeIntersectStraightCircle1;
  }
  if (code == kCodeArcOnCircle && first && first->kind == kKindPoint) code = kCodeArcByCentre;
  bool ok = true;
  if (code == kCodeUnitPointX && !read->values) {
    ok = MakeDoubleList({OldUnitLength(PixelsPerUnit(read->file->page->prefs.distanceUnit))}, &read->values);
  }
  if ((code == kCodePlotStoredRectangular || code == kCodePlotStoredPolar) && !read->values) {
    const double first = LoadOldF32(read->record + kOldRecordFirstValue);
    const double second = LoadOldF32(read->record + kOldRecordSecondValue);
    ok = MakeDoubleList({first, second}, &read->values);
  }
  return ok ? kResultOk : kResultOutOfMemory;
}

/* The kind the creation gives the object: the row's, the image kind of the first parent's, or the record's for 0. */
int32_t KindOfCreation(const OldObjectRead* read) {
  const int32_t code = read->spec.constructionCode;
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  if (!row) return -1;
  if (code == kCodeIndependent) return read->spec.kind;
  if (row->kind != kKindImageOfFirstParent) return row->kind;
  const SketchObject* first = read->parents ? ObjectAt(read->parents, 0) : nullptr;
  const ObjectKind* kind = first ? GetObjectKind(first->kind) : nullptr;
  return kind ? kind->imageKind : -1;
}

/* Step 5: a transformation's fixed parameters from the two stored values. */
ResultCode TransformParameters(OldObjectRead* read) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(read->spec.constructionCode);
  if (!row || row->transformVariant == kNotTransform || read->values) return kResultOk;
  auto convert = OldFormats().transformValues;
  if (!convert) return kResultOk;
  const double first = LoadOldF32(read->record + kOldRecordFirstValue);
  const double second = LoadOldF32(read->record + kOldRecordSecondValue);
  return convert(read->spec.constructionCode, first, second, read->file->pixelsPerInch, &read->values);
}

/* The colour of the record: the palette's, and a black point that is not traced the page's colour of points. */
ColorRef RecordColour(const OldObjectRead* read) {
  const int32_t index = read->record[kOldRecordColour];
  if (read->record[kOldRecordKind] == kOldPointKind && index == 0 && read->spec.trace == 0) {
    return read->file->page->prefs.colours.colours[kColourPoints];
  }
  return OldPaletteColour(index);
}

/* Step 7: label, colour, style, label position, a point's position, the frame, the text, the recompute. */
void FinishObject(OldObjectRead* read, SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  const bool shown = read->record[kOldRecordLabelShown] != 0;
  std::string_view label = read->labelFromPayload ? std::string_view(read->label) : OldRecordLabel(read);
  if ((shown || !label.empty()) && OldFormats().setLabel) OldFormats().setLabel(object, label, shown);
  if (object->label.shown && kind->labelFollowsGeometry && !kind->labelFollowsGeometry(object)) {
    object->label.shown = 0;
  }
  object->colour = static_cast<int32_t>(RecordColour(read));
  TextStyle style = OldRecordStyle(read);
  if (kind->textCategory == kTextCaption || kind->textCategory == kTextValue) {
    ColorToTriple(static_cast<ColorRef>(object->colour), &style);
  }
  if (kind->textObjectOps && kind->textObjectOps->setStyle) {
    kind->textObjectOps->setStyle(object, &style);
  } else {
    CopyTextStyle(&object->label.style, style);
  }
  if (read->hasLabelOffset) {
    object->label.offsetX = read->labelOffsetX;
    object->label.offsetY = read->labelOffsetY;
  }
  if (read->hasLabelParameter) object->label.anchorParameter = read->labelParameter;
  if (read->hasPosition) layers::SetPointValue(object, read->position.x, read->position.y, 1, nullptr, 0);
  if (read->placeFrame) {
    const PointD at = OldRecordPosition(read);
    const auto x = static_cast<int16_t>(std::clamp<double>(at.x, INT16_MIN, INT16_MAX));
    const auto y = static_cast<int16_t>(std::clamp<double>(at.y, INT16_MIN, INT16_MAX));
    object->bounds = {x, y, x, y};
  }
  if ((read->placeFrame || read->file->swapped) && kind->refreshTextMetrics) kind->refreshTextMetrics(object);
  RecomputeObject(object, nullptr, false);
  if (object->label.shown) layers::PlaceLabel(object);
}

/* Enters the object (or none) at the index. */
ResultCode Enter(OldDocumentRead* file, int32_t index, SketchObject* object) {
  auto* slot = ChunkedArrayAtT<SketchObject*>(file->indexes, index);
  if (!slot) return kResultOutOfMemory;
  *slot = object;
  return kResultOk;
}

}  // namespace

ResultCode ReadOldObject(OldDocumentRead* file, int32_t index, bool* endsList) {
  *endsList = false;
  OldObjectRead read{};
  read.file = file;
  read.index = index;
  ResultCode r = ReadRecord(file, read.record);
  if (r != kResultOk) return r;
  if (read.record[kOldRecordKind] == kOldEmptySlot) {
    *endsList = true;
    return kResultOk;
  }
  if (!MakeCreationRecord(&read)) {
    *endsList = true;
    return kResultUnknownObjects;
  }

  // Steps 3 and 4: the payload, then the parents; 9 leaves the object out once both are passed.
  const int32_t payloadKind = read.spec.kind;
  const OldPayloadReader* reader =
      payloadKind >= 0 && payloadKind < kObjectKindCount ? &OldFormats().payloads[payloadKind] : nullptr;
  if (reader && !reader->read) reader = nullptr;
  // Without a reader the payload is skipped, which always leaves the object out (9) or fails.
  ResultCode result = reader ? reader->read(&read) : SkipOldPayload(&read);
  if (IsFatalError(result)) {
    Release(&read, reader);
    return result;
  }
  if (MergeError(&result, ReadParents(&read))) {
    Release(&read, reader);
    return result;
  }
  auto leaveOut = [&](ResultCode code) {
    Release(&read, reader);
    if (IsFatalError(code)) return code;
    ResultCode entered = Enter(file, index, nullptr);
    return entered != kResultOk ? entered : kResultUnknownObjects;
  };
  if (result == kResultUnknownObjects) return leaveOut(result);

  if (read.parents) {
    if (read.spec.constructionCode == kCodeIndependent) return leaveOut(kResultUnknownObjects);
    if (ResultCode fixed = FixConstruction(&read); fixed != kResultOk) return leaveOut(fixed);
  }
  if (reader && reader->finish && MergeError(&result, reader->finish(&read))) return leaveOut(result);
  if (result == kResultUnknownObjects) return leaveOut(result);
  if (!read.parents && !read.made && !read.noObject && read.spec.constructionCode != kCodeIndependent) {
    return leaveOut(kResultUnknownObjects);  // a construction without its parents
  }
  if (read.noObject) {
    Release(&read, reader);
    ResultCode entered = Enter(file, index, read.entered);
    return entered != kResultOk ? entered : result;
  }

  SketchObject* object = read.made;
  if (!object) {
    if (read.spec.constructionCode == kCodeIndependent) {
      read.spec.type = FreeObjectType(read.spec.kind, read.spec.type);
      if (read.spec.kind != kKindPoint && read.spec.kind != kKindCaption && read.spec.kind != kKindCalculation) {
        return leaveOut(kResultUnknownObjects);  // nothing else stands free
      }
    }
    if (KindOfCreation(&read) != read.spec.kind) return leaveOut(kResultUnknownObjects);
    if (MergeError(&result, TransformParameters(&read))) return leaveOut(result);
    if (result == kResultUnknownObjects) return leaveOut(result);
    int32_t status = 0;
    HandleList parents = read.parents, values = read.values;
    void* argument = read.argument;
    read.parents = read.values = 0;
    read.argument = nullptr;
    object = CreateObjectNoUndo(&read.spec, argument, parents, values, nullptr, &status, false);
    if (!object) {
      Release(&read, reader);
      return kResultOutOfMemory;
    }
  }
  if (reader && reader->made) reader->made(&read, object);
  Release(&read, reader);
  FinishObject(&read, object);
  MergeError(&result, Enter(file, index, object));
  return result;
}
