/*
 * Turns a press on an end handle into a change of the locus's parameter range, and makes that
 * change undoable. A begin call hit-tests the handle, derives a parameter-per-pixel rate from the
 * local tangent, records the old range for undo and fills the shared drag record; each track call
 * then derives the range from that record and recomputes the dependents. Tracking does nothing
 * without a successful begin, and the end call frees the record. Undo and redo go through one swap
 * function that exchanges the stored range with the current one.
 */
#include "kinds/loci/locus_handles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_handle.h"
#include "core/model/recompute.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "kinds/loci/loci.h"

namespace {

constexpr int32_t kHandleReach = 4;          // pixels in x and in y
constexpr uint32_t kRangeEntryBytes = 24;    // {locus, 0, start, end}
constexpr int16_t kResizePlotAction = 11;    // string list 8: "Resize Plot"

// The one end-handle drag in progress.
struct LocusDragRecord {
  SketchObject* locus;
  double start, end;         // the range when the drag began
  int32_t which;             // LocusEnd
  double rate;               // parameter per pixel
  double dx, dy;             // the tangent chord, in the sense of increasing parameter
  PointD grabbed;            // the grabbed sample's screen point
  SketchObject** dependents; // the locus and what depends on it, null-terminated
};
// Null while no drag runs; otherwise it owns both the record and its dependents array.
LocusDragRecord* g_drag = nullptr;

void RecomputeDependents(SketchObject* const* dependents) { RecomputeAndRedrawList(nullptr, false, dependents); }

/* The locus and its dependents in construction order, as a null-terminated array (engine memory). */
SketchObject** CollectLocusDependents(SketchObject* locus) {
  // The walk chains its result through scratchLink, which other operations overwrite, so the chain
  // is copied into an array that can last a whole drag.
  SketchObject* head = locus;
  locus->scratchLink = nullptr;
  const uint32_t n = CollectDependents(&head, true);
  // The extra zero-filled slot is the terminator that the recompute relies on.
  auto** list = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * (n + 1), kAllocZeroFill));
  if (!list) return nullptr;
  uint32_t i = 0;
  for (SketchObject* o = head; o && i < n; o = o->scratchLink) list[i++] = o;
  return list;
}

// Compares whole pixels, limits included: an offset of 4 in x or y still hits, 5 misses.
bool NearSample(const LocusPointSample& s, PointD point) {
  const Point16 p = ScreenPoint(point);
  return std::abs(p.x - s.x) <= kHandleReach && std::abs(p.y - s.y) <= kHandleReach;
}

}  // namespace

int32_t HitLocusEndpoint(SketchObject* locus, PointD point) {
  const LocusKindData* l = LocusData(locus);
  if (!l || !LocusTracesPoint(locus) || !locus->defined) return kLocusNoEnd;
  const int32_t n = LocusPointSampleCount(*l);
  if (n == 0) return kLocusNoEnd;
  // The start is tested first, so it wins when both ends lie within reach, as with a single
  // sample.
  if (l->startHandle == kHandleShown && NearSample(LocusSampleAt(*l, 0), point)) return kLocusStartEnd;
  if (l->endHandle == kHandleShown && NearSample(LocusSampleAt(*l, n - 1), point)) return kLocusEndEnd;
  return kLocusNoEnd;
}

bool BeginLocusEndpointDrag(SketchObject* locus, PointD point) {
  // A drag still running is dropped even if the new one then fails to start.
  EndLocusEndpointDrag();
  const int32_t which = HitLocusEndpoint(locus, point);
  if (which == kLocusNoEnd) return false;
  const LocusKindData* l = LocusData(locus);
  const int32_t n = LocusPointSampleCount(*l);
  const LocusPointSample sample = LocusSampleAt(*l, which == kLocusStartEnd ? 0 : n - 1);
  // Half the parameter step of one sample. With a range of 0 to 10 and 100 samples h is 0.05, so
  // the chord spans 0.1; if it is 5 pixels long the rate is 0.02 per pixel.
  const double h = (l->rangeEnd - l->rangeStart) / (2.0 * l->sampleCount);
  PointD before, after;
  if (!FindLocusTangent(locus, sample.parameter, h, &before, &after)) return false;
  const double dx = after.x - before.x, dy = after.y - before.y, chord = std::hypot(dx, dy);
  const double rate = chord > 0 ? 2 * h / chord : 0;
  if (rate == 0 || !std::isfinite(rate)) return false;
  auto* drag = static_cast<LocusDragRecord*>(EngineAlloc(sizeof(LocusDragRecord), kAllocZeroFill));
  if (!drag) return false;
  drag->dependents = CollectLocusDependents(locus);
  // Recording the undo step is the last thing that can fail, so a false answer leaves no step
  // behind. It must also come before the first track call, because it stores the range as it is
  // now.
  if (!drag->dependents || RecordLocusRangeUndo(locus) != kResultOk) {
    EngineFree(drag->dependents);
    EngineFree(drag);
    return false;
  }
  *drag = {locus, l->rangeStart, l->rangeEnd, which, rate, dx, dy,
           {static_cast<double>(sample.x), static_cast<double>(sample.y)}, drag->dependents};
  g_drag = drag;
  return true;
}

void TrackLocusEndpointDrag(PointD pointer) {
  LocusDragRecord* drag = g_drag;
  if (!drag) return;
  LocusKindData* l = LocusData(drag->locus);
  const double ex = pointer.x - drag->grabbed.x, ey = pointer.y - drag->grabbed.y, distance = std::hypot(ex, ey);
  if (distance == 0 || !l) return;
  // The full pointer distance counts, not its projection on the tangent; the dot product only
  // picks the sign, and a perpendicular move counts as forward. At a rate of 0.02, 50 pixels
  // change the parameter by 1.
  const double change = distance * drag->rate * (drag->dx * ex + drag->dy * ey >= 0 ? 1 : -1);
  // Both ends restart from the saved range, so moves don't accumulate and an exchange made by an
  // earlier move is undone first.
  l->rangeStart = drag->start;
  l->rangeEnd = drag->end;
  (drag->which == kLocusStartEnd ? l->rangeStart : l->rangeEnd) += change;
  // With a range of 2 to 5 and the start dragged by 4, the start becomes 6: bounded at its start
  // the locus gets 6 to 6, otherwise 5 to 6.
  if (l->rangeStart > l->rangeEnd) {
    if (l->rangeMode == kLocusBoundedStart) {
      l->rangeEnd = l->rangeStart;
    } else {
      std::swap(l->rangeStart, l->rangeEnd);
    }
  }
  RecomputeDependents(drag->dependents);
}

void EndLocusEndpointDrag() {
  if (!g_drag) return;
  EngineFree(g_drag->dependents);
  EngineFree(g_drag);
  g_drag = nullptr;
}

ResultCode RecordLocusRangeUndo(SketchObject* locus) {
  const LocusKindData* l = LocusData(locus);
  if (!l) return kResultDataMissing;
  UndoSpec spec{kResizePlotAction, kUndoNoType, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, kRangeEntryBytes, &cursor);
  if (!record) return kResultOutOfMemory;
  AppendUndoWord(&cursor, kUndoEntryLocusRange, kRangeEntryBytes);
  // The handle is stored, not the pointer, and is looked up again when the step is applied.
  cursor[0] = locus->handle;
  cursor[1] = 0;
  // The payload is made of 32-bit words, so the doubles are copied bytewise rather than through a
  // cast pointer.
  std::memcpy(cursor + 2, &l->rangeStart, sizeof(double));
  std::memcpy(cursor + 4, &l->rangeEnd, sizeof(double));
  cursor += kRangeEntryBytes / 4;
  // Until it is linked the record belongs to this function, which frees it on failure.
  if (!FinishUndoRecord(record, cursor) || LinkUndoRecord(record, false) != kResultOk) {
    EngineFree(record);
    return kResultDataMissing;
  }
  return kResultOk;
}

ResultCode SwapLocusRangeUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length < kRangeEntryBytes) return kResultDamaged;
  SketchObject* locus = ObjectFromHandle(payload[0]);
  LocusKindData* l = locus ? LocusData(locus) : nullptr;
  if (!l) return kResultDataMissing;
  double range[2];
  // The stored range must be read out before the current one overwrites it in the payload.
  std::memcpy(range, payload + 2, sizeof range);
  std::memcpy(payload + 2, &l->rangeStart, sizeof(double));
  std::memcpy(payload + 4, &l->rangeEnd, sizeof(double));
  l->rangeStart = range[0];
  l->rangeEnd = range[1];
  // Collected afresh, since the dependents may have changed since the step was recorded.
  SketchObject** dependents = CollectLocusDependents(locus);
  if (dependents) {
    RecomputeDependents(dependents);
    EngineFree(dependents);
  } else {
    RecomputeAndRedraw(locus);  // short of memory the locus itself at least
  }
  return kResultOk;
}

void InstallLocusHandles() {
  // Static, so the registered pointer stays valid after this function returns.
  static const UndoEntryOps kRangeOps = {.apply = SwapLocusRangeUndo, .release = nullptr};
  RegisterUndoEntryOps(kUndoEntryLocusRange, &kRangeOps);
}
