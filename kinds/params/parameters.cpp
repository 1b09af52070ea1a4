// Parameters: recognising them, their settings and limits, writing a value
// as a definition, setting a value, the parameter dialog's engine side and
// the + and - keys.
#include "kinds/params/parameters.h"

#include <clocale>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/base/work_array.h"
#include "core/model/dependency_walks.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/model/undo_records.h"
#include "core/services/field_record.h"
#include "core/services/ui_dialogs.h"
#include "core/services/ui_services.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/definitions/calc_edits.h"
#include "kinds/values/calculation_markup.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"

namespace {

constexpr int32_t kDefinitionRoom = 40;  // tokens of a value's definition
constexpr int16_t kUndoActionChange = 28;

// The parameter dialog's fields, help topics (string list 21) and captions (string list 17).
enum ParameterField : int32_t {
  kFieldValue = 0,
  kFieldName = 1,
  kFieldUnitKind = 2,
  kFieldCaption = 3,
  kParameterFieldCount = 4,
};
enum UnitKind : int32_t { kUnitKindNone = 0, kUnitKindAngle = 1, kUnitKindDistance = 2 };
constexpr int32_t kHelpEditParameter = 36;
constexpr int32_t kHelpNewParameter = 37;
constexpr int kCaptionList = 17;
constexpr int kCaptionNewParameter = 40;
constexpr int kCaptionEditParameter = 41;
constexpr size_t kNameBytes = 256;

// The last + or - press: a press close behind it joins its undo step.
struct StepPress {
  const Sketch* page;
  uint32_t tick;
  int32_t structure;
  bool up;
  bool valid;
};
StepPress g_lastPress = {};

bool Finite(double v) { return std::isfinite(v); }

/* A page-unit value of a typed parameter in radians or pixels. */
double ToInternal(int32_t type, double v) {
  if (type == kTypeAngleParameter) return AngleToRadians(v, CurrentPageUnits().angleUnit);
  if (type == kTypeDistanceParameter) return UnitToPixels(v, CurrentPageUnits().distanceUnit);
  return v;
}

/* A stored value of a typed parameter in the page's units. */
double ToPage(int32_t type, double v) {
  if (type == kTypeAngleParameter) return AngleInSketchUnits(v, true);
  if (type == kTypeDistanceParameter) return DistanceInSketchUnits(v);
  return v;
}

// A number's definition as it is written, before it goes into a definition's block: at most
// eleven characters of digits, sign and point, a unit, "x 1 0 ^ -" and three exponent digits.
constexpr int32_t kNumberTokensMost = 24;
struct NumberTokens {
  CalcToken tokens[kNumberTokensMost];
  int32_t count = 0;
  bool Append(CalcToken t) {
    if (count >= kNumberTokensMost) return false;
    tokens[count++] = t;
    return true;
  }
};

/*
** Whether the room holds the value's "%#.9g" text (nine significant digits,
** the point and its trailing zeros kept, as the C library writes it) and
** five tokens more. That text is never longer than 16 characters, so only a
** room under 21 needs it written.
*/
bool RoomHoldsPrinted(double value, int32_t room) {
  constexpr int32_t kLongestPrinted = 16;  // "-1.00000000e-308"
  if (room >= kLongestPrinted + 5) return true;
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%#.9g", value);
  return length > 0 && static_cast<size_t>(length) < sizeof text && room >= length + 5;
}

/* Digits, a minus and the separator of a text as tokens. */
bool AppendNumberText(NumberTokens* out, std::string_view text) {
  for (char c : text) {
    bool ok = true;
    if (c >= '0' && c <= '9') {
      ok = out->Append(static_cast<CalcToken>(c - '0'));
    } else if (c == '-') {
      ok = out->Append(static_cast<CalcToken>(kClassOperator + kOpNegate));
    } else if (c == '.' || c == ',') {
      ok = out->Append(kTokenPoint);
    }
    if (!ok) return false;
  }
  return true;
}

/*
** The tokens of a finite value's definition for a parameter of the type: the
** digits "%.9g" writes (to_chars, which is that in every locale), "%#.9g"'s
** without its trailing zeros; the page's unit for an angle or a distance; the
** exponent split off as x 10 ^ exponent. False when they cannot be written.
*/
bool WriteNumberTokens(double value, int32_t type, NumberTokens* out) {
  char text[48];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
  if (written.ec != std::errc()) return false;
  std::string_view mantissa(text, static_cast<size_t>(written.ptr - text));
  std::string_view exponent;
  bool negativeExponent = false;
  if (const size_t mark = mantissa.find('e'); mark != std::string_view::npos) {
    exponent = mantissa.substr(mark + 1);
    mantissa = mantissa.substr(0, mark);
    negativeExponent = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
  bool ok = AppendNumberText(out, mantissa);
  const PageUnits units = CurrentPageUnits();
  if (ok && type == kTypeAngleParameter) ok = out->Append(static_cast<CalcToken>(kClassAngleUnit + units.angleUnit));
  if (ok && type == kTypeDistanceParameter) {
    ok = out->Append(static_cast<CalcToken>(kClassDistanceUnit + units.distanceUnit));
  }
  if (ok && !exponent.empty()) {
    ok = out->Append(static_cast<CalcToken>(kClassOperator + kOpTimes)) && out->Append(1) && out->Append(0) &&
         out->Append(static_cast<CalcToken>(kClassOperator + kOpPower)) &&
         (!negativeExponent || out->Append(static_cast<CalcToken>(kClassOperator + kOpNegate))) &&
         AppendNumberText(out, exponent);
  }
  return ok;
}

/* The object's definition compiled (a parameter has no references); false when it does not compile. */
bool CompileValue(CalcDefinition* d, CompiledExpression* compiled, HandleList* parents) {
  int32_t at = 0;
  *compiled = {};
  *parents = 0;
  return CompileCalculation(d, 0, nullptr, compiled, parents, &at) == kCompileOk;
}

/*
** Sets a parameter's value without a compile when its definition is a single
** constant and the new one is too (a number with its unit, no power of ten):
** the new tokens go into the definition's block while they fit in the tokens
** it holds (a new block of the definition's room else), the constant and its
** class into the compiled form's one token and one constant, whose dimension
** is analysed again; the change counter is raised. This is what the compile
** gives such a definition: the parser reads it as one number literal. False,
** nothing changed, when either is not so or memory is short.
*/
bool SetSingleConstant(SketchObject* object, CalculationKindData* d, double value) {
  CompiledExpression& c = d->compiled;
  if (c.tokenCount != 1 || c.constantCount != 1 || !c.tokens || !c.constants || !d->tokens || d->tokenCount < 1 ||
      !IsParameterExpression(c) || !RoomHoldsPrinted(value, kDefinitionRoom)) {
    return false;
  }
  NumberTokens written;
  if (!WriteNumberTokens(value, object->type, &written)) return false;
  int32_t length = 0;
  ExprToken cls = 0;
  double constant = 0;
  bool named = false;
  if (!ParseNumberTokens(written.tokens, written.count, &length, &cls, &constant, &named) || named ||
      length != written.count || cls != (c.tokens[0] & 0xF000)) {
    return false;
  }
  CalcToken* tokens = d->tokens;
  if (written.count > d->tokenCount) {
    tokens = static_cast<CalcToken*>(EngineAlloc(static_cast<size_t>(kDefinitionRoom) * sizeof(CalcToken), 0));
    if (!tokens) return false;
    EngineFree(d->tokens);
    d->tokens = tokens;
  }
  std::memcpy(tokens, written.tokens, static_cast<size_t>(written.count) * sizeof(CalcToken));
  d->tokenCount = written.count;
  ++object->changeCounter;
  c.tokens[0] = cls;
  c.constants[0] = constant;
  AnalyseDimension(&c, 0, nullptr);
  return true;
}

/* Under the template, the name's number run given the single constant's new text; false when it cannot be. */
bool RewriteNameNumber(SketchObject* object, const CalculationKindData* d) {
  char text[64];
  if (!SingleConstantText(&d->compiled, d->form, text, sizeof text)) return false;
  return RewriteValueNameNumber(object, text, (d->compiled.tokens[0] & 0xF000) != kExprConstant);
}

/* The dependents of the chained objects recomputed and redrawn in order. */
void RecomputeFrom(SketchObject* chain) {
  if (!chain) return;
  CollectDependents(&chain, false);
  RecomputeAndRedrawList(chain, true, nullptr);
}

}  // namespace

bool IsParameter(const SketchObject* object) {
  return object && object->kind == kKindCalculation && object->type >= kTypePlainParameter &&
         object->type <= kTypeAngleParameter;
}

bool IsParameterDefinition(const SketchObject* object) {
  const CalculationKindData* d = CalculationDataOf(object);
  return d && d->form == kFormPlain && ListCount(object->parents) == 0 && IsParameterExpression(d->compiled);
}

double GetParameterValue(const SketchObject* object) {
  const ValueObjectData* v = object && object->kind == kKindCalculation ? ValueDataOf(object) : nullptr;
  return v ? v->value : 0.0;
}

bool GetParameterLimits(const SketchObject* object, double* start, double* end, double* speed, double* period,
                        double* increment, int32_t* continuous, int32_t* direction, bool raw) {
  const CalculationKindData* d = CalculationDataOf(object);
  if (!d) return false;
  const ParameterSettings& s = d->settings;
  const int32_t type = raw ? 0 : object->type;
  if (start) *start = ToPage(type, s.rangeStart);
  if (end) *end = ToPage(type, s.rangeEnd);
  if (speed) *speed = ToPage(type, s.speed);
  if (period) *period = s.period;
  if (increment) *increment = ToPage(type, s.increment);
  if (continuous) *continuous = (s.flags & kParameterDiscontinuous) ? 0 : 1;
  if (direction) *direction = s.flags & kParameterDirectionMask;
  return true;
}

void ValidateParameterLimits(SketchObject* object, double start, double end, double speed, double period,
                             double increment, int32_t continuous, int32_t direction) {
  CalculationKindData* d = CalculationDataOf(object);
  if (!d) return;
  // Values that are no numbers (a damaged field) count as 0, which the rules below mend.
  for (double* v : {&start, &end, &speed, &period, &increment}) {
    if (std::isnan(*v)) *v = 0;
  }
  // Both ends into range first, then in order: a range beyond the limits stays a range.
  start = std::fmin(std::fmax(start, -kParameterRangeLimit), kParameterRangeLimit);
  end = std::fmin(std::fmax(end, -kParameterRangeLimit), kParameterRangeLimit);
  if (start > end) std::swap(start, end);
  if (start == end) {
    if (end - 1 >= -kParameterRangeLimit) {
      start = end - 1;
    } else {
      end = start + 1;
    }
  }
  if (speed < 0) {
    speed = -speed;
    if (direction == 0 || direction == 1) direction = 1 - direction;
  }
  if (speed > kParameterMaxSpeed) speed = kParameterMaxSpeed;
  if (speed == 0) speed = 1;
  if (period > kParameterMaxPeriod) period = kParameterMaxPeriod;
  if (period < kParameterMinPeriod) period = kParameterMinPeriod;
  if (increment == 0 || !Finite(increment)) increment = 1;
  const int32_t type = object->type;
  ParameterSettings& s = d->settings;
  s.rangeStart = ToInternal(type, start);
  s.rangeEnd = ToInternal(type, end);
  s.speed = ToInternal(type, speed);
  s.period = period;
  s.increment = std::fabs(ToInternal(type, increment));
  s.flags = static_cast<uint16_t>((direction & kParameterDirectionMask) | (continuous ? 0 : kParameterDiscontinuous));
}

void SetParameterKind(SketchObject* object, bool reset, bool typeMayChange) {
  if (!IsParameterDefinition(object)) return;
  const CalculationKindData* d = CalculationDataOf(object);
  const int32_t before = object->type;
  object->type = PlainCalculationType(d->compiled);
  if (reset || before != object->type || typeMayChange) SetDefaultParameterSettings(object);
  const ValueObjectData* v = ValueDataOf(object);
  if (v && v->nameStyle == kValueNameTemplate) {
    SetValueNameLabel(object);
  } else if (reset) {
    RefreshValueText(object);
  }
}

int32_t NumberToCalcTokens(CalcDefinition* definition, int32_t room, double value, int32_t type) {
  if (!Finite(value) || !RoomHoldsPrinted(value, room)) return 0;
  NumberTokens written;
  if (!WriteNumberTokens(value, type, &written)) return 0;
  CalcDefinition out = {kFormPlain, 0, nullptr, 0};
  if (!ReserveCalcTokens(&out, std::max(room, written.count))) return 0;
  std::memcpy(out.tokens, written.tokens, static_cast<size_t>(written.count) * sizeof(CalcToken));
  out.count = written.count;
  FreeCalcDefinition(definition);
  *definition = out;
  definition->form = kFormPlain;
  return 1;
}

bool SetParameterValue(SketchObject* object, double value, bool withUndo) {
  CalculationKindData* d = CalculationDataOf(object);
  if (!d || !IsParameter(object) || !Finite(value)) return false;
  const int32_t typeBefore = object->type;
  const bool inPlace = !withUndo && SetSingleConstant(object, d, value);
  if (!inPlace) {
    CalcDefinition definition = {kFormPlain, 0, nullptr, 0};
    if (!NumberToCalcTokens(&definition, kDefinitionRoom, value, object->type)) return false;
    CompiledExpression compiled;
    HandleList parents;
    if (!CompileValue(&definition, &compiled, &parents)) {
      FreeCalcDefinition(&definition);
      return false;
    }
    if (withUndo) return RecordCalculationEdit(object, parents, &definition, &compiled) == kResultOk;
    ++object->changeCounter;
    EngineFree(d->tokens);
    FreeCompiledExpression(&d->compiled);
    ListFree(&parents);
    d->tokens = definition.tokens;
    d->tokenCount = definition.count;
    d->compiled = compiled;
  }
  object->type = PlainCalculationType(d->compiled);
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || !kind->textObjectOps || !kind->textObjectOps->refreshValues) return true;
  // Under a name not made from the definition only the number can change: it is written into its slot.
  // Under the template only the name (the definition) changes besides: its number alone is written again
  // when the definition stayed a single constant, else the name alone is built again.
  if (kind->textObjectOps->refreshValues == RefreshCaptionValues && object->type == typeBefore &&
      CaptionValuesRefreshable(object) &&
      (ValueTextKeepsAllButItsNumber(object) || (inPlace && RewriteNameNumber(object, d)) ||
       RebuildValueName(object))) {
    RefreshCaptionNumbers(object);
  } else {
    kind->textObjectOps->refreshValues(object);
  }
  // Named by its definition, the parameter's name is its number: the names built from it follow.
  const ValueObjectData* v = ValueDataOf(object);
  if (v && v->nameStyle == kValueNameTemplate) RefreshTextsShowingName(object);
  return true;
}

int32_t EditParameterDialog(SketchObject* object, double* value, CalcDefinition* definition, char* name,
                            int32_t room) {
  char nameField[kNameBytes] = {};
  const std::string_view current = object ? GetLabelText(object, kLabelDerived) : std::string_view(name ? name : "");
  std::memcpy(nameField, current.data(), std::min(current.size(), kNameBytes - 1));
  std::string caption(ListString(kCaptionList, object ? kCaptionEditParameter : kCaptionNewParameter));
  const int32_t unitKind = !object                                      ? kUnitKindNone
                           : object->type == kTypeAngleParameter        ? kUnitKindAngle
                           : object->type == kTypeDistanceParameter     ? kUnitKindDistance
                                                                        : kUnitKindNone;
  FieldRecord fields[kParameterFieldCount] = {};
  fields[kFieldValue] = {kFieldReal, kFieldEnabled | kFieldVisible, {}, 0, 0};
  fields[kFieldValue].value.real = object ? GetParameterValue(object) : (value ? *value : 1.0);
  fields[kFieldName] = {kFieldText, kFieldEnabled | kFieldVisible, {}, static_cast<int32_t>(kNameBytes), 0};
  fields[kFieldName].value.text = nameField;
  fields[kFieldUnitKind] = {kFieldChoice, object ? kFieldVisible : kFieldEnabled | kFieldVisible, {}, 2, 0};
  fields[kFieldUnitKind].value.integer = unitKind;
  fields[kFieldCaption] = {kFieldText, kFieldVisible, {}, static_cast<int32_t>(caption.size()) + 1, 0};
  fields[kFieldCaption].value.text = caption.data();
  const double before = fields[kFieldValue].value.real;
  if (!RunModalDialog(kDialogParameter, fields, nullptr, object ? kHelpEditParameter : kHelpNewParameter, 0)) {
    return 0;
  }
  const std::string_view newName = FieldText(&fields[kFieldName]);
  const double entered = fields[kFieldValue].value.real;
  if (object) {
    if (newName != current && !newName.empty()) SetLabelText(object, newName, true);
    if (entered != before) SetParameterValue(object, entered, true);
    return 1;
  }
  static constexpr int32_t kTypeOfUnitKind[] = {kTypePlainParameter, kTypeAngleParameter, kTypeDistanceParameter};
  const int32_t kind = fields[kFieldUnitKind].value.integer;
  const int32_t type = kind >= 0 && kind <= 2 ? kTypeOfUnitKind[kind] : kTypePlainParameter;
  if (definition && !NumberToCalcTokens(definition, kDefinitionRoom, entered, type)) return 0;
  if (value) *value = entered;
  if (name && room > 0 && newName != current) {
    const size_t n = std::min(newName.size(), static_cast<size_t>(room - 1));
    std::memcpy(name, newName.data(), n);
    name[n] = '\0';
  }
  return 1;
}

bool StepSelectedParameters(bool up) {
  Sketch* page = CurrentPage();
  if (!page) return false;
  WorkArray<SketchObject*, 8> parameters;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    if (IsParameter(o) && !parameters.Push(o)) return false;
  }
  if (parameters.Empty()) return false;
  const uint32_t now = GetTickCount();
  const bool joins = g_lastPress.valid && g_lastPress.page == page && g_lastPress.up == up &&
                     g_lastPress.structure == page->structureCounter && now - g_lastPress.tick < kParameterStepWindowMs;
  // The new values, as definitions; a new press records them as one undo step.
  auto* records = joins ? nullptr
                        : static_cast<CalcEditRecord*>(EngineAlloc(sizeof(CalcEditRecord) * parameters.Size(), kAllocZeroFill));
  if (!joins && !records) return false;
  int32_t made = 0;
  SketchObject* chain = nullptr;
  for (size_t i = 0; i < parameters.Size(); ++i) {
    SketchObject* p = parameters[i];
    layers::DropMotionOfObject(p, 0, 1);
    double increment = 0;
    GetParameterLimits(p, nullptr, nullptr, nullptr, nullptr, &increment, nullptr, nullptr, false);
    const double value = GetParameterValue(p) + (up ? increment : -increment);
    if (joins) {
      if (!SetParameterValue(p, value, false)) continue;
    } else {
      CalcDefinition definition = {kFormPlain, 0, nullptr, 0};
      CompiledExpression compiled;
      HandleList parents;
      if (!Finite(value) || !NumberToCalcTokens(&definition, kDefinitionRoom, value, p->type)) continue;
      if (!CompileValue(&definition, &compiled, &parents)) {
        FreeCalcDefinition(&definition);
        continue;
      }
      records[made++] = {p->handle, parents, kFormPlain, definition.count, definition.tokens, compiled, p->type};
    }
    p->scratchLink = chain;
    chain = p;
  }
  if (!joins) {
    if (made == 0) {
      EngineFree(records);
      return false;
    }
    const UndoSpec spec{kUndoActionChange, kUndoTypeFromSelection, 0, nullptr};
    if (RecordDefinitionChanges(records, made, spec, false) != kResultOk) return false;
  } else {
    RecomputeFrom(chain);
  }
  g_lastPress = {page, now, page->structureCounter, up, true};
  return chain != nullptr;
}
