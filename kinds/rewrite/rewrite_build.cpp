// The replacement builder of the symbolic rewriting: the replacement words
// of a matched rule are written into the run's scratch (the buffer is read
// as it was matched, so captured subtrees need no copy), then the scratch
// replaces the matched run in one move. Numbers are found or added in the
// pool; three words write more: a call's expansion, a binomial expansion
// and the cancelling of a common factor.
#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/object_kinds.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/rewrite/rewrite_internal.h"

namespace {

constexpr ExprToken kTimes = kExprOperator + kOpTimes;
constexpr ExprToken kPlus = kExprOperator + kOpPlus;
constexpr ExprToken kDivide = kExprOperator + kOpDivide;
constexpr ExprToken kPower = kExprOperator + kOpPower;
constexpr ExprToken kNegate = kExprOperator + kOpNegate;
constexpr int32_t kMaxChainFactors = 64;
// A buffer never grows past this many tokens: a function that calls itself
// (from a damaged document) would expand without end, and a power of an
// expanded power of a sum, ((x + 1) ^ 13) ^ 8, grows into hundreds of
// thousands of terms. The limits, status 2.
constexpr int32_t kMaxRewriteTokens = 1 << 15;

// Writing into the run's scratch.
class Writer {
 public:
  explicit Writer(RewriteRun* run) : run_(run) { run_->scratchCount = 0; }

  bool Token(ExprToken t) {
    if (run_->scratchCount >= run_->scratchCapacity) {
      const int32_t grown = run_->scratchCapacity < 64 ? 64 : run_->scratchCapacity * 2;
      if (grown > kMaxRewriteTokens) return Fail(kRewriteLimits);
      ExprToken* block = run_->scratch;
      if (!EngineReallocT(&block, static_cast<size_t>(grown) * sizeof(ExprToken), false)) {
        return Fail(kRewriteOutOfMemory);
      }
      run_->scratch = block;
      run_->scratchCapacity = grown;
    }
    run_->scratch[run_->scratchCount++] = t;
    return true;
  }

  /* A copy of a run of the buffer. */
  bool Copy(TokenRun r) {
    for (int32_t k = 0; k < r.length; ++k) {
      if (!Token(run_->buffer->tokens[r.start + k])) return false;
    }
    return true;
  }

  /* A constant of the class: found or added in the pool. */
  bool Number(double v, ExprToken cls = kExprConstant) {
    const int32_t index = FindOrAddConstantKeeping(run_->buffer, v, run_->scratch, run_->scratchCount);
    if (index == -1) return Fail(kRewritePoolFull);
    if (index < 0) return Fail(kRewriteOutOfMemory);
    return Token(static_cast<ExprToken>(cls + index));
  }

  bool Fail(int32_t status) {
    if (run_->status < status) run_->status = status;
    return false;
  }

  RewriteRun* run() { return run_; }

 private:
  RewriteRun* run_;
};

/*
** The call's expansion: the called function's compiled tokens, each token
** of its variable a copy of the argument, its constants found or added in
** this pool, its value and call references renumbered into the parents
** list (which gains the objects not yet in it). A damaged definition (a
** token it cannot hold) ends the run with status 2.
*/
bool ExpandCall(Writer* w, const MatchState& s) {
  RewriteRun* run = w->run();
  const SketchObject* f = ObjectAt(*run->parents, static_cast<uint16_t>(s.callParent));
  const CalculationKindData* d = KindDataOf<CalculationKindData>(f, kKindCalculation);
  if (!d) return w->Fail(kRewriteLimits);
  const CompiledExpression& c = d->compiled;
  if (c.tokenCount < 1 || RewriteSubtreeStart(c.tokens, c.tokenCount - 1) != 0) return w->Fail(kRewriteLimits);
  const uint32_t references = ListCount(f->parents);
  for (int32_t k = 0; k < c.tokenCount; ++k) {
    const ExprToken t = c.tokens[k];
    const ExprToken cls = t & 0xF000;
    const int32_t i = t & kTokenIndexMask;
    bool ok = true;
    switch (cls) {
      case kExprConstant:
      case kExprAngle:
      case kExprDistance:
        if (i >= c.constantCount) return w->Fail(kRewriteLimits);
        ok = cls == kExprConstant && i == 0 ? w->Copy(s.callArgument) : w->Number(c.constants[i], cls);
        break;
      case kExprValue:
      case kExprCall: {
        if (static_cast<uint32_t>(i) >= references) return w->Fail(kRewriteLimits);
        SketchObject* object = ObjectAt(f->parents, static_cast<uint16_t>(i));
        int32_t at = ListIndexOf(*run->parents, object->handle);
        if (at < 0) {
          if (!ListAppendObject(run->parents, object)) return w->Fail(kRewriteOutOfMemory);
          at = static_cast<int32_t>(ListCount(*run->parents)) - 1;
        }
        if (at > kTokenIndexMask) return w->Fail(kRewriteLimits);
        ok = w->Token(static_cast<ExprToken>(cls + at));
        break;
      }
      default:
        ok = w->Token(t);  // operators and functions (the definition's shape was checked above)
        break;
    }
    if (!ok) return false;
  }
  return true;
}

/* A power of a copied run: the run alone for 1, else run, exponent, ^. */
bool PowerOf(Writer* w, TokenRun base, int32_t exponent) {
  if (!w->Copy(base)) return false;
  return exponent == 1 || (w->Number(exponent) && w->Token(kPower));
}

/*
** (S + T) ^ n, 2 <= n <= 14: the sum over i of C(n, i) x S ^ (n - i) x T ^ i,
** powers 1 and coefficients 1 left out; S is slot 1, T slot 0.
*/
bool ExpandBinomial(Writer* w, const MatchState& s) {
  const int32_t n = static_cast<int32_t>(s.numbers[0]);
  double c = 1;
  for (int32_t i = 0; i <= n; ++i) {
    if (i > 0) c = c * (n - i + 1) / i;
    bool factor = false;
    if (c != 1) {
      if (!w->Number(c)) return false;
      factor = true;
    }
    if (n - i > 0) {
      if (!PowerOf(w, s.slots[1], n - i) || (factor && !w->Token(kTimes))) return false;
      factor = true;
    }
    if (i > 0) {
      if (!PowerOf(w, s.slots[0], i) || (factor && !w->Token(kTimes))) return false;
    }
    if (i > 0 && !w->Token(kPlus)) return false;
  }
  return true;
}

/* A product chain written again with one factor replaced (write) or left out (skip). */
template <class Replace>
bool WriteChain(Writer* w, TokenRun chain, TokenRun changed, Replace replace) {
  const RewriteBuffer& b = *w->run()->buffer;
  TokenRun factors[kMaxChainFactors];
  const int32_t n = ProductFactors(b, chain, factors, kMaxChainFactors);
  if (n <= 0) return w->Fail(kRewriteLimits);
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t before = w->run()->scratchCount;
    const bool same = factors[i].start == changed.start && factors[i].length == changed.length;
    if (!(same ? replace() : w->Copy(factors[i]))) return false;
    if (w->run()->scratchCount == before) continue;  // left out
    if (written++ > 0 && !w->Token(kTimes)) return false;
  }
  return written > 0 || w->Number(1);
}

/*
** Cancels the common factor the match found: the denominator's factor goes,
** the numerator's becomes the base raised to the difference of the
** exponents (the base alone for 1, the number 1 for 0) when both are
** numbers, else to e(numerator) + (-e(denominator)).
*/
bool CancelFactor(Writer* w, const MatchState& s) {
  const RewriteBuffer& b = *w->run()->buffer;
  TokenRun nb, ne, db, de;
  FactorParts(b, s.commonNumerator, &nb, &ne);
  FactorParts(b, s.commonDenominator, &db, &de);
  auto exponentOf = [&](TokenRun e, bool* number, double* value) {
    *number = e.length == 0 || (e.length == 1 && IsNumberToken(b, b.tokens[e.start]));
    *value = e.length == 0 ? 1.0 : *number ? NumberOf(b, b.tokens[e.start]) : 0.0;
  };
  bool numberN = false, numberD = false;
  double valueN = 0, valueD = 0;
  exponentOf(ne, &numberN, &valueN);
  exponentOf(de, &numberD, &valueD);
  auto numeratorFactor = [&]() {
    if (numberN && numberD) {
      const double e = valueN - valueD;
      if (e == 0) return w->Number(1);
      if (!w->Copy(nb)) return false;
      return e == 1 || (w->Number(e) && w->Token(kPower));
    }
    if (!w->Copy(nb)) return false;
    if (!(ne.length == 0 ? w->Number(1) : w->Copy(ne))) return false;
    if (!(de.length == 0 ? w->Number(1) : w->Copy(de))) return false;
    return w->Token(kNegate) && w->Token(kPlus) && w->Token(kPower);
  };
  return WriteChain(w, s.slots[1], s.commonNumerator, numeratorFactor) &&
         WriteChain(w, s.slots[0], s.commonDenominator, [] { return true; }) && w->Token(kDivide);
}

/* The words of a replacement, written into the scratch. */
bool WriteWords(Writer* w, const uint16_t* words, const MatchState& s) {
  for (const uint16_t* p = words; *p != kEndRule; ++p) {
    const uint16_t word = *p;
    bool ok = true;
    if (word < 0x8000) {
      ok = w->Token(word);
    } else if (word >= kSameAsSlot0 && word <= kSameAsSlot0 + 2) {
      ok = w->Copy(s.slots[word - kSameAsSlot0]);
    } else if (word >= kPlainNumberSlot0 && word <= kPlainNumberSlot0 + 2) {
      ok = w->Number(s.numbers[word - kPlainNumberSlot0]);
    } else {
      const double* n = s.numbers;
      switch (word) {
        case kSumOfSlots: ok = w->Number(n[0] + n[1]); break;
        case kProductOfSlots: ok = w->Number(n[0] * n[1]); break;
        case kDifferenceOfSlots: ok = w->Number(n[1] - n[0]); break;
        case kQuotientOfSlots: ok = w->Number(n[1] / n[0]); break;
        case kPowerOfSlots: ok = w->Number(RewritePower(n[1], n[0])); break;
        case kMinusOne: ok = w->Number(-1); break;
        case kNumberZero: ok = w->Number(0); break;
        case kNumberOne: ok = w->Number(1); break;
        case kNumberTwo: ok = w->Number(2); break;
        case kNumberTen: ok = w->Number(10); break;
        case kNumberE: ok = w->Number(kCalcE); break;
        case kSlot0PlusOne: ok = w->Number(n[0] + 1); break;
        case kNegatedSlot0: ok = w->Number(-n[0]); break;
        case kWriteOptional: ok = s.optional == 0 || w->Token(s.optional); break;
        case kExpandCall: ok = ExpandCall(w, s); break;
        case kExpandBinomial: ok = ExpandBinomial(w, s); break;
        case kCancelFactor: ok = CancelFactor(w, s); break;
        default: break;  // other words write nothing
      }
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

double RewritePower(double base, double exponent) {
  if (exponent == 2) return base * base;  // as the evaluator squares
  double v = 0;
  return CalcPower(base, exponent, &v) ? v : std::nan("");
}

bool BuildReplacement(RewriteRun* run, const uint16_t* words, int32_t first, int32_t* root, const MatchState& state) {
  Writer w(run);
  if (!WriteWords(&w, words, state)) return false;
  RewriteBuffer* b = run->buffer;
  const int32_t runLength = *root - first + 1;
  const int32_t written = run->scratchCount;
  const int32_t count = b->count - runLength + written;
  if (count > kMaxRewriteTokens) return w.Fail(kRewriteLimits);
  if (count > b->capacity) {
    ExprToken* block = b->tokens;
    if (!EngineReallocT(&block, static_cast<size_t>(count) * sizeof(ExprToken), false)) {
      return w.Fail(kRewriteOutOfMemory);
    }
    b->tokens = block;
    b->capacity = count;
  }
  std::memmove(b->tokens + first + written, b->tokens + *root + 1,
               static_cast<size_t>(b->count - *root - 1) * sizeof(ExprToken));
  std::memcpy(b->tokens + first, run->scratch, static_cast<size_t>(written) * sizeof(ExprToken));
  b->count = count;
  *root = first + written - 1;
  ++run->generation;  // every subtree start found so far may have moved
  return true;
}
