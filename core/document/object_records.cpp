#include "core/document/object_records.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/document/style_table.h"
#include "core/model/construction_codes.h"
#include "core/model/label_text.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/model/type_hierarchy.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"

namespace {

constexpr uint32_t kObjectHeaderBytes = 16;
constexpr uint32_t kHandheldObjectHeaderBytes = 12;
constexpr int32_t kHandheldMaxCode = 74;
constexpr int32_t kHandheldMaxType = 63;
constexpr int32_t kHandheldMaxKind = 11;
constexpr int32_t kMaxHidden = 4;
constexpr int32_t kMaxLineStyle = kLineThick;
constexpr int32_t kPointType = 4;           // the type object creation gives a free point
constexpr int32_t kFreePointStoredType = 10;
constexpr int32_t kMeasurementType = 28;
constexpr int32_t kFirstTextlessCategory = 5;
constexpr uint32_t kMaxParentsChunk = 256 * 1024;
constexpr int32_t kStoredKindCount = 18;   // 2300 + k and 2200 + k exist for k below it

bool Handheld(const LayoutDescriptor& layout) { return layout.version == kHandheldLayoutVersion; }
bool HasObjectEnd(const LayoutDescriptor& layout) { return layout.version > kHandheldLayoutVersion; }

/* The stored type of an object: its type's, but 10 for a free point (of the generic point type in memory). */
int32_t StoredTypeOf(const SketchObject* object) {
  const TypeRow* row = GetTypeRow(object->type);
  if (!row) return -1;
  if (object->constructionCode == kCodeIndependent && object->kind == kKindPoint && object->type == kPointType) {
    return kFreePointStoredType;
  }
  return row->stored;
}

/* The value block's data function: the construction's, else the block as plain bytes. */
ConstructionDataFn ValueBlockMover(int32_t code) {
  const ConstructionOps* ops = GetConstructionOps(code);
  return ops && ops->data ? ops->data : TransferRawValueBlock;
}

bool HasLabelRecord(const SketchObject* object) { return object->label.origin >= kLabelAskedShown; }

/* Whether the object carries a style chunk: text categories 1 to 4, or 0 with a stored label. */
bool HasStyleChunk(const SketchObject* object, const ObjectKind* kind) {
  int32_t category = kind->textCategory;
  return (category >= kTextCaption && category <= kTextTable) || (category == kTextLabelOnly && HasLabelRecord(object));
}

bool HasGeometryChunk(const SketchObject* object, const ObjectKind* kind) {
  return object->constructionCode == kCodeIndependent && kind->streamGeometry;
}

/* A measure of what move gives in the writer's layout: the stored length (-1: nothing to write). */
ResultCode MeasureMoved(const PageWriter* writer, const TransferEnd& source, ResultCode (*move)(TransferContext*),
                        int32_t* length) {
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = source;
  const LayoutDescriptor& l = writer->layout;
  measure.target = StoredEnd(nullptr, -1, l.version, l.variant, l.mode);
  ResultCode result = move(&measure);
  *length = measure.target.length;
  return result;
}

ResultCode WriteEmptyChunk(StreamHandle stream, uint32_t id) { return StreamWriteChunk(stream, 0, id, nullptr); }

// --- Reading -------------------------------------------------------------------------

// What one object's read holds until the object is made: the stored header
// as a creation record, the parents and value lists, and a record laid out
// as an object of the kind (the target of the value block, the kind data and
// the label, before the object exists).
struct ObjectRead {
  CreationSpec spec{};
  bool hasColour = false;
  bool fromMeasurementPoint = false;  // a free "point" of a measurement type made a calculation
  HandleList parents = 0;
  HandleList values = 0;
  SketchObject* scratch = nullptr;
  bool kindDataRead = false;
  bool labelRead = false;
};

/* Gives back what a read holds when no object takes it. */
void ReleaseRead(ObjectRead* read) {
  ListFree(&read->parents);
  ListFree(&read->values);
  if (SketchObject* s = read->scratch) {
    const ObjectKind* kind = GetObjectKind(s->kind);
    if (read->kindDataRead && kind) {
      if (kind->initData) {
        kind->initData(nullptr, KindData<void>(s));
      } else if (kind->freeData) {
        kind->freeData(s);
      }
    }
    s->parents = 0;
    FreeLabelBlockText(&s->label);
    EngineFree(s);
    read->scratch = nullptr;
  }
}

/*
** Drops the rest of an object: chunks up to and including its 2007; in the
** handheld layout, which has no 2007, up to (not including) an id of 8000 or
** above, an end chunk or the next object header.
*/
ResultCode SkipObject(StreamHandle stream, const LayoutDescriptor& layout) {
  for (;;) {
    uint32_t id = StreamPeekChunkId(stream);
    ResultCode error = StreamError(stream);
    if (error != kResultOk) return error;
    if (!HasObjectEnd(layout) &&
        (id >= kChunkPictureFirst || id == kChunkPageEnd || id == kChunkClipEnd || id == kChunkObjectHeader)) {
      return kResultOk;
    }
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    ResultCode r = StreamReadChunk(stream, &id, &length, &data);
    if (r != kResultOk) return r;
    if (id == kChunkObjectEnd) return kResultOk;
  }
}

/* Reads the next chunk, which the caller has peeked. */
ResultCode ReadChunk(StreamHandle stream, uint32_t* length, const uint8_t** data) {
  uint32_t id = 0;
  return StreamReadChunk(stream, &id, length, data);
}

/* Reads and drops the next chunk. */
ResultCode DropChunk(StreamHandle stream) {
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  return ReadChunk(stream, &length, &data);
}

/* Reads and drops the next chunk, which this version cannot take: notice 4. */
ResultCode DropUnreadChunk(StreamHandle stream) {
  ResultCode r = DropChunk(stream);
  return r != kResultOk ? r : kResultRecordLong;
}

/*
** The object header into a creation record. Below 12 bytes 35; 12 to 15
** bytes notice 3 (dropped in layouts below 4) and no colour; above 16
** notice 4. An unknown construction code, kind or type gives 9. A hidden
** state above 4 or a line style above 2 reads as 1 with notice 4.
*/
ResultCode ReadObjectHeader(PageReader* reader, ObjectRead* read) {
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = ReadChunk(reader->stream, &length, &data);
  if (r != kResultOk) return r;
  if (length < kHandheldObjectHeaderBytes) return kResultDamaged;
  ResultCode result = kResultOk;
  if (length < kObjectHeaderBytes) {
    if (reader->layout.version >= kNativeLayoutVersion) result = kResultRecordShort;
  } else {
    read->hasColour = true;
    if (length > kObjectHeaderBytes) result = kResultRecordLong;
  }
  CreationSpec& spec = read->spec;
  spec.constructionCode = ConstructionCodeFromStored(LoadLE16(data));
  spec.hidden = LoadLE16(data + 2);
  spec.trace = LoadLE16(data + 4) != 0 ? 1 : 0;
  spec.kind = StoredKindToKind(LoadLE16(data + 6));
  spec.type = TypeFromStored(LoadLE16(data + 8));
  spec.lineStyle = LoadLE16(data + 10);
  const ConstructionCodeRow* row = GetConstructionCodeRow(spec.constructionCode);
  if (row && spec.type == kTypeUnknown && row->type < kFirstUnionType) spec.type = row->type;
  // A free point is stored as type 10 and is of the generic point type in memory.
  if (spec.constructionCode == kCodeIndependent && spec.kind == kKindPoint && spec.type == kFreePointStoredType) {
    spec.type = kPointType;
  }
  if (!row || !GetObjectKind(spec.kind) || !GetTypeRow(spec.type)) return kResultUnknownObjects;
  if (spec.hidden > kMaxHidden) {
    spec.hidden = kHiddenByUser;
    MergeError(&result, kResultRecordLong);
  }
  if (spec.lineStyle > kMaxLineStyle) {
    spec.lineStyle = kLineNormal;
    MergeError(&result, kResultRecordLong);
  }
  ColorRef colour = 0;
  if (read->hasColour) {
    UnpackColor3(&colour, data + 12);
  } else {
    int32_t colourClass = GetObjectKind(spec.kind)->colourClass;
    colour = reader->page->prefs.colours.colours[std::clamp(colourClass, 0, kDefaultColourCount - 1)];
  }
  spec.colour = static_cast<int32_t>(colour);
  return result;
}

/*
** The parents chunk: u32 count and at least that many object numbers (more
** are ignored); each names an object read before this one. A chunk of a bad
** length, a count it cannot hold or a number outside 1 to the table's count
** is 35; a number of an object not read (skipped, or not read yet) is 9.
*/
ResultCode ReadParents(PageReader* reader, uint32_t number, ObjectRead* read) {
  if (StreamPeekChunkId(reader->stream) != kChunkParents) {
    ResultCode e = StreamError(reader->stream);
    return e != kResultOk ? e : kResultDamaged;
  }
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = ReadChunk(reader->stream, &length, &data);
  if (r != kResultOk) return r;
  if (length < 4 || length % 4 != 0 || length >= kMaxParentsChunk) return kResultDamaged;
  uint32_t count = LoadLE32(data);
  if (count > length / 4 - 1 || count > kListMaxCapacity) return kResultDamaged;
  ResultCode result = kResultOk;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t n = LoadLE32(data + 4 + 4 * i);
    if (n == 0 || n > reader->count) return kResultDamaged;
    if (n >= number || !reader->objects[n]) result = kResultUnknownObjects;
  }
  if (result != kResultOk) return result;
  if (!ListAlloc(count, count, &read->parents)) return kResultOutOfMemory;
  uint32_t* items = ListItems(read->parents);  // after the allocation: the pool may have moved
  for (uint32_t i = 0; i < count; ++i) items[i] = reader->objects[LoadLE32(data + 4 + 4 * i)]->handle;
  return kResultOk;
}

/* The kind a new object of the read gets: the header's for code 0, else its construction's. */
int32_t KindOfConstruction(const ObjectRead& read) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(read.spec.constructionCode);
  if (read.spec.constructionCode == kCodeIndependent) return read.spec.kind;
  // As object creation decides it, also for a construction read without parents.
  if (row->kind != kKindImageOfFirstParent) return row->kind;
  const SketchObject* first = ObjectAt(read.parents, 0);
  const ObjectKind* kind = first ? GetObjectKind(first->kind) : nullptr;
  return kind ? kind->imageKind : -1;
}

/*
** Whether an object of the kind may be of the type: a type that is a path
** (its path row reads the path's record) needs a kind of that record, and a
** point type a point, since code that knows an object by its type reads the
** record of that type's kind.
*/
bool TypeFitsKind(int32_t type, int32_t kind) {
  const TypeRow* row = GetTypeRow(type);
  if (!row) return false;
  if (TypeIsA(type, kPointType)) return kind == kKindPoint;
  // clang-format off
  //   path type                      kinds whose records it reads
  switch (row->pathType) {
    case kPathSegment: case kPathRay:
    case kPathLine:    return kind == kKindStraight || kind == kKindAxis;
    case kPathPolygon: return kind == kKindPolygonInterior;
    case kPathCircle:  return kind == kKindCircle || kind == kKindCircleInterior;
    case kPathLocus:   return kind == kKindLocus;
    case kPathArc:     return kind == kKindArc || kind == kKindArcInterior;
    default:           return true;
  }
  // clang-format on
}

/* The record the value block, kind data and label are read into, laid out as an object of the read's kind. */
ResultCode MakeScratch(ObjectRead* read) {
  const ObjectKind* kind = GetObjectKind(read->spec.kind);
  size_t size = std::max<size_t>(static_cast<size_t>(kind->recordSize), kKindDataOffset);
  auto* s = static_cast<SketchObject*>(EngineAlloc(size, kAllocZeroFill));
  if (!s) return kResultOutOfMemory;
  s->constructionCode = read->spec.constructionCode;
  s->kind = read->spec.kind;
  s->type = read->spec.type;
  s->parents = read->parents;
  s->label.anchorParameter = kLabelAnchorUnset;
  s->label.width = -1;
  read->scratch = s;
  return kResultOk;
}

/* Reads the next chunk and moves its record into the target with move; *after is the target end afterwards. */
ResultCode ReadMovedChunk(PageReader* reader, const TransferEnd& target, ResultCode (*move)(TransferContext*),
                          TransferEnd* after = nullptr) {
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  ResultCode r = ReadChunk(reader->stream, &length, &data);
  if (r != kResultOk) return r;
  TransferContext copy;
  copy.source = ReaderStoredEnd(reader, data, length);
  copy.target = target;
  r = move(&copy);
  if (after) *after = copy.target;
  return r;
}

/*
** The value block (2003) when it comes next, through the construction's
** data function: a block whose stored construction code is unknown is 9; a
** parameter whose path the function cannot tell is dropped with notice 4.
*/
ResultCode ReadValueBlock(PageReader* reader, ObjectRead* read) {
  if (StreamPeekChunkId(reader->stream) != kChunkValueBlock) return StreamError(reader->stream);
  TransferEnd target;
  ResultCode r = ReadMovedChunk(reader, LiveEnd(read->scratch), ValueBlockMover(read->spec.constructionCode), &target);
  read->values = target.valueList;
  if (IsFatalError(r)) return r;
  if (r == kResultObjectsLeftOut) r = kResultRecordLong;
  if (read->values && static_cast<int32_t>(target.leadingWord & 0xFFFF) == kConstructionCodeUnknown) {
    return kResultUnknownObjects;
  }
  return r;
}

/*
** The kind data (2300 + kind) of a kind with a kind-data stream: a chunk of
** another kind, or none, leaves the object out (9). A kind without a stream
** drops such a chunk with notice 4.
*/
ResultCode ReadKindData(PageReader* reader, ObjectRead* read) {
  const ObjectKind* kind = GetObjectKind(read->spec.kind);
  uint32_t id = StreamPeekChunkId(reader->stream);
  ResultCode error = StreamError(reader->stream);
  if (error != kResultOk) return error;
  bool isKindData = id >= kChunkKindData && id < kChunkKindData + kStoredKindCount;
  // A kind without kind data, and a measurement "point" made a calculation
  // (it has none of a calculation's), take nothing from a kind-data chunk.
  if (!kind->streamKindData || read->fromMeasurementPoint) {
    return isKindData ? DropUnreadChunk(reader->stream) : kResultOk;
  }
  if (!isKindData || StoredKindToKind(static_cast<int32_t>(id - kChunkKindData)) != read->spec.kind) {
    return kResultUnknownObjects;
  }
  read->kindDataRead = true;
  return ReadMovedChunk(reader, LiveEnd(read->scratch), kind->streamKindData);
}

/* The label record (2005) when it comes next. */
ResultCode ReadLabel(PageReader* reader, ObjectRead* read) {
  if (StreamPeekChunkId(reader->stream) != kChunkLabel) return StreamError(reader->stream);
  read->labelRead = true;
  return ReadMovedChunk(reader, LiveEnd(read->scratch), layers::TransferLabelText);
}

/*
** Extras after the object's main chunks (layouts above 1): picture chunks
** into a picture, 9006 (not selectable); other ids of 8000 to 8999 are
** dropped with notice 4, ids of 9000 and above silently.
*/
ResultCode ReadExtras(PageReader* reader, SketchObject* object) {
  if (!HasObjectEnd(reader->layout)) return kResultOk;
  ResultCode result = kResultOk;
  for (;;) {
    uint32_t id = StreamPeekChunkId(reader->stream);
    ResultCode error = StreamError(reader->stream);
    if (error != kResultOk) return error;
    if (id < kChunkPictureFirst) return result;
    ResultCode r = kResultOk;
    if (id <= kChunkPictureLast && object->kind == kKindPicture) {
      int32_t before = 0, after = 0;
      StreamTell(reader->stream, &before);
      r = ReadPictureChunk(reader->stream, object, &reader->layout);
      StreamTell(reader->stream, &after);
      // Nothing taken (no platform reads pictures): the picture is lost, the stream goes on.
      if (after == before && StreamError(reader->stream) == kResultOk) r = DropUnreadChunk(reader->stream);
    } else if (id == kChunkNotSelectable) {
      r = DropChunk(reader->stream);
      object->selectable = 0;
    } else {
      r = id <= kChunkReservedLast ? DropUnreadChunk(reader->stream) : DropChunk(reader->stream);
    }
    if (MergeError(&result, r)) return result;
  }
}

/* Gives the object a style read from the stream: through its text operations, else as its appearance style. */
void ApplyStyle(SketchObject* object, const ObjectKind* kind, const TextStyle& style) {
  if (kind->textObjectOps && kind->textObjectOps->setStyle) {
    kind->textObjectOps->setStyle(object, &style);
  } else {
    CopyTextStyle(&object->label.style, style);
  }
}

/* The compact style and the style index when they come next; *read tells whether either did. */
ResultCode ReadStyles(PageReader* reader, SketchObject* object, const ObjectKind* kind, bool* read) {
  *read = false;
  TextStyle style = object->label.style;
  bool compact = false, indexed = false;
  ResultCode result = ReadCompactStyle(reader->stream, &style, &compact);
  if (IsFatalError(result)) return result;
  if (compact) ApplyStyle(object, kind, style);
  MergeError(&result, ReadStyleIndex(reader->stream, &style, &indexed));
  if (indexed) ApplyStyle(object, kind, style);
  *read = compact || indexed;
  return result;
}

/*
** A free object's geometry (2200 + kind, or 2199) into the live object, which
** becomes defined. A kind with a geometry stream needs the chunk (35); one
** without drops such a chunk with notice 4.
*/
ResultCode ReadGeometry(PageReader* reader, SketchObject* object, const ObjectKind* kind, int32_t storedKind) {
  uint32_t id = StreamPeekChunkId(reader->stream);
  ResultCode error = StreamError(reader->stream);
  if (error != kResultOk) return error;
  bool isGeometry = id == kChunkGeometryOld || id == kChunkGeometry + static_cast<uint32_t>(storedKind);
  if (!kind->streamGeometry) return isGeometry ? DropUnreadChunk(reader->stream) : kResultOk;
  if (!isGeometry) return kResultDamaged;
  ResultCode r = ReadMovedChunk(reader, LiveEnd(object), kind->streamGeometry);
  if (!IsFatalError(r)) object->defined = 1;
  return r;
}

/*
** The stored kind data goes to the new object: kinds with an init operation
** receive it as the creation argument (what their stream read into the
** scratch's kind data: the kind data in the live layout, or the creation
** record of a calculation or measurement); for the others it is copied in
** after creation.
*/
void* CreationArgument(const ObjectRead& read) {
  const ObjectKind* kind = GetObjectKind(read.spec.kind);
  return read.kindDataRead && kind->initData ? KindData<void>(read.scratch) : nullptr;
}

/*
** Creates the object from the read. The lists, the label's heap text and a
** creation argument are the creation's in every outcome; kind data read for
** a kind without an init operation is copied into the new object.
*/
SketchObject* CreateFromRead(ObjectRead* read) {
  const ObjectKind* kind = GetObjectKind(read->spec.kind);
  SketchObject* scratch = read->scratch;
  const LabelBlock* label = read->labelRead ? &scratch->label : nullptr;
  int32_t status = 0;
  HandleList parents = read->parents, values = read->values;
  read->parents = read->values = 0;
  scratch->parents = 0;
  SketchObject* object = CreateObjectNoUndo(&read->spec, CreationArgument(*read), parents, values, label, &status,
                                            false);
  if (label) {
    scratch->label.heapText = nullptr;
    scratch->label.heapLength = 0;
  }
  if (kind->initData) read->kindDataRead = false;
  // Only into an object of the scratch's kind: the record sizes agree.
  if (object && read->kindDataRead && object->kind == read->spec.kind) {
    std::memcpy(KindData<uint8_t>(object), KindData<uint8_t>(scratch),
                static_cast<size_t>(kind->recordSize) - kKindDataOffset);
    read->kindDataRead = false;
  }
  if (object) object->colour = read->spec.colour;
  return object;
}

/* The text of an object whose style or label was read is measured again; labels are placed or hidden. */
void RefreshReadObject(SketchObject* object, const ObjectKind* kind, bool textRead) {
  if (textRead && kind->textCategory < kFirstTextlessCategory) {
    if (kind->refreshTextMetrics) kind->refreshTextMetrics(object);
    if (kind->textCategory == kTextLabelOnly) layers::PlaceLabel(object);
  }
  if (object->label.shown && kind->labelFollowsGeometry && !kind->labelFollowsGeometry(object)) {
    object->label.shown = 0;
  }
}

}  // namespace

RecordBuffer::~RecordBuffer() { EngineFree(data_); }

uint8_t* RecordBuffer::Zeroed(size_t n) {
  if (n > size_) {
    size_t size = std::max(n, std::max<size_t>(2 * size_, 1024));
    void* p = data_;
    if (!EngineRealloc(&p, size, true)) return nullptr;
    data_ = static_cast<uint8_t*>(p);
    size_ = size;
  }
  if (n > 0) std::memset(data_, 0, n);
  return data_;
}

// --- Writing ---------------------------------------------------------------------------

uint32_t ObjectNumber(const PageWriter* writer, const SketchObject* object) {
  return object && object->handle < writer->numberLimit ? writer->numbers[object->handle] : 0;
}

bool ObjectIsWritable(const PageWriter* writer, const SketchObject* object) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(object->constructionCode);
  const ObjectKind* kind = GetObjectKind(object->kind);
  int32_t storedType = StoredTypeOf(object);
  if (!row || !kind || storedType < 0) return false;
  if (Handheld(writer->layout) &&
      (row->storedCode > kHandheldMaxCode || storedType > kHandheldMaxType || kind->storedKind > kHandheldMaxKind)) {
    return false;
  }
  if (object->constructionCode != kCodeIndependent) {
    uint32_t n = ListCount(object->parents);
    for (uint32_t i = 0; i < n; ++i) {
      if (ObjectNumber(writer, ObjectAt(object->parents, static_cast<uint16_t>(i))) == 0) return false;
    }
  }
  // A record that the layout cannot hold (a mover answering 10) leaves the object out before anything is written.
  TransferEnd live = LiveEnd(const_cast<SketchObject*>(object));
  int32_t length = 0;
  if (object->values && MeasureMoved(writer, live, ValueBlockMover(object->constructionCode), &length) ==
                            kResultObjectsLeftOut) {
    return false;
  }
  if (kind->streamKindData && MeasureMoved(writer, live, kind->streamKindData, &length) == kResultObjectsLeftOut) {
    return false;
  }
  return !HasGeometryChunk(object, kind) ||
         MeasureMoved(writer, live, kind->streamGeometry, &length) != kResultObjectsLeftOut;
}

ResultCode WriteMovedChunk(PageWriter* writer, uint32_t id, const TransferEnd& source,
                           ResultCode (*move)(TransferContext*)) {
  int32_t length = -1;
  ResultCode result = MeasureMoved(writer, source, move, &length);
  if (IsFatalError(result) || length < 0) return result;
  auto size = static_cast<uint32_t>(length);
  uint8_t* data = writer->buffer.Zeroed((size + 1) & ~size_t{1});
  if (!data) return kResultOutOfMemory;
  TransferContext copy;
  copy.source = source;
  const LayoutDescriptor& l = writer->layout;
  copy.target = StoredEnd(data, length, l.version, l.variant, l.mode);
  result = move(&copy);
  if (IsFatalError(result)) return result;
  MergeError(&result, StreamWriteChunk(writer->stream, (size + 1) & ~1u, id, data));
  return result;
}

ResultCode WriteObjectRecord(PageWriter* writer, SketchObject* object, int32_t styleIndex) {
  if (ObjectNumber(writer, object) == 0) return kResultObjectsLeftOut;
  const ObjectKind* kind = GetObjectKind(object->kind);
  const LayoutDescriptor& layout = writer->layout;
  StreamHandle stream = writer->stream;
  ResultCode result = kResultOk;

  int32_t hidden = object->hidden, lineStyle = object->lineStyle;
  if (Handheld(layout) && (hidden < 0 || hidden > kMaxHidden)) {
    hidden = kHiddenByUser;
    MergeError(&result, kResultValueClamped);
  }
  if (Handheld(layout) && (lineStyle < 0 || lineStyle > kMaxLineStyle)) {
    lineStyle = kLineNormal;
    MergeError(&result, kResultValueClamped);
  }
  uint8_t header[kObjectHeaderBytes] = {};
  StoreLE16(header, static_cast<uint16_t>(StoredConstructionCode(object->constructionCode)));
  StoreLE16(header + 2, static_cast<uint16_t>(hidden));
  StoreLE16(header + 4, static_cast<uint16_t>(object->trace));
  StoreLE16(header + 6, static_cast<uint16_t>(kind->storedKind));
  StoreLE16(header + 8, static_cast<uint16_t>(StoredTypeOf(object)));
  StoreLE16(header + 10, static_cast<uint16_t>(lineStyle));
  PackColor3(header + 12, static_cast<ColorRef>(object->colour));
  if (MergeError(&result, StreamWriteChunk(stream, Handheld(layout) ? kHandheldObjectHeaderBytes : kObjectHeaderBytes,
                                           kChunkObjectHeader, header))) {
    return result;
  }

  if (object->constructionCode != kCodeIndependent) {
    uint32_t n = ListCount(object->parents);
    uint8_t* data = writer->buffer.Zeroed(4 + 4 * size_t{n});
    if (!data) return kResultOutOfMemory;
    StoreLE32(data, n);
    for (uint32_t i = 0; i < n; ++i) {
      StoreLE32(data + 4 + 4 * i, ObjectNumber(writer, ObjectAt(object->parents, static_cast<uint16_t>(i))));
    }
    if (MergeError(&result, StreamWriteChunk(stream, 4 + 4 * n, kChunkParents, data))) return result;
  }
  TransferEnd live = LiveEnd(object);
  if (object->values &&
      MergeError(&result, WriteMovedChunk(writer, kChunkValueBlock, live, ValueBlockMover(object->constructionCode)))) {
    return result;
  }
  if (kind->streamKindData &&
      MergeError(&result, WriteMovedChunk(writer, kChunkKindData + kind->storedKind, live, kind->streamKindData))) {
    return result;
  }
  if (HasLabelRecord(object) &&
      MergeError(&result, WriteMovedChunk(writer, kChunkLabel, live, layers::TransferLabelText))) {
    return result;
  }
  if (HasStyleChunk(object, kind)) {
    ResultCode r = layout.version >= 3 ? WriteStyleIndex(stream, styleIndex) : WriteCompactStyle(stream, styleIndex);
    if (MergeError(&result, r)) return result;
  }
  if (HasGeometryChunk(object, kind) &&
      MergeError(&result, WriteMovedChunk(writer, kChunkGeometry + kind->storedKind, live, kind->streamGeometry))) {
    return result;
  }
  if (!HasObjectEnd(layout)) return result;
  if (object->kind == kKindPicture && MergeError(&result, WritePictureChunks(stream, object, &layout))) return result;
  if (!object->selectable && MergeError(&result, WriteEmptyChunk(stream, kChunkNotSelectable))) return result;
  MergeError(&result, WriteEmptyChunk(stream, kChunkObjectEnd));
  return result;
}

// --- Reading ---------------------------------------------------------------------------

TransferEnd ReaderStoredEnd(const PageReader* reader, const uint8_t* data, uint32_t length) {
  const LayoutDescriptor& l = reader->layout;
  return StoredEnd(data, static_cast<int32_t>(length), l.version, l.variant, l.mode);
}

ResultCode ReadObjectRecord(PageReader* reader, uint32_t number) {
  StreamHandle stream = reader->stream;
  const LayoutDescriptor& layout = reader->layout;
  if (StreamPeekChunkId(stream) != kChunkObjectHeader) {
    ResultCode e = StreamError(stream);
    return e != kResultOk ? e : kResultDamaged;
  }
  ObjectRead read;
  ResultCode result = ReadObjectHeader(reader, &read);
  if (result == kResultUnknownObjects) MergeError(&result, SkipObject(stream, layout));
  if (result == kResultUnknownObjects || IsFatalError(result)) return result;

  // The chunks before the object is made; 9 leaves the object out, a fatal code ends the read.
  auto prepare = [&]() -> ResultCode {
    ResultCode r = kResultOk;
    if (read.spec.constructionCode != kCodeIndependent) {
      if (MergeError(&r, ReadParents(reader, number, &read)) || r == kResultUnknownObjects) return r;
      if (KindOfConstruction(read) != read.spec.kind) return kResultUnknownObjects;
    }
    // A free "point" of a measurement type in a version-4 clip stream is a
    // calculation (of empty calculation data); its point geometry is dropped.
    read.fromMeasurementPoint = layout.mode == kStreamClip && (layout.version == 4 || layout.variant == 4) &&
                                read.spec.constructionCode == kCodeIndependent && read.spec.kind == kKindPoint &&
                                TypeIsA(read.spec.type, kMeasurementType);
    if (read.fromMeasurementPoint) read.spec.kind = kKindCalculation;
    if (!TypeFitsKind(read.spec.type, read.spec.kind)) return kResultUnknownObjects;
    if (MergeError(&r, MakeScratch(&read))) return r;
    if (MergeError(&r, ReadValueBlock(reader, &read)) || r == kResultUnknownObjects) return r;
    if (MergeError(&r, ReadKindData(reader, &read)) || r == kResultUnknownObjects) return r;
    MergeError(&r, ReadLabel(reader, &read));
    return r;
  };
  MergeError(&result, prepare());
  if (result == kResultUnknownObjects || IsFatalError(result)) {
    ReleaseRead(&read);
    if (result == kResultUnknownObjects) MergeError(&result, SkipObject(stream, layout));
    return result;
  }

  const ObjectKind* kind = GetObjectKind(read.spec.kind);
  int32_t storedKind = kind->storedKind;
  SketchObject* object = CreateFromRead(&read);
  ReleaseRead(&read);
  if (!object) return kResultOutOfMemory;

  // The chunks that go into the made object; a fatal code or 9 deletes it again.
  bool textRead = read.labelRead;
  auto finish = [&]() -> ResultCode {
    ResultCode r = ReadExtras(reader, object);
    bool styled = false;
    if (IsFatalError(r) || MergeError(&r, ReadStyles(reader, object, kind, &styled))) return r;
    textRead = textRead || styled;
    if (MergeError(&r, ReadExtras(reader, object))) return r;
    if (read.fromMeasurementPoint) {
      uint32_t id = StreamPeekChunkId(stream);
      if (id == kChunkGeometry + static_cast<uint32_t>(kKindPoint) || id == kChunkGeometryOld) {
        MergeError(&r, DropChunk(stream));
      }
    } else if (object->constructionCode == kCodeIndependent) {
      if (MergeError(&r, ReadGeometry(reader, object, kind, storedKind))) return r;
    }
    if (MergeError(&r, ReadExtras(reader, object)) || !HasObjectEnd(layout)) return r;
    if (StreamPeekChunkId(stream) != kChunkObjectEnd) {
      ResultCode e = StreamError(stream);
      return e != kResultOk ? e : kResultDamaged;
    }
    MergeError(&r, DropChunk(stream));
    return r;
  };
  MergeError(&result, finish());
  if (IsFatalError(result) || result == kResultUnknownObjects) {
    DeleteObject(object, true, true);
    return result;
  }
  RefreshReadObject(object, kind, textRead);
  reader->objects[number] = object;
  return result;
}
