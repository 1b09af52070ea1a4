#include "kinds/install_kinds.h"

#include "core/object_kinds.h"
#include "kinds/circles.h"
#include "kinds/coord_system_kind_data.h"
#include "kinds/iterated_image_kind_data.h"
#include "kinds/kind_access.h"
#include "kinds/path_table.h"
#include "kinds/points.h"
#include "kinds/straights.h"

void InstallConstructionKinds() {
  // Each kind's installer is called from here as the kind is built.
  InstallPathTable();
  InstallPointKind();
  InstallStraightKinds();
  InstallCircleKinds();
  // Stand-ins: the coordinate-system and iterated-image kinds are not built
  // yet; their records hold what points read of them until they install
  // their own.
  ReserveKindRecord<CoordSystemKindData>(kKindCoordinateSystem);
  ReserveKindRecord<IteratedImageKindData>(kKindIteratedImage);
}
