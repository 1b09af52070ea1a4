#include "kinds/values/old_calc_tokens.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/base/units.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"

namespace {

constexpr uint16_t kLastInteger = 0x7FFF;
constexpr uint16_t kFirstReference = 0xFF39, kLastReference = 0xFF9C;
constexpr uint16_t kOldDistance = 0xFFE6, kOldAngle = 0xFFE7, kOldNumber = 0xFFE8;
constexpr uint16_t kOldConstant = 0xFFE4;
constexpr uint16_t kOldConstantPi = 0xFFF8, kOldConstantE = 0xFFF5;
constexpr uint16_t kOldAbscissa = 0xFED3, kOldOrdinate = 0xFED2;
constexpr uint16_t kFirstOperator = 0xFF2C;
constexpr uint16_t kAngleUnitCodes = 128, kLastAngleUnitCode = 130;
constexpr CalcToken kUnknownWord = 0xFFFF;  // no calculator token has class 0xF000

constexpr CalcToken Op(int32_t n) { return OperatorToken(n); }
constexpr CalcToken Fn(int32_t n) { return FunctionToken(n); }

// clang-format off
// The operators and functions, 0xFF2C to 0xFFFF: each word's token (0xFFFF none).
struct OperatorRow {
  uint16_t word;
  CalcToken token;
};
constexpr OperatorRow kOperators[] = {
  {0xFFFF, Op(kOpPlus)},   {0xFFFE, Op(kOpMinus)},  {0xFFFD, Op(kOpTimes)},  {0xFFFC, Op(kOpDivide)},
  {0xFFFB, Op(kOpNegate)}, {0xFFFA, Op(kOpPower)},  {0xFFF9, kTokenClose},   {0xFFF6, kTokenClose},
  {0xFFF7, kTokenOpen},    {0xFFF8, kTokenPi},      {0xFFE5, kTokenE},
  {0xFF38, Fn(kFnSin)},    {0xFF37, Fn(kFnCos)},    {0xFF31, Fn(kFnTan)},    {0xFF30, Fn(kFnArcsin)},
  {0xFF2F, Fn(kFnArccos)}, {0xFF2E, Fn(kFnArctan)}, {0xFF36, Fn(kFnAbs)},    {0xFF35, Fn(kFnSqrt)},
  {0xFF34, Fn(kFnLn)},     {0xFF2D, Fn(kFnLog)},    {0xFF2C, Fn(kFnSgn)},    {0xFF33, Fn(kFnRound)},
  {0xFF32, Fn(kFnTrunc)},
};
// clang-format on

CalcToken OperatorOf(uint16_t word) {
  for (const OperatorRow& row : kOperators) {
    if (row.word == word) return row.token;
  }
  return kUnknownWord;
}

// The output while it is built: a token block and the first failure.
struct Output {
  CalcDefinition* definition;
  ResultCode result = kResultOk;
  void Add(CalcToken t) {
    if (result == kResultOk && !InsertCalcTokenAt(definition, definition->count, t)) result = kResultOutOfMemory;
  }
};

/* The decimal digits of a small integer. */
void AddInteger(Output* out, uint32_t value) {
  char digits[8];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  for (const char* c = digits; c < end; ++c) out->Add(static_cast<CalcToken>(*c - '0'));
}

/*
** A number printed "%.7g" in brackets: its minus, digits and point, the
** unit token after them when there is one, then for an exponent "x 10 ^
** exponent" (a negative exponent in brackets of its own). False for a value
** that is not finite.
*/
bool AddNumber(Output* out, double value, CalcToken unit) {
  if (!std::isfinite(value)) return false;
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  if (error != std::errc()) return false;
  const char* c = text;
  out->Add(kTokenOpen);
  if (c < end && *c == '-') {
    out->Add(Op(kOpNegate));
    ++c;
  }
  for (; c < end && *c != 'e'; ++c) out->Add(*c == '.' ? CalcToken{kTokenPoint} : static_cast<CalcToken>(*c - '0'));
  if (unit != 0) out->Add(unit);
  if (c < end && *c == 'e') {
    ++c;
    const bool negative = c < end && *c == '-';
    if (c < end && (*c == '-' || *c == '+')) ++c;
    while (c + 1 < end && *c == '0') ++c;  // "e-05" is 10^-5
    out->Add(Op(kOpTimes));
    out->Add(1);
    out->Add(0);
    out->Add(Op(kOpPower));
    if (negative) {
      out->Add(kTokenOpen);
      out->Add(Op(kOpNegate));
    }
    for (; c < end; ++c) out->Add(static_cast<CalcToken>(*c - '0'));
    if (negative) out->Add(kTokenClose);
  }
  out->Add(kTokenClose);
  return true;
}

/* The float of two words: in native files the first word is its low half, in swapped files its high half. */
float WordsToFloat(uint16_t first, uint16_t second, bool swapped) {
  const uint32_t bits = swapped ? uint32_t{first} << 16 | second : uint32_t{second} << 16 | first;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

/* The unit token of an old unit code: below 128 a distance unit, 128-130 an angle unit; 0 for none known. */
CalcToken UnitOfCode(uint16_t code) {
  if (code < kAngleUnitCodes) {
    const int32_t unit = OldDistanceUnit(code);
    return unit >= 0 ? static_cast<CalcToken>(kClassDistanceUnit + unit) : CalcToken{0};
  }
  if (code > kLastAngleUnitCode) return 0;
  return static_cast<CalcToken>(kClassAngleUnit + OldAngleUnit(code - kAngleUnitCodes));
}

/*
** The hidden abscissa or ordinate of the point in the system: an identical
** existing one (the same code on the same two parents, among the point's
** children) is reused as it is, else a new one is made hidden at the end of
** the order without undo. Null when memory is short.
*/
SketchObject* HiddenCoordinate(int32_t code, SketchObject* point, SketchObject* system) {
  const uint32_t children = ListCount(point->children);
  for (uint32_t i = 0; i < children; ++i) {
    SketchObject* c = ObjectAt(point->children, static_cast<uint16_t>(i));
    if (c && c->constructionCode == code && ListCount(c->parents) == 2 && ObjectAt(c->parents, 0) == point &&
        ObjectAt(c->parents, 1) == system) {
      return c;
    }
  }
  HandleList parents = 0;
  if (!ListAppendObject(&parents, point) || !ListAppendObject(&parents, system)) {
    ListFree(&parents);
    return nullptr;
  }
  const ConstructionCodeRow* row = GetConstructionCodeRow(code);
  const Sketch* page = CurrentPage();
  const ObjectKind* kind = GetObjectKind(row->kind);
  const int32_t colourClass = kind ? kind->colourClass : 0;
  CreationSpec spec{code, 0, kHiddenByUser, row->kind, kLineNormal, row->type,
                    page ? static_cast<int32_t>(page->prefs.colours.colours[colourClass]) : 0};
  int32_t status = 0;
  return CreateObject(&spec, nullptr, parents, 0, nullptr, true, false, &status, false);
}

/* The reference index of an object, appended to the references when it is new there; -1 when memory is short. */
int32_t ReferenceTo(HandleList* references, SketchObject* object) {
  const uint32_t n = ListCount(*references);
  for (uint32_t i = 0; i < n; ++i) {
    if (ObjectAt(*references, static_cast<uint16_t>(i)) == object) return static_cast<int32_t>(i);
  }
  return ListAppendObject(references, object) ? static_cast<int32_t>(n) : -1;
}

}  // namespace

ResultCode ConvertOldCalcTokens(std::span<const uint16_t> old, const OldCalcContext& context, HandleList* references,
                                CalcDefinition* out) {
  *out = {kFormPlain, 0, nullptr, 0};
  Output o{out};
  const size_t n = old.size();
  for (size_t i = 0; i < n && o.result == kResultOk; ++i) {
    const uint16_t word = old[i];
    if (word <= kLastInteger) {
      AddInteger(&o, word);
    } else if (word >= kFirstReference && word <= kLastReference) {
      const uint32_t reference = kLastReference - word;
      if (reference >= ListCount(*references)) o.result = kResultDamaged;
      o.Add(ValueToken(static_cast<int32_t>(reference)));
    } else if (word == kOldDistance || word == kOldAngle || word == kOldNumber) {
      if (i + 2 >= n) {
        o.result = kResultDamaged;
        break;
      }
      double value = WordsToFloat(old[i + 1], old[i + 2], context.swapped);
      i += 2;
      CalcToken unit = 0;
      if (word == kOldDistance) {
        value = OldDistanceInUnit(value, context.distanceUnit, context.pixelsPerInch);
        unit = static_cast<CalcToken>(kClassDistanceUnit + context.distanceUnit);
      } else if (word == kOldAngle) {
        if (context.angleUnit != kAngleRadians) value *= kDegreesPerRadian;
        unit = static_cast<CalcToken>(kClassAngleUnit + context.angleUnit);
      }
      if (!AddNumber(&o, value, unit)) o.result = kResultUnknownObjects;
    } else if (word == kOldConstant) {
      if (i + 2 >= n) {
        o.result = kResultDamaged;
        break;
      }
      const uint16_t constant = old[i + 1];
      const CalcToken unit = UnitOfCode(old[i + 2]);
      i += 2;
      if ((constant != kOldConstantPi && constant != kOldConstantE) || unit == 0) {
        o.result = kResultUnknownObjects;
        break;
      }
      o.Add(constant == kOldConstantPi ? kTokenPi : kTokenE);
      o.Add(unit);
    } else if (word == kOldAbscissa || word == kOldOrdinate) {
      if (i + 1 >= n || !context.system) {
        o.result = kResultDamaged;
        break;
      }
      const uint16_t next = old[++i];
      const uint32_t reference = kLastReference - next;
      if (next < kFirstReference || next > kLastReference || reference >= ListCount(*references)) {
        o.result = kResultDamaged;
        break;
      }
      SketchObject* object = ObjectAt(*references, static_cast<uint16_t>(reference));
      if (!object || ListCount(object->parents) != 2) {
        o.result = kResultDamaged;
        break;
      }
      const int32_t code = word == kOldAbscissa ? kCodeMeasureAbscissa : kCodeMeasureOrdinate;
      SketchObject* measurement = HiddenCoordinate(code, ObjectAt(object->parents, 0), context.system);
      const int32_t index = measurement ? ReferenceTo(references, measurement) : -1;
      if (index < 0) {
        o.result = kResultOutOfMemory;
        break;
      }
      o.Add(ValueToken(index));
    } else if (word >= kFirstOperator) {
      const CalcToken token = OperatorOf(word);
      if (token == kUnknownWord) {
        o.result = kResultUnknownObjects;
        break;
      }
      o.Add(token);
    } else {
      o.result = kResultUnknownObjects;
    }
  }
  if (o.result != kResultOk) FreeCalcDefinition(out);
  return o.result;
}
