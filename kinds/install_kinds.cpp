/*
 * Connects the construction kinds to the rest of the engine. One function runs an installer for
 * each kind, command group, older-document payload reader and applet value source, in a fixed
 * order. The other writes function pointers into the core's shared hook table, through which the
 * core can call the kinds' code without including their headers. The first calls the second before
 * anything else. Neither returns a result, so a failed registration would not be reported here.
 */
#include "kinds/install_kinds.h"

#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "kinds/calculator/calc_commands.h"
#include "kinds/colour/param_colour.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/data/arc_kind_data.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/line_record.h"
#include "kinds/definitions/calc_edits.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/geometry/arcs.h"
#include "kinds/geometry/circles.h"
#include "kinds/geometry/points.h"
#include "kinds/geometry/polygons.h"
#include "kinds/geometry/straights.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/graphs/graph_commands.h"
#include "kinds/graphs/old_coordinate_payload.h"
#include "kinds/iteration/iterate_command.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/loci.h"
#include "kinds/loci/locus_check.h"
#include "kinds/loci/locus_handles.h"
#include "kinds/loci/old_locus_payload.h"
#include "kinds/paths/label_anchors.h"
#include "kinds/paths/path_table.h"
#include "kinds/pictures/pictures.h"
#include "kinds/tables/legacy_table.h"
#include "kinds/tables/table_commands.h"
#include "kinds/tables/tables.h"
#include "kinds/transforms/old_transform_values.h"
#include "kinds/transforms/transform_commands.h"
#include "kinds/transforms/transform_dialog.h"
#include "kinds/transforms/transforms.h"
#include "kinds/values/applet_value_sources.h"
#include "kinds/values/calculations.h"
#include "kinds/values/composer_sources.h"
#include "kinds/values/equations.h"
#include "kinds/values/measurements.h"
#include "kinds/values/old_value_payload.h"

void InstallConstructionKinds() {
  // The hooks are in place before the first installer runs, so whatever an installer triggers in
  // the core already finds the kinds' functions there. Keep this call first.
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
  InstallIterationKinds();
  InstallTransformCommands();
  InstallIterateCommand();
  InstallLabelAnchors();
  InstallMeasurementKind();
  InstallEquationComputes();
  InstallCalculationKind();
  InstallComposerSources();
  InstallCoordinateSystemKind();
  InstallGraphCommands();
  InstallTableKind();
  InstallTableCommands();
  InstallPictureKind();
  InstallCalculationEdits();
  InstallCalculationCommands();
  InstallParamColour();
  // The previous version's documents (the payloads of these kinds, the transformations' parameters) and the web page.
  InstallOldTransformValues();
  // The kinds these payloads belong to were installed further up; keep the readers after them when
  // adding another.
  InstallOldValuePayload();
  InstallOldLocusPayload();
  InstallOldCoordinatePayload();
  InstallLegacyTablePayload();
  InstallAppletValueSources();
}

// Each step is a plain assignment of a fixed address into the one shared table, so a second call
// changes nothing. Hooks that are not named here keep the value they had. A new hook needs its
// line here, or the core goes on using whatever the table held before.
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
