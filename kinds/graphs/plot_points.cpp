/*
 * Converts coordinate pairs between rectangular and polar form, and turns a dialog's values into a
 * new or an edited plotted point. PlotPointsCommand has InitPlotPointsFields fill the records,
 * runs the dialog with PlotPointsFieldChanged as its callback, and passes the same records to
 * ApplyPlotPointsFields once the dialog is accepted. A point stores a polar angle in radians while
 * the records hold it in the page's unit, so filling and applying convert in opposite directions.
 */
#include "kinds/graphs/plot_points.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/base/units.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "core/services/ui_dialogs.h"
#include "kinds/coords/coordinate_systems.h"
#include "kinds/coords/grid_snap.h"
#include "kinds/graphs/grid_forms.h"
#include "text/labels/label_placement.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDefaultDegrees = 45;
constexpr double kDefaultRadians = 0.78539816339745;
constexpr int32_t kHelpPlotPoints = 29;
constexpr int32_t kHelpEditPlottedPoint = 30;
constexpr uint32_t kEditFlag = 0x1;

// Every angle unit other than radians counts as degrees.
bool DegreePage() { return CurrentPageUnits().angleUnit != kAngleRadians; }

bool IsStoredPlotted(const SketchObject* o) {
  return o && o->kind == kKindPoint &&
         (o->constructionCode == kCodePlotStoredRectangular || o->constructionCode == kCodePlotStoredPolar);
}

void SetReal(FieldRecord* f, double v) {
  *f = {};
  f->type = kFieldReal;
  f->flags = kFieldEnabled | kFieldVisible;
  f->value.real = v;
}

// The new point's values, for the transaction that makes it.
struct NewPlot {
  bool rectangular;
  double first, second;
};

// Runs as the callback of ConstructTransaction. The magnitudes are passed as the sizes to fit, so
// a point at (-7, 3) asks for 7 and 3. Until CreateObjectByCode takes the lists, a failure here
// has to free what was already allocated.
SketchObject* CreatePlottedPoint(int32_t, void* userData, int32_t* status) {
  const auto* plot = static_cast<const NewPlot*>(userData);
  const double fitX = std::fabs(plot->first), fitY = std::fabs(plot->second);
  bool created = false;
  SketchObject* system = GetMarkedCoordinateSystem(plot->rectangular ? kGridSquare : kGridPolar, true, &created,
                                                   &fitX, &fitY);
  if (!system) return nullptr;
  HandleList parents = 0, values = 0;
  if (!ListAppendObject(&parents, system)) return nullptr;
  if (!ListAlloc(4, 4, &values)) {
    ListFree(&parents);
    return nullptr;
  }
  // The two doubles lie at bytes 0 and 8 of a four-item list, the layout ReadPlottedValues reads
  // back; it returns zeros for a shorter list.
  auto* items = reinterpret_cast<uint8_t*>(ListItems(values));
  std::memcpy(items, &plot->first, sizeof plot->first);
  std::memcpy(items + 8, &plot->second, sizeof plot->second);
  const int32_t code = plot->rectangular ? kCodePlotStoredRectangular : kCodePlotStoredPolar;
  return CreateObjectByCode(code, nullptr, parents, values, true, false, status);
}

}  // namespace

PlotCoordinates RectangularToPolar(double x, double y, bool degrees) {
  // atan2 answers from -pi to pi, so a negative angle gains a full turn: (0, -1) gives -pi/2,
  // which becomes 3 pi/2, or 270 degrees.
  double angle = std::atan2(y, x);
  if (angle < 0) angle += kTwoPi;
  // A tiny negative angle plus a full turn can round to exactly 2 pi, which would fall outside the
  // half-open range.
  if (angle >= kTwoPi) angle = 0;
  return {std::sqrt(x * x + y * y), degrees ? angle * kDegreesPerRadian : angle};
}

PlotCoordinates PolarToRectangular(double r, double theta, bool degrees) {
  // A negative r is accepted but does not survive a round trip: r = -2 at angle 0 gives (-2, 0),
  // which converts back to 2 at 180 degrees.
  const double angle = degrees ? theta * kRadiansPerDegree : theta;
  return {r * std::cos(angle), r * std::sin(angle)};
}

void InitPlotPointsFields(PlotPointsFields* fields, SketchObject* edited) {
  FieldRecord* it = fields->items;
  const bool degrees = DegreePage();
  int32_t form = kPlotRectangular;
  PlotCoordinates values{1, 1};
  if (IsStoredPlotted(edited)) {
    ReadPlottedValues(edited, &values.first, &values.second);
    if (edited->constructionCode == kCodePlotStoredPolar) {
      form = kPlotPolar;
      if (degrees) values.second *= kDegreesPerRadian;
    }
  } else {
    // Any other object is dropped, so that applying the fields makes a new point instead of
    // editing it.
    edited = nullptr;
    if (CoordSystemGridForm(MarkedCoordinateSystem()) == kGridPolar) {
      form = kPlotPolar;
      values = {1, degrees ? kDefaultDegrees : kDefaultRadians};
    }
  }
  it[kPlotForm] = {};
  it[kPlotForm].type = kFieldChoice;
  it[kPlotForm].flags = kFieldEnabled | kFieldVisible;
  it[kPlotForm].value.integer = form;
  it[kPlotForm].max = 1;
  SetReal(&it[kPlotFirst], values.first);
  SetReal(&it[kPlotSecond], values.second);
  // Starts equal to the chosen form, so the first callback does not convert values that are
  // already in that form.
  it[kPlotShownForm] = {};
  it[kPlotShownForm].type = kFieldCustom;
  it[kPlotShownForm].value.integer = form;
  it[kPlotNow] = {};
  it[kPlotNow].type = kFieldCustom;
  it[kPlotEdited] = {};
  it[kPlotEdited].type = kFieldCustom;
  it[kPlotEdited].value.pointer = edited;
}

// The conversion must come before the apply, because ApplyPlotPointsFields takes the values to be
// in the chosen form. Switching (0, 2) to polar on a degree page leaves 2 and 90 in the records.
int PlotPointsFieldChanged(void* data) {
  auto* fields = static_cast<PlotPointsFields*>(data);
  FieldRecord* it = fields->items;
  int reread = 0;
  const int32_t form = it[kPlotForm].value.integer == kPlotRectangular ? kPlotRectangular : kPlotPolar;
  if (form != it[kPlotShownForm].value.integer) {
    const double a = it[kPlotFirst].value.real, b = it[kPlotSecond].value.real;
    const PlotCoordinates c = form == kPlotPolar ? RectangularToPolar(a, b, DegreePage())
                                                 : PolarToRectangular(a, b, DegreePage());
    it[kPlotFirst].value.real = c.first;
    it[kPlotSecond].value.real = c.second;
    it[kPlotShownForm].value.integer = form;
    reread = 1;
  }
  if (it[kPlotNow].value.integer) {
    it[kPlotNow].value.integer = 0;
    ApplyPlotPointsFields(fields);
    reread = 1;
  }
  return reread;
}

int32_t ApplyPlotPointsFields(PlotPointsFields* fields) {
  FieldRecord* it = fields->items;
  NewPlot plot{it[kPlotForm].value.integer == kPlotRectangular, it[kPlotFirst].value.real,
               it[kPlotSecond].value.real};
  if (!std::isfinite(plot.first) || !std::isfinite(plot.second)) return 0;
  // Only the local copy is converted; the records keep degrees for a dialog that stays open.
  if (!plot.rectangular && DegreePage()) plot.second *= kRadiansPerDegree;
  auto* edited = static_cast<SketchObject*>(it[kPlotEdited].value.pointer);
  if (edited) {
    const int32_t code = plot.rectangular ? kCodePlotStoredRectangular : kCodePlotStoredPolar;
    return EditPlottedPoint(edited, code, plot.first, plot.second) == kResultOk ? 1 : 0;
  }
  SketchObject* point =
      ConstructTransaction(true, false, 1, CreatePlottedPoint, nullptr, &plot, kUndoTypeFromSelection);
  if (!point) return 0;
  AutoShowPointLabel(point);
  RecomputeAndRedraw(point);
  return 1;
}

int32_t PlotPointsCommand(uint32_t parameter) {
  if (!CurrentPage()) return 0;
  SketchObject* edited = nullptr;
  if ((parameter & kEditFlag) && SelectionCount() == 1 && IsStoredPlotted(CurrentPage()->selectionHead)) {
    edited = CurrentPage()->selectionHead;
  }
  PlotPointsFields fields;
  InitPlotPointsFields(&fields, edited);
  const int32_t topic = edited ? kHelpEditPlottedPoint : kHelpPlotPoints;
  // Accepting the dialog applies the fields once more, in addition to each apply the callback has
  // made. Otherwise the result is 0, even if the callback has already plotted points.
  if (!RunModalDialog(kDialogPlotPoints, &fields, PlotPointsFieldChanged, topic, 0)) return 0;
  return ApplyPlotPointsFields(&fields);
}
