// Calculation objects (kind 11): initialising from a definition, freeing,
// the kind-data stream (chunk 2311), the computes of calculations and
// functions, the merge interface, and the plain texts of definitions.
#include "kinds/values/calculations.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/storage/record_header.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"
#include "kinds/data/text_sink.h"
#include "kinds/values/measurements.h"
#include "text/editing/merge_interface.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/labels/label_composer.h"
#include "text/labels/label_records.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int kCalcList = 14;
// An item number is this base plus the form, so a form with a variable must be checked with
// FormHasVariable before it is used for the lookup.
constexpr int kVariableItem = 34;     // + form: "x", "y", "theta", "r"
constexpr int kDerivativeItem = 46;   // "= d/dx "
// CalculationText puts a parent's label in brackets when it holds any of these characters, the
// space included: a label "a+b" doubled reads 2*(a+b), not 2*a+b.
constexpr std::string_view kBracketedLabelChars = "+-^*/ ";
// Parsed by BuildFunctionText, with FunctionCallout filling the placeholders from the function
// object.
constexpr std::string_view kFunctionTemplate = "<%[R<H<%0><(<%2xd0>><T' = '><%2x+0>>]>";

constexpr int32_t kTypeFunction = 54;
constexpr int32_t kTypeApproximateDerivative = 59;
// IsParameterType tests a range from this code to kTypeAngleParameter, so the three parameter
// codes must stay consecutive.
constexpr int32_t kTypePlainParameter = 62;
constexpr int32_t kTypeDistanceParameter = 63;
constexpr int32_t kTypeAngleParameter = 64;

// The stored record.
constexpr uint32_t kFixedBytes = 48;
// The compact fixed part is two 16-bit numbers, the form and then the token count. It has no room
// for parameter settings.
constexpr uint32_t kCompactFixedBytes = 4;
constexpr int32_t kCompactVersion = 1;
// The size reported when the target is a live record. It does not grow with the token count,
// because the tokens go into engine memory of their own.
constexpr int32_t kLiveRecordBytes = 112;
constexpr uint32_t kMaxStoredTokens = 0xFFFF;
constexpr ResultCode kResultCompactRecordRefused = 10;
static_assert(sizeof(CalculationDefinition) <= kLiveRecordBytes, "a live target fits the measured size");
static_assert(sizeof(CalculationDefinition) <= sizeof(CalculationKindData), "an object-shaped record holds a live target");

constexpr int32_t kFunctionBuiltItem = 0;  // the function's text cache: set once its text is built

bool IsParameterType(int32_t type) { return type >= kTypePlainParameter && type <= kTypeAngleParameter; }

// The token classes whose index is a place in the parents list. Only these are renumbered by
// KeepEachParentOnce and looked up as parents by CalculationText.
bool IsReference(CalcToken t) { return TokenClass(t) == kClassValue || TokenClass(t) == kClassCall; }

/*
** The parents list each object once, in order of first appearance, and the
** references renumbered to it. A reference outside the given list is left
** as it is (the compiler refuses it). False when memory is short.
*/
bool KeepEachParentOnce(HandleList given, CalcToken* tokens, int32_t count, HandleList* unique) {
  *unique = 0;
  // Given parents A, B, A, the unique list becomes A, B and the map 0, 1, 0, so a token that
  // referred to place 2 then refers to place 0.
  const uint32_t n = ListCount(given);
  if (n == 0) return true;
  auto* map = static_cast<uint16_t*>(EngineAlloc(n * sizeof(uint16_t), 0));
  if (!map) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t item = ListItemAt(given, static_cast<uint16_t>(i));
    const int32_t at = ListIndexOf(*unique, item);
    if (at >= 0) {
      map[i] = static_cast<uint16_t>(at);
    } else if (ListAppend(unique, item)) {
      map[i] = static_cast<uint16_t>(ListCount(*unique) - 1);
    } else {
      // No token has been changed at this point, so a failure leaves the definition as it was
      // given.
      EngineFree(map);
      ListFree(unique);
      return false;
    }
  }
  for (int32_t k = 0; k < count; ++k) {
    const CalcToken t = tokens[k];
    // Taken as unsigned, a negative index would become a large one and fail the i < n test as
    // well.
    const uint32_t i = static_cast<uint32_t>(TokenIndex(t));
    // The token's class is kept and only its index is replaced. The new index is never larger than
    // the old one, since dropping repeats can only move an object forward in the list.
    if (IsReference(t) && i < n) tokens[k] = static_cast<CalcToken>(TokenClass(t) | map[i]);
  }
  EngineFree(map);
  return true;
}

/* A copy of the object's parents list (0 for none); false when memory is short. */
bool CopyParents(const SketchObject* object, HandleList* out) {
  *out = 0;
  // A separate copy is needed because the caller frees the list it works on, while the object
  // still holds its own.
  for (uint32_t item : ListSpan(object->parents)) {
    if (!ListAppend(out, item)) {
      ListFree(out);
      return false;
    }
  }
  return true;
}

/* The definition "0" of the form. */
bool ZeroDefinition(CalcDefinition* d, int32_t form) {
  *d = {form, 0, nullptr, 0};
  return InsertCalcTokenAt(d, 0, 0);
}

/* A function object's value at the variable, as the function plots read it. */
bool FunctionObjectValue(const SketchObject* function, double variable, double* value) {
  // IsFunctionObject is asked first, so null and objects without a variable give false before the
  // const is dropped for the call.
  return IsFunctionObject(function) && CallFunctionObject(const_cast<SketchObject*>(function), variable, value);
}

/* A function object's plot form: its function form (0-3). */
int32_t FunctionObjectPlotForm(const SketchObject* function) {
  // Null and objects that are not functions give 0, which is also a real form, so the result alone
  // does not show that the object is a function.
  const CalculationKindData* d = IsFunctionObject(function) ? CalculationDataOf(function) : nullptr;
  return d ? d->form : 0;
}

}  // namespace

CalculationKindData* CalculationDataOf(SketchObject* object) {
  return object ? const_cast<CalculationKindData*>(KindDataOf<CalculationKindData>(object, kKindCalculation))
                : nullptr;
}
const CalculationKindData* CalculationDataOf(const SketchObject* object) {
  return object ? KindDataOf<CalculationKindData>(object, kKindCalculation) : nullptr;
}

// The form in the kind data decides, not the type or the construction code. Null gives false.
bool IsFunctionObject(const SketchObject* object) {
  const CalculationKindData* d = CalculationDataOf(object);
  return d && FormHasVariable(d->form);
}

// Frees what the definition holds, its tokens and its parents list, but not the definition record
// itself, which stays with the caller.
void FreeCalculationDefinition(CalculationDefinition* definition) {
  FreeCalcDefinition(&definition->definition);
  ListFree(&definition->parents);
}

// The choice depends on the object's type, so the type has to be settled before this is called.
// After the flags, the values run: step, range start, range end, speed, period.
void SetDefaultParameterSettings(SketchObject* object) {
  CalculationKindData* d = CalculationDataOf(object);
  if (!d) return;
  ParameterSettings s = {};
  switch (object->type) {
    case kTypeAngleParameter:  // in radians whatever the page's unit: 0 to 360 degrees, 45 a second, steps of 5
      s = {0, {}, 0.08726646259971667, 0, 6.2831853071796, 0.78539816339745, 1};
      break;
    case kTypeDistanceParameter: {
      // Distances are kept in pixels, so a step of 1, a range of 0 to 100 and a speed of 1 in the
      // page's current unit are converted here.
      const int32_t unit = CurrentPageUnits().distanceUnit;
      s = {2, {}, UnitToPixels(1, unit), 0, UnitToPixels(100, unit), UnitToPixels(1, unit), 1};
      break;
    }
    // Plain parameters and all remaining types: steps of 1 from -100 to 100 at a speed of 1.
    default: s = {2, {}, 1, -100, 100, 1, 1}; break;
  }
  d->settings = s;
}

/*
** The init entry: everything new is made first and swapped in at the end,
** so a failure leaves an object that was already initialised as it was.
*/
int InitCalculationObject(SketchObject* object, void* argument) {
  // The argument is a CalculationDefinition or null, null standing for the plain definition "0".
  // The contents of a given definition are used up in either case: on success its tokens move to
  // the object, on failure they are freed, so the caller must not use them afterwards.
  auto* given = static_cast<CalculationDefinition*>(argument);
  if (!object) {
    if (given) FreeCalculationDefinition(given);
    return 1;
  }
  CalculationKindData* d = CalculationDataOf(object);
  CalculationDefinition local = {};
  CalculationDefinition* def = given ? given : &local;
  if (!given && !ZeroDefinition(&local.definition, kFormPlain)) return 0;
  // Frees whichever definition is in use, the given or the local one. Steps that take something
  // out of it clear the field, so that nothing is freed twice here.
  auto fail = [&] {
    FreeCalculationDefinition(def);
    return 0;
  };
  if (!d || def->definition.form < 0 || def->definition.form >= kFunctionFormCount) return fail();
  // The list is moved out of the definition, and from here on it is this function's to free.
  // Without a list, the references are read against the parents the object already has.
  HandleList list = def->parents;
  def->parents = 0;
  if (!list && !CopyParents(object, &list)) return fail();
  HandleList unique = 0;
  // This has to come before compiling: the tokens are renumbered in place, and the compiler must
  // see them together with the list they now refer to.
  const bool kept = KeepEachParentOnce(list, def->definition.tokens, def->definition.count, &unique);
  ListFree(&list);
  if (!kept) return fail();
  // A derivative is known only by its construction code, so the creator must set that code before
  // the init runs. Its first parent is handed to the compiler separately.
  const bool derivative = object->constructionCode == kCodeDerivative;
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  // The compiler hands back a parents list of its own. That list, not the unique one, is what the
  // object is linked to.
  const int32_t r = CompileCalculation(&def->definition, unique, derivative ? ObjectAt(unique, 0) : nullptr,
                                       &compiled, &parents, &at);
  ListFree(&unique);
  if (r != kCompileOk) return fail();

  UnlinkFromParents(object);
  if (!LinkToParents(object, parents)) {  // the list is freed
    FreeCompiledExpression(&compiled);
    return fail();
  }
  // Tokens already present mean the object was initialised before. This must be noted before they
  // are freed and replaced, and it relies on a new object's kind data starting out cleared.
  const bool rebuilding = d->tokens != nullptr;
  EngineFree(d->tokens);
  FreeCompiledExpression(&d->compiled);
  d->form = def->definition.form;
  d->tokenCount = def->definition.count;
  // The object takes over the token array. The definition's pointer is cleared next, or freeing
  // the definition later would free the object's tokens too.
  d->tokens = def->definition.tokens;
  def->definition.tokens = nullptr;
  def->definition.count = 0;
  d->compiled = compiled;
  // Anything cached under the old expression does not hold for the new one.
  d->cache = {};
  d->settings = def->settings;
  // Both marks start clear. A text mark left set would make ComputeFunctionObject return without
  // ever building the text.
  d->buildingText = 0;
  d->inCall = 0;

  if (!derivative) {
    // Read after linking, so the count is that of the new parents. "2+3" becomes independent, and
    // so does a function of its variable alone; with a parent the form decides between calculation
    // and function. A derivative keeps its code.
    const bool none = ListCount(object->parents) == 0;
    object->constructionCode = none ? kCodeIndependent : d->form == kFormPlain ? kCodeCalculation : kCodeFunction;
  }
  ApplyDefaultStyle(object);
  const Sketch* page = CurrentPage();
  // While a stream is being read the object keeps the type it already has. Otherwise a plain
  // calculation gets its type worked out, and a function gets the function type unless its type
  // already falls under that one.
  const bool reading = page && page->creationContext == kCreateReadingStream;
  if (d->form == kFormPlain) {
    if (!reading) SetCalculationType(object);
  } else if (!derivative && !reading && !TypeIsA(object->type, kTypeFunction)) {
    object->type = kTypeFunction;
  }
  // A step of 0 means that no settings were given, as after a null argument or a compact record.
  // This has to follow the type changes above, because the defaults depend on the type.
  if (IsParameterType(object->type) && d->settings.increment == 0) SetDefaultParameterSettings(object);
  if (rebuilding) return SetupValueSlots(object) ? 1 : 0;  // the value part stays as it was
  return InitValueData(object, nullptr) ? 1 : 0;
}

// The tokens are cleared as well as freed, so a second call frees nothing twice, and a later
// InitCalculationObject takes the object for a new one.
void FreeCalculationData(SketchObject* object) {
  FreeValueData(object);
  if (CalculationKindData* d = CalculationDataOf(object)) {
    EngineFree(d->tokens);
    d->tokens = nullptr;
    d->tokenCount = 0;
    FreeCompiledExpression(&d->compiled);
  }
}

// Gives an object the definition "0" in the wanted form without a definition record. Unlike
// InitCalculationObject it leaves the links, type, construction code, style and parameter settings
// alone, so those remain the caller's task.
bool InitCalculationData(SketchObject* object, int32_t form) {
  CalculationKindData* d = CalculationDataOf(object);
  if (!d || form < 0 || form >= kFunctionFormCount) return false;
  CalcDefinition zero = {};
  if (!ZeroDefinition(&zero, form)) return false;
  CompiledExpression compiled = {};
  HandleList parents = 0;
  int32_t at = 0;
  // Compiled into a local first, so a failure leaves the object's present tokens and expression in
  // place.
  if (CompileCalculation(&zero, 0, nullptr, &compiled, &parents, &at) != kCompileOk) {
    FreeCalcDefinition(&zero);
    return false;
  }
  EngineFree(d->tokens);
  FreeCompiledExpression(&d->compiled);
  d->form = form;
  d->tokenCount = zero.count;
  // The token array now belongs to the object, so zero must not be freed after this.
  d->tokens = zero.tokens;
  d->compiled = compiled;
  d->cache = {};
  ValueCreationRecord record = {NewValuePrecision(0, 0), kValueNameLabel, nullptr};
  return InitValueData(object, &record);
}

// --- The kind-data stream -------------------------------------------------------------------

namespace {

// True for the two forms that are runs of bytes with a cursor. Any other target is treated as a
// live record in memory.
bool IsRecordEnd(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }

// Written byte by byte, lowest first, so the stored order does not depend on the machine: 1.0 is
// stored as 00 00 00 00 00 00 F0 3F.
void StoreLEDouble(uint8_t* p, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  for (int32_t i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The reverse of StoreLEDouble. Copying the bits through memcpy avoids reading a double through a
// pointer of another type.
double LoadLEDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int32_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The version counts only for the stored form; an image uses the full layout whatever its version
// says.
bool IsCompact(const TransferEnd& end) { return end.form == kFormStored && end.version == kCompactVersion; }

// Each token takes two bytes. Three tokens make 48 + 6 = 54 bytes after the header in the full
// layout, and 4 + 6 = 10 in the compact one.
int32_t RecordBytes(bool compact, uint32_t count) {
  return static_cast<int32_t>(kRecordHeaderSize + (compact ? kCompactFixedBytes : kFixedBytes) + 2 * count);
}

// Checks nothing itself: the caller must have made sure that the count fits 16 bits and that the
// buffer holds RecordBytes.
void WriteRecord(uint8_t* out, const CalculationKindData& d, bool compact) {
  const uint32_t count = static_cast<uint32_t>(d.tokenCount);
  uint8_t* at = out;
  WriteRecordHeader(&at, kCalculationRecordTag, compact ? kCompactFixedBytes : kFixedBytes, 2 * count);
  if (compact) {
    // The compact layout has the form first and the count second, the full layout the other way
    // round. ReadCalculation picks its offsets to match.
    StoreLE16(at, static_cast<uint16_t>(d.form));
    StoreLE16(at + 2, static_cast<uint16_t>(count));
    at += kCompactFixedBytes;
  } else {
    StoreLE16(at, static_cast<uint16_t>(count));
    StoreLE16(at + 2, static_cast<uint16_t>(d.form));
    StoreLE16(at + 4, d.settings.flags);
    // Two zero bytes fill the gap after the flags, so the five doubles start at offset 8 and end
    // at 8 + 5 * 8 = 48, the full fixed size.
    StoreLE16(at + 6, 0);
    const double doubles[5] = {d.settings.increment, d.settings.rangeStart, d.settings.rangeEnd, d.settings.speed,
                               d.settings.period};
    for (int32_t i = 0; i < 5; ++i) StoreLEDouble(at + 8 + 8 * i, doubles[i]);
    at += kFixedBytes;
  }
  for (uint32_t i = 0; i < count; ++i) StoreLE16(at + 2 * i, d.tokens[i]);
}

/* Writes the object's record; the count must fit the stored u16 (a longer definition is refused, 101). */
ResultCode WriteCalculation(TransferContext* c) {
  auto* object = static_cast<SketchObject*>(c->source.base);
  const CalculationKindData* d = CalculationDataOf(object);
  // A missing token array is accepted only together with a count of 0.
  if (!d || d->tokenCount < 0 || (d->tokenCount > 0 && !d->tokens)) return kResultDataMissing;
  if (static_cast<uint32_t>(d->tokenCount) > kMaxStoredTokens) return kResultDataMissing;
  const bool compact = IsCompact(c->target);
  const int32_t total = RecordBytes(compact, static_cast<uint32_t>(d->tokenCount));
  // Measuring comes before the cursor test, since a caller asking for the size need not have a
  // buffer yet.
  if (c->operation == kTransferMeasure) {
    c->target.length = IsRecordEnd(c->target) ? total : kLiveRecordBytes;
    return kResultOk;
  }
  // An object can be written only as bytes; a live target is measured above but refused here.
  if (!IsRecordEnd(c->target) || !c->target.cursor) return kResultDataMissing;
  WriteRecord(c->target.cursor, *d, compact);
  // Only the target moves on, because the source is an object and not a position in a stream.
  if (c->advance) c->target.cursor += total;
  return kResultOk;
}

/*
** Reads a record, checked against its bytes: the header, the fixed part as
** far as it goes (missing fields 0; shorter or longer, notice 3), a form
** of 0-4 (9, and 10 in the compact layout), the tokens within the variable
** part (35). A live target gets the definition in new engine memory.
*/
ResultCode ReadCalculation(TransferContext* c) {
  if (!c->source.cursor || c->source.length < 0) return kResultDamaged;
  const std::span<const uint8_t> bytes(c->source.cursor, static_cast<size_t>(c->source.length));
  const uint8_t *fixed = nullptr, *variable = nullptr;
  uint32_t fixedLength = 0, variableLength = 0;
  // The length is tested first, so a source shorter than a header is refused without being parsed.
  if (bytes.size() < kRecordHeaderSize ||
      ReadRecordHeader(bytes, kCalculationRecordTag, &fixed, &fixedLength, &variable, &variableLength) != kResultOk) {
    return kResultDamaged;
  }
  const bool compact = IsCompact(c->source);
  const uint32_t expected = compact ? kCompactFixedBytes : kFixedBytes;
  ResultCode running = kResultOk;
  // Shorter or longer, the calculation record's notice is 3: missing fields are 0, extra ones skipped.
  if (fixedLength != expected) MergeError(&running, kResultRecordShort);
  // Cleared first, then filled with the shorter of the two lengths. A full record with only 24
  // fixed bytes still gives its count, form, flags, step and range start, while the range end,
  // speed and period read as 0.
  uint8_t part[kFixedBytes] = {};
  std::memcpy(part, fixed, std::min(fixedLength, expected));
  const uint16_t count = LoadLE16(compact ? part + 2 : part);
  const uint16_t form = LoadLE16(compact ? part : part + 2);
  if (form >= kFunctionFormCount) return compact ? kResultCompactRecordRefused : kResultRecordRefused;
  // Two bytes a token, at most 131070, so the product cannot overflow. A variable part longer than
  // the tokens need is accepted.
  if (2u * count > variableLength) return kResultDamaged;
  // Built from the lengths in the header and not from the expected ones, so that advancing passes
  // over extra bytes too and lands on the next record.
  const int32_t total = static_cast<int32_t>(kRecordHeaderSize + fixedLength + variableLength);

  if (c->operation == kTransferMeasure) {
    c->target.length = IsRecordEnd(c->target) ? total : kLiveRecordBytes;
    return running;
  }
  if (IsRecordEnd(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    // Bytes to bytes, the record is copied as it stands, with any extra bytes it carries.
    std::memcpy(c->target.cursor, c->source.cursor, static_cast<size_t>(total));
  } else {
    auto* def = LiveCreationRecord<CalculationDefinition>(c->target);
    if (!def) return kResultDataMissing;
    // The tokens are collected in a local definition, and the target's old one is freed only when
    // the new one is complete. Running out of memory therefore leaves the target unchanged.
    CalcDefinition read = {form, 0, nullptr, 0};
    if (!ReserveCalcTokens(&read, count)) return kResultOutOfMemory;
    for (uint32_t i = 0; i < count; ++i) read.tokens[i] = LoadLE16(variable + 2 * i);
    read.count = count;
    FreeCalcDefinition(&def->definition);
    def->definition = read;
    // A compact record leaves all settings 0. The step of 0 is what later makes
    // InitCalculationObject give a parameter its defaults.
    ParameterSettings s = {};
    if (!compact) {
      s.flags = LoadLE16(part + 4);
      s.increment = LoadLEDouble(part + 8);
      s.rangeStart = LoadLEDouble(part + 16);
      s.rangeEnd = LoadLEDouble(part + 24);
      s.speed = LoadLEDouble(part + 32);
      s.period = LoadLEDouble(part + 40);
    }
    def->settings = s;
  }
  // A live target has no cursor to move; only the source advances then.
  if (c->advance) {
    c->source.cursor += total;
    c->source.length -= total;
    if (IsRecordEnd(c->target)) c->target.cursor += total;
  }
  return running;
}

}  // namespace

// The source decides the direction: a live source is an object to be written, any other a record
// to be read. Swapping is refused for both.
ResultCode StreamCalculationKindData(TransferContext* c) {
  if (c->operation == kTransferSwap) return kResultDataMissing;
  return c->source.form == kFormLive ? WriteCalculation(c) : ReadCalculation(c);
}

// --- Computes -------------------------------------------------------------------------------

int32_t EvaluateCalculationMeasure(SketchObject* object, SketchObject* const* parents, int32_t count, double* value) {
  const CalculationKindData* d = CalculationDataOf(object);
  if (!d) return kMeasureUndefinedValue;
  // Evaluates against the parents passed in and not the object's own links, so the array must be
  // in the order the expression was compiled for.
  return EvaluateCalculation(&d->compiled, ParentsOfArray(parents, count), value) ? kMeasureDefined
                                                                                 : kMeasureUndefinedValue;
}

namespace {

int32_t FunctionCallout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                        const ParseOptions* options) {
  // The user pointer is the function object that BuildFunctionText stored in the options.
  return ExpandObjectPlaceholder(static_cast<SketchObject*>(options->user), out, name, length, parent);
}

/* The shown definition of a function: its text tree anew; false (the old one kept) when it cannot be made. */
bool BuildFunctionText(SketchObject* object) {
  ParseOptions options = {};
  options.placeholder = FunctionCallout;
  options.user = object;
  MarkupNode* tree = nullptr;
  const int32_t r = ParseMarkup(&tree, kFunctionTemplate, &options);
  // Result codes below kParseOutOfMemory are accepted as long as a tree was made.
  if (r >= kParseOutOfMemory || !tree) {
    if (r < kParseOutOfMemory) FreeMarkupNode(tree);
    return false;
  }
  // The old tree goes only now that the new one exists, so the object is never left without its
  // text by a failed parse.
  FreeMarkupNode(object->textTree);
  object->textTree = tree;
  return true;
}

}  // namespace

// Computes no number: it clears the cached state at each call and builds the shown text once. It
// returns 1 even when there is nothing to build or the build fails.
int ComputeFunctionObject(SketchObject* object, SketchObject* const*) {
  CalculationKindData* d = CalculationDataOf(object);
  if (!d) return 1;
  d->cache = {};
  CaptionText* text = CaptionTextOf(object);
  TextCache* cache = text ? text->cache : nullptr;
  // The buildingText mark stops a compute that arrives during the build from starting a second
  // one. The cache item stops later computes until ResetFunctionText clears it.
  if (d->buildingText || !cache || CacheItem(cache, kFunctionBuiltItem) != 0) return 1;
  d->buildingText = 1;
  if (BuildFunctionText(object)) {
    // Marked as built only on success, so a failed build is tried again at the next compute.
    SetCacheItem(cache, kFunctionBuiltItem, 1);
    RelayoutObjectText(object, true);
  }
  d->buildingText = 0;
  return 1;
}

// Builds nothing itself; the next compute finds the item cleared and makes the text anew. Other
// objects are left alone.
void ResetFunctionText(SketchObject* object) {
  CaptionText* text = IsFunctionObject(object) ? CaptionTextOf(object) : nullptr;
  if (text && text->cache) SetCacheItem(text->cache, kFunctionBuiltItem, 0);
}

// One entry serves all the registered codes: the form picks the path, and anything without a
// variable is recomputed as a measurement.
int ComputeCalculationObject(SketchObject* object, SketchObject* const* parents) {
  if (IsFunctionObject(object)) return ComputeFunctionObject(object, parents);
  return RecomputeMeasurement(object, parents);
}

// The plain form has no variable but counts as rectangular here.
int32_t FormWantsRectangularAxes(int32_t form) {
  return form == kFormYOfX || form == kFormXOfY || form == kFormPlain ? 1 : 0;
}

int32_t DefaultFormForAxes(bool rectangular) { return rectangular ? kFormYOfX : kFormROfTheta; }

// --- Plain texts ----------------------------------------------------------------------------

namespace {

// The level sets how much is written. For a function of x labelled f, level 0 gives "f", level 1
// "f(" with the bracket left open for an argument, and level 2 "f(x)".
void AddName(TextSink* out, const SketchObject* object, int32_t level) {
  out->Add(GetLabelText(const_cast<SketchObject*>(object), kLabelDerived));
  if (level < 1) return;
  out->Add("(");
  if (level < 2) return;
  const CalculationKindData* d = CalculationDataOf(object);
  if (d && FormHasVariable(d->form)) out->Add(ListString(kCalcList, kVariableItem + d->form));
  out->Add(")");
}

}  // namespace

// Returns the length without the terminator, unlike CalculationText, and 0 for a null object.
int32_t ObjectNameText(const SketchObject* object, int32_t level, char* buffer, int32_t size) {
  TextSink out(buffer, size);
  if (object) AddName(&out, object, level);
  return out.length;
}

// Returns the length plus one for the terminator, so an object without calculation data gives 1,
// the size of an empty text.
int32_t CalculationText(const SketchObject* object, int32_t size, char* buffer, bool withoutHeading) {
  TextSink out(buffer, size);
  const CalculationKindData* d = CalculationDataOf(object);
  if (!d) return 1;
  const bool function = FormHasVariable(d->form);
  // An approximate derivative gets its name even when no heading is wanted. It gets no "=" here,
  // because its list string already begins with one.
  if (function && (!withoutHeading || object->type == kTypeApproximateDerivative)) {
    AddName(&out, object, 2);
    if (object->type != kTypeApproximateDerivative) out.Add("=");
  }
  // A derivative is described by its parent function, as in "f'(x)= d/dx f(x)", so its own tokens
  // are not written.
  if (object->type == kTypeApproximateDerivative) {
    out.Add(ListString(kCalcList, kDerivativeItem));
    if (SketchObject* f = ParentAt(object, 0)) AddName(&out, f, 2);
    return out.length + 1;
  }
  char token[128];
  for (int32_t k = 0; k < d->tokenCount; ++k) {
    const CalcToken t = d->tokens[k];
    // A reference whose parent cannot be found leaves p null and falls through to the plain token
    // text below.
    SketchObject* p = IsReference(t) ? ParentAt(object, static_cast<uint16_t>(TokenIndex(t))) : nullptr;
    if (TokenClass(t) == kClassValue && p) {
      const std::string_view label = GetLabelText(p, kLabelDerived);
      const bool bracket = label.find_first_of(kBracketedLabelChars) != std::string_view::npos;
      if (bracket) out.Add("(");
      out.Add(label);
      if (bracket) out.Add(")");
    } else if (TokenClass(t) == kClassCall && p) {
      // Level 1 writes the name and the opening bracket only, since the argument comes from the
      // tokens that follow.
      AddName(&out, p, 1);
    } else {
      CalcTokenText(t, d->form, token, sizeof token, true, object->parents);  // a function opens its bracket
      out.Add(token);
    }
  }
  return out.length + 1;
}

// --- The merge interface --------------------------------------------------------------------

namespace {

int32_t HidesWhenMerged(const SketchObject*) { return 1; }

// Functions answer for themselves, three parts in all; other calculations pass through to the
// measurement interface, as they do in RefreshRule and Render.
int32_t PartCount(const SketchObject* object) {
  return IsFunctionObject(object) ? 3 : MeasurementMergeInterface()->partCount(object);
}

void RefreshRule(const SketchObject* object, int32_t part, int32_t* changesWithValue, int32_t* dropOnReset) {
  if (!IsFunctionObject(object)) {
    MeasurementMergeInterface()->refreshRule(object, part, changesWithValue, dropOnReset);
    return;
  }
  *changesWithValue = 0;
  *dropOnReset = 1;
}

/* A function: part 2 its composed name (a new tree), any other part its own text in its style. */
MarkupNode* Render(SketchObject* object, int32_t part, int32_t* flatten, int32_t* joinLines, int32_t* wrapInStyle,
                   TextStyle* style, int32_t* owned) {
  if (!IsFunctionObject(object)) {
    return MeasurementMergeInterface()->render(object, part, flatten, joinLines, wrapInStyle, style, owned);
  }
  *flatten = *joinLines = 0;
  // Without a caption text the caller's style is left as it was passed in.
  if (const CaptionText* text = CaptionTextOf(object)) *style = text->style;
  if (part == 2) {
    *owned = 1;
    *wrapInStyle = 0;
    // A new tree is made at each call and owned is set, so freeing it falls to the caller.
    return ComposeObjectText(object, nullptr, -1, false);
  }
  *owned = 0;
  *wrapInStyle = 1;
  // This is the object's own tree, lent with owned at 0: the caller must not free it, and the next
  // successful BuildFunctionText replaces it.
  return object->textTree;
}

constexpr MergeInterface kCalculationMerge = {
    .hidesWhenMerged = HidesWhenMerged,
    .partCount = PartCount,
    .refreshRule = RefreshRule,
    .render = Render,
};

// Accepts every point and looks at neither argument; InBounds does the same for rectangles.
int HitByBounds(SketchObject*, PointD) { return 1; }
int InBounds(const Rect16*, SketchObject*) { return 1; }

}  // namespace

const MergeInterface* CalculationMergeInterface() { return &kCalculationMerge; }

void InstallCalculationKind() {
  ObjectKind* kind = MutableObjectKind(kKindCalculation);
  kind->recordSize = KindRecordSize<CalculationKindData>();
  kind->drawScaled = DrawCaptionForPrint;
  kind->refreshTextMetrics = RemeasureAfterPrint;
  kind->hitTest = HitByBounds;
  kind->inRectangle = InBounds;
  kind->initData = InitCalculationObject;
  kind->freeData = FreeCalculationData;
  kind->streamGeometry = StreamFrameRect;
  kind->copyGeometry = CopyValueObject;
  kind->mapGeometry = MapFrameRect;
  kind->streamKindData = StreamCalculationKindData;
  kind->getValueInterface = CalculationMergeInterface;
  kind->textObjectOps = CaptionTextOps();
  // These are the codes InitCalculationObject can leave on an object, apart from kCodeIndependent,
  // which is not registered here.
  for (int32_t code : {kCodeCalculation, kCodeFunction, kCodeDerivative}) {
    RegisterConstructionCompute(code, ComputeCalculationObject);
  }
  // Gives the function plots their way to a function's value and form, so they need not know the
  // kind data.
  SetFunctionReader({.valueAt = FunctionObjectValue, .plotForm = FunctionObjectPlotForm});
}
