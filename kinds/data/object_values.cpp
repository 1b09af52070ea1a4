/*
 * Forwards value and function queries to callbacks held in two file-wide slots; a null object or
 * callback skips the call and leaves *value unwritten.
 */
#include "kinds/data/object_values.h"

namespace {

ObjectValueReader g_valueReader = nullptr;
FunctionReader g_functionReader = {};

}  // namespace

bool ObjectValue(const SketchObject* object, double* value) {
  return object && g_valueReader && g_valueReader(object, value);
}

ObjectValueReader SetObjectValueReader(ObjectValueReader reader) {
  ObjectValueReader previous = g_valueReader;
  g_valueReader = reader;
  return previous;
}

bool FunctionValueAt(const SketchObject* function, double variable, double* value) {
  return function && g_functionReader.valueAt && g_functionReader.valueAt(function, variable, value);
}

int32_t FunctionPlotForm(const SketchObject* function) {
  int32_t form = function && g_functionReader.plotForm ? g_functionReader.plotForm(function) : 0;
  // A reader answering 7 or -1 gives 0, while 3 passes through.
  return form >= 0 && form <= 3 ? form : 0;
}

FunctionReader SetFunctionReader(FunctionReader reader) {
  FunctionReader previous = g_functionReader;
  // Both entries are replaced together, so one left null drops the earlier callback too.
  g_functionReader = reader;
  return previous;
}
