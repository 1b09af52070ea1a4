// The value of a measurement, calculation or parameter as the geometric
// constructions read it (a circle by a radius value, an axis by a unit
// distance, a plotted point from two values): the value's double, in the
// page's units, and whether it is defined. The value kinds install the
// reader; until then no object has a value.
#pragma once

struct SketchObject;

using ObjectValueReader = bool (*)(const SketchObject* object, double* value);

/* True with the object's value when it has a defined one. */
bool ObjectValue(const SketchObject* object, double* value);

/* Installs the reader (null: none) and returns the previous one. */
ObjectValueReader SetObjectValueReader(ObjectValueReader reader);
