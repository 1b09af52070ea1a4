/*
 * Keeps token arrays in growable engine blocks and turns single tokens into display text.
 * Insertion and copying both get their room through ReserveCalcTokens, so a failed allocation is
 * reported before any token moves. Removal closes the gap but keeps the capacity for later
 * insertions. Text comes from string lists indexed by the token's low bits, which ties the order
 * of those list items to the token codes.
 */
#include "kinds/calc/calc_tokens.h"

#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/model/sketch_object.h"
#include "core/services/number_format.h"
#include "kinds/data/text_sink.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int kCalcList = 14;       // calculator texts
constexpr int kUnitList = 7;        // unit words
constexpr int kKeyCharsItem = 26;   // "0123456789.()pe"
constexpr int kPiItem = 27;         // "Pi"
constexpr int kOperatorItem = 29;   // "+-*/^-"
constexpr int kVariableItem = 34;   // + form: "x", "y", "theta", "r"
constexpr int kDistanceWordItem = 9;
constexpr int kAngleWordItem = 12;

/* Character n of a string-list item (ASCII items), or an empty view. */
std::string_view CharOf(int list, int item, int32_t n) {
  std::string_view s = ListString(list, item);
  // The range check matters because substr throws when the start lies past the end.
  return n >= 0 && static_cast<size_t>(n) < s.size() ? s.substr(static_cast<size_t>(n), 1) : std::string_view{};
}

}  // namespace

bool ReserveCalcTokens(CalcDefinition* d, int32_t n) {
  // The pointer test gives an empty definition a block even for n = 0, with capacity 1.
  if (n <= d->capacity && d->tokens) return true;
  const int32_t capacity = n < 1 ? 1 : n;
  CalcToken* grown = d->tokens;
  // Reallocates through a local pointer, so a failure leaves the definition's own pointer and
  // capacity as they were.
  if (!EngineReallocT(&grown, static_cast<size_t>(capacity) * sizeof(CalcToken), true)) return false;
  d->tokens = grown;
  d->capacity = capacity;
  return true;
}

bool InsertCalcTokenAt(CalcDefinition* d, int32_t at, CalcToken token) {
  // An index equal to count is valid and appends.
  if (at < 0 || at > d->count) return false;
  // Grows with slack: a full block of 40 tokens becomes 60, so the next 19 insertions need no
  // allocation.
  if (d->count >= d->capacity && !ReserveCalcTokens(d, d->count + 20)) return false;
  std::memmove(d->tokens + at + 1, d->tokens + at, static_cast<size_t>(d->count - at) * sizeof(CalcToken));
  d->tokens[at] = token;
  ++d->count;
  return true;
}

void RemoveCalcTokens(CalcDefinition* d, int32_t at, int32_t n) {
  if (at < 0 || at >= d->count || n <= 0) return;
  // With 5 tokens, at = 3 and n = 10, n becomes 2 and the move below has nothing to shift.
  if (n > d->count - at) n = d->count - at;
  std::memmove(d->tokens + at, d->tokens + at + n, static_cast<size_t>(d->count - at - n) * sizeof(CalcToken));
  d->count -= n;
}

// The old block of the target is overwritten, not freed, so the target must not own one. It is
// written only after the copy has succeeded.
bool CopyCalcDefinition(CalcDefinition* to, const CalcDefinition& from) {
  CalcDefinition copy = {from.form, 0, nullptr, 0};
  if (!ReserveCalcTokens(&copy, from.count)) return false;
  if (from.count > 0) std::memcpy(copy.tokens, from.tokens, static_cast<size_t>(from.count) * sizeof(CalcToken));
  copy.count = from.count;
  *to = copy;
  return true;
}

// The form survives, so the emptied definition can be filled again.
void FreeCalcDefinition(CalcDefinition* d) {
  EngineFree(d->tokens);
  *d = CalcDefinition{d->form, 0, nullptr, 0};
}

// A function token counts as its own bracket: sin, 2, ")" balances to 0. Only the total is
// checked, so ")" followed by "(" also gives 0.
int32_t BracketBalance(const CalcToken* tokens, int32_t count) {
  int32_t balance = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (IsOpeningToken(tokens[i])) {
      ++balance;
    } else if (tokens[i] == kTokenClose) {
      --balance;
    }
  }
  return balance;
}

/*
** Digits, brackets and e are characters of list 14 item 26; the point is
** the number locale's separator; pi list 14 item 27; the variable the
** form's name (list 14 item 34 + form); units the words of list 7;
** operators characters of list 14 item 29; built-in functions their names
** (list 14 item n); references the label of the object they name.
*/
int32_t CalcTokenText(CalcToken token, int32_t form, char* buffer, int32_t size, bool withBracket,
                      HandleList references) {
  TextSink out(buffer, size);
  const int32_t i = TokenIndex(token);
  switch (TokenClass(token)) {
    case kClassPlain:
      // Units share class 0 with digits, so they are told apart here by range; 0x101 gives item 12
      // + 1 = 13.
      if (IsAngleUnitToken(token)) {
        out.Add(ListString(kUnitList, kAngleWordItem + (token - kClassAngleUnit)));
      } else if (IsDistanceUnitToken(token)) {
        out.Add(ListString(kUnitList, kDistanceWordItem + (token - kClassDistanceUnit)));
      } else if (token == kTokenPoint) {
        const char separator[2] = {NumberDecimalSeparator(), '\0'};
        out.Add(separator);
      } else if (token == kTokenPi) {
        out.Add(ListString(kCalcList, kPiItem));
      } else if (token == kTokenVariable) {
        if (FormHasVariable(form)) out.Add(ListString(kCalcList, kVariableItem + form));
      } else if (token <= kTokenE) {
        // The token is the character's position in the item: 12 gives ")" and 14 gives "e".
        out.Add(CharOf(kCalcList, kKeyCharsItem, token));
      }
      break;
    case kClassOperator:
      // Index 5, unary minus, picks the second "-" of the item; the end marker 6 gives no text.
      if (i <= kOpNegate) out.Add(CharOf(kCalcList, kOperatorItem, i));
      break;
    case kClassFunction:
      if (i < kBuiltinFunctionCount) out.Add(ListString(kCalcList, i));
      if (i == kFnDerivative) out.Add("D");
      if (withBracket) out.Add(CharOf(kCalcList, kKeyCharsItem, kTokenOpen));
      break;
    case kClassValue:
    case kClassCall:
      if (references && static_cast<uint32_t>(i) < ListCount(references)) {
        if (SketchObject* object = ObjectAt(references, static_cast<uint16_t>(i))) {
          out.Add(GetLabelText(object, kLabelDerived));
        }
      }
      // Written even when no label was found, and regardless of withBracket, because the call
      // token itself opens the bracket.
      if (TokenClass(token) == kClassCall) out.Add(CharOf(kCalcList, kKeyCharsItem, kTokenOpen));
      break;
    default:
      break;
  }
  return out.length;
}
