// Coordinates and equations: captions (kind 0) made by the constructions of
// a point's coordinates (53), its polar coordinates (78), the equation of a
// straight object (54) and of a circle (55), each on the measured object and
// a coordinate system. Their text is a choice holding one alternative per
// form of the construction's group; the numbers sit in the caption's value
// slots: a to l are the slots 1, 4, ..., 34, item 0 is the choice and, for
// polar coordinates, item 7 remembers the angle unit the text was made for.
#pragma once

#include <cstdint>

struct SketchObject;

inline constexpr int32_t kEquationFormCount = 10;
inline constexpr int32_t kEquationNumbers = 4;

// A row of the EquationFormTable: the form's template (string list 6), the
// value form of each number (kValueNotShown: not shown), the form's place
// in its group (1-based) and the letter of each number's slot (0: none).
struct EquationForm {
  uint16_t templateItem;
  uint16_t reserved;
  int32_t valueForms[kEquationNumbers];
  int32_t alternative;
  uint8_t slots[kEquationNumbers];
};

/* The row of a form, or null outside 0-9. */
const EquationForm* GetEquationForm(int32_t form);

// What a compute worked out, for building or updating the text.
struct EquationWork {
  SketchObject* object;
  SketchObject* measured;  // parent 0
  SketchObject* system;    // parent 1
  double numbers[kEquationNumbers];
  int32_t precisions[kEquationNumbers];
  int32_t form;
};

/*
** Builds the text anew: the choice of every form of the current form's
** group, each its template with a new number run in each named slot, the
** measured object's label (A), the angle unit (U, remembered in item 7)
** and the labels of the system's axes (X, Y); then the numbers. Short of
** memory the old text stays (its numbers no longer updated) and the next
** compute tries again. Answers whether the text was built.
*/
bool BuildEquationText(EquationWork* work);

/* Shows the form's alternative, writes each shown number into its slot and lays the text out again. */
void UpdateEquationValues(const EquationWork* work);

/*
** The compute of the four constructions: nothing while the text is being
** built or the object is hidden from display; otherwise the numbers and the
** form from the geometry in the system's units (numbers at the page's
** precision 2, a polar angle at precision 1 and, on a radian page, as a
** multiple of pi), then the text updated, or built when there is none (or
** the polar angle's unit changed), and redrawn. 0 (undefined) without a
** usable coordinate system or measured object.
*/
int RecomputeCoordinatesOrEquation(SketchObject* object, SketchObject* const* parents);

/* Registers the compute for the four constructions. */
void InstallEquationComputes();
