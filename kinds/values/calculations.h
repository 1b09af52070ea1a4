// Calculation objects (kind 11): calculations, functions and parameters.
// The record is the value part shared with measurements, then the
// definition (kinds/calc/calculation_kind_data.h). Construction rows: 0 without
// parents (every parameter), 52 a calculation with parents, 75 a function
// with parents, 80 a derivative whose first parent is the function it
// differentiates.
//
// The stored kind data (chunk 2311) is a record header (fixed part 48
// bytes) with u16 token count, u16 form, u16 settings flags, u16 0, the
// keyboard increment, range start, range end, speed and period as doubles,
// then the tokens as u16s; no padding. The compact layout (version 1) has
// a fixed part of 4 bytes {u16 form, u16 count} and no settings. The memory
// image is the stored record; the live target is a CalculationDefinition,
// which the object's creation takes.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "kinds/calc/calculation_kind_data.h"

struct MarkupNode;
struct MergeInterface;
struct SketchObject;
struct TransferContext;

inline constexpr uint32_t kCalculationRecordTag = 2311;

// What a calculation is made from (the creation argument of kind 11):
// the definition and its references' list are the object's once it is made.
struct CalculationDefinition {
  CalcDefinition definition;   // form and tokens; references index parents
  HandleList parents;          // the references' list; 0: the object's parents
  ParameterSettings settings;  // a parameter's settings (zero: the defaults)
};

/* The kind data of a calculation, function or parameter; null for other objects. */
CalculationKindData* CalculationDataOf(SketchObject* object);
const CalculationKindData* CalculationDataOf(const SketchObject* object);

/* True for the function forms (0-3) of a calculation object. */
bool IsFunctionObject(const SketchObject* object);

/*
** The init entry. Takes over the definition's form, tokens and settings;
** keeps each parent once, renumbering the references (a reference to a
** repeated parent names its first place, later ones move down; a reference
** outside the list stays and is refused by the compiler); compiles it (the
** differentiated function first for row 80); links the compiled parents in
** place of the old ones and sets the construction row (0 without parents);
** sets a plain calculation's type from its dimension (kept while a stream
** is read); gives a parameter without settings the defaults; and sets up
** the value part. 0 on any failure, the definition's buffers freed. With a
** null object only the definition is freed.
*/
int InitCalculationObject(SketchObject* object, void* definition);

/* The free entry: the value part's data, the tokens and the compiled list. */
void FreeCalculationData(SketchObject* object);

/*
** Presets a calculation about to be read or copied: the form, the
** one-token definition "0", the value part with value-name style 3. False
** when memory is short.
*/
bool InitCalculationData(SketchObject* object, int32_t form);

/* The kind-data stream (see above). */
ResultCode StreamCalculationKindData(TransferContext* context);

/* Frees what a read definition holds: its tokens and its parents list. */
void FreeCalculationDefinition(CalculationDefinition* definition);

/*
** The compute of calculation objects (rows 0, 52, 75 and 80): a plain
** calculation or parameter as a measurement (RecomputeMeasurement), a
** function by ComputeFunctionObject.
*/
int ComputeCalculationObject(SketchObject* object, SketchObject* const* parents);

/*
** The measure type of calculations: the compiled list over the parents.
** kMeasureDefined with the value, kMeasureUndefinedValue when it is
** undefined.
*/
int32_t EvaluateCalculationMeasure(SketchObject* object, SketchObject* const* parents, int32_t count, double* value);

/*
** The compute of functions: clears the call cache and, when the function's
** text is not built yet, builds its shown definition once (the name, the
** variable in brackets, " = " and the expression), laying it out again. A
** function whose text cannot be built keeps the old one.
*/
int ComputeFunctionObject(SketchObject* object, SketchObject* const* parents);

/* Makes a function build its shown definition again at its next compute. */
void ResetFunctionText(SketchObject* object);

/* 1 for the forms that plot in rectangular axes (0, 1 and 4), 0 for the polar ones (2 and 3). */
int32_t FormWantsRectangularAxes(int32_t form);

/* The default function form for rectangular (0) or polar (2) axes. */
int32_t DefaultFormForAxes(bool rectangular);

/*
** The object's label into buffer (size bytes, or only measured with a null
** buffer): level 1 adds "(", level 2 "(", the form's variable and ")".
** Answers the full length (without the terminator).
*/
int32_t ObjectNameText(const SketchObject* object, int32_t level, char* buffer, int32_t size);

/*
** The definition as plain text into buffer (size bytes; a null buffer only
** measures), cut on a character boundary: a function's name with its
** variable and "=" first unless withoutHeading; a value as its label, in
** brackets when the label holds one of "+-^*\/ "; a call as the function's
** name and "("; every other token by CalcTokenText. An approximate
** derivative is its name, "= d/dx " and the differentiated function's name.
** Answers the full length including the terminator.
*/
int32_t CalculationText(const SketchObject* object, int32_t size, char* buffer, bool withoutHeading);

/* Sets a parameter's settings to those of its type in the page's units (range, speed, period, increment). */
void SetDefaultParameterSettings(SketchObject* object);

/* The merge interface of kind 11: a plain calculation's is the measurements'. */
const MergeInterface* CalculationMergeInterface();

/* Fills kind 11's entries and registers the computes of rows 52, 75 and 80. */
void InstallCalculationKind();
