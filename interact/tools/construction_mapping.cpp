#include "interact/tools/construction_mapping.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "interact/targets/pointer_targets.h"
#include "interact/tools/stored_construction.h"
#include "kinds/paths/path_table.h"
#include "kinds/pictures/pictures.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr size_t kMaxLabelTemplateBytes = 255;
constexpr int32_t kFreePointType = 10;
constexpr int32_t kPlaceholderPointType = 4;
constexpr int32_t kMeasurementType = 28;

bool DrawnFromPoints(int32_t type) {
  const TypeRow* row = GetTypeRow(type);
  return row && row->givenClass >= kGivenSegment && row->givenClass <= kGivenCircle;
}

/* The object mapped to a stored object, or null when it is not in the construction or not mapped yet. */
MapEntry* EntryOf(ConstructionMapping* m, const SketchObject* stored) {
  int32_t i = stored ? stored->scriptIndex : -1;
  return i >= 0 && i < m->objectCount ? &m->map[i] : nullptr;
}

/* A label block copy that owns its own heap text; false when memory is short. */
bool CopyLabelFields(const LabelBlock& from, LabelBlock* to) {
  *to = from;
  to->textPooled = 0;  // the copy's text, if any, is an EngineAlloc block
  if (from.heapLength <= 0 || !from.heapText) {
    to->heapText = nullptr;
    to->heapLength = 0;
    return true;
  }
  to->heapText = static_cast<char*>(EngineAlloc(static_cast<size_t>(from.heapLength) + 1, kAllocZeroFill));
  if (!to->heapText) return false;
  std::memcpy(to->heapText, from.heapText, static_cast<size_t>(from.heapLength));
  return true;
}

using StreamFn = ResultCode (*)(TransferContext*);

// A stream of a stored object laid out as a memory image.
struct StreamImage {
  StreamImage() = default;
  StreamImage(const StreamImage&) = delete;
  StreamImage& operator=(const StreamImage&) = delete;
  ~StreamImage() { EngineFree(bytes); }
  uint8_t* bytes = nullptr;
  int32_t length = 0;
};

/*
** Measures and saves the stored object's stream with the source page
** current. A stream that answers no length leaves the image empty (nothing
** to move).
*/
ResultCode SaveStreamImage(Sketch* source, SketchObject* stored, StreamFn stream, StreamImage* image) {
  ScopedCurrentPage from(source);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(stored);
  measure.target = ImageEnd(nullptr);
  if (stream(&measure) != kResultOk || measure.target.length <= 0) return kResultOk;
  image->length = measure.target.length;
  image->bytes = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(image->length), kAllocZeroFill));
  if (!image->bytes) return kResultOutOfMemory;
  TransferContext save;
  save.source = LiveEnd(stored);
  save.target = ImageEnd(image->bytes, image->length);
  return stream(&save);
}

/* Reads the image into the live end with the current page (the target's). */
ResultCode ReadStreamImage(const StreamImage& image, const TransferEnd& target, StreamFn stream) {
  TransferContext read;
  read.source = ImageEnd(image.bytes, image.length);
  read.target = target;
  return stream(&read);
}

/*
** Moves a stream of the kind (geometry or kind data) from the stored object
** into the new one through a memory image: measured and saved with the
** source page current, read into the new object with the target current.
*/
ResultCode CopyThroughStream(Sketch* source, SketchObject* stored, SketchObject* made, StreamFn stream) {
  if (!stream) return kResultOk;
  StreamImage image;
  ResultCode r = SaveStreamImage(source, stored, stream, &image);
  if (!IsFatalError(r) && image.bytes) r = ReadStreamImage(image, LiveEnd(made), stream);
  return IsFatalError(r) ? r : kResultOk;
}

/*
** Calculations and measurements read their kind data into the record their
** creation takes (the definition, the precision and the name), not into the
** object; every other kind's kind data is read into the object once it is
** made.
*/
bool KindDataIsCreationRecord(int32_t kind) { return kind == kKindCalculation || kind == kKindMeasurement; }

// The creation record such a kind is made with. What it owns goes to the
// creation once given (Give); a record never given is released by its kind.
struct CreationRecord {
  explicit CreationRecord(const ObjectKind* kind) : kind(kind) {}
  CreationRecord(const CreationRecord&) = delete;
  CreationRecord& operator=(const CreationRecord&) = delete;
  ~CreationRecord() {
    if (bytes && !given && kind->initData) kind->initData(nullptr, bytes);
    EngineFree(bytes);
  }
  void* Give() {
    given = true;
    return bytes;
  }
  const ObjectKind* kind;
  void* bytes = nullptr;
  bool given = false;
};

/*
** Reads the stored object's kind data into a new creation record of the room
** the kind measures for a live target; no record when the stream has nothing
** to move.
*/
ResultCode ReadCreationRecord(Sketch* source, SketchObject* stored, StreamFn stream, CreationRecord* record) {
  StreamImage image;
  ResultCode r = SaveStreamImage(source, stored, stream, &image);
  if (IsFatalError(r)) return r;
  if (!image.bytes) return kResultOk;
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = ImageEnd(image.bytes, image.length);
  measure.target = LiveEnd(nullptr, kAddressDetached);
  r = stream(&measure);
  if (IsFatalError(r) || measure.target.length <= 0) return IsFatalError(r) ? r : kResultDamaged;
  record->bytes = EngineAlloc(static_cast<size_t>(measure.target.length), kAllocZeroFill);
  if (!record->bytes) return kResultOutOfMemory;
  r = ReadStreamImage(image, LiveEnd(record->bytes, kAddressDetached), stream);
  return IsFatalError(r) ? r : kResultOk;
}

// What an instantiation reads from the stored object in its own page.
struct StoredInputs {
  WorkArray<SketchObject*, 8> parents;  // the mapped objects
  WorkArray<uint32_t, 8> values;
  bool firstParentReversed = false;
  int32_t principalFlags = 0;
};

/* Reads the mapped parents and the item list with the source page current; 202 for a parent not mapped. */
ResultCode ReadStoredInputs(ConstructionMapping* m, SketchObject* stored, bool copyValues, StoredInputs* in) {
  ScopedCurrentPage from(m->source);
  const ConstructionCodeRow* row = GetConstructionCodeRow(stored->constructionCode);
  uint32_t n = ListCount(stored->parents);
  for (uint32_t i = 0; i < n; ++i) {
    MapEntry* entry = EntryOf(m, ObjectAt(stored->parents, static_cast<uint16_t>(i)));
    if (!entry || !entry->object) return kResultNotDistinct;
    if (!in->parents.Push(entry->object)) return kResultOutOfMemory;
    if (i == 0) in->firstParentReversed = (entry->flags & kMapReversed) != 0;
    if (row && static_cast<int32_t>(i) == row->principalParent) in->principalFlags = entry->flags;
  }
  if (!copyValues) return kResultOk;
  uint32_t count = 0;
  const uint32_t* items = ListItemsAndCount(stored->values, &count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!in->values.Push(items[i])) return kResultOutOfMemory;
  }
  return kResultOk;
}

/* A list of the current pool holding the items; false when memory is short (nothing is left). */
bool MakeList(const uint32_t* items, size_t count, HandleList* out) {
  *out = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!ListAppend(out, items[i])) {
      ListFree(out);
      return false;
    }
  }
  return true;
}

bool RememberCreated(ConstructionMapping* m, SketchObject* object) {
  if (m->createdCount == m->createdCapacity) {
    int32_t grown = m->createdCapacity ? 2 * m->createdCapacity : 8;
    if (!EngineReallocT(&m->created, sizeof(SketchObject*) * static_cast<size_t>(grown), true)) return false;
    m->createdCapacity = grown;
  }
  m->created[m->createdCount++] = object;
  return true;
}

// The label of the n-th given or of script index n - 1, for a label template.
struct TemplateSource {
  ConstructionMapping* mapping;
};

std::string_view MappedLabel(int32_t n, const void* data) {
  const auto* source = static_cast<const TemplateSource*>(data);
  ConstructionMapping* m = source->mapping;
  SketchObject* target = nullptr;
  if (n >= 1 && n <= m->givenCount && m->source && m->source->givensMap) {
    SketchObject* given = ObjectFromHandle(m->source->givensMap[n - 1].object);
    if (MapEntry* e = EntryOf(m, given)) target = e->object;
  } else if (n >= 1 && n <= m->objectCount) {
    target = m->map[n - 1].object;
  }
  return target ? LabelText(target) : std::string_view();
}

/*
** The stored object's label goes with the copy when it is matched by its
** label, or when geometry is copied and the user gave it.
*/
bool LabelGoesAlong(const SketchObject* stored, bool copyGeometry) {
  return (stored->label.flags & kLabelAutoMatch) || (copyGeometry && stored->label.origin == kLabelTyped);
}

/* Labels shown by the page's settings: a new point where new points are labelled, a shown label placed by its geometry. */
void ShowLabelsOfCopy(SketchObject* made, const SketchObject* stored) {
  const ObjectKind* kind = GetObjectKind(made->kind);
  if (made->kind == kKindPoint) targets::AutoShowPointLabel(made);
  if (stored->label.shown && kind && kind->labelFollowsGeometry && !made->label.shown) {
    made->label.shown = 1;
    PlaceLabel(made);
  }
}

/*
** Creates the object of a stored one; asFree makes it a free object of its
** kind (the stored given of a copy), its parents left behind.
*/
ResultCode Instantiate(ConstructionMapping* m, SketchObject* stored, bool asFree, SketchObject** out) {
  *out = nullptr;
  Sketch* page = CurrentPage();
  MapEntry* entry = EntryOf(m, stored);
  const ObjectKind* kind = GetObjectKind(stored->kind);
  if (!page || !entry || !kind || !GetConstructionCodeRow(stored->constructionCode)) return kResultDamaged;
  int32_t context = page->creationContext;
  bool copyGeometry = context == kCreateCopyingForClipboard || context == kCreatePasting;
  CreationSpec spec{stored->constructionCode, stored->trace, stored->hidden, stored->kind,
                    stored->lineStyle,        stored->type,  stored->colour};
  StoredInputs in;
  bool pathPoint = spec.constructionCode == kCodePointOnPath && !asFree;
  bool keepValues = !asFree && !(pathPoint && (context == kCreateDefiningTool || context == kCreateApplyingTool));
  if (asFree) {
    spec.constructionCode = kCodeIndependent;
    if (spec.kind == kKindPoint) spec.type = kFreePointType;
  } else if (ResultCode r = ReadStoredInputs(m, stored, keepValues, &in)) {
    return r;
  }
  if (in.firstParentReversed) {
    if (spec.constructionCode == kCodeIntersectStraightCircle1) {
      spec.constructionCode = kCodeIntersectStraightCircle2;
    } else if (spec.constructionCode == kCodeIntersectStraightCircle2) {
      spec.constructionCode = kCodeIntersectStraightCircle1;
    }
  }
  int32_t parentCount = static_cast<int32_t>(in.parents.Size());
  if (!asFree && !CheckParentDistinctness(spec.constructionCode, in.parents.Data(), parentCount)) {
    return kResultNotDistinct;
  }
  if (pathPoint && context == kCreateApplyingTool) {
    // An empty parameter of the path's stored size: the point is placed once its path exists.
    const PathRow* path = parentCount ? PathRowOf(in.parents[0]) : nullptr;
    for (int32_t i = 0; path && i < path->parameterWords; ++i) {
      if (!in.values.Push(0)) return kResultOutOfMemory;
    }
  }
  CreationRecord record(kind);
  const bool recordKind = KindDataIsCreationRecord(spec.kind) && kind->streamKindData;
  if (recordKind) {
    if (ResultCode r = ReadCreationRecord(m->source, stored, kind->streamKindData, &record)) return r;
  }
  HandleList parents = 0, values = 0;
  for (int32_t i = 0; i < parentCount; ++i) {
    if (!ListAppendObject(&parents, in.parents[i])) {
      ListFree(&parents);
      return kResultOutOfMemory;
    }
  }
  if (!MakeList(in.values.Data(), in.values.Size(), &values)) {
    ListFree(&parents);
    return kResultOutOfMemory;
  }
  LabelBlock label;
  bool withLabel = LabelGoesAlong(stored, copyGeometry);
  if (withLabel && !CopyLabelFields(stored->label, &label)) {
    ListFree(&parents);
    ListFree(&values);
    return kResultOutOfMemory;
  }
  int32_t status = 0;
  SketchObject* made = CreateObjectNoUndo(&spec, record.Give(), parents, values, withLabel ? &label : nullptr,
                                          &status, context != kCreateDefiningTool);
  if (!made) return kResultOutOfMemory;
  if (status == kCreationNew) {
    made->selectable = stored->selectable;
    ResultCode r = recordKind ? kResultOk : CopyThroughStream(m->source, stored, made, kind->streamKindData);
    if (!r && made->kind == kKindPicture) {
      const ResultCode copied = CopyPictureData(made, stored);
      r = copied == kResultEndOfData ? kResultOk : copied;  // a lost image is a notice; no memory, fatal
    }
    if (!r && context == kCreateApplyingTool) {
      std::string_view text = LabelText(stored);
      if (!text.empty() && text[0] == '=') {
        char filled[kMaxLabelTemplateBytes + 1];
        TemplateSource source{m};
        size_t n = ExpandLabelTemplate(text.substr(1), MappedLabel, &source, filled, sizeof filled);
        r = StoreLabelText(made, std::string_view(filled, n));
        made->label.origin = kLabelTyped;
      }
    }
    if (!r && copyGeometry) {
      made->label.style = stored->label.style;
      made->defined = stored->defined;
      r = CopyThroughStream(m->source, stored, made, kind->streamGeometry);
    }
    if (IsFatalError(r)) {
      DeleteObject(made, true, true);
      return r;
    }
    if (spec.constructionCode == kCodeDerivative && !copyGeometry && m->keepsCreated && !RememberCreated(m, made)) {
      DeleteObject(made, true, true);
      return kResultOutOfMemory;
    }
    ShowLabelsOfCopy(made, stored);
  }
  entry->object = made;
  entry->flags = static_cast<uint16_t>((status & (kMapExisting | kMapShown | kMapReversed)) |
                                       (in.principalFlags & kMapReversed));
  *out = made;
  return kResultOk;
}

/* An undefined stand-in for a given of a tool: a free point, or a calculation for a value. */
ResultCode NewPlaceholder(ConstructionMapping* m, SketchObject* stored, SketchObject** out) {
  *out = nullptr;
  MapEntry* entry = EntryOf(m, stored);
  if (!entry) return kResultDamaged;
  bool value = TypeIsA(stored->type, kMeasurementType);
  CreationSpec spec{kCodeIndependent, 0, kShown, value ? kKindCalculation : kKindPoint, kLineNormal,
                    value ? stored->type : kPlaceholderPointType, stored->colour};
  LabelBlock label;
  bool withLabel = stored->label.origin > kLabelLetter - 1;
  if (withLabel && !CopyLabelFields(stored->label, &label)) return kResultOutOfMemory;
  int32_t status = 0;
  SketchObject* made = CreateObjectNoUndo(&spec, nullptr, 0, 0, withLabel ? &label : nullptr, &status, false);
  if (!made) return kResultOutOfMemory;
  made->defined = 0;
  entry->object = made;
  entry->flags = 0;
  *out = made;
  return kResultOk;
}

}  // namespace

bool BeginMapping(ConstructionMapping* mapping, Sketch* source, bool extra, bool keepCreated) {
  *mapping = {};
  if (!source || !source->toolObjects || source->toolObjectCount <= 0 || source->givenCount < 0 ||
      source->givenCount > source->toolObjectCount || source->toolObjectCount > kMaxMappedObjects) {
    return false;
  }
  int32_t extraSlots = 0;
  for (int32_t i = 0; extra && source->givensMap && i < source->givenCount; ++i) {
    if (DrawnFromPoints(source->givensMap[i].type)) extraSlots += 2;
  }
  if (!BeginDirectMapping(mapping, 0, source->toolObjectCount, extraSlots)) return false;
  mapping->givenCount = source->givenCount;
  for (int32_t i = 0; source->givensMap && i < source->givenCount; ++i) {
    SketchObject* given = ObjectFromHandle(source->givensMap[i].object);
    int32_t index = given ? given->scriptIndex : -1;
    if (index >= 0 && index < mapping->objectCount) mapping->map[index].given = true;
  }
  mapping->source = source;
  mapping->keepsCreated = keepCreated;
  return true;
}

bool BeginDirectMapping(ConstructionMapping* mapping, int32_t givenCount, int32_t objectCount, int32_t extraSlots) {
  *mapping = {};
  int32_t size = objectCount + extraSlots;
  if (objectCount <= 0 || givenCount < 0 || givenCount > objectCount || extraSlots < 0 || size > kMaxMappedObjects) {
    return false;
  }
  mapping->map = static_cast<MapEntry*>(EngineAlloc(sizeof(MapEntry) * static_cast<size_t>(size), kAllocZeroFill));
  if (!mapping->map) return false;
  for (int32_t i = 0; i < size; ++i) {
    mapping->map[i].next = kChainUnordered;
    mapping->map[i].given = i < givenCount;
  }
  mapping->givenCount = givenCount;
  mapping->objectCount = objectCount;
  mapping->mapSize = size;
  return true;
}

/*
** Least form of rebuilding derivatives: derivatives come with the
** calculation kinds, which will rebuild the listed objects here; until then
** the list is only let go.
*/
void EndMapping(ConstructionMapping* mapping, bool rebuildDerivatives) {
  (void)rebuildDerivatives;
  EngineFree(mapping->created);
  EngineFree(mapping->map);
  *mapping = {};
}

ResultCode InstantiateStoredObject(ConstructionMapping* mapping, SketchObject* stored, SketchObject** out) {
  *out = nullptr;
  return stored ? Instantiate(mapping, stored, false, out) : kResultDamaged;
}

ResultCode CreateGivenPlaceholder(ConstructionMapping* mapping, int32_t index, SketchObject** out, bool copy) {
  *out = nullptr;
  Sketch* source = mapping->source;
  if (!source || index < 0 || index >= mapping->objectCount || index >= source->toolObjectCount) {
    return kResultDamaged;
  }
  SketchObject* stored = source->toolObjects[index];
  if (!stored) return kResultDamaged;
  return copy ? Instantiate(mapping, stored, true, out) : NewPlaceholder(mapping, stored, out);
}

void ForgetCreatedObject(ConstructionMapping* mapping, SketchObject* object) {
  for (int32_t i = 0; i < mapping->createdCount; ++i) {
    if (mapping->created[i] != object) continue;
    mapping->created[i] = mapping->created[--mapping->createdCount];
    return;
  }
}

/*
** The number between braces is read with an overflow guard: more than five
** digits, or a value outside 1 to kMaxMappedObjects, gives "?". Output that
** would pass the bound is not written; a brace without its number and
** closing brace stays as it is.
*/
size_t ExpandLabelTemplate(std::string_view text, TemplateLabelFn label, const void* data, char* out, size_t size) {
  if (!out || size == 0) return 0;
  size_t limit = size - 1 < kMaxLabelTemplateBytes ? size - 1 : kMaxLabelTemplateBytes;
  size_t length = 0;
  auto put = [&](std::string_view piece) {
    size_t fit = Utf8FitLength(piece, limit - length);
    std::memcpy(out + length, piece.data(), fit);
    length += fit;
    return fit == piece.size();
  };
  size_t i = 0;
  while (i < text.size() && length < limit) {
    size_t close = text[i] == '{' ? text.find('}', i + 1) : std::string_view::npos;
    std::string_view digits = close != std::string_view::npos ? text.substr(i + 1, close - i - 1) : "";
    bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!number) {
      size_t next = text.find('{', i + 1);
      if (!put(text.substr(i, next == std::string_view::npos ? next : next - i))) break;
      i = next == std::string_view::npos ? text.size() : next;
      continue;
    }
    int32_t n = 0;
    bool inRange = digits.size() <= 5;
    for (char c : digits) {
      if (!inRange) break;
      n = n * 10 + (c - '0');
    }
    inRange = inRange && n >= 1 && n <= kMaxMappedObjects;
    std::string_view found = inRange && label ? label(n, data) : std::string_view();
    if (!put(found.empty() ? std::string_view("?") : found)) break;
    i = close + 1;
  }
  out[length] = '\0';
  return length;
}
