// Pictures (kind 16): the kind's entries, the computes of the pinned and the
// framed picture, the geometry and size records, the paste and the image
// copy.
#include "kinds/pictures/pictures.h"

#include <algorithm>
#include <cstring>

#include "core/base/list_pool.h"
#include "core/base/screen_rects.h"
#include "core/document/document_layout.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/undo_records.h"
#include "core/services/colour_values.h"
#include "core/services/ui_pictures.h"
#include "core/storage/record_header.h"
#include "core/storage/record_stream.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/point_line_access.h"
#include "kinds/pictures/picture_resize.h"
#include "resources/construction_code_ids.h"

namespace {

// Returned directly by both computes, so the flag and the compute's answer agree. Bounds, width
// and height stay as they were, which lets a pinned picture keep its size until its point has a
// position again.
int Undefined(SketchObject* picture) {
  picture->defined = 0;
  return 0;
}

/* A point parent's position as screen coordinates (32 bits, clamped); false when it has none. */
bool ScreenPosition(const SketchObject* point, int32_t* x, int32_t* y) {
  PointD at;
  // On false neither x nor y is written, so callers must not use them.
  if (!point || !PointPosition(point, &at)) return false;
  *x = ScreenCoordinate(at.x);
  *y = ScreenCoordinate(at.y);
  return true;
}

/* Construction 86: the top-left corner at the point, the frame's size kept. */
int ComputePictureAtPoint(SketchObject* picture, SketchObject* const* parents) {
  PictureKindData* p = PictureOf(picture);
  int32_t x = 0, y = 0;
  // Width and height come from the kind data, not from the bounds, because the bounds may have
  // been cut at the screen limit by an earlier compute.
  if (!p || !ScreenPosition(parents[0], &x, &y)) return Undefined(picture);
  // The corner is already clamped, so the casts fit; the far edges are added in 64 bits and
  // clamped afterwards. With x = 29900 and width 200 the right edge becomes 30000, while p->width
  // stays 200 and the full size returns when the point moves back.
  picture->bounds = {static_cast<int16_t>(x), static_cast<int16_t>(y), ClampToScreen(int64_t{x} + p->width),
                     ClampToScreen(int64_t{y} + p->height)};
  picture->defined = 1;
  return 1;
}

/* Construction 87: the rectangle the two points span; undefined while it has no width or no height. */
int ComputePictureBetweenPoints(SketchObject* picture, SketchObject* const* parents) {
  PictureKindData* p = PictureOf(picture);
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!p || !ScreenPosition(parents[0], &x0, &y0) || !ScreenPosition(parents[1], &x1, &y1)) {
    return Undefined(picture);
  }
  // Taking the minimum and maximum per axis makes the order of the points irrelevant: (100, 20)
  // and (40, 80) give the frame 40, 20, 100, 80.
  picture->bounds = {static_cast<int16_t>(std::min(x0, x1)), static_cast<int16_t>(std::min(y0, y1)),
                     static_cast<int16_t>(std::max(x0, x1)), static_cast<int16_t>(std::max(y0, y1))};
  // Derives width, height and the flag from the new bounds. Two points with the same x give width
  // 0, so the compute answers 0.
  UpdatePictureFrame(picture);
  return picture->defined;
}

// Both entries answer yes without looking at their arguments, so any test against the bounds has
// to be made by the caller.
int HitByBounds(SketchObject*, PointD) { return 1; }
int InBounds(const Rect16*, SketchObject*) { return 1; }

// Both forms are bytes reached through the cursor, in contrast to a live object.
bool IsRecord(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }
/* A stored target of a layout without pictures (the handheld variant). */
bool WithoutPictures(const TransferEnd& end) { return end.form == kFormStored && end.variant < 3; }

// Null also for a live end that is addressed as something other than an object; the transfers
// below use that answer to try the next form.
SketchObject* LiveObject(const TransferEnd& end) {
  if (end.form != kFormLive || end.addressing != kAddressObject) return nullptr;
  return static_cast<SketchObject*>(end.base);
}

/* The frame as the record's four little-endian i32. */
void StoreFrame(const Rect16& frame, uint8_t* record) {
  // The order must match LoadFrame. Widening to int32_t before the unsigned cast carries the sign:
  // -5 is stored as 0xFFFFFFFB.
  const int16_t values[4] = {frame.left, frame.top, frame.right, frame.bottom};
  for (int i = 0; i < 4; ++i) StoreLE32(record + 4 * i, static_cast<uint32_t>(int32_t{values[i]}));
}

/* The record's frame, clamped to the screen and normalised. */
Rect16 LoadFrame(const uint8_t* record) {
  int16_t v[4];
  // The cast back to int32_t restores the sign before clamping; without it a negative coordinate
  // would clamp to the upper limit.
  for (int i = 0; i < 4; ++i) v[i] = ClampToScreen(static_cast<int32_t>(LoadLE32(record + 4 * i)));
  // Swapped edges are put in order: 300, 50, 100, 90 becomes left 100, top 50, right 300, bottom
  // 90.
  return {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// Called only after a transfer has succeeded, so a refused one leaves cursors and lengths alone.
// Live ends have no cursor to move, and a negative length is kept as it is.
void Advance(TransferContext* c, int32_t bytes) {
  if (!c->advance) return;
  for (TransferEnd* end : {&c->source, &c->target}) {
    if (end->form == kFormLive) continue;
    end->cursor += bytes;
    if (end->length >= 0) end->length = std::max(0, end->length - bytes);
  }
}

/*
** Checks a record source of a fixed-size record: a shorter one is refused
** (35), a longer one read as far as the record goes (4).
*/
bool CheckFixedSource(TransferContext* c, int32_t bytes, ResultCode* running) {
  // False means stop and return running. True may still come with kResultRecordLong in running,
  // which the caller carries through the transfer and returns at its end. An image longer than the
  // record passes without that result.
  const TransferEnd& s = c->source;
  if (!IsRecord(s)) return true;
  if (!s.cursor || s.length < bytes) {
    *running = kResultDamaged;
    return false;
  }
  if (s.form == kFormStored && s.length > bytes) *running = kResultRecordLong;
  return true;
}

// The size record's fields in their stored order.
void StoreSizes(const PictureSizeRecord& r, uint8_t* out) {
  const int16_t v[4] = {r.width, r.height, r.naturalWidth, r.naturalHeight};
  for (int i = 0; i < 4; ++i) StoreLE16(out + 2 * i, static_cast<uint16_t>(v[i]));
}

// Field i starts at byte 2 * i, so the natural width is read from bytes 4 and 5. The order has to
// match StoreSizes.
PictureSizeRecord LoadSizes(const uint8_t* in) {
  auto at = [&](int i) { return static_cast<int16_t>(LoadLE16(in + 2 * i)); };
  return {at(0), at(1), at(2), at(3)};
}

// --- Pasting ------------------------------------------------------------------------

struct PasteRequest {
  // Must agree with parents: one point for kCodePictureAtPoint, two for kCodePictureBetweenPoints,
  // and no list for kCodeIndependent.
  int32_t code;
  HandleList parents;  // the selected points, oldest first
  PictureData image;   // until the picture takes it
};

/* The transaction's one creation: the picture on the selected points, given the image. */
SketchObject* CreatePastedPicture(int32_t, void* userData, int32_t* status) {
  // userData is the PasteRequest of PastePicture. Whatever is handed on here is cleared in the
  // request, because PastePicture frees what remains there after the transaction.
  auto* request = static_cast<PasteRequest*>(userData);
  Sketch* page = CurrentPage();
  CreationSpec spec{request->code,  0, kShown, kKindPicture, kLineNormal, kTypePicture,
                    static_cast<int32_t>(page->prefs.colours.colours[kColourBackground])};
  HandleList parents = request->parents;
  request->parents = 0;  // the creation owns it now
  SketchObject* picture = CreateObject(&spec, nullptr, parents, 0, nullptr, true, false, status, false);
  if (!picture) return nullptr;
  const PointD at = PlaceNewObject(kKindPicture);
  const int16_t left = ScreenCoordinate(at.x), top = ScreenCoordinate(at.y);
  // An empty frame that fixes only the top-left corner; SetPictureData then gives the frame its
  // size from the image.
  picture->bounds = {left, top, left, top};
  SetPictureData(picture, &request->image);
  // The picture holds the image now. Left in the request, it would be freed by PastePicture while
  // the picture still uses it.
  request->image = {};
  return picture;
}

}  // namespace

PictureKindData* PictureOf(SketchObject* picture) {
  return const_cast<PictureKindData*>(KindDataOf<PictureKindData>(picture, kKindPicture));
}

const PictureKindData* PictureOf(const SketchObject* picture) {
  return KindDataOf<PictureKindData>(picture, kKindPicture);
}

// The 64-bit parameter lets callers add before clamping, and the limit of 30000 fits in an
// int16_t.
int16_t ClampToScreen(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -kScreenLimit, kScreenLimit)); }

// Overwrites the whole kind data, image included, without freeing anything, so it must not run on
// a picture that already holds an image. Without a size record all four sizes start at 0. Answers
// 0 only when the object has no picture data.
int InitPicture(SketchObject* picture, void* size) {
  if (!picture) return 1;
  PictureKindData* p = PictureOf(picture);
  if (!p) return 0;
  const PictureSizeRecord sizes = size ? *static_cast<const PictureSizeRecord*>(size) : PictureSizeRecord{};
  *p = {sizes.width, sizes.height, sizes.naturalWidth, sizes.naturalHeight, {}};
  return 1;
}

void DestroyPicture(SketchObject* picture) {
  if (PictureKindData* p = PictureOf(picture)) {
    FreePictureData(&p->data);
    p->data = {};
  }
}

// Expects normalised bounds, as LoadFrame and ComputePictureBetweenPoints leave them: a reversed
// frame would give a negative width and still count as defined.
void UpdatePictureFrame(SketchObject* picture) {
  PictureKindData* p = PictureOf(picture);
  if (!p) return;
  const Rect16& b = picture->bounds;
  // A frame from -30000 to 30000 spans 60000, more than an int16_t holds, so the stored width is
  // 30000.
  p->width = ClampToScreen(int32_t{b.right} - b.left);
  p->height = ClampToScreen(int32_t{b.bottom} - b.top);
  picture->defined = p->width != 0 && p->height != 0 ? 1 : 0;
}

ResultCode StreamPictureGeometry(TransferContext* c) {
  if (WithoutPictures(c->target)) return kResultObjectsLeftOut;
  if (c->operation == kTransferMeasure) {
    c->target.length = kPictureGeometryBytes;
    return kResultOk;
  }
  ResultCode running = kResultOk;
  if (!CheckFixedSource(c, kPictureGeometryBytes, &running)) return running;
  // The source is first read completely into this local copy, which is what allows the swap below
  // to write over the source.
  uint8_t record[kPictureGeometryBytes];
  if (SketchObject* from = LiveObject(c->source)) {
    StoreFrame(from->bounds, record);
  } else if (IsRecord(c->source)) {
    std::memcpy(record, c->source.cursor, sizeof record);
  } else {
    return kResultDataMissing;
  }
  if (c->operation == kTransferSwap) {
    // The live object and the image exchange their frames.
    SketchObject* to = LiveObject(c->target);
    if (!to || c->source.form != kFormImage) return kResultDataMissing;
    // The image's old frame is already in record. The live frame has to be saved here before the
    // next line replaces it.
    StoreFrame(to->bounds, c->source.cursor);
    to->bounds = LoadFrame(record);
    UpdatePictureFrame(to);
  } else if (SketchObject* to = LiveObject(c->target)) {
    to->bounds = LoadFrame(record);
    UpdatePictureFrame(to);
  } else if (IsRecord(c->target) && c->target.cursor) {
    if (c->target.form == kFormImage && c->target.length >= 0 && c->target.length < kPictureGeometryBytes) {
      return kResultDamaged;
    }
    std::memcpy(c->target.cursor, record, sizeof record);
  } else {
    return kResultDataMissing;
  }
  Advance(c, kPictureGeometryBytes);
  return running;
}

ResultCode StreamPictureKindData(TransferContext* c) {
  if (WithoutPictures(c->target)) return kResultObjectsLeftOut;
  if (c->operation == kTransferMeasure) {
    // A record takes the 8 packed bytes, a live target the in-memory struct.
    c->target.length = IsRecord(c->target) ? kPictureSizeBytes : static_cast<int32_t>(sizeof(PictureSizeRecord));
    return kResultOk;
  }
  ResultCode running = kResultOk;
  if (!CheckFixedSource(c, kPictureSizeBytes, &running)) return running;
  PictureSizeRecord sizes{};
  if (SketchObject* from = LiveObject(c->source)) {
    const PictureKindData* p = PictureOf(from);
    if (!p) return kResultDataMissing;
    // Only the sizes travel in this record; the image itself is copied by CopyPictureData.
    sizes = {p->width, p->height, p->naturalWidth, p->naturalHeight};
  } else if (IsRecord(c->source)) {
    sizes = LoadSizes(c->source.cursor);
  } else {
    return kResultDataMissing;
  }
  if (IsRecord(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    StoreSizes(sizes, c->target.cursor);
  } else if (auto* record = LiveCreationRecord<PictureSizeRecord>(c->target)) {
    *record = sizes;
  } else {
    return kResultDataMissing;
  }
  Advance(c, kPictureSizeBytes);
  return running;
}

SketchObject* PastePicture() {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  // Starts as a free picture with no list and no image, so the frees further down are valid on
  // every path.
  PasteRequest request{kCodeIndependent, 0, {}};
  uint32_t count = 0;
  HandleList selection = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return nullptr;
  // Anything but one or two points, such as an empty selection, three points, or a point with
  // another kind of object, gives a free picture, and the snapshot is freed.
  bool allPoints = count == 1 || count == 2;
  for (uint32_t i = 0; allPoints && i < count; ++i) {
    const SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
    allPoints = o && o->kind == kKindPoint;
  }
  if (allPoints) {
    request.code = count == 1 ? kCodePictureAtPoint : kCodePictureBetweenPoints;
    request.parents = selection;
  } else {
    ListFree(&selection);
  }
  // Read before the transaction starts, so an empty clipboard leaves the sketch untouched and only
  // the list has to be freed.
  if (!PastePictureFromClipboard(&request.image)) {
    ListFree(&request.parents);
    return nullptr;
  }
  SketchObject* picture =
      ConstructTransaction(true, false, 1, CreatePastedPicture, nullptr, &request, kUndoTypeFromSelection);
  // When the picture could not be made, the image (or the list) is still the request's.
  FreePictureData(&request.image);
  ListFree(&request.parents);
  return picture;
}

ResultCode CopyPictureData(SketchObject* target, const SketchObject* source) {
  PictureKindData* to = PictureOf(target);
  if (!to || !PictureOf(source)) return kResultDataMissing;
  StreamHandle stream = 0;
  ResultCode r = StreamOpenMemory(0, &stream);
  if (r != kResultOk) return r;
  // One layout serves writing and reading, so the chunks are read back in the form they were
  // written.
  const LayoutDescriptor layout = NativeLayout(kStreamClip);
  r = WritePictureChunks(stream, const_cast<SketchObject*>(source), &layout);
  if (r == kResultOk) r = StreamSeek(stream, 0, SEEK_SET);
  while (r == kResultOk) r = ReadPictureChunk(stream, target, &layout);
  // Success is kResultEndOfData, not kResultOk. A failed write or seek also lands here and drops
  // the target's image, even one it held before the call; only the early returns above leave it in
  // place.
  if (r != kResultEndOfData) {
    FreePictureData(&to->data);
    to->data = {};
  }
  StreamDiscard(stream);
  return r;
}

void InstallPictureKind() {
  ObjectKind* kind = MutableObjectKind(kKindPicture);
  kind->recordSize = KindRecordSize<PictureKindData>();
  kind->hitTest = HitByBounds;
  kind->inRectangle = InBounds;
  kind->initData = InitPicture;
  kind->freeData = DestroyPicture;
  kind->streamGeometry = StreamPictureGeometry;
  kind->mapGeometry = MapFrameRect;
  kind->streamKindData = StreamPictureKindData;
  // Only the two attached constructions get a compute; a free picture has no parents to follow and
  // keeps its own frame.
  RegisterConstructionCompute(kCodePictureAtPoint, ComputePictureAtPoint);
  RegisterConstructionCompute(kCodePictureBetweenPoints, ComputePictureBetweenPoints);
  InstallPictureResize();
}
