// The payload table of old object records, what the readers share, and the
// core's own readers: points, straight objects, circles, polygon and circle
// interiors, axes and arcs (see core/document/previous/old_payloads.h).
#include "core/document/previous/old_payloads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/base/chunked_array.h"
#include "core/base/units.h"
#include "core/document/previous/old_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_visibility.h"
#include "core/model/sketch.h"
#include "core/storage/record_header.h"

namespace {

constexpr int32_t kTypeCircleInterior = 16;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kCentimetresPerInch = 2.54;

// --- Points: 12 bytes {f32 x, f32 y, i16 label dx, i16 label dy} -------------------------

constexpr uint32_t kPointBytes = 12;
constexpr SwapStep kPointSwap[] = {{2, 4}, {1, 4}, {0, 0}};  // the two shorts as one field

ResultCode ReadPointPayload(OldObjectRead* read) {
  uint8_t p[kPointBytes];
  ResultCode r = ReadOldFields(read, p, sizeof p, kPointSwap);
  if (r != kResultOk) return r;
  const int32_t code = read->spec.constructionCode;
  if (code == kCodeIndependent || code == kCodePointOnPath || code == kCodeUnitPointX) {
    const double x = LoadOldF32(p), y = LoadOldF32(p + 4);
    read->hasPosition = std::isfinite(x) && std::isfinite(y);
    read->position = {x, y};
  }
  if (read->record[kOldRecordLabelOffset]) {
    read->hasLabelOffset = true;
    read->labelOffsetX = LoadOldI16(p + 8);
    read->labelOffsetY = LoadOldI16(p + 10);
  }
  return kResultOk;
}

// --- Straight objects and axes: 30 bytes {3 x f64, i16 label dx, i16 label dy, 2 bytes} ---

constexpr uint32_t kStraightBytes = 30;
constexpr uint32_t kStraightLabelParameter = 16, kStraightLabelOffset = 24, kStraightForm = 29;
constexpr SwapStep kStraightSwap[] = {{3, 8}, {1, 4}, {2, 1}, {0, 0}};

/* The label fields both straight objects and axes store. */
void TakeStraightLabel(OldObjectRead* read, const uint8_t* p) {
  read->hasLabelOffset = true;
  read->labelOffsetX = LoadOldI16(p + kStraightLabelOffset);
  read->labelOffsetY = LoadOldI16(p + kStraightLabelOffset + 2);
  const double parameter = LoadOldF64(p + kStraightLabelParameter);
  read->hasLabelParameter = std::isfinite(parameter);
  read->labelParameter = parameter;
}

ResultCode ReadStraightPayload(OldObjectRead* read) {
  uint8_t p[kStraightBytes];
  ResultCode r = ReadOldFields(read, p, sizeof p, kStraightSwap);
  if (r != kResultOk) return r;
  // The old segment construction names all three: 0 a line, 1 a ray, 2 a segment.
  if (read->spec.constructionCode == kCodeSegment) {
    constexpr int32_t kForms[] = {kCodeLine, kCodeRay, kCodeSegment};
    if (p[kStraightForm] < std::size(kForms)) read->spec.constructionCode = kForms[p[kStraightForm]];
  }
  TakeStraightLabel(read, p);
  return kResultOk;
}

/*
** An axis record makes no object: the axis of the file's coordinate system
** (its first parent for old construction 52, else its second) takes the
** record's hidden state and the label parameter p, as (p - 0.5) x 2 + 0.5
** on the first axis and (p - 0.5) x -2 + 0.5 on the second. The index
** table takes that axis. Without a coordinate system read, 9.
*/
ResultCode ReadAxisPayload(OldObjectRead* read) {
  constexpr uint8_t kFirstAxisConstruction = 52;
  uint8_t p[kStraightBytes];
  ResultCode r = ReadOldFields(read, p, sizeof p, kStraightSwap);
  if (r != kResultOk) return r;
  read->noObject = true;
  if (!OldFileSystem(read)) return kResultUnknownObjects;
  const bool first = read->record[kOldRecordConstruction] == kFirstAxisConstruction;
  SketchObject* axis = read->file->systemAxes[first ? 0 : 1];
  if (!axis) return kResultUnknownObjects;
  read->entered = axis;
  ChangeObjectHidden(axis, read->spec.hidden, false);
  const double parameter = LoadOldF64(p + kStraightLabelParameter);
  if (std::isfinite(parameter)) axis->label.anchorParameter = (parameter - 0.5) * (first ? 2 : -2) + 0.5;
  return kResultOk;
}

// --- Circles: 20 bytes {5 x 4}, the label direction x, y at 12 and 16 ---------------------

constexpr uint32_t kCircleBytes = 20;
constexpr SwapStep kCircleSwap[] = {{5, 4}, {0, 0}};

void TakeCircleLabel(OldObjectRead* read, float x, float y) {
  double angle = 0;
  int16_t dx = 0, dy = 0;
  if (!OldCircleLabel(x, y, &angle, &dx, &dy)) return;
  read->hasLabelParameter = true;
  read->labelParameter = angle;
  read->hasLabelOffset = true;
  read->labelOffsetX = dx;
  read->labelOffsetY = dy;
}

ResultCode ReadCirclePayload(OldObjectRead* read) {
  uint8_t p[kCircleBytes];
  ResultCode r = ReadOldFields(read, p, sizeof p, kCircleSwap);
  if (r != kResultOk) return r;
  TakeCircleLabel(read, LoadOldF32(p + 12), LoadOldF32(p + 16));
  return kResultOk;
}

// --- Polygon interiors: {u16 count} (version 10) or {u16 count, 2 x f32}, then count x 8 bytes ---

constexpr SwapStep kPolygonSwap[] = {{1, 2}, {2, 4}, {0, 0}};
constexpr uint32_t kPolygonBytes = 10, kPolygonFirstVersionBytes = 2, kPolygonVertexBytes = 8;

/*
** An object of the circle-interior type is a circle interior (kind 5),
** labelled as circles are; a polygon interior takes the first float divided
** by the vertex count as its label parameter (no parameter for a count of 0).
*/
ResultCode ReadPolygonPayload(OldObjectRead* read) {
  uint8_t p[kPolygonBytes] = {};
  const bool first = read->file->version == kOldFirstVersion;
  ResultCode r = ReadOldFields(read, p, first ? kPolygonFirstVersionBytes : kPolygonBytes, kPolygonSwap);
  if (r != kResultOk) return r;
  const uint16_t count = LoadOldU16(p);
  if ((r = SkipOldBytes(read, uint32_t{count} * kPolygonVertexBytes)) != kResultOk) return r;
  if (read->spec.type == kTypeCircleInterior) {
    read->spec.kind = kKindCircleInterior;
    if (!first) TakeCircleLabel(read, LoadOldF32(p + 2), LoadOldF32(p + 6));
  } else if (!first && count > 0) {
    const double parameter = LoadOldF32(p + 2) / count;
    read->hasLabelParameter = std::isfinite(parameter);
    read->labelParameter = parameter;
  }
  return kResultOk;
}

// --- Arcs and arc interiors: read past ----------------------------------------------------

constexpr uint32_t kArcBytes = 36 + 4 + 1;
constexpr uint32_t kSwappedArcBytes = 36 + 16 + 4 + 2;

ResultCode ReadArcPayload(OldObjectRead* read) {
  return SkipOldBytes(read, OldSwapped(read) ? kSwappedArcBytes : kArcBytes);
}

// clang-format off
// The core's readers by new kind; the layers fill the others (captions,
// loci, measurements, coordinate systems, buttons, tables).
//                                  read                  finish   made     release
constexpr OldFormatServices kCoreServices = {
  {
    /*  0 caption       */         {nullptr,              nullptr, nullptr, nullptr},
    /*  1 point         */         {ReadPointPayload,     nullptr, nullptr, nullptr},
    /*  2 straight      */         {ReadStraightPayload,  nullptr, nullptr, nullptr},
    /*  3 circle        */         {ReadCirclePayload,    nullptr, nullptr, nullptr},
    /*  4 polygon       */         {ReadPolygonPayload,   nullptr, nullptr, nullptr},
    /*  5 circle int.   */         {ReadPolygonPayload,   nullptr, nullptr, nullptr},
    /*  6 locus         */         {nullptr,              nullptr, nullptr, nullptr},
    /*  7 measurement   */         {nullptr,              nullptr, nullptr, nullptr},
    /*  8 coord. system */         {nullptr,              nullptr, nullptr, nullptr},
    /*  9 axis          */         {ReadAxisPayload,      nullptr, nullptr, nullptr},
    /* 10 button        */         {nullptr,              nullptr, nullptr, nullptr},
    /* 11 calculation   */         {nullptr,              nullptr, nullptr, nullptr},
    /* 12 arc           */         {ReadArcPayload,       nullptr, nullptr, nullptr},
    /* 13 arc interior  */         {ReadArcPayload,       nullptr, nullptr, nullptr},
    /* 14 iteration     */         {nullptr,              nullptr, nullptr, nullptr},
    /* 15 iterated      */         {nullptr,              nullptr, nullptr, nullptr},
    /* 16 picture       */         {nullptr,              nullptr, nullptr, nullptr},
    /* 17 table         */         {nullptr,              nullptr, nullptr, nullptr},
  },
  nullptr,
  nullptr,
};
// clang-format on
static_assert(std::size(kCoreServices.payloads) == kObjectKindCount, "one reader slot per kind");

OldFormatServices g_services = kCoreServices;

}  // namespace

OldFormatServices* MutableOldFormatServices() { return &g_services; }
const OldFormatServices& OldFormats() { return g_services; }
void ResetOldFormatServices() { g_services = kCoreServices; }

ScopedBuilderCreation::ScopedBuilderCreation(const OldObjectRead* read)
    : page_(read->file->page), context_(page_->creationContext) {
  page_->creationContext = kCreateInteractive;
}

ScopedBuilderCreation::~ScopedBuilderCreation() { page_->creationContext = context_; }

uint32_t OldBytesLeft(const OldObjectRead* read) {
  int32_t position = 0, length = 0;
  StreamTell(read->file->stream, &position);
  StreamLength(read->file->stream, &length);
  return static_cast<uint32_t>(std::max(length - position, 0));
}

ResultCode ReadOldFields(OldObjectRead* read, uint8_t* buffer, uint32_t count, const SwapStep* swap) {
  ResultCode r = StreamRead(read->file->stream, buffer, count);
  if (r == kResultOk && read->file->swapped && swap) SwapFields(swap, buffer, count);
  return r;
}

ResultCode SkipOldBytes(OldObjectRead* read, uint32_t count) {
  if (count == 0) return kResultOk;
  if (count > OldBytesLeft(read)) return kResultEndOfData;
  return StreamSeek(read->file->stream, static_cast<int32_t>(count), SEEK_CUR);
}

ResultCode SkipOldPayload(OldObjectRead* read) {
  constexpr SwapStep kLengthSwap[] = {{2, 2}, {0, 0}};
  const uint32_t total = LoadLE32(read->record + kOldRecordTotal);
  uint32_t skip = 0;
  if (total == 0) {
    uint8_t lengths[4];
    ResultCode r = ReadOldFields(read, lengths, sizeof lengths, kLengthSwap);
    if (r != kResultOk) return r;
    if (LoadOldU16(lengths + 2) != 0) return kResultDamaged;
    skip = LoadOldU16(lengths);
  } else {
    const int64_t rest = int64_t{total} - 2 * int64_t{LoadLE16(read->record + kOldRecordParentCount)} - kOldRecordBytes;
    if (rest < 0) return kResultDamaged;  // never a seek backwards
    skip = static_cast<uint32_t>(rest);
  }
  ResultCode r = SkipOldBytes(read, skip);
  return r != kResultOk ? r : kResultUnknownObjects;
}

TextStyle OldRecordStyle(const OldObjectRead* read) {
  const uint8_t* rec = read->record;
  return OldTextStyle(LoadLE16(rec + kOldRecordStyleFlags), LoadLE16(rec + kOldRecordStyleFont),
                      LoadLE16(rec + kOldRecordStyleSize), read->file->swapped);
}

std::string_view OldRecordLabel(const OldObjectRead* read) {
  const auto* text = reinterpret_cast<const char*>(read->record + kOldRecordLabel);
  return {text, strnlen(text, kOldRecordLabelBytes)};
}

PointD OldRecordPosition(const OldObjectRead* read) {
  return {static_cast<double>(LoadOldI16(read->record + kOldRecordLeft)),
          static_cast<double>(LoadOldI16(read->record + kOldRecordTop))};
}

double OldDistanceInUnit(double stored, int32_t unit, double pixelsPerInch) {
  if (unit == kUnitCentimetres) return stored * kCentimetresPerInch / pixelsPerInch;
  if (unit == kUnitInches) return stored / pixelsPerInch;
  return stored;
}

bool OldSwapped(const OldObjectRead* read) { return read->file->swapped; }
double OldPixelsPerInch(const OldObjectRead* read) { return read->file->pixelsPerInch; }

SketchObject* OldObjectAt(const OldObjectRead* read, uint32_t index) {
  return index < static_cast<uint32_t>(read->index) ? OldIndexedObject(read->file, index) : nullptr;
}

SketchObject* OldFileSystem(const OldObjectRead* read) { return read->file->system; }

void RememberOldSystem(OldObjectRead* read, SketchObject* system) {
  OldDocumentRead* file = read->file;
  file->system = system;
  for (uint16_t i = 0; i < 2; ++i) {
    file->systemAxes[i] = system && ListCount(system->parents) > i ? ObjectAt(system->parents, i) : nullptr;
  }
}

bool OldCircleLabel(float x, float y, double* angle, int16_t* offsetX, int16_t* offsetY) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  double a = std::atan2(-static_cast<double>(y), std::fabs(static_cast<double>(x)));
  if (x < 0) a = std::numbers::pi - a;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  *angle = a;
  *offsetX = static_cast<int16_t>(std::clamp(16.0 * x, -30000.0, 30000.0));
  *offsetY = static_cast<int16_t>(std::clamp(10.0 * y, -30000.0, 30000.0));
  return true;
}
