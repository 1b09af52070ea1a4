// Reads an arbitrary stored record into a live object through the geometry
// and kind-data streams of points, straight objects, circles, axes, arcs,
// polygons and loci, through the value blocks of unit points and plotted
// points, through the parameter blocks of transformed images and through a
// coordinate system's grid form, through a picture's records and through
// the colour block of parametrically coloured images, then computes or tests
// the object. The first byte chooses the reader (220-229 the colour block,
// 230-239 the picture's records), the rest is the record. First bytes 250-255
// choose an iteration rule's record on a small fixture page: the next byte
// chooses the rule's construction and the length of its parents list, as
// many bytes the parents (among the page's objects), the rest is the record,
// read as a document page reads it, then the rule is made with iterated
// images and built.
//
// Checked: a record shorter than the kind's is refused (35) and changes
// nothing; any record the reader takes is written back byte for byte (its
// first bytes, for a longer one; an arc's orientation as its sign); no
// screen value comes from a non-finite position (the object is undefined
// instead); a polygon takes only its own vertex count; a locus keeps a form,
// a mode and a count it can have; a parameter block reads back the same
// after it is written in its own layout; a grid form is written back as it
// was read and reported when it is none of the three; the grid's spacing,
// hit test and snapping end on any units; nothing reads past the record; a
// rule, whatever its record claims, makes no more images than the
// preferences allow (and goes no deeper than 20 with several maps), is not
// made at all when its counts do not fit its parents, and leaves its page
// consistent with nothing allocated once the page is gone; the frame of a
// screen-placed object (first bytes 0xF0 to 0xF9) takes 8 bytes or refuses a
// shorter record with the bounds as they were; a picture's frame is
// normalised in the screen range and reads back the same, its size record
// exactly; a colour block that is taken can colour, and its image is
// undefined or defined at a finite position.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/prefs/prefs.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/coords/grid_geometry.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/polygon_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "kinds/colour/param_colour.h"
#include "kinds/data/object_values.h"
#include "kinds/install_kinds.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/loci.h"
#include "kinds/pictures/pictures.h"
#include "kinds/paths/path_table.h"
#include "kinds/transforms/transforms.h"
#include "resources/construction_code_ids.h"
#include "tests/support/page_invariants.h"

namespace {

constexpr uint8_t kFirstColourSelector = 220;   // first bytes 220-229 read a coloured image's colour block
constexpr uint8_t kFirstPictureSelector = 230;  // first bytes 230-239 read a picture's records
constexpr uint8_t kPictureRecords = 12;         // their case

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

SketchObject* Make(int32_t kind, int32_t type, int32_t code) {
  const ObjectKind* k = GetObjectKind(kind);
  auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(k->recordSize), kAllocZeroFill));
  if (!o) std::abort();
  o->kind = kind;
  o->type = type;
  o->constructionCode = code;
  o->defined = 1;
  o->selectable = 1;
  o->givenIndex = -1;
  RegisterObjectHandle(o);
  return o;
}

void Free(SketchObject* o) {
  if (const ObjectKind* k = GetObjectKind(o->kind); k && k->freeData) k->freeData(o);
  ReleaseObjectHandle(o->handle);
  EngineFree(o);
}

bool ReadValue(const SketchObject* o, double* v) {
  *v = o ? o->changeCounter * 0.25 : 0;
  return o && o->defined;
}

/*
** A coloured image of a point read from the record (the first byte gives
** one value or three), then computed: a block the reader takes can colour.
*/
void ColouredImage(const uint8_t* record, size_t length) {
  SetObjectValueReader(ReadValue);
  const int values = length > 0 && (record[0] & 1) ? 3 : 1;
  SketchObject* source = Make(kKindPoint, 10, kCodeIndependent);
  *KindData<PointKindData>(source) = {12, -7};
  SketchObject* image = Make(kKindPoint, 10, kCodeParamColoredImage);
  SketchObject* parents[4] = {source};
  if (!ListAppendObject(&image->parents, source)) std::abort();
  for (int i = 1; i <= values; ++i) {
    parents[i] = Make(kKindMeasurement, 28, kCodeIndependent);
    parents[i]->changeCounter = length > static_cast<size_t>(i) ? record[i] - 128 : i;
    if (!ListAppendObject(&image->parents, parents[i])) std::abort();
  }
  TransferContext in;
  in.source = StoredEnd(record, static_cast<int32_t>(length));
  in.target = LiveEnd(image);
  const ResultCode r = GetConstructionOps(kCodeParamColoredImage)->data(&in);
  if (in.target.valueList) {
    if (IsFatalError(r)) std::abort();
    ParamColorBlock block;
    uint32_t count = 0;
    const uint32_t* words = ListItemsAndCount(in.target.valueList, &count);
    if (!ReadParamColorBlock(words, count, &block)) std::abort();
    image->values = in.target.valueList;
    ComputeConstruction(image, parents);
    const PointKindData* at = KindData<PointKindData>(image);
    if (image->defined && !Finite(&at->x, 2)) std::abort();
  } else if (!IsFatalError(r)) {
    std::abort();
  }
  for (int i = 1; i <= values; ++i) Free(parents[i]);
  Free(image);
  Free(source);
  SetObjectValueReader(nullptr);
}

/*
** Two reads of a parameter block agree: in the native layout bit for bit; in
** the handheld one its sines, cosines and ratio so, its distances (scaled
** there and back by the resolution) to rounding.
*/
bool SameBlock(const TransformParamBlock& a, const TransformParamBlock& b, int32_t version) {
  if (version != kLayoutHandheld) return std::memcmp(&a, &b, sizeof a) == 0;
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  auto close = [](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::isnan(x) == std::isnan(y);
    return std::fabs(x - y) <= 1e-12 * std::max({1.0, std::fabs(x), std::fabs(y)});
  };
  return same(a.angle.minusSine, b.angle.minusSine) && same(a.angle.cosine, b.angle.cosine) && same(a.ratio, b.ratio) &&
         close(a.distance[0].pixels, b.distance[0].pixels) && close(a.distance[1].pixels, b.distance[1].pixels);
}

/* The positions along a path at a few parameters are finite. */
void PathStaysFinite(SketchObject* path) {
  const PathRow* row = PathRowOf(path);
  if (!row || !path->defined) return;
  for (double t : {-1.0, 0.0, 0.3, 1.0, 2.5}) {
    PointD p;
    int32_t defined = 0;
    row->positionAt(path, t, &p, &defined);
    if (!Finite(&p.x, 2)) std::abort();
  }
}

/* Reads the record into the object with the stream, then writes it back and compares. */
void GeometryRoundTrip(ResultCode (*stream)(TransferContext*), SketchObject* object, const uint8_t* data,
                       size_t size, int32_t recordSize) {
  uint8_t before[64];
  std::memcpy(before, KindData<uint8_t>(object), static_cast<size_t>(recordSize));
  TransferContext in;
  in.source = StoredEnd(data, static_cast<int32_t>(size));
  in.target = LiveEnd(object);
  ResultCode code = stream(&in);
  if (static_cast<int32_t>(size) < recordSize) {
    if (code != kResultDamaged ||
        std::memcmp(before, KindData<uint8_t>(object), static_cast<size_t>(recordSize)) != 0) {
      std::abort();
    }
    return;
  }
  if (code != kResultOk && code != kResultRecordLong) std::abort();
  uint8_t out[64] = {};
  TransferContext back;
  back.source = LiveEnd(object);
  back.target = StoredEnd(out, recordSize);
  if (stream(&back) != kResultOk || std::memcmp(out, data, static_cast<size_t>(recordSize)) != 0) std::abort();
}

constexpr uint8_t kFirstRuleSelector = 250;

SketchObject* FixtureObject(int32_t code, std::initializer_list<SketchObject*> parents) {
  HandleList list = 0;
  for (SketchObject* p : parents) {
    if (!ListAppendObject(&list, p)) std::abort();
  }
  int32_t status = 0;
  SketchObject* o = CreateObjectByCode(code, nullptr, list, 0, true, false, &status);
  if (!o) std::abort();
  RecomputeObject(o, nullptr, false);
  return o;
}

SketchObject* FixturePoint(double x, double y) {
  SketchObject* p = FixtureObject(kCodeIndependent, {});
  *KindData<PointKindData>(p) = {x, y};
  p->defined = 1;
  return p;
}

/*
** An iteration rule's stored record on a fixture page of two points, the
** segment between them, its midpoint and a circle: read into a record laid
** out as the kind's, the rule made from it on the parents chosen, an
** iterated image of each geometric parent, all built.
*/
void RuleOnAPage(const uint8_t* data, size_t size) {
  static const bool handlesMade = [] {
    SketchObject dummy{};
    RegisterObjectHandle(&dummy);
    ReleaseObjectHandle(dummy.handle);
    return true;
  }();
  (void)handlesMade;
  if (size < 1) return;
  const int64_t blocks = EngineLiveBlocks();
  const uint32_t handles = LiveObjectHandles();
  Sketch* page = NewSketch(0, nullptr);
  if (!page) return;
  Sketch* previous = SetCurrentPage(page);
  page->window = {0, 0, 800, 600};
  SketchObject* a = FixturePoint(100, 100);
  SketchObject* b = FixturePoint(300, 140);
  SketchObject* segment = FixtureObject(kCodeSegment, {a, b});
  SketchObject* mid = FixtureObject(kCodeMidpoint, {segment});
  SketchObject* circle = FixtureObject(kCodeCircleByPoint, {mid, b});
  SketchObject* const pool[] = {a, b, mid, segment, circle};

  const int32_t code = data[0] & 0x80 ? kCodeIterationRuleByValue : kCodeIterationRule;
  const size_t count = std::min<size_t>(data[0] & 0x3F, size - 1);
  HandleList parents = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!ListAppendObject(&parents, pool[data[1 + i] % std::size(pool)])) std::abort();
  }
  const uint8_t* record = data + 1 + count;
  const size_t length = size - 1 - count;

  // Read as the document reader reads it: into a record laid out as the kind's.
  const ObjectKind* kind = GetObjectKind(kKindIterationRule);
  auto* scratch = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(kind->recordSize), kAllocZeroFill));
  if (!scratch) std::abort();
  scratch->kind = kKindIterationRule;
  scratch->orderNext = NotLinked();
  TransferContext in;
  in.source = StoredEnd(record, static_cast<int32_t>(length));
  in.target = LiveEnd(scratch);
  const ResultCode read = kind->streamKindData(&in);
  if ((length < kIterationRuleRecordBytes) != (read == kResultDamaged)) std::abort();
  SketchObject* rule = nullptr;
  if (!IsFatalError(read)) {
    CreationSpec spec{code, 0, kShown, kKindIterationRule, kLineNormal, 51, 0};
    int32_t status = 0;
    rule = CreateObjectNoUndo(&spec, KindData<void>(scratch), parents, 0, nullptr, &status, false);
    parents = 0;
    // Counts past the parents never make a rule (one made of no parents at all is independent).
    const IterationRuleData* claimed = KindData<IterationRuleData>(scratch);
    const uint64_t shift = rule && rule->constructionCode == kCodeIterationRuleByValue ? 1 : 0;
    if (rule && shift + uint64_t{claimed->preImages} * (uint64_t{claimed->maps} + 1) > count) std::abort();
  }
  ListFree(&parents);
  EngineFree(scratch);
  if (rule) {
    for (SketchObject* o : pool) {
      HandleList list = 0;
      if (!ListAppendObject(&list, o) || !ListAppendObject(&list, rule)) std::abort();
      int32_t status = 0;
      CreateObjectByCode(kCodeIteratedImage, nullptr, list, 0, true, false, &status);
    }
    RecomputeAllObjects(false);
    const IterationRuleData* d = RuleData(rule);
    const int32_t most = std::max(g_prefs.maxIterationSamples, 0);
    if (d->imageCount < 0 || d->imageCount > most || (d->maps >= 2 && d->depth > kMaxDepthWithSeveralMaps)) {
      std::abort();
    }
    for (uint32_t item : ListSpan(rule->children)) {
      SketchObject* image = ObjectFromHandle(item);
      const IteratedImageKindData* i = image ? ImageData(image) : nullptr;
      if (!i) continue;
      if (i->capacity > most) std::abort();
      ForEachIteratedImageRun(image, [](int32_t, int32_t, void*) { return true; }, nullptr);
      GetObjectKind(kKindIteratedImage)->hitTest(image, {300, 140});
    }
  }
  if (!CheckPageInvariants(page).empty()) std::abort();
  SetCurrentPage(previous);
  DisposeSketch(page);
  if (EngineLiveBlocks() != blocks || LiveObjectHandles() != handles) std::abort();
}

constexpr uint8_t kFrameSelector = 0xF0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  InstallConstructionKinds();
  if (data[0] >= kFirstRuleSelector) {
    RuleOnAPage(data + 1, size - 1);
    return 0;
  }
  ListPool* pool = nullptr;
  if (!NewListPool(&pool, 256)) return 0;
  ListPool* previous = SetCurrentListPool(pool);
  const uint8_t selector = data[0] >= kFrameSelector             ? 11
                           : data[0] >= kFirstPictureSelector ? kPictureRecords
                                                              : data[0] % 11;
  const uint8_t* record = data + 1;
  const size_t length = size - 1;
  if (data[0] >= kFirstColourSelector && data[0] < kFirstPictureSelector) {
    ColouredImage(record, length);
    FreeCurrentListPool();
    SetCurrentListPool(previous);
    return 0;
  }

  switch (selector) {
    case 0: {  // a point's position
      SketchObject* p = Make(kKindPoint, 10, kCodeIndependent);
      GeometryRoundTrip(GetObjectKind(kKindPoint)->streamGeometry, p, record, length, 16);
      const PointKindData* at = KindData<PointKindData>(p);
      if (p->defined && !Finite(&at->x, 2)) std::abort();
      Free(p);
      break;
    }
    case 1: {  // a straight object's defining points
      SketchObject* s = Make(kKindStraight, 12, kCodeLine);
      GeometryRoundTrip(GetObjectKind(kKindStraight)->streamGeometry, s, record, length, 32);
      const LineRecord& line = KindData<StraightKindData>(s)->line;
      if (s->defined && length >= 32 && (!Finite(&line.x1, 4) || (line.dx == 0 && line.dy == 0))) std::abort();
      const Rect16 r = {-100, -100, 100, 100};
      GetObjectKind(kKindStraight)->hitTest(s, {0, 0});
      GetObjectKind(kKindStraight)->inRectangle(&r, s);
      Free(s);
      break;
    }
    case 2: {  // a circle's centre and radius
      SketchObject* c = Make(kKindCircle, 22, kCodeCircleByPoint);
      GeometryRoundTrip(GetObjectKind(kKindCircle)->streamGeometry, c, record, length, 24);
      const CircleKindData* k = KindData<CircleKindData>(c);
      if (c->defined && length >= 24 && !Finite(&k->cx, 3)) std::abort();
      const Rect16 r = {-100, -100, 100, 100};
      GetObjectKind(kKindCircle)->hitTest(c, {0, 0});
      GetObjectKind(kKindCircle)->inRectangle(&r, c);
      Free(c);
      break;
    }
    case 3: {  // an axis's horizontal flag
      SketchObject* a = Make(kKindAxis, 33, kCodeAxisFromUnitPoint);
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(a);
      ResultCode code = GetObjectKind(kKindAxis)->streamKindData(&in);
      int32_t flag = KindData<AxisKindData>(a)->horizontal;
      const int32_t expected = length < 2 ? 0 : (record[0] | record[1]) != 0 ? 1 : 0;
      if ((length < 2 && code != kResultDamaged) || flag != expected) std::abort();
      Free(a);
      break;
    }
    case 6: {  // an arc's geometry: 42 bytes, the orientation taken as its sign
      SketchObject* a = Make(kKindArc, 24, kCodeArcThroughPoints);
      const ObjectKind* kind = GetObjectKind(kKindArc);
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(a);
      ResultCode code = kind->streamGeometry(&in);
      if ((length < 42) != (code == kResultDamaged)) std::abort();
      const ArcKindData* k = KindData<ArcKindData>(a);
      if (k->orientation < -1 || k->orientation > 1) std::abort();
      if (length >= 42) {
        uint8_t out[42];
        TransferContext back;
        back.source = LiveEnd(a);
        back.target = StoredEnd(out, 42);
        if (kind->streamGeometry(&back) != kResultOk || std::memcmp(out, record, 40) != 0) std::abort();
        int16_t stored, written;
        std::memcpy(&stored, record + 40, 2);
        std::memcpy(&written, out + 40, 2);
        if (written != (stored < 0 ? -1 : stored > 0 ? 1 : 0)) std::abort();
      }
      const Rect16 r = {-100, -100, 100, 100};
      kind->hitTest(a, {0, 0});
      kind->inRectangle(&r, a);
      PathStaysFinite(a);
      Free(a);
      break;
    }
    case 7: {  // a triangle's vertices: exactly its own count
      SketchObject* p = Make(kKindPolygonInterior, 47, kCodeIndependent);
      const ObjectKind* kind = GetObjectKind(kKindPolygonInterior);
      if (!kind->initData(p, reinterpret_cast<void*>(intptr_t{3}))) std::abort();
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(p);
      ResultCode code = kind->streamGeometry(&in);
      const bool taken =
          length >= 52 && (record[0] | record[1] << 8 | record[2] << 16 | uint32_t{record[3]} << 24) == 3;
      if (taken != !IsFatalError(code)) std::abort();
      const PolygonKindData* k = KindData<PolygonKindData>(p);
      if (p->defined && !Finite(&k->vertices[0].x, 6)) std::abort();
      const Rect16 r = {-100, -100, 100, 100};
      kind->hitTest(p, {0, 0});
      kind->inRectangle(&r, p);
      PathStaysFinite(p);
      Free(p);
      break;
    }
    case 8: {  // a locus's kind data: a form, a mode and a count a locus can have
      SketchObject* l = Make(kKindLocus, 37, kCodeLocus);
      const ObjectKind* kind = GetObjectKind(kKindLocus);
      const int32_t version = length > 0 && (record[length - 1] & 1) ? kLayoutHandheld : kLayoutNative;
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length), version, version);
      in.target = LiveEnd(l);
      ResultCode code = kind->streamKindData(&in);
      const LocusKindData* k = KindData<LocusKindData>(l);
      if (length < 32 && code != kResultDamaged) std::abort();
      if (code == kResultOk || code == kResultRecordLong) {
        if (k->plotForm < 0 || k->plotForm > 4 || k->rangeMode < 0 || k->rangeMode > 3) std::abort();
        if (k->sampleCount < kMinLocusSamples || k->sampleCount > std::max(g_prefs.maxLocusSamples, kMinLocusSamples)) {
          std::abort();
        }
        uint8_t out[32];
        TransferContext back;
        back.source = LiveEnd(l);
        back.target = StoredEnd(out, 32);
        if (kind->streamKindData(&back) != kResultOk || std::memcmp(out, record, 16) != 0) std::abort();
      }
      Free(l);
      break;
    }
    case 9: {  // a transformed image's parameter block: stable once written in its own layout
      static constexpr int32_t kVariants[] = {1, 2, 3, 5, 6, 7, 8, 11, 14};
      if (length < 1) break;
      const int32_t variant = kVariants[record[0] % std::size(kVariants)];
      const int32_t version = record[0] & 0x80 ? kLayoutHandheld : kLayoutNative;
      const int32_t code = kCodeTranslateByVector + variant;
      const ConstructionOps* ops = GetConstructionOps(code);
      SketchObject* image = Make(kKindPoint, 10, code);
      TransferContext in;
      in.source = StoredEnd(record + 1, static_cast<int32_t>(length - 1), version, version);
      in.target = LiveEnd(image);
      ResultCode result = ops->data(&in);
      if (in.target.valueList) {
        if (IsFatalError(result)) std::abort();
        image->values = in.target.valueList;
        const TransformVariant& v = *GetTransformVariant(variant);
        TransformParamBlock first, second;
        uint32_t count = 0;
        const uint32_t* words = ListItemsAndCount(image->values, &count);
        if (!ReadTransformParamBlock(words, count, v, &first)) std::abort();
        uint8_t out[4 + 56];
        TransferContext measure;
        measure.operation = kTransferMeasure;
        measure.source = LiveEnd(image);
        measure.target = StoredEnd(out, 0, version, version);
        ops->data(&measure);
        TransferContext back;
        back.source = LiveEnd(image);
        back.target = StoredEnd(out, measure.target.length, version, version);
        if (measure.target.length > static_cast<int32_t>(sizeof out) || ops->data(&back) != kResultOk) std::abort();
        TransferContext again;
        again.source = StoredEnd(out, measure.target.length, version, version);
        again.target = LiveEnd(image);
        if (ops->data(&again) != kResultOk || !again.target.valueList) std::abort();
        ListFree(&image->values);
        image->values = again.target.valueList;
        words = ListItemsAndCount(image->values, &count);
        if (!ReadTransformParamBlock(words, count, v, &second) || !SameBlock(first, second, version)) std::abort();
      } else if (!IsFatalError(result) && result != kResultUnknownStoredCode) {
        std::abort();
      }
      Free(image);
      break;
    }
    case 10: {  // a coordinate system's grid form, then its grid over the units that follow
      SketchObject* s = Make(kKindCoordinateSystem, 34, kCodeCoordinateSystem);
      const ObjectKind* kind = GetObjectKind(kKindCoordinateSystem);
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(std::min<size_t>(length, 2)));
      in.target = LiveEnd(s);
      const ResultCode code = kind->streamKindData(&in);
      CoordSystemKindData* cs = KindData<CoordSystemKindData>(s);
      if (length < 2) {
        if (code != kResultDamaged || cs->gridForm != 0) std::abort();
        Free(s);
        break;
      }
      if (cs->gridForm != (record[0] | record[1] << 8)) std::abort();
      uint8_t out[2] = {};
      TransferContext back;
      back.source = LiveEnd(s);
      back.target = StoredEnd(out, 2);
      if (kind->streamKindData(&back) != kResultOk || std::memcmp(out, record, 2) != 0) std::abort();
      TransferContext handheld;
      handheld.source = LiveEnd(s);
      handheld.target = StoredEnd(out, 2, kLayoutHandheld, kLayoutHandheld);
      const bool known = cs->gridForm <= kGridRectangular;
      if ((kind->streamKindData(&handheld) == kResultObjectsLeftOut) == known) std::abort();
      double units[4] = {};
      std::memcpy(units, record + 2, std::min<size_t>(length - 2, sizeof units));
      cs->originX = units[2];
      cs->originY = units[3];
      cs->xUnit = units[0];
      cs->yUnit = units[1];
      GridTickSpacing(s);
      if (GridUnitsUsable(*cs) && (!(cs->gridXSpacing > 0) || !(cs->gridYSpacing > 0))) std::abort();
      HitGrid(s, {units[2] + 35, units[3] - 35});
      const PointD snapped = SnapToGrid({units[2] + 3, units[3] + 4}, s);
      if (std::isfinite(units[2]) && std::isfinite(units[3]) && !Finite(&snapped.x, 2)) std::abort();
      Free(s);
      break;
    }
    case 11: {  // a caption's frame: 8 bytes, a shorter record refused with the bounds kept
      SketchObject* caption = Make(kKindCaption, 19, kCodeIndependent);
      caption->bounds = {1, 2, 3, 4};
      const int32_t n = static_cast<int32_t>(std::min<size_t>(length, 16));
      TransferContext in;
      in.source = StoredEnd(record, n);
      in.target = LiveEnd(caption);
      ResultCode code = StreamFrameRect(&in);
      const Rect16 kept = {1, 2, 3, 4};
      if (n < 8) {
        if (code == kResultOk || std::memcmp(&caption->bounds, &kept, sizeof kept) != 0) std::abort();
      } else {
        uint8_t out[8];
        TransferContext back;
        back.source = LiveEnd(caption);
        back.target = StoredEnd(out, 8);
        if (IsFatalError(code) || StreamFrameRect(&back) != kResultOk || std::memcmp(out, record, 8) != 0) {
          std::abort();
        }
      }
      Free(caption);
      break;
    }
    case kPictureRecords: {  // a picture's geometry record (even first byte) or size record (odd)
      SketchObject* picture = Make(kKindPicture, kTypePicture, kCodeIndependent);
      const ObjectKind* kind = GetObjectKind(kKindPicture);
      const bool geometry = data[0] % 2 == 0;
      const int32_t bytes = geometry ? kPictureGeometryBytes : kPictureSizeBytes;
      PictureSizeRecord sizes{};
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = geometry ? LiveEnd(picture) : LiveEnd(&sizes, kAddressDetached);
      ResultCode code = (geometry ? kind->streamGeometry : kind->streamKindData)(&in);
      if ((static_cast<int32_t>(length) < bytes) != (code == kResultDamaged)) std::abort();
      if (code == kResultDamaged) {
        Free(picture);
        break;
      }
      uint8_t out[kPictureGeometryBytes] = {};
      TransferContext back;
      if (geometry) {
        const Rect16 b = picture->bounds;
        const PictureKindData* p = PictureOf(picture);
        if (b.left > b.right || b.top > b.bottom || b.left < -30000 || b.right > 30000 || b.top < -30000 ||
            b.bottom > 30000 || p->width != std::min(b.right - b.left, 30000) ||
            picture->defined != (b.right > b.left && b.bottom > b.top)) {
          std::abort();
        }
        back.source = LiveEnd(picture);
        back.target = StoredEnd(out, bytes);
        if (kind->streamGeometry(&back) != kResultOk) std::abort();
        TransferContext again;
        again.source = StoredEnd(out, bytes);
        again.target = LiveEnd(picture);
        if (kind->streamGeometry(&again) != kResultOk || std::memcmp(&b, &picture->bounds, sizeof b) != 0) std::abort();
      } else {
        PictureKindData* p = PictureOf(picture);
        p->width = sizes.width;
        p->height = sizes.height;
        p->naturalWidth = sizes.naturalWidth;
        p->naturalHeight = sizes.naturalHeight;
        back.source = LiveEnd(picture);
        back.target = StoredEnd(out, bytes);
        if (kind->streamKindData(&back) != kResultOk || std::memcmp(out, record, kPictureSizeBytes) != 0) std::abort();
      }
      Free(picture);
      break;
    }
    default: {  // the value block of a unit point or a plotted point, then its compute
      const int32_t code = selector == 4 ? kCodeUnitPointX : kCodePlotStoredPolar;
      SketchObject* parent =
          selector == 4 ? Make(kKindPoint, 10, kCodeIndependent) : Make(kKindCoordinateSystem, 34, 65);
      SketchObject* p = Make(kKindPoint, selector == 4 ? 35 : 53, code);
      if (!ListAppendObject(&p->parents, parent)) std::abort();
      TransferContext in;
      in.source = StoredEnd(record, static_cast<int32_t>(length));
      in.target = LiveEnd(p);
      ResultCode result = GetConstructionOps(code)->data(&in);
      if (in.target.valueList) {
        if (IsFatalError(result)) std::abort();
        p->values = in.target.valueList;
      }
      SketchObject* parents[] = {parent};
      ComputeConstruction(p, parents);
      const PointKindData* at = KindData<PointKindData>(p);
      if (p->defined && !Finite(&at->x, 2)) std::abort();
      Free(p);
      Free(parent);
      break;
    }
  }
  FreeCurrentListPool();
  SetCurrentListPool(previous);
  return 0;
}
