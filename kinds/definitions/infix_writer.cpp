/*
 * Turns a rewritten expression, held in postfix order with its root last, back into the infix
 * tokens of a calculator definition. The walk starts at the root, finds each operand by its
 * position before the operator, and appends to one shared output, so the order of the recursive
 * calls is the order of the text. Brackets come from the parent token and the side passed down. A
 * failure anywhere returns false up the whole chain and leaves the tokens already appended in the
 * output, which the caller must free.
 */
#include "kinds/definitions/infix_writer.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "core/base/units.h"

namespace {

// Deeper trees are not written (the compiler could not read them back
// either): a derivative that deep stays approximate.
constexpr int32_t kMaxWriteDepth = 2000;

bool Append(CalcDefinition* out, CalcToken t) { return InsertCalcTokenAt(out, out->count, t); }

// Only exact matches count: a folded constant such as 2 pi or -pi is written as decimal digits.
bool IsPi(double v) { return v == kCalcPi || v == std::numbers::pi; }
bool IsE(double v) { return v == kCalcE || v == std::numbers::e; }

/* A token that starts a number literal the compiler would read a leading minus into. */
bool StartsNumber(CalcToken t) { return IsDigitToken(t) || t == kTokenPoint || t == kTokenPi || t == kTokenE; }

/*
** The number's tokens, a unit suffix (0: none) after its mantissa: with an
** exponent, (m suffix x 10 ^ e), which reads back with its unit.
*/
bool WriteNumber(double value, CalcDefinition* output, CalcToken suffix) {
  if (!std::isfinite(value)) return false;  // no text the calculator reads back
  char text[40];
  // Without a format argument to_chars gives the shortest text that reads back to the same double,
  // at most 24 characters, independent of locale.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  if (r.ec != std::errc()) return false;
  const char* end = r.ptr;
  bool exponent = false;
  // The exponent has to be known before the first digit goes out, because the bracket opens in
  // front of the mantissa.
  for (const char* c = text; c < end; ++c) exponent = exponent || *c == 'e';
  if (exponent && !Append(output, kTokenOpen)) return false;
  bool afterMark = false;  // between the exponent mark and its first nonzero digit
  for (const char* c = text; c < end; ++c) {
    bool ok = true;
    if (*c == '.') {
      ok = Append(output, kTokenPoint);
    } else if (*c >= '0' && *c <= '9') {
      // Drops the padding zero of the exponent only: 1.5e-07 becomes (1.5 x 10 ^ -7), while 1e+20
      // keeps its 0 because the 2 has already cleared the flag.
      if (afterMark && *c == '0') continue;
      afterMark = false;
      ok = Append(output, static_cast<CalcToken>(*c - '0'));
    } else if (*c == '-') {
      ok = Append(output, static_cast<CalcToken>(kClassOperator + kOpNegate));
    } else if (*c == 'e') {
      afterMark = true;
      ok = (!suffix || Append(output, suffix)) && Append(output, static_cast<CalcToken>(kClassOperator + kOpTimes)) &&
           Append(output, 1) && Append(output, 0) && Append(output, static_cast<CalcToken>(kClassOperator + kOpPower));
    }  // a plus sign after the mark, and anything else, is skipped
    if (!ok) return false;
  }
  if (suffix && !exponent && !Append(output, suffix)) return false;
  return !exponent || Append(output, kTokenClose);
}

class InfixWriter {
 public:
  InfixWriter(const RewriteBuffer& b, CalcDefinition* out) : b_(b), out_(out) {}

  bool Write(int32_t position, ExprToken parent, int32_t side, int32_t depth) {
    // The position test also stops a function or minus at position 0, whose operand would lie at
    // -1.
    if (depth > kMaxWriteDepth || position < 0 || position >= b_.count) return false;
    const ExprToken t = b_.tokens[position];
    const int32_t index = t & kTokenIndexMask;
    switch (t & 0xF000) {
      case kExprConstant: {
        if (index >= b_.constantCount) return false;
        // In function mode constant slot 0 stands for the variable, so its stored value is never
        // written.
        if (b_.functionMode && index == 0) return Append(out_, kTokenVariable);
        const double v = b_.constants[index];
        if (IsPi(v)) return Append(out_, kTokenPi);
        if (IsE(v)) return Append(out_, kTokenE);
        return WriteNumberTokens(v, out_);
      }
      case kExprAngle: {
        if (index >= b_.constantCount) return false;
        // Value and suffix must follow the same page setting, so the tokens depend on the units of
        // the page current at this moment.
        const bool radians = CurrentPageUnits().angleUnit == kAngleRadians;
        return WriteNumber(AngleInSketchUnits(b_.constants[index], true), out_,
                           static_cast<CalcToken>(kClassAngleUnit + (radians ? 0 : 2)));
      }
      case kExprDistance: {
        if (index >= b_.constantCount) return false;
        const int32_t unit = CurrentPageUnits().distanceUnit;
        return WriteNumber(DistanceInSketchUnits(b_.constants[index]), out_,
                           static_cast<CalcToken>(kClassDistanceUnit + unit));
      }
      case kExprValue:
        return Append(out_, t);
      case kExprFunction:
      case kExprCall:
        // No opening bracket is appended, only the closing one; parent 0 keeps the outer operator
        // from influencing the argument.
        return Append(out_, t) && Write(position - 1, 0, kLeftOperand, depth + 1) && Append(out_, kTokenClose);
      case kExprOperator:
        return Operator(position, t, parent, side, depth);
      default:
        return false;
    }
  }

 private:
  bool Operator(int32_t position, ExprToken t, ExprToken parent, int32_t side, int32_t depth) {
    const int32_t op = t & kTokenIndexMask;
    if (op > kOpNegate) return false;
    const bool bracket = TokensNeedSeparation(t, parent, side);
    if (bracket && !Append(out_, kTokenOpen)) return false;
    bool ok = false;
    if (op == kOpNegate) {
      ok = Append(out_, static_cast<CalcToken>(kClassOperator + kOpNegate)) && Negated(position - 1, t, depth);
    } else {
      // The right operand ends just before the operator, and the left one ends just before the
      // right one starts. In the approximate template the minus at 8 has its right operand at 4 to
      // 7 and its left ending at 3. A start of 0 leaves no room for a left operand.
      const int32_t rightStart = RewriteSubtreeStart(b_.tokens, position - 1);
      if (rightStart <= 0) return false;
      const int32_t left = rightStart - 1, right = position - 1;
      const CalcToken token = static_cast<CalcToken>(kClassOperator + op);
      // These two commute, so the buffer's right operand is written first; the side passed is the
      // written one, not the one in the buffer.
      if (op == kOpPlus || op == kOpTimes) {
        ok = Write(right, t, kLeftOperand, depth + 1) && Append(out_, token) &&
             Write(left, t, kRightOperand, depth + 1);
      } else {
        ok = Write(left, t, kLeftOperand, depth + 1) && Append(out_, token) &&
             Write(right, t, kRightOperand, depth + 1);
      }
    }
    return ok && (!bracket || Append(out_, kTokenClose));
  }

  /* The operand of a unary minus, bracketed when it is no plain number but would start with one. */
  bool Negated(int32_t position, ExprToken minus, int32_t depth) {
    // Remembers where the operand begins, since its first token is known only after it is written.
    // A product written 3 * x would otherwise give -3 * x, read as (-3) * x; the bracket is
    // inserted here afterwards. An operand that already opens with a bracket gets no second pair.
    const int32_t start = out_->count;
    if (!Write(position, minus, kRightOperand, depth + 1)) return false;
    if (out_->count == start || !StartsNumber(out_->tokens[start])) return true;
    const ExprToken operand = b_.tokens[position];
    const ExprToken cls = operand & 0xF000;
    if (cls == kExprConstant || cls == kExprAngle || cls == kExprDistance) return true;  // -3 is the literal -3
    return InsertCalcTokenAt(out_, start, kTokenOpen) && Append(out_, kTokenClose);
  }

  const RewriteBuffer& b_;
  CalcDefinition* out_;
};

}  // namespace

// Appends to the output without clearing it; position is the last token of the subtree to write,
// buffer.count - 1 for the whole expression.
bool WriteInfixTokens(const RewriteBuffer& buffer, CalcDefinition* output, int32_t position, ExprToken parent) {
  InfixWriter writer(buffer, output);
  return writer.Write(position, parent, kLeftOperand, 0);
}

bool WriteNumberTokens(double value, CalcDefinition* output) { return WriteNumber(value, output, 0); }
