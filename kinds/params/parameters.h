// Parameters: free numbers the user sets directly and other objects use as
// values. A parameter is a plain calculation (kind 11, form 4, no parents)
// whose definition is one number, possibly with a unit and a power of ten:
// type 62 (plain), 63 (a distance) or 64 (an angle). Its settings (range,
// speed, period, keyboard increment, direction and continuity, in radians
// and pixels) drive its motion; the + and - keys step the selected
// parameters by their increments.
#pragma once

#include <cstdint>

#include "kinds/calc/calc_tokens.h"

struct SketchObject;

inline constexpr int32_t kTypePlainParameter = 62;
inline constexpr int32_t kTypeDistanceParameter = 63;
inline constexpr int32_t kTypeAngleParameter = 64;

// The settings flags: bits 0-1 the direction mode, bit 2 a discontinuous change.
inline constexpr uint16_t kParameterDirectionMask = 0x3;
inline constexpr uint16_t kParameterDiscontinuous = 0x4;

// The limits entered settings are held to.
inline constexpr double kParameterRangeLimit = 1e6;
inline constexpr double kParameterMaxSpeed = 500000;
inline constexpr double kParameterMaxPeriod = 3600;
inline constexpr double kParameterMinPeriod = 0.001;

// The + and - keys join presses this close together into one undo step.
inline constexpr uint32_t kParameterStepWindowMs = 750;

/* True for the three parameter types. */
bool IsParameter(const SketchObject* object);

/* A plain calculation whose compiled definition is a parameter's (one number, optionally x 10 ^ e, negated). */
bool IsParameterDefinition(const SketchObject* object);

/* The parameter's value, in the page's units (0 for anything else). */
double GetParameterValue(const SketchObject* object);

/*
** The settings: start, end, speed and increment in the page's units (angles
** as directed degrees or radians, distances in the page's unit) unless raw
** asks for the stored radians and pixels; the period as stored. False for
** an object that is no calculation.
*/
bool GetParameterLimits(const SketchObject* object, double* start, double* end, double* speed, double* period,
                        double* increment, int32_t* continuous, int32_t* direction, bool raw);

/*
** Puts entered settings (in the page's units) in order and stores them: both
** ends held to plus or minus 1e6, then a start above the end swapped, equal
** ends one apart; a negative speed made positive with the directions 0 and 1
** exchanged, at most 500000, 0 becoming 1; a period within 0.001 to 3600; an
** increment of 0 becoming 1, stored as its size; a value that is no number
** as 0. Typed parameters are converted to radians or pixels.
*/
void ValidateParameterLimits(SketchObject* object, double start, double end, double speed, double period,
                             double increment, int32_t continuous, int32_t direction);

/*
** Sets the type from the definition (62, 63 or 64) when it is a parameter's;
** resets the settings to the defaults when asked, when the type changed or
** when the caller says it may have; refreshes the shown text when reset was
** asked; a parameter named by its template takes its label as its name.
*/
void SetParameterKind(SketchObject* object, bool reset, bool typeMayChange);

/*
** The definition of a number for a parameter of the type, replacing the
** definition's tokens: the "%#.9g" text without trailing zeros (nor the
** separator when nothing follows it), its exponent split off as
** x 10 ^ exponent; a minus as unary minus; the angle or distance suffix of
** the page for types 64 and 63. 1, or 0 (nothing written) when room is
** short of the text's length plus 5, the value is no finite number or
** memory is short.
*/
int32_t NumberToCalcTokens(CalcDefinition* definition, int32_t room, double value, int32_t type);

/*
** Sets the parameter's value: a definition of it compiled and, with undo,
** recorded as an edit step; without, stored at once (the change counter
** raised, the type set again, the shown value reset). False, and the old
** definition kept, for a value that is no finite number or does not fit,
** for an object that is no parameter, and when memory is short.
*/
bool SetParameterValue(SketchObject* object, double value, bool withUndo);

/*
** The engine side of the parameter dialog (dialog kind 9): the value, the
** name (the object's label, or *name for a new parameter), the unit kind (0
** none, 1 angle, 2 distance; changeable only for a new parameter) and the
** caption. Cancel answers 0. For an existing parameter a changed name
** becomes its label and a changed value is set with undo. For a new one
** (object null) the definition is written for the value with the type of
** the unit kind, and a changed name copied into name (room bytes).
*/
int32_t EditParameterDialog(SketchObject* object, double* value, CalcDefinition* definition, char* name,
                            int32_t room);

/*
** The + (up) and - keys: every selected parameter moves by its increment.
** A press within 750 ms of the last one on the same page, in the same
** direction and with the page's structure unchanged, joins the last press's
** undo step; otherwise it makes a new one ("Change") holding the
** parameters' definitions before it. Dependents are recomputed and redrawn.
** Answers whether a parameter moved.
*/
bool StepSelectedParameters(bool up);
