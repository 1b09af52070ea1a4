// The parameter block of transformed images: its memory form (the items of
// the variant, consecutive in flag order) and its two stored forms, the
// native one of documents and copies and the handheld one. Stored records
// come from outside: their length is checked against the variant before any
// item is read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/base/list_pool.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_header.h"
#include "kinds/transforms/transforms.h"

namespace {

constexpr uint32_t kHeaderBytes = 4;
constexpr uint32_t kMaxBlockBytes = 56;         // the largest block: an angle and a distance
constexpr uint32_t kHandheldAngleBytes = 16;    // minus sine, cosine
constexpr uint32_t kHandheldScalarBytes = 8;    // a ratio or a distance
constexpr double kHandheldUnitsPerInch = 96;
constexpr int32_t kDefaultHandheldResolution = 100;

constexpr uint32_t kItemFlags = kTfAngleItem | kTfRatioItem | kTfFirstDistanceItem | kTfSecondDistanceItem;

double LoadDouble(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreDouble(uint8_t* p, double v) { std::memcpy(p, &v, sizeof v); }

/* A unit read from outside that names no unit becomes the first (pixels, radians). */
int32_t KnownUnit(int32_t unit) { return unit >= 0 && unit <= 2 ? unit : 0; }

uint32_t StoredItemBytes(int32_t version, const TransformVariant& v) {
  return 4u * (version == kLayoutHandheld ? v.handheldWords : v.memoryWords);
}

// --- Memory form -------------------------------------------------------------------

/* Reads the variant's items from bytes of the memory layout (at least 4 x memoryWords of them). */
void ReadMemoryItems(const uint8_t* p, const TransformVariant& v, TransformParamBlock* block) {
  // Each item the variant lacks is zeroed on its own: a drag reads the
  // block of every image it recomputes, and zeroing the whole block first
  // costs more than the one item most variants hold.
  if (v.flags & kTfAngleItem) {
    std::memcpy(&block->angle, p, sizeof block->angle);
    p += sizeof block->angle;
  } else {
    block->angle = {};
  }
  if (v.flags & kTfRatioItem) {
    block->ratio = LoadDouble(p);
    p += sizeof(double);
  } else {
    block->ratio = 0;
  }
  for (int i = 0; i < 2; ++i) {
    if (v.flags & (i == 0 ? kTfFirstDistanceItem : kTfSecondDistanceItem)) {
      std::memcpy(&block->distance[i], p, sizeof block->distance[i]);
      p += sizeof block->distance[i];
    } else {
      block->distance[i] = {};
    }
  }
}

// --- Native stored form --------------------------------------------------------------

/* Native items are the memory layout; reading recomputes each distance's pixels from its value and unit. */
void DecodeNative(const uint8_t* p, const TransformVariant& v, TransformParamBlock* block) {
  ReadMemoryItems(p, v, block);
  block->angle.unit = KnownUnit(block->angle.unit);
  block->angle.pad = 0;
  for (TransformDistanceItem& d : block->distance) {
    d.unit = KnownUnit(d.unit);
    d.pixels = UnitToPixels(d.value, d.unit);
    d.pad = 0;
  }
}

// --- Handheld stored form --------------------------------------------------------------

void DecodeHandheld(const uint8_t* p, const TransformVariant& v, TransformParamBlock* block) {
  *block = {};
  const PageUnits units = CurrentPageUnits();
  const double perPixel = HandheldResolution() / kHandheldUnitsPerInch;
  if (v.flags & kTfAngleItem) {
    TransformAngleItem& a = block->angle;
    a.minusSine = LoadDouble(p);
    a.cosine = LoadDouble(p + 8);
    double value = std::atan2(-a.minusSine, a.cosine);  // into (-pi, pi]
    if (value <= -std::numbers::pi) value = std::numbers::pi;
    if (units.angleUnit != kAngleRadians) value *= kDegreesPerRadian;
    a.value = std::isfinite(value) ? value : 0;
    a.unit = KnownUnit(units.angleUnit);
    p += kHandheldAngleBytes;
  }
  if (v.flags & kTfRatioItem) {
    block->ratio = LoadDouble(p);
    p += kHandheldScalarBytes;
  }
  for (int i = 0; i < 2; ++i) {
    if (!(v.flags & (i == 0 ? kTfFirstDistanceItem : kTfSecondDistanceItem))) continue;
    TransformDistanceItem& d = block->distance[i];
    double stored = LoadDouble(p);
    d.pixels = (i == 1 ? -stored : stored) * perPixel;
    d.unit = KnownUnit(units.distanceUnit);
    d.value = PixelsToUnit(d.pixels, d.unit);
    p += kHandheldScalarBytes;
  }
}

void EncodeHandheld(const TransformParamBlock& block, const TransformVariant& v, uint8_t* p) {
  const double perUnit = kHandheldUnitsPerInch / HandheldResolution();
  if (v.flags & kTfAngleItem) {
    StoreDouble(p, block.angle.minusSine);
    StoreDouble(p + 8, block.angle.cosine);
    p += kHandheldAngleBytes;
  }
  if (v.flags & kTfRatioItem) {
    StoreDouble(p, block.ratio);
    p += kHandheldScalarBytes;
  }
  for (int i = 0; i < 2; ++i) {
    if (!(v.flags & (i == 0 ? kTfFirstDistanceItem : kTfSecondDistanceItem))) continue;
    double stored = block.distance[i].pixels * perUnit;
    StoreDouble(p, i == 1 ? -stored : stored);
    p += kHandheldScalarBytes;
  }
}

// --- Moving the block ---------------------------------------------------------------------

/*
** Hands a converted block (leading word in internal numbers, then bytes
** items) to the value-block mover as an image source, which makes the live
** list or writes the target's leading word (stored numbers, the handheld
** length byte) and the items.
*/
ResultCode MoveConverted(TransferContext* context, uint8_t* local, uint32_t bytes) {
  TransferContext inner = *context;
  inner.source = ImageEnd(local, static_cast<int32_t>(kHeaderBytes + bytes));
  ResultCode code = TransferValueBlock(&inner, static_cast<int32_t>(bytes), static_cast<int32_t>(bytes), false,
                                       nullptr);
  context->target = inner.target;
  return code;
}

/* A stored record into a live object or an image: checked against the variant, then decoded. */
ResultCode ReadStoredBlock(TransferContext* context, int32_t variantNumber, const TransformVariant& v) {
  const TransferEnd& source = context->source;
  const bool handheld = source.version == kLayoutHandheld;
  const uint32_t items = StoredItemBytes(source.version, v);
  if (!source.cursor || source.length < 0 || static_cast<uint32_t>(source.length) != kHeaderBytes + items) {
    return kResultDamaged;
  }
  const uint8_t* p = source.cursor;
  if (handheld && p[1] != items) return kResultDamaged;
  const int32_t code = ConstructionCodeFromStored(handheld ? p[0] : LoadLE16(p));
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  if (!row || row->transformVariant != variantNumber) return kResultUnknownStoredCode;

  TransformParamBlock block;
  if (handheld) {
    DecodeHandheld(p + kHeaderBytes, v, &block);
  } else {
    DecodeNative(p + kHeaderBytes, v, &block);
  }
  uint8_t local[kHeaderBytes + kMaxBlockBytes] = {};
  StoreLE32(local, static_cast<uint32_t>(code));
  WriteTransformParamBlock(block, v, local + kHeaderBytes);
  return MoveConverted(context, local, 4u * v.memoryWords);
}

/* A live object or an image into a stored record: the memory block encoded in the target's form. */
ResultCode WriteStoredBlock(TransferContext* context, const TransformVariant& v) {
  const TransferEnd& source = context->source;
  const uint8_t* from = nullptr;
  uint32_t available = 0;
  int32_t code = 0;
  if (source.form == kFormLive) {
    const auto* object = static_cast<const SketchObject*>(source.base);
    if (!object) return kResultDataMissing;
    uint32_t count = 0;
    from = object->values ? reinterpret_cast<const uint8_t*>(ListItemsAndCount(object->values, &count)) : nullptr;
    available = 4 * count;
    code = object->constructionCode;
  } else {
    if (!source.cursor || source.length < static_cast<int32_t>(kHeaderBytes)) return kResultDamaged;
    from = source.cursor + kHeaderBytes;
    available = static_cast<uint32_t>(source.length) - kHeaderBytes;
    code = LoadLE16(source.cursor);
  }
  const uint32_t memoryBytes = 4u * v.memoryWords;
  if (memoryBytes > 0 && (!from || available < memoryBytes)) return kResultDamaged;
  TransformParamBlock block{};
  if (memoryBytes > 0) ReadMemoryItems(from, v, &block);

  const int32_t version = context->target.version;
  const uint32_t items = StoredItemBytes(version, v);
  uint8_t local[kHeaderBytes + kMaxBlockBytes] = {};
  StoreLE32(local, static_cast<uint32_t>(code));
  if (version == kLayoutHandheld) {
    EncodeHandheld(block, v, local + kHeaderBytes);
  } else {
    block.angle.pad = 0;
    for (TransformDistanceItem& d : block.distance) d.pad = 0;
    WriteTransformParamBlock(block, v, local + kHeaderBytes);
  }
  return MoveConverted(context, local, items);
}

}  // namespace

bool ReadTransformParamBlock(const uint32_t* words, uint32_t count, const TransformVariant& v,
                             TransformParamBlock* block) {
  if (!words || count < v.memoryWords) return false;
  ReadMemoryItems(reinterpret_cast<const uint8_t*>(words), v, block);
  return true;
}

void WriteTransformParamBlock(const TransformParamBlock& block, const TransformVariant& v, uint8_t* out) {
  if (v.flags & kTfAngleItem) {
    std::memcpy(out, &block.angle, sizeof block.angle);
    out += sizeof block.angle;
  }
  if (v.flags & kTfRatioItem) {
    StoreDouble(out, block.ratio);
    out += sizeof(double);
  }
  for (int i = 0; i < 2; ++i) {
    if (v.flags & (i == 0 ? kTfFirstDistanceItem : kTfSecondDistanceItem)) {
      std::memcpy(out, &block.distance[i], sizeof block.distance[i]);
      out += sizeof block.distance[i];
    }
  }
}

bool MakeTransformParamList(const TransformParamBlock& block, const TransformVariant& v, HandleList* list) {
  *list = 0;
  if (v.memoryWords == 0) return true;
  if (!ListAlloc(v.memoryWords, v.memoryWords, list)) return false;
  uint8_t bytes[kMaxBlockBytes] = {};
  WriteTransformParamBlock(block, v, bytes);
  std::memcpy(ListItems(*list), bytes, 4u * v.memoryWords);
  return true;
}

int32_t HandheldResolution() {
  int32_t r = g_prefs.screenResolution;
  return r >= kMinResolution && r <= kMaxResolution ? r : kDefaultHandheldResolution;
}

ResultCode ConvertTransformParams(TransferContext* context, int32_t variantNumber) {
  const TransformVariant* v = GetTransformVariant(variantNumber);
  if (!v || !(v->flags & kItemFlags) || 4u * v->memoryWords > kMaxBlockBytes) return kResultDataMissing;
  const TransferEnd& source = context->source;
  const TransferEnd& target = context->target;
  const bool fromStored = source.form == kFormStored, toStored = target.form == kFormStored;
  const int32_t memoryBytes = static_cast<int32_t>(4u * v->memoryWords);
  if (context->operation == kTransferMeasure) {
    int32_t stored = static_cast<int32_t>(StoredItemBytes(target.version, *v));
    return TransferValueBlock(context, memoryBytes, stored, false, nullptr);
  }
  if (context->operation != kTransferCopy) return kResultDataMissing;
  if (fromStored && !toStored) return ReadStoredBlock(context, variantNumber, *v);
  if (toStored && !fromStored) return WriteStoredBlock(context, *v);
  // Between memory forms (undo, copies), or a stored record copied as it stands.
  return TransferRawValueBlock(context);
}
