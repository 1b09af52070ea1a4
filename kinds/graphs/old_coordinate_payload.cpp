/*
 * Rebuilds a coordinate system from an old document's record by replaying it as a creation from
 * selected objects. ReadSystemPayload consumes the fixed-size fields and keeps nothing of them;
 * FinishSystemPayload then works from the record's parents, construction index and hidden state.
 * The selection is the channel to CreateCoordinateSystem, so it is emptied before the parents go
 * in and again afterwards, also when creation fails.
 */
#include "kinds/graphs/old_coordinate_payload.h"

#include "core/document/previous/old_document.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/graphs/coordinate_system_build.h"

namespace {

constexpr uint32_t kSystemBytes = 16;

ResultCode ReadSystemPayload(OldObjectRead* read) {
  uint8_t p[kSystemBytes];
  return ReadOldFields(read, p, sizeof p, nullptr);
}

/* Selects the record's objects, makes the system from them, and clears the selection again. */
ResultCode FinishSystemPayload(OldObjectRead* read) {
  DeselectAll();
  const uint32_t count = ListCount(read->parents);
  for (uint32_t i = 0; i < count; ++i) {
    if (SketchObject* o = ObjectAt(read->parents, static_cast<uint16_t>(i))) SelectObject(o);
  }
  const int32_t flags = OldCoordinateSystemFlags(read->record[kOldRecordConstruction]);
  // Only polar or square can result here; the rectangular form is never chosen.
  const int32_t form = read->file->header[kOldHeaderGridFlag] != 0 ? kGridPolar : kGridSquare;
  SketchObject* system = nullptr;
  {
    ScopedBuilderCreation interactive(read);
    system = CreateCoordinateSystem(flags, 0, 0, form, nullptr, nullptr);
  }
  DeselectAll();
  if (!system) return kResultOutOfMemory;
  // Whatever hidden state the record has becomes hidden by the user, the one state that
  // SetCoordSystemShown can turn back to shown.
  if (read->spec.hidden != kShown) ChangeObjectHidden(system, kHiddenByUser, false);
  read->made = system;
  RememberOldSystem(read, system);
  return kResultOk;
}

}  // namespace

int32_t OldCoordinateSystemFlags(int32_t oldConstruction) {
  switch (oldConstruction) {
    case 50: return kSourceOrigin | kSourceUnitPoint;
    case 51: return kSourceUnitCircle;
    case 55:
    case 56: return kSourceOrigin | kSourceUnitDistance;
    default: return 0;
  }
}

void InstallOldCoordinatePayload() {
  MutableOldFormatServices()->payloads[kKindCoordinateSystem] = {ReadSystemPayload, FinishSystemPayload, nullptr,
                                                                 nullptr};
}
