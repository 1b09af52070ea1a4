/*
 * Forwards value queries to one replaceable reader; without an object or reader the answer is
 * false and the output stays untouched.
 */
#include "kinds/object_values.h"

namespace {

ObjectValueReader g_valueReader = nullptr;

}  // namespace

bool ObjectValue(const SketchObject* object, double* value) {
  return object && g_valueReader && g_valueReader(object, value);
}

ObjectValueReader SetObjectValueReader(ObjectValueReader reader) {
  ObjectValueReader previous = g_valueReader;
  g_valueReader = reader;
  return previous;
}
