// Plot Points: the field model of the Plot Points dialog (dialog kind 7),
// which converts the two coordinates between the rectangular and the polar
// form as the form changes and plots a point each time it is applied,
// while the dialog stays open; or edits the coordinates of a plotted point.
#pragma once

#include <cstdint>

#include "core/services/field_record.h"

struct SketchObject;

// The dialog's records.
enum PlotPointsRecord : int32_t {
  kPlotForm = 0,       // choice: 1 rectangular (x, y), 0 polar (r, theta)
  kPlotFirst = 1,      // x or r (real)
  kPlotSecond = 2,     // y or theta (real; theta in the page's angle unit)
  kPlotShownForm = 3,  // the form the two values are in (the model's own)
  kPlotNow = 4,        // set by the dialog's Plot button: apply now and stay open
  kPlotEdited = 5,     // the plotted point being edited, or null
  kPlotRecordCount = 6,
};
enum PlotForm : int32_t {
  kPlotPolar = 0,
  kPlotRectangular = 1,
};

struct PlotPointsFields {
  FieldRecord items[kPlotRecordCount];
};

// Two coordinates in one form.
struct PlotCoordinates {
  double first, second;
};

/*
** (x, y) to (r, theta): r = sqrt(x^2 + y^2), theta = atan2(y, x) brought
** into [0, 2 pi), in degrees [0, 360) when asked.
*/
PlotCoordinates RectangularToPolar(double x, double y, bool degrees);

/* (r, theta) to (x, y), theta in degrees when asked. */
PlotCoordinates PolarToRectangular(double r, double theta, bool degrees);

/*
** The fields the dialog starts with: a plotted point of construction 71 or
** 72 being edited shows its coordinates (a polar angle in the page's angle
** unit); otherwise (1, 1) when the marked system's grid is not polar, else
** radius 1 at 45 degrees (pi / 4 on pages measuring radians).
*/
void InitPlotPointsFields(PlotPointsFields* fields, SketchObject* edited);

/*
** The dialog's field-change callback: a change of form converts the two
** values into it; a set Plot flag applies the fields and clears the flag.
** Nonzero asks the dialog to read the fields again.
*/
int PlotPointsFieldChanged(void* data);

/*
** Applies the fields: a degree angle is taken to radians; the edited point
** gets the coordinates as one step "Edit Coordinates", or a new plotted
** point (71, 72) is made on the marked system (found, or made large enough
** for the values: square for rectangular values, polar for polar ones) as
** one construction step, labelled when the page labels new points. 1 when
** something was plotted or edited.
*/
int32_t ApplyPlotPointsFields(PlotPointsFields* fields);

/*
** Plot Points (handler 29); with bit 0 of the parameter, Edit Plotted Point
** for a selection of one plotted point of construction 71 or 72. Runs dialog
** kind 7 (help topic 30 when editing, else 29) and applies the fields when
** it ends with OK.
*/
int32_t PlotPointsCommand(uint32_t parameter);
