// Least forms of functions that the parameters own and that the key
// commands, the motion controllers and the animation entries call: a
// parameter's settings, value and the + and - keys. Each has its owner's
// name and arguments; the owner's definition replaces this file.
//
// What the least forms do: a parameter is a calculation object of a
// parameter type (62-64) whose settings are its ParameterSettings (no unit
// conversion: what is stored is given); its value is its computed value,
// and setting it writes the number (with the page's unit for distance and
// angle parameters) as its definition.
#pragma once

#include <cstdint>

struct SketchObject;

// --- Parameters -----------------------------------------------------------------------

/* Whether the object is a parameter. */
bool IsParameter(const SketchObject* object);

/*
** The parameter's animation settings: range start and end, the amount of a
** step, its seconds, the keyboard step, whether it changes continuously,
** its direction (0 increasing, 1 decreasing, 2 back and forth, 3 random);
** in the page's units unless raw. False for an object that is no parameter.
*/
bool GetParameterLimits(SketchObject* parameter, double* low, double* high, double* amount, double* seconds,
                        double* keyStep, int32_t* continuous, int32_t* direction, int32_t raw);

/*
** Puts entered settings in order and stores them: the ends swapped when
** reversed (equal ends make the start one less), held to -1e6 .. 1e6; a
** negative speed made positive with directions 0 and 1 exchanged, a speed
** of 0 made 1 and one above 500000 held there; the seconds held to
** 0.001 .. 3600; a keyboard step of 0 made 1 and stored as its size; bit 2
** set when not continuous, bits 0-1 the direction. As GetParameterLimits,
** without unit conversion. False for an object that is no parameter.
*/
bool ValidateParameterLimits(SketchObject* parameter, double start, double end, double speed, double seconds,
                             double keyStep, int32_t continuous, int32_t direction);

/* The current value of a parameter, in the page's units (0 when it has none). */
double GetParameterValue(const SketchObject* parameter);

/* Sets a parameter's value (with an undo step when asked) and refreshes it; false when it cannot be set. */
bool SetParameterValue(SketchObject* parameter, double value, int32_t undo);

/* The + (up) and - keys on the selected parameters: one keyboard step each; whether any changed. */
bool StepSelectedParameters(int32_t up);
