#include "winport/install_renderers.h"

#include "core/model/object_kinds.h"
#include "core/model/renderer_registry.h"
#include "winport/axis_grid_renderers.h"
#include "winport/circle_arc_renderers.h"
#include "winport/grid_cell_frame.h"
#include "winport/locus_renderers.h"
#include "winport/picture_renderers.h"
#include "winport/point_line_renderers.h"
#include "winport/polygon_text_button_renderers.h"
#include "winport/stand_ins_qt.h"
#include "winport/table_renderer.h"

namespace winport {

namespace {

// One kind with its pair of renderers. A kind without a row here is simply not registered by the
// loop below.
struct RendererRow {
  int32_t kind;
  KindRenderer draw;
  KindRenderer drawSelected;
};

// kind                     draw                  drawSelected
// (Iteration rules draw nothing.)
constexpr RendererRow kRenderers[] = {
    {kKindCaption, DrawTextObject, DrawTextObjectSelected},
    {kKindPoint, DrawPoint, DrawPointSelected},
    {kKindStraight, DrawStraight, DrawStraightSelected},
    {kKindCircle, DrawCircle, DrawCircleSelected},
    {kKindPolygonInterior, DrawPolygonInterior, DrawPolygonInteriorSelected},
    {kKindCircleInterior, DrawCircleInterior, DrawCircleInteriorSelected},
    {kKindLocus, DrawLocusObject, DrawLocusObjectSelected},
    {kKindMeasurement, DrawTextObject, DrawTextObjectSelected},
    {kKindCoordinateSystem, DrawCoordinateGrid, DrawCoordinateGridSelected},
    {kKindAxis, DrawAxis, DrawAxisSelected},
    {kKindActionButton, DrawButton, DrawButtonSelected},
    {kKindCalculation, DrawTextObject, DrawTextObjectSelected},
    {kKindArc, DrawArc, DrawArcSelected},
    {kKindArcInterior, DrawArcInterior, DrawArcInteriorSelected},
    {kKindIteratedImage, DrawIteratedImage, DrawIteratedImageSelected},
    {kKindPicture, DrawPicture, DrawPictureSelected},
    {kKindTable, DrawTable, DrawTableSelected},
};

// category          draw                 drawSelected
constexpr LocusElementRenderers kLocusElementRenderers[kLocusElementCategoryCount] = {
    /* points    */ {DrawPointLocus, DrawPointLocusSelected},
    /* straight  */ {DrawStraightLocus, DrawStraightLocusSelected},
    /* circles   */ {DrawCircleLocus, DrawCircleLocusSelected},
    /* polygons  */ {DrawInteriorLocus, DrawInteriorLocusSelected},
    /* arcs      */ {DrawArcLocus, DrawArcLocusSelected},
};

}  // namespace

void InstallRenderers() {
  for (const RendererRow& row : kRenderers) RegisterKindRenderers(row.kind, row.draw, row.drawSelected);
  // A picture is printed and exported by its ordinary renderer at the output scale.
  if (ObjectKind* picture = MutableObjectKind(kKindPicture)) picture->drawScaled = DrawPictureForOutput;
  // The loop index is itself the category number, so the rows of kLocusElementRenderers must stay
  // in category order. Swapping two rows would hand, for example, circle elements to the renderer
  // of straight ones.
  for (int32_t category = 0; category < kLocusElementCategoryCount; ++category) {
    RegisterLocusElementRenderers(category, kLocusElementRenderers[category]);
  }
  InstallStandIns();
  SetGridCellPainter(DrawGridCellFrame);
}

}  // namespace winport
