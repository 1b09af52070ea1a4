// Measurements (object kind 7): values computed from their parents and shown
// as formatted text. Each measurement construction names a measure type; the
// MeasureTypeTable gives the type's dimension (powers of distance and angle),
// its name template (string list 6) and its compute. The text is a name part
// and a value part ("<H<%N><%1xC>>"), rebuilt when the page's units change
// and otherwise only given new numbers.
//
// Coordinates and equations are captions (kind 0) whose compute is here too
// (kinds/values/equations.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "kinds/data/value_kind_data.h"

struct MarkupNode;
struct MergeInterface;
struct SketchObject;

// What a measure type's compute found.
enum MeasureOutcome : int32_t {
  kMeasureDefined = 0,        // the value is defined
  kMeasureUndefinedValue = 1, // the value is undefined: the text says so
  kMeasureUndefinedObject = 2,// the measurement itself does not exist
};

using MeasureComputeFn = int32_t (*)(SketchObject* object, SketchObject* const* parents, int32_t count,
                                     double* value);

struct MeasureType {
  int16_t distanceExponent;
  int16_t angleExponent;
  int16_t templateItem;   // string list 6; 30: chosen by construction and parent count
  int16_t reserved;
  MeasureComputeFn compute;  // null: computed elsewhere (calculations) or nothing to compute
};

inline constexpr int32_t kMeasureTypeCount = 18;
inline constexpr int32_t kMeasureCalculation = 12;
inline constexpr int32_t kMeasureNone = 15;
inline constexpr int32_t kTemplateByParents = 30;

/* The row of a measure type, or null outside 0-17. */
const MeasureType* GetMeasureType(int32_t row);

/* The measure type of an object's construction (19, decided per object, counts as 12); -1 when none. */
int32_t MeasureTypeOf(const SketchObject* object);

/* The name template item of the object's measure type (30 resolved by construction and parent count). */
int32_t MeasureTemplateItem(const SketchObject* object);

/*
** The dimension of a measurement's value: its measure type's exponents and
** flag 0; calculations (types 12 and 19) ask the calculation engine, whose
** flag is 1 when the dimension is invalid.
*/
void MeasurementUnits(const SketchObject* object, int32_t* distanceExponent, int32_t* angleExponent,
                      int32_t* flag);

/*
** The compute of every measurement construction: nothing while the text is
** being built; otherwise the measure type's compute, and, unless nobody sees
** the object, its value text refreshed.
*/
int RecomputeMeasurement(SketchObject* object, SketchObject* const* parents);

// --- Names ----------------------------------------------------------------------------

/*
** Sets the value-name style (style 2 takes the custom tree, freeing the one
** it replaces). When the style changes the text is rebuilt, the object
** recomputed and redrawn, and its label refreshed.
*/
void SetValueNameStyle(SketchObject* object, int32_t style, MarkupNode* customName);
void SetValueNameDefault(SketchObject* object);
void SetValueNoName(SketchObject* object);
void SetValueNameLabel(SketchObject* object);

/*
** The name part as mark-up, appended to the parent: for name style 1 the
** label text as a run; otherwise "<%N>" expanded. Null when memory is short.
*/
MarkupNode* ValueNameMarkup(SketchObject* object, MarkupNode* parent);

/* The page's precision of index 0 (distances), 1 (angles) or 2 (other values), at most 5; 2 without a page. */
int32_t PagePrecision(int32_t index);

/* The precision of a new value of the dimension: the page's precision 0 (distances), 1 (angles) or 2. */
int32_t NewValuePrecision(int32_t distanceExponent, int32_t angleExponent);

/* The object's label as a name (a subscript after its first bracket shown as such); null when memory is short. */
MarkupNode* ObjectLabelMarkup(SketchObject* object);

// --- Value text -------------------------------------------------------------------------

/*
** Builds the value text of a measurement or plain calculation anew
** ("<H<%N><%1xC>>") and lays it out; the old text stays when memory is short.
** Answers whether a new text was built.
*/
bool BuildValueText(SketchObject* object);

/*
** Shows the object's current value: the whole text is built again when it is
** missing or the page's units changed since, otherwise only the number.
*/
void RefreshValueText(SketchObject* object);

/*
** Whether a new build of the value's text would differ from its text only in
** the number: its name does not come from its definition (a label, a custom
** name or none), and its number has its slot with no power-of-ten choice
** made, so that the number written into the slot gives the tree a build
** would give (RefreshValueText still builds anew when the page's units
** changed).
*/
bool ValueTextKeepsAllButItsNumber(SketchObject* object);

/*
** Builds the name part of the value's text anew in its place (the first of
** the text's two parts, where a build's placeholder puts it) and keeps the
** rest, for a text whose number the recompute then writes into its slot.
** False, nothing changed, unless the number's slot is as a build leaves it,
** the text has its two parts, the second the value's choice, and the
** object is shown; or when memory is short.
*/
bool RebuildValueName(SketchObject* object);

/*
** Under the template, writes the number into the name part's number run in
** place of a new build, for a name that is a single constant's number: the
** run alone, or (withUnit) a row led by the run, its unit after it. The
** caller answers for the constant's class being the one the name was built
** for. False, nothing changed, where RebuildValueName would refuse, for a
** name of another shape or another style, and when the page's units are not
** the ones the text was built in.
*/
bool RewriteValueNameNumber(SketchObject* object, std::string_view number, bool withUnit);

/* The value data of a measurement or calculation; null for other objects. */
ValueObjectData* ValueDataOf(SketchObject* object);
const ValueObjectData* ValueDataOf(const SketchObject* object);

/* The copy entry of value objects: the defined flag and, when defined, the value and its flag. */
void CopyValueObject(const SketchObject* source, SketchObject* destination);

/* The merge interface of measurements and plain calculations. */
const MergeInterface* MeasurementMergeInterface();

/*
** Sets up a value part for an object about to be built: the text part in
** the object's style, precision (at most 5), name style (at most 3) and its
** custom name, which the object takes over. False when the text cache cannot
** be made (the record's name is then still the caller's).
*/
bool InitValueData(SketchObject* object, const ValueCreationRecord* record);

/* Frees the value part's data: the custom name and the text. */
void FreeValueData(SketchObject* object);

/* The kind-data stream of measurements (chunk 2307): the text record, then the value part. */
struct TransferContext;
int32_t StreamValueKindData(TransferContext* context);

/* Fills the measurement kind's entries and registers the computes of its constructions. */
void InstallMeasurementKind();
