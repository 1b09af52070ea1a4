// Showing, hiding and re-forming a coordinate system, and editing a plotted
// point's coordinates: each one undo step, whose entries (grid form 12-14,
// plotted point 17) swap the state they hold with the live one, so that one
// routine serves doing, undoing and redoing.
#pragma once

#include <cstdint>

struct SketchObject;

/*
** Shows or hides the system with its axes, and with them its origin and the
** unit point of each unit-point axis, these when showing or when only axes,
** hidden objects and unit points depend on them. Only objects whose state
** differs take part (when showing those hidden by the user, when hiding
** those shown; objects hidden by the system stay as they are); nothing
** happens when none does. Otherwise one undo step "Hide" or "Show" changes
** them, and the selection is given back without them. False when nothing
** changed.
*/
bool SetCoordSystemShown(SketchObject* system, bool show);

/*
** Changes the system's grid form, or with test only answers whether it can:
** 1 possible (and, unless testing, done), 0 not. The current form is
** possible and shows a hidden system; polar only changes the form; square
** makes the second unit point depend on the first (construction 58, or 60
** on a distance axis) and hides it, and needs a unit-point second axis when
** the first is one; rectangular gives the second unit point its own
** distance (59, or 61), shows and selects it, and is refused for a system
** of a unit circle. With two distance axes only the form changes. One undo
** step named after the new form.
*/
int32_t ChangeGridForm(SketchObject* system, int32_t form, bool testOnly);

/*
** Records and performs the edit of a plotted point (construction 71 or 72)
** to the code and its two stored values, as one undo step "Edit
** Coordinates". 0, or the code of the step that could not be made.
*/
int32_t EditPlottedPoint(SketchObject* point, int32_t code, double first, double second);

/* The two values a plotted point of construction 71 or 72 keeps; zeros when it holds none. */
void ReadPlottedValues(const SketchObject* point, double* first, double* second);

/* Registers the undo entries of grid forms and plotted points; idempotent. */
void InstallGridFormUndo();
