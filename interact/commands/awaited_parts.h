// The functions of other families that the engine's commands call but that
// are not built yet, in the least form that lets the commands run: each is
// named as its family will name it, so that the family's own replaces the
// stand-in here (and this file goes) when it is built.
//
//   ActionButtonType      action buttons       the type word at the start of the button record
#pragma once

#include <cstdint>

struct MarkupEditor;
struct SketchObject;

/* An action button's type (0-7), the first word of its record; -1 for any other object or a record without one. */
int32_t ActionButtonType(const SketchObject* button);

/* The button's type and options (the 16 bits after its id); false for any other object. */
bool ActionButtonTypeAndOptions(const SketchObject* button, int32_t* type, int32_t* options);
