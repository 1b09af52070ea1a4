// The arguments of message templates: plain strings whose "^A", "^B", ...
// codes stand for texts, string-list items, type names and object labels.
// The text layer expands them (ExpandMessageTemplate); the core fills the
// arguments (the Undo and Redo menu texts) and calls it through its layer
// hooks.
#pragma once

#include <cstdint>

enum MessageArgumentType : int32_t {
  kArgumentText = 0,          // pointer: a NUL-terminated text
  kArgumentTextToo = 1,       // the same
  kArgumentListItem = 2,      // first: string list, second: item
  kArgumentTypeName = 3,      // first: object type, second: nonzero for the plural
  kArgumentTypeAndLabel = 4,  // pointer: the object, first: the label origin wanted
  kArgumentLabel = 5,         // pointer: the object, first: the label origin wanted
};

// One argument; code letter 'A' + n takes argument n.
struct MessageArgument {
  int32_t type;         // MessageArgumentType
  const void* pointer;  // a text or an object
  int32_t first;
  int32_t second;
};
