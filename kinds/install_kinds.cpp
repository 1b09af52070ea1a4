#include "kinds/install_kinds.h"

#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "kinds/arc_kind_data.h"
#include "kinds/arcs.h"
#include "kinds/calculations.h"
#include "kinds/circles.h"
#include "kinds/composer_sources.h"
#include "kinds/coord_system_kind_data.h"
#include "kinds/coordinate_systems.h"
#include "kinds/equations.h"
#include "kinds/iterated_image_kind_data.h"
#include "kinds/kind_access.h"
#include "kinds/label_anchors.h"
#include "kinds/line_record.h"
#include "kinds/locus_check.h"
#include "kinds/loci.h"
#include "kinds/locus_handles.h"
#include "kinds/locus_kind_data.h"
#include "kinds/measurements.h"
#include "kinds/path_table.h"
#include "kinds/points.h"
#include "kinds/polygons.h"
#include "kinds/straights.h"
#include "kinds/transform_commands.h"
#include "kinds/transform_dialog.h"
#include "kinds/transforms.h"

void InstallConstructionKinds() {
  InstallKindLayerHooks();
  // Each kind's installer is called from here as the kind is built.
  InstallPathTable();
  InstallPointKind();
  InstallStraightKinds();
  InstallCircleKinds();
  InstallArcKinds();
  InstallPolygonKind();
  InstallTransformKinds();
  InstallLocusKind();
  InstallLocusHandles();
  InstallLocusCommand();
  InstallTransformCommands();
  InstallLabelAnchors();
  InstallMeasurementKind();
  InstallEquationComputes();
  InstallCalculationKind();
  InstallComposerSources();
  // Stand-ins: until the kinds below install their own entries, their
  // records hold the kind data that the path rows, the intersections and the
  // points read of them, so no read passes the end of such an object.
  ReserveKindRecord<CoordSystemKindData>(kKindCoordinateSystem);
  ReserveKindRecord<IteratedImageKindData>(kKindIteratedImage);
}

void InstallKindLayerHooks() {
  LayerHooks* hooks = MutableLayerHooks();
  hooks->InitTransformDialogRecord = InitTransformDialogRecord;
  hooks->SyncTransformChoicesToMarks = SyncTransformChoicesToMarks;
  hooks->RestartLocusCheckTask = RestartLocusCheckTask;
  hooks->PointPosition = PointPosition;
  hooks->SetPointValue = SetPointValue;
  hooks->StraightLinePoints = StraightLinePoints;
  hooks->CoordSystemIsShown = CoordSystemIsShown;
  hooks->CoordSystemOrigin = CoordSystemOrigin;
  hooks->CreateCoordinateSystem = CreateCoordinateSystem;
}
