// Coordinate systems (kind 8): the compute of construction 65, the kind's
// table entries and the queries the marks and commands make of a system.
#include "kinds/coords/coordinate_systems.h"

#include <cmath>
#include <cstring>

#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/services/command_refresh.h"
#include "core/services/output_state.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/straight_kind_data.h"

namespace {

constexpr uint32_t kGridFormStoredBytes = 2;
constexpr int32_t kLastGridForm = kGridRectangular;

// The command-state groups that follow the marked system's existence: the
// snapping and grid-form rows (11), the program rows (1) and the grid row (12).
constexpr int32_t kStaleGroupsOnDefinedChange[] = {11, 1, 12};

CoordSystemKindData* DataOf(SketchObject* system) {
  return KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem) ? KindData<CoordSystemKindData>(system)
                                                                       : nullptr;
}

bool IsMarkedSystem(const SketchObject* system) {
  const Sketch* page = CurrentPage();
  return page && page->marks.slot[kSlotCoordinateSystem].state == kMarkStateSet &&
         page->marks.slot[kSlotCoordinateSystem].object == system;
}

/*
** Construction 65: defined when both parents are defined axes with usable
** units. The origin is the first axis's; the horizontal axis gives the x
** unit and the vertical one the y unit, whichever parent each is. A change
** of the defined flag of the marked system refreshes the menus that follow
** it.
*/
int ComputeCoordSystem(SketchObject* system, SketchObject* const* parents) {
  CoordSystemKindData* cs = DataOf(system);
  if (!cs) return system->defined = 0;
  const AxisKindData* first = KindDataOf<AxisKindData>(parents[0], kKindAxis);
  const AxisKindData* second = KindDataOf<AxisKindData>(parents[1], kKindAxis);
  int32_t defined = first && second && parents[0]->defined && parents[1]->defined ? 1 : 0;
  if (defined) {
    const AxisKindData* horizontal = first->horizontal ? first : second;
    const AxisKindData* vertical = first->horizontal ? second : first;
    cs->originX = first->originX;
    cs->originY = first->originY;
    cs->xUnit = horizontal->pixelsPerUnit;
    cs->yUnit = vertical->pixelsPerUnit;
    defined = GridUnitsUsable(*cs) && std::isfinite(cs->originX) && std::isfinite(cs->originY) ? 1 : 0;
  }
  system->defined = defined;
  if (defined) GridTickSpacing(system);
  if (defined != cs->lastDefined && IsMarkedSystem(system)) {
    for (int32_t group : kStaleGroupsOnDefinedChange) MarkCommandStateStale(group);
  }
  cs->lastDefined = defined;
  return defined;
}

/*
** The kind data at creation: the grid form is the creation argument (a
** number travelling as the pointer's value; while stored objects are read,
** the kind data read), the other words 0, the second rectangle empty. A
** null object has nothing to release.
*/
int InitCoordSystem(SketchObject* system, void* creationArgument) {
  if (!system) return 1;
  CoordSystemKindData* cs = DataOf(system);
  if (!cs) return 0;
  if (ReadingStoredObjects(CurrentPage())) {
    const auto* stored = static_cast<const CoordSystemKindData*>(creationArgument);
    cs->gridForm = stored ? stored->gridForm : kGridSquare;
  } else {
    cs->gridForm = static_cast<int32_t>(reinterpret_cast<intptr_t>(creationArgument));
  }
  cs->reserved = 0;
  cs->lastDefined = 0;
  system->definingBounds = {INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
  return 1;
}

/*
** Printing and pictures: the grid at the output scale (origin (origin +
** offset) x scale, both units x scale, spacings again), the renderer
** called, every field put back as it was.
*/
void DrawGridScaled(DrawPort* port, SketchObject* system, const PrintSettings*) {
  CoordSystemKindData* cs = DataOf(system);
  const ObjectKind* kind = GetObjectKind(kKindCoordinateSystem);
  if (!cs || !kind) return;
  const CoordSystemKindData saved = *cs;
  const Rect16 bounds = system->bounds;
  const double s = g_outputState.outputScale;
  cs->originX = (cs->originX + g_outputState.originX) * s;
  cs->originY = (cs->originY + g_outputState.originY) * s;
  cs->xUnit *= s;
  cs->yUnit *= s;
  GridTickSpacing(system);
  if (system->defined && kind->draw) kind->draw(port, system);
  *cs = saved;
  system->bounds = bounds;
}

/* The grid form: 4 bytes in memory, 2 stored. */
ResultCode ConvertGridForm(void* destination, const void* source, int32_t direction, const TransferEnd*) {
  if (direction == 0) {
    int32_t form;
    std::memcpy(&form, source, sizeof form);
    const auto stored = static_cast<uint16_t>(form);
    std::memcpy(destination, &stored, sizeof stored);
  } else {
    uint16_t stored;
    std::memcpy(&stored, source, sizeof stored);
    const int32_t form = stored;
    std::memcpy(destination, &form, sizeof form);
  }
  return kResultOk;
}

/*
** The kind-data stream (chunk 2308): the grid form. A form above the last
** one is moved as it is but reported: 9 into a memory image, 10 (left out)
** into a handheld record.
*/
ResultCode StreamGridForm(TransferContext* context) {
  ResultCode running = kResultOk;
  if (CheckRecordLength(context, &running, kGridFormStoredBytes, kGridFormStoredBytes)) return running;
  if (context->source.form == kFormLive) {
    const auto* system = static_cast<const SketchObject*>(context->source.base);
    const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
    if (cs && (cs->gridForm < 0 || cs->gridForm > kLastGridForm)) {
      const TransferEnd& target = context->target;
      if (target.form == kFormStored && target.variant == kLayoutHandheld) return kResultObjectsLeftOut;
      if (target.form == kFormImage) running = kResultUnknownObjects;
    }
  }
  MergeError(&running, TransferField(context, nullptr, kKindDataOffset + offsetof(CoordSystemKindData, gridForm),
                                     sizeof(int32_t), kGridFormStoredBytes, ConvertGridForm));
  return running;
}

/* Appends each coordinate system among the object's children to found (at most two are kept). */
void CollectChildSystems(const SketchObject* object, SketchObject** found, int32_t* count) {
  const uint16_t n = object->children ? static_cast<uint16_t>(ListCount(object->children)) : 0;
  for (uint16_t i = 0; i < n && *count < 2; ++i) {
    SketchObject* child = ObjectAt(object->children, i);
    if (!child || IsNotLinked(child) || child->kind != kKindCoordinateSystem) continue;
    if (*count == 1 && found[0] == child) continue;  // the same system through both axes
    found[(*count)++] = child;
  }
}

}  // namespace

bool CoordSystemOrigin(const SketchObject* system, PointD* origin) {
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  if (!cs) return false;
  *origin = {cs->originX, cs->originY};
  return true;
}

bool CoordSystemIsShown(const SketchObject* system) {
  if (system->hidden == kShown) return true;
  const SketchObject* a = ParentAt(system, 0);
  const SketchObject* b = ParentAt(system, 1);
  return a && b && a->hidden == kShown && b->hidden == kShown;
}

SketchObject* CoordSystemOfObject(SketchObject* object) {
  if (!object) return nullptr;
  if (object->kind == kKindCoordinateSystem) return object;
  SketchObject* found[2] = {};
  int32_t count = 0;
  CollectChildSystems(object, found, &count);
  const uint16_t n = object->children ? static_cast<uint16_t>(ListCount(object->children)) : 0;
  for (uint16_t i = 0; i < n && count < 2; ++i) {
    const SketchObject* child = ObjectAt(object->children, i);
    if (child && !IsNotLinked(child) && child->kind == kKindAxis) CollectChildSystems(child, found, &count);
  }
  return count == 1 ? found[0] : nullptr;
}

SketchObject* ExistingCoordinateSystem() {
  Sketch* page = CurrentPage();
  if (!page) return nullptr;
  const MarkSlot& slot = page->marks.slot[kSlotCoordinateSystem];
  SketchObject* marked = slot.object;
  if (slot.state == kMarkStateSet && marked && InOrder(marked) && marked->kind == kKindCoordinateSystem &&
      marked->defined) {
    return marked;
  }
  SketchObject* last = nullptr;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->kind != kKindCoordinateSystem || !o->defined) continue;
    if (CoordSystemIsShown(o)) return o;
    last = o;
  }
  return last;
}

int32_t CoordSystemGridForm(const SketchObject* system) {
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  return cs ? cs->gridForm : -1;
}

void InstallCoordinateSystemKind() {
  ObjectKind* kind = MutableObjectKind(kKindCoordinateSystem);
  kind->recordSize = KindRecordSize<CoordSystemKindData>();
  kind->drawScaled = DrawGridScaled;
  kind->hitTest = HitGrid;
  kind->initData = InitCoordSystem;
  kind->streamKindData = StreamGridForm;
  RegisterConstructionCompute(kCodeCoordinateSystem, ComputeCoordSystem);
}
