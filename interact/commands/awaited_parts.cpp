/*
 * Reads an action button's type and options straight from the head of its kind data, so
 * ButtonRecordHead must match the start of that record.
 */
#include "interact/commands/awaited_parts.h"

#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "kinds/data/kind_access.h"

// The head of a button's record: its type, its id, its options.
struct ButtonRecordHead {
  int32_t type;
  int32_t id;
  int16_t options;
  int16_t secondOption;
};

int32_t ActionButtonType(const SketchObject* button) {
  const int32_t* type = KindDataOf<int32_t>(button, kKindActionButton);
  return type ? *type : -1;
}

bool ActionButtonTypeAndOptions(const SketchObject* button, int32_t* type, int32_t* options) {
  const ButtonRecordHead* head = KindDataOf<ButtonRecordHead>(button, kKindActionButton);
  // On false the two outputs are left as the caller had them.
  if (!head) return false;
  *type = head->type;
  *options = head->options;
  return true;
}
