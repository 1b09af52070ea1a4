// The matcher of the symbolic rewriting: a node against the rules of its
// list, the pattern words worked backwards from the node, the term orders
// of summands and factors, and the common-factor test.
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "core/base/work_array.h"
#include "core/model/object_kinds.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/rewrite/rewrite_internal.h"

namespace {

constexpr ExprToken kPlus = kExprOperator + kOpPlus;
constexpr ExprToken kTimes = kExprOperator + kOpTimes;
constexpr ExprToken kDivide = kExprOperator + kOpDivide;
constexpr ExprToken kPower = kExprOperator + kOpPower;
constexpr double kLargestWhole = 9999999;
constexpr int32_t kMaxInertDepth = 32;  // nesting of the inert test (a quotient in a denominator ...)
constexpr int32_t kMaxChainFactors = 64;

// Base classes of the factor order.
enum BaseClass : int32_t {
  kBaseCompound = 0,
  kBaseFunction = 1,
  kBaseVariable = 2,
  kBaseValue = 3,
  kBaseAngle = 4,
  kBaseDistance = 5,
  kBaseE = 6,
  kBasePi = 7,
  kBaseNumber = 8,
};

bool IsVariable(const RewriteBuffer& b, ExprToken t) { return b.functionMode && t == kExprConstant; }

bool IsPiOrE(double v) { return v == kCalcPi || v == kCalcE; }

bool IsWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

/* The subtree ending at last as a run; false for a malformed buffer. */
bool SubtreeAt(const ExprToken* tokens, int32_t last, TokenRun* run) {
  if (last < 0) return false;
  const int32_t start = RewriteSubtreeStart(tokens, last);
  if (start < 0) return false;
  *run = {start, last - start + 1};
  return true;
}

int32_t Root(TokenRun run) { return run.start + run.length - 1; }

/* The degree in x of a summand: a quotient's numerator less its denominator; else the first factor x. */
double Degree(const RewriteBuffer& b, TokenRun run, int32_t depth) {
  const ExprToken* t = b.tokens;
  const int32_t root = Root(run);
  if (t[root] == kDivide && depth < 64) {
    TokenRun den, num;
    if (!SubtreeAt(t, root - 1, &den) || !SubtreeAt(t, den.start - 1, &num)) return 0;
    return Degree(b, num, depth + 1) - Degree(b, den, depth + 1);
  }
  TokenRun factors[kMaxChainFactors];
  const int32_t n = ProductFactors(b, run, factors, kMaxChainFactors);
  for (int32_t i = 0; i < n; ++i) {
    TokenRun base, exponent;
    FactorParts(b, factors[i], &base, &exponent);
    if (base.length != 1 || !IsVariable(b, t[base.start])) continue;
    if (exponent.length == 0) return 1;
    if (exponent.length == 1 && IsNumberToken(b, t[exponent.start])) return NumberOf(b, t[exponent.start]);
    return 1e-6;
  }
  return 0;
}

void RecordSummand(const RewriteBuffer& b, TokenRun run, TermRecord* r) {
  *r = {};
  r->whole = run;
  r->degree = Degree(b, run, 0);
  const int32_t root = Root(run);
  if (b.tokens[root] == kDivide && SubtreeAt(b.tokens, root - 1, &r->denominator) &&
      SubtreeAt(b.tokens, r->denominator.start - 1, &r->numerator)) {
    r->quotient = 1;
  }
}

int32_t ClassOfBase(const RewriteBuffer& b, TokenRun base) {
  const ExprToken t = b.tokens[Root(base)];
  switch (t & 0xF000) {
    case kExprOperator: return kBaseCompound;
    case kExprFunction:
    case kExprCall: return kBaseFunction;
    case kExprValue: return kBaseValue;
    case kExprAngle: return kBaseAngle;
    case kExprDistance: return kBaseDistance;
    case kExprConstant: {
      if (IsVariable(b, t)) return kBaseVariable;
      const double v = NumberOf(b, t);
      return v == kCalcE ? kBaseE : v == kCalcPi ? kBasePi : kBaseNumber;
    }
    default: return kBaseCompound;
  }
}

void RecordFactor(const RewriteBuffer& b, TokenRun run, TermRecord* r) {
  *r = {};
  r->whole = run;
  FactorParts(b, run, &r->base, &r->exponent);
  r->baseClass = ClassOfBase(b, r->base);
  if (r->exponent.length == 0) {
    r->exponentIsNumber = 1;
    r->exponentValue = 1;
  } else if (r->exponent.length == 1 && IsNumberToken(b, b.tokens[r->exponent.start])) {
    r->exponentIsNumber = 1;
    r->exponentValue = NumberOf(b, b.tokens[r->exponent.start]);
  }
}

/* The summand order: whether L + R must become R + L. */
bool SummandsSwap(const RewriteBuffer& b, const TermRecord& l, const TermRecord& r) {
  if (l.degree != r.degree) return l.degree > r.degree;
  if (l.quotient != r.quotient) return r.quotient != 0;
  const ExprToken* t = b.tokens;
  if (!l.quotient) return CompareSubtrees(t, l.whole, r.whole) < 0;
  const bool numbers = l.denominator.length == 1 && r.denominator.length == 1 &&
                       IsNumberToken(b, t[l.denominator.start]) && IsNumberToken(b, t[r.denominator.start]);
  if (numbers) {
    const double a = NumberOf(b, t[l.denominator.start]), c = NumberOf(b, t[r.denominator.start]);
    if (a != c) return a < c;
  } else if (const int32_t order = CompareSubtrees(t, l.denominator, r.denominator); order != 0) {
    return order < 0;
  }
  return CompareSubtrees(t, l.numerator, r.numerator) < 0;
}

/* The factor order: whether L x R must become R x L. */
bool FactorsSwap(const RewriteBuffer& b, const TermRecord& l, const TermRecord& r) {
  if (l.baseClass != r.baseClass) return r.baseClass < l.baseClass;
  const ExprToken* t = b.tokens;
  if (l.baseClass == kBaseFunction) {
    const ExprToken fl = t[Root(l.base)], fr = t[Root(r.base)];
    if (fl != fr) return fl < fr;
    const TokenRun al = {l.base.start, l.base.length - 1}, ar = {r.base.start, r.base.length - 1};
    if (const int32_t order = CompareSubtrees(t, al, ar); order != 0) return order < 0;
  } else if (l.baseClass == kBaseCompound || l.baseClass == kBaseValue) {
    if (const int32_t order = CompareSubtrees(t, l.base, r.base); order != 0) return order < 0;
  }
  if (l.exponentIsNumber != r.exponentIsNumber) return l.exponentIsNumber != 0;
  if (l.exponentIsNumber) return l.exponentValue > r.exponentValue;
  return CompareSubtrees(t, l.exponent, r.exponent) < 0;
}

/*
** The common-factor test: a factor of the numerator's product chain and one
** of the denominator's, neither of them a number, with identical bases.
*/
bool FindCommonFactor(const RewriteBuffer& b, MatchState* s) {
  TokenRun nf[kMaxChainFactors], df[kMaxChainFactors];
  const int32_t n = ProductFactors(b, s->slots[1], nf, kMaxChainFactors);
  const int32_t d = ProductFactors(b, s->slots[0], df, kMaxChainFactors);
  for (int32_t i = 0; i < n; ++i) {
    if (nf[i].length == 1 && IsConstantToken(b, b.tokens[nf[i].start])) continue;
    TokenRun nb, ne;
    FactorParts(b, nf[i], &nb, &ne);
    for (int32_t j = 0; j < d; ++j) {
      if (df[j].length == 1 && IsConstantToken(b, b.tokens[df[j].start])) continue;
      TokenRun db, de;
      FactorParts(b, df[j], &db, &de);
      if (SameSubtree(b.tokens, nb, db)) {
        s->commonNumerator = nf[i];
        s->commonDenominator = df[j];
        return true;
      }
    }
  }
  return false;
}

bool WholeWithin(double v) { return IsWhole(v) && std::fabs(v) <= kLargestWhole; }

const uint16_t* MatchList(RewriteRun* run, int32_t root, int32_t* position, MatchState* state);

/* The inert test at a node: not the number 0, and no rule of its own list matches there. */
bool Inert(RewriteRun* run, int32_t at) {
  const RewriteBuffer& b = *run->buffer;
  const ExprToken t = b.tokens[at];
  if (IsNumberToken(b, t) && NumberOf(b, t) == 0) return false;
  if (run->inertDepth >= kMaxInertDepth) return false;
  ++run->inertDepth;
  MatchState inner{};
  int32_t position = at;
  const bool matched = MatchList(run, at, &position, &inner) != nullptr;
  --run->inertDepth;
  return !matched;
}

/* A function object with a compiled definition a call can be replaced by, or null. */
const CalculationKindData* Callee(const SketchObject* f) {
  const CalculationKindData* d = KindDataOf<CalculationKindData>(f, kKindCalculation);
  if (!d || !FormHasVariable(d->form) || !d->compiled.tokens || d->compiled.tokenCount < 1 ||
      d->compiled.constantCount < 1) {
    return nullptr;
  }
  return d;
}

/*
** Whether the function's calls lead back to it (a damaged document: parents
** precede their children otherwise): its expansion would never end. Each
** function met is looked at once; more than 4096 of them, or memory short,
** count as a yes.
*/
bool CallsItself(const SketchObject* function) {
  WorkArray<const SketchObject*, 16> stack;
  WorkArray<const SketchObject*, 16> seen;
  if (!stack.Push(function)) return true;
  while (!stack.Empty()) {
    const SketchObject* f = stack.Back();
    stack.Pop();
    const CalculationKindData* d = Callee(f);
    bool met = false;
    for (size_t i = 0; i < seen.Size() && !met; ++i) met = seen[i] == f;
    if (!d || met) continue;
    if (seen.Size() >= 4096 || !seen.Push(f)) return true;
    const uint32_t references = ListCount(f->parents);
    for (int32_t k = 0; k < d->compiled.tokenCount; ++k) {
      const ExprToken t = d->compiled.tokens[k];
      if ((t & 0xF000) != kExprCall || (t & kTokenIndexMask) >= references) continue;
      const SketchObject* g = ObjectAt(f->parents, static_cast<uint16_t>(t & kTokenIndexMask));
      if (g == function) return true;
      if (!stack.Push(g)) return true;
    }
  }
  return false;
}

/* A call of a function object whose compiled definition can replace the call (and that does not call itself). */
bool ExpandableCall(const RewriteRun& run, ExprToken t, int32_t* index) {
  if ((t & 0xF000) != kExprCall || !run.parents) return false;
  const uint32_t i = t & kTokenIndexMask;
  if (i >= ListCount(*run.parents)) return false;
  const SketchObject* f = ObjectAt(*run.parents, static_cast<uint16_t>(i));
  if (!Callee(f) || CallsItself(f)) return false;
  *index = static_cast<int32_t>(i);
  return true;
}

/*
** One pattern against the tokens from *position backwards. A word that
** needs a token where there is none, or a malformed buffer, fails it; the
** latter also sets the run's status to 2.
*/
bool MatchPattern(RewriteRun* run, const uint16_t* words, const uint16_t* end, int32_t* position, MatchState* s) {
  const RewriteBuffer& b = *run->buffer;
  const ExprToken* t = b.tokens;
  int32_t pos = *position;
  auto subtree = [&](TokenRun* out) {
    const int32_t start = pos >= 0 ? CachedSubtreeStart(run, pos) : -1;
    if (start >= 0) {
      *out = {start, pos - start + 1};
      return true;
    }
    if (pos >= 0) run->status = kRewriteLimits;  // the tokens ran out: a malformed buffer
    return false;
  };
  for (const uint16_t* w = words; w < end; ++w) {
    const uint16_t word = *w;
    if (word < 0x8000) {
      if (pos < 0 || t[pos] != word || (word == kExprConstant && !b.functionMode)) return false;
      --pos;
      continue;
    }
    switch (word) {
      case kCaptureSlot0:
      case kCaptureSlot0 + 1:
      case kCaptureSlot0 + 2:
        if (!subtree(&s->slots[word - kCaptureSlot0])) return false;
        pos = s->slots[word - kCaptureSlot0].start - 1;
        break;
      case kSameAsSlot0:
      case kSameAsSlot0 + 1:
      case kSameAsSlot0 + 2: {
        TokenRun here;
        if (!subtree(&here) || !SameSubtree(t, here, s->slots[word - kSameAsSlot0])) return false;
        pos = here.start - 1;
        break;
      }
      case kNumberSlot0:
      case kNumberSlot0 + 1:
      case kNumberSlot0 + 2:
      case kPlainNumberSlot0:
      case kPlainNumberSlot0 + 1:
      case kPlainNumberSlot0 + 2: {
        if (pos < 0 || !IsNumberToken(b, t[pos])) return false;
        const double v = NumberOf(b, t[pos]);
        const bool plain = word >= kPlainNumberSlot0;
        if (plain && IsPiOrE(v)) return false;
        s->numbers[word - (plain ? kPlainNumberSlot0 : kNumberSlot0)] = v;
        --pos;
        break;
      }
      case kSkipSubtree: {
        TokenRun here;
        if (!subtree(&here)) return false;
        pos = here.start - 1;
        break;
      }
      case kNumberZero:
      case kNumberOne:
      case kNumberTwo:
      case kNumberTen:
      case kNumberE: {
        static constexpr double kValues[] = {0, 1, 2, 10, kCalcE};
        if (pos < 0 || !IsNumberToken(b, t[pos]) || NumberOf(b, t[pos]) != kValues[word - kNumberZero]) return false;
        --pos;
        break;
      }
      case kNegativeSlot0:
        if (pos < 0 || !IsNumberToken(b, t[pos]) || !(NumberOf(b, t[pos]) < 0)) return false;
        s->numbers[0] = NumberOf(b, t[pos]);
        --pos;
        break;
      case kTestSmallWhole:
        if (!IsWhole(s->numbers[0]) || s->numbers[0] <= 1 || s->numbers[0] >= 15) return false;
        break;
      case kTestWhole:
        if (pos < 0 || !IsNumberToken(b, t[pos]) || !WholeWithin(NumberOf(b, t[pos]))) return false;
        break;
      case kTestNotEvenPower:
        if (pos < 0 || t[pos] == kDivide) return false;
        if (IsNumberToken(b, t[pos]) && IsWhole(NumberOf(b, t[pos])) && std::fmod(NumberOf(b, t[pos]), 2.0) == 0) {
          return false;
        }
        break;
      case kTestNotPlus:
        if (pos < 0 || t[pos] == kPlus) return false;
        break;
      case kTestNotTimes:
        if (pos < 0 || t[pos] == kTimes) return false;
        break;
      case kTestInert:
        if (pos < 0 || !Inert(run, pos)) return false;
        break;
      case kTestValue:
        if (pos < 0 || (t[pos] & 0xF000) != kExprValue) return false;
        break;
      case kOptionalPlus:
      case kOptionalTimes:
        s->optional = 0;
        if (pos >= 0 && t[pos] == (word == kOptionalPlus ? kPlus : kTimes)) {
          s->optional = t[pos];
          --pos;
        }
        break;
      case kCallWord: {
        int32_t index = 0;
        if (pos < 0 || !ExpandableCall(*run, t[pos], &index)) return false;
        s->callParent = index;
        --pos;
        if (!subtree(&s->callArgument)) return false;
        pos = s->callArgument.start - 1;
        break;
      }
      case kIfSummandsSwap:
        if (!SummandsSwap(b, s->terms[0], s->terms[1])) return false;
        break;
      case kIfFactorsSwap:
        if (!FactorsSwap(b, s->terms[0], s->terms[1])) return false;
        break;
      case kIfCommonFactor:
        if (!FindCommonFactor(b, s)) return false;
        break;
      case kIfCommonDivisor: {
        const double n = s->numbers[1], d = s->numbers[0];
        if (!WholeWithin(n) || !WholeWithin(d)) return false;
        const long long g = std::gcd(static_cast<long long>(n), static_cast<long long>(d));
        if (g == 0 || g == 1) return false;  // std::gcd is never negative
        s->numbers[1] = n / static_cast<double>(g);
        s->numbers[0] = d / static_cast<double>(g);
        break;
      }
      case kIfWholeReciprocal: {
        const double v = s->numbers[0];
        if (v == 0 || std::fabs(v) == 1) return false;
        const double r = 1 / v;
        if (!IsWhole(r)) return false;
        s->numbers[0] = r;
        break;
      }
      case kFactorTerm0:
      case kFactorTerm0 + 1:
      case kSummandTerm0:
      case kSummandTerm0 + 1: {
        TokenRun here;
        if (!subtree(&here)) return false;
        if (word >= kSummandTerm0) {
          RecordSummand(b, here, &s->terms[word - kSummandTerm0]);
        } else {
          RecordFactor(b, here, &s->terms[word - kFactorTerm0]);
        }
        break;
      }
      case kDistanceConstant:
      case kAngleConstant: {
        const ExprToken cls = word == kDistanceConstant ? kExprDistance : kExprAngle;
        if (pos < 0 || (t[pos] & 0xF000) != cls) return false;
        --pos;
        break;
      }
      default:
        return false;  // a word no pattern uses matches nothing
    }
  }
  *position = pos;
  return true;
}

/* Whether a pattern word consumes a number (class 0x3000) first. */
constexpr bool NeedsNumber(uint16_t word) {
  return (word >= kNumberSlot0 && word <= kPlainNumberSlot0 + 2) || (word >= kNumberZero && word <= kNumberE) ||
         word == kNegativeSlot0;
}

/* The first rule of the node's list that matches in the run's mode: its replacement words. */
const uint16_t* MatchList(RewriteRun* run, int32_t root, int32_t* position, MatchState* state) {
  const RewriteBuffer& b = *run->buffer;
  const int32_t list = RuleListOf(b.tokens[root]);
  const std::span<const uint16_t> words = RuleListWords(list);
  const int32_t start = list == kRulesGeneral ? root : root - 1;
  const ExprToken first = start >= 0 ? b.tokens[start] : 0;
  for (const RuleIndex& rule : RuleListRules(list, run->mode)) {
    if ((rule.flags & run->mode) != run->mode) continue;
    // A rule whose first word is a token that is not the one there, or a number where there is none,
    // cannot match.
    const uint16_t lead = words[rule.pattern];
    if (lead < 0x8000 && (start < 0 || lead != first)) continue;
    if (NeedsNumber(lead) && (start < 0 || (first & 0xF000) != kExprConstant)) continue;
    state->optional = 0;  // every other field a replacement reads is set by its own pattern's words
    int32_t pos = start;
    if (MatchPattern(run, &words[rule.pattern], &words[rule.patternEnd], &pos, state)) {
      *position = pos + 1;
      return &words[rule.replacement];
    }
    if (run->status >= kRewriteLimits) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool IsNumberToken(const RewriteBuffer& b, ExprToken t) {
  return (t & 0xF000) == kExprConstant && (t & kTokenIndexMask) < b.constantCount && !IsVariable(b, t);
}

double NumberOf(const RewriteBuffer& b, ExprToken t) {
  const int32_t i = t & kTokenIndexMask;
  return i < b.constantCount ? b.constants[i] : 0.0;
}

bool IsConstantToken(const RewriteBuffer& b, ExprToken t) {
  const ExprToken cls = t & 0xF000;
  return (cls == kExprConstant || cls == kExprAngle || cls == kExprDistance) && !IsVariable(b, t);
}

int32_t CompareSubtrees(const ExprToken* tokens, TokenRun a, TokenRun b) {
  if (a.length != b.length) return a.length < b.length ? -1 : 1;
  for (int32_t k = a.length - 1; k >= 0; --k) {
    const ExprToken x = tokens[a.start + k], y = tokens[b.start + k];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool SameSubtree(const ExprToken* tokens, TokenRun a, TokenRun b) { return CompareSubtrees(tokens, a, b) == 0; }

int32_t ProductFactors(const RewriteBuffer& b, TokenRun run, TokenRun* factors, int32_t room) {
  // Down the left spine of the times nodes, the right operands last to first.
  int32_t n = 0;
  int32_t root = Root(run);
  while (b.tokens[root] == kTimes && root > run.start) {
    TokenRun right;
    if (!SubtreeAt(b.tokens, root - 1, &right) || n >= room) return n >= room ? -1 : n;
    factors[n++] = right;
    root = right.start - 1;
  }
  TokenRun first;
  if (!SubtreeAt(b.tokens, root, &first) || n >= room) return n >= room ? -1 : n;
  factors[n++] = first;
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) std::swap(factors[i], factors[j]);
  return n;
}

void FactorParts(const RewriteBuffer& b, TokenRun factor, TokenRun* base, TokenRun* exponent) {
  const int32_t root = Root(factor);
  TokenRun e, l;
  if (b.tokens[root] == kPower && SubtreeAt(b.tokens, root - 1, &e) && SubtreeAt(b.tokens, e.start - 1, &l)) {
    *base = l;
    *exponent = e;
    return;
  }
  *base = factor;
  *exponent = {root + 1, 0};
}

const uint16_t* RewriteExpression(RewriteRun* run, int32_t* position, MatchState* state) {
  return MatchList(run, *position, position, state);
}
