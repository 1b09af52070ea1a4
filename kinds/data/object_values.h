// The values of measurements, calculations and parameters as the geometric
// constructions read them (a circle by a radius value, an axis by a unit
// distance, a plotted point from two values): the value's double, in the
// page's units, and whether it is defined; and functions as the function
// plots read them: the value at one value of the variable and the plot
// form. The value kinds install the readers; until then no object has a
// value, no function is defined anywhere and every function plots as
// y = f(x).
#pragma once

#include <cstdint>

struct SketchObject;

using ObjectValueReader = bool (*)(const SketchObject* object, double* value);

/* True with the object's value when it has a defined one. */
bool ObjectValue(const SketchObject* object, double* value);

/* Installs the reader (null: none) and returns the previous one. */
ObjectValueReader SetObjectValueReader(ObjectValueReader reader);

struct FunctionReader {
  // The function's value for the variable (in the page's units: degrees for
  // a polar function on a degree page); false when undefined there.
  bool (*valueAt)(const SketchObject* function, double variable, double* value);
  // Its plot form: 0 y = f(x), 1 x = f(y), 2 r = f(theta), 3 theta = f(r).
  int32_t (*plotForm)(const SketchObject* function);
};

/* The function's value at the variable; false when undefined or no reader is installed. */
bool FunctionValueAt(const SketchObject* function, double variable, double* value);

/* The function's plot form (0-3); 0 without a reader or for a form outside 0-3. */
int32_t FunctionPlotForm(const SketchObject* function);

/* Installs the reader (null entries: none) and returns the previous one. */
FunctionReader SetFunctionReader(FunctionReader reader);
