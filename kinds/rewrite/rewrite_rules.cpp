// The rule table of the symbolic rewriting, written as data: each rule is
// its flags, its pattern and its replacement as words of a small notation,
// which a builder turns into the rule words at compile time (an unknown
// word, or a word on the wrong side, stops the build).
//
// Notation. A pattern is read backwards from the node, as the matcher
// takes it: the right operand before the left. With a token's own list the
// first word meets the token before the root (the root chose the list);
// with the general list it meets the root itself.
//
//   both sides   + - * / ^ neg        the operators (neg: unary minus)
//                sin cos tan asin acos atan abs sqrt ln log sgn round trunc D
//                x                    the variable
//                =0 =1 =2             pattern: equal to operand slot i; replacement: a copy of it
//                k0 k1 k2             pattern: a number but pi and e into number slot i;
//                                     replacement: that number
//                0 1 2 10 e           those numbers
//   patterns     $0 $1 $2             a subtree into operand slot i
//                #0 #1 #2             any number, pi and e too, into number slot i
//                _                    any subtree
//                neg0                 a negative number into number slot 0
//                +? *?                an optional plus or times, remembered
//                call                 a call of a function with its argument
//                dist angle           a distance or an angle constant
//                fac0 fac1 sum0 sum1  the factor or summand here into term record 0 or 1 (not consumed)
//                ?small ?whole ?noteven ?notplus ?nottimes ?inert ?value   tests at the position
//                ?sumswap ?factorswap ?common ?gcd ?recip                  conditions
//   replacements [0+1] [0*1] [1-0] [1/0] [1^0] [k+1] [-0]   numbers worked out of the slots
//                -1                   the number -1
//                op?                  the remembered optional operator
//                expand binomial cancel
//
// Flags: B bottom-up (bits 0, 1, 3), F every visit, D both visits (0, 2, 3),
// 9 bits 0 and 3, A bits 1 and 3 (never applies), 1 leaves only.
#include <array>
#include <cstddef>
#include <string_view>

#include "kinds/rewrite/rewrite_internal.h"

namespace {

struct RuleText {
  const char* flags;
  const char* pattern;
  const char* replacement;
};

// clang-format off
// Plus (12 rules).
//                 flags  pattern (backwards)                 replacement
constexpr RuleText kPlus[] = {
  /*  1 */ {"B", "k0 +? k1",                           "[0+1] op?"},                   // (P +) a + b -> (P +) [a + b]
  /*  2 */ {"B", "$0 0",                               "=0"},                          // 0 + A -> A
  /*  3 */ {"B", "0 $0",                               "=0"},                          // A + 0 -> A
  /*  4 */ {"B", "$0 +? =0",                           "=0 2 * op?"},                  // (P +) A + A -> (P +) A x 2
  /*  5 */ {"B", "$0 +? * k0 =0",                      "=0 [k+1] * op?"},              // (P +) A x k + A
  /*  6 */ {"B", "* k0 $0 +? =0",                      "=0 [k+1] * op?"},              // (P +) A + A x k
  /*  7 */ {"B", "* k0 $0 +? * k1 =0",                 "=0 [0+1] * op?"},              // (P +) A x k1 + A x k0
  /*  8 */ {"9", "?whole k0 +? / ?whole k1 ?whole k2", "[0*1] k2 + k1 / op?"},         // (P +) n / d + m
  /*  9 */ {"B", "/ ?whole k0 ?whole k2 +? / ?whole k1 ?whole $0",
                                                        "=0 k0 * k2 k1 * + [0*1] / op?"}, // (P +) n / d + m / e
  /* 10 */ {"B", "+ $0 $1 $2",                         "=2 =1 + =0 +"},                // L + (S + T) -> (L + S) + T
  /* 11 */ {"B", "/ $0 $1 +? / =0 $2",                 "=2 =1 + =0 / op?"},            // (P +) B / D + A / D
  /* 12 */ {"B", "sum1 $1 +? ?notplus sum0 $0 ?sumswap", "=1 op? =0 +"},               // (P +) S + T -> (P +) T + S
};

// Times (14 rules).
constexpr RuleText kTimes[] = {
  /*  1 */ {"B", "k0 *? k1",                           "[0*1] op?"},                   // (P x) a x b
  /*  2 */ {"F", "0 _",                                "0"},                           // A x 0 -> 0
  /*  3 */ {"F", "_ 0",                                "0"},                           // 0 x A -> 0
  /*  4 */ {"B", "1 $0",                               "=0"},                          // A x 1 -> A
  /*  5 */ {"B", "* $0 $1 $2",                         "=2 =1 * =0 *"},                // L x (S x T) -> (L x S) x T
  /*  6 */ {"B", "$0 *? =0",                           "=0 2 ^ op?"},                  // (P x) A x A -> (P x) A ^ 2
  /*  7 */ {"B", "$0 *? ^ k0 =0",                      "=0 [k+1] ^ op?"},              // (P x) A ^ k x A
  /*  8 */ {"B", "^ $0 $1 *? ^ $2 =1",                 "=1 =0 =2 + ^ op?"},            // (P x) A ^ E2 x A ^ E1
  /*  9 */ {"B", "^ k0 $0 *? =0",                      "=0 [k+1] ^ op?"},              // (P x) A x A ^ k
  /* 10 */ {"B", "+ $0 $1 $2",                         "=0 =2 * =1 =2 * +"},           // L x (S + T) -> T x L + S x L
  /* 11 */ {"B", "$0 + $1 $2",                         "=1 =0 * =2 =0 * +"},           // (S + T) x R -> T x R + S x R
  /* 12 */ {"B", "$0 / $1 $2",                         "=2 =0 * =1 /"},                // (P / Q) x R -> (P x R) / Q
  /* 13 */ {"B", "/ $0 $1 $2",                         "=2 =1 * =0 /"},                // L x (S / Q) -> (L x S) / Q
  /* 14 */ {"B", "fac1 $1 *? ?nottimes fac0 $0 ?factorswap", "=1 op? =0 *"},           // (P x) S x T -> (P x) T x S
};

// Minus (5 rules).
constexpr RuleText kMinus[] = {
  /*  1 */ {"B", "k0 k1",                              "[1-0]"},                       // a - b -> [a - b]
  /*  2 */ {"B", "0 $0",                               "=0"},                          // A - 0 -> A
  /*  3 */ {"F", "$0 =0",                              "0"},                           // A - A -> 0
  /*  4 */ {"B", "$0 0",                               "=0 neg"},                      // 0 - A -> -A
  /*  5 */ {"B", "$0 $1",                              "=1 =0 neg +"},                 // A - B -> A + (-B)
};

// Divide (12 rules).
constexpr RuleText kDivide[] = {
  /*  1 */ {"A", "k0 k1",                              "[1/0]"},                       // a / b stays exact
  /*  2 */ {"B", "1 $0",                               "=0"},                          // A / 1 -> A
  /*  3 */ {"B", "?inert _ 0",                         "0"},                           // 0 / A -> 0
  /*  4 */ {"B", "$0 / $1 $2",                         "=2 =1 =0 * /"},                // (P / Q) / R -> P / (Q x R)
  /*  5 */ {"B", "/ $0 $1 $2",                         "=2 =0 * =1 /"},                // L / (P / Q) -> (L x Q) / P
  /*  6 */ {"B", "neg0 $0",                            "=0 neg [-0] /"},               // L / k -> (-L) / [-k]
  /*  7 */ {"B", "* neg0 $0 $1",                       "=1 neg =0 [-0] * /"},          // L / (A x k)
  /*  8 */ {"9", "k0 k1 ?gcd",                         "k1 k0 /"},                     // n / d
  /*  9 */ {"9", "* k0 $0 k1 ?gcd",                    "k1 =0 k0 * /"},                // n / (A x d)
  /* 10 */ {"9", "* k0 $0 * k1 $1 ?gcd",               "=1 k1 * =0 k0 * /"},           // (P x n) / (A x d)
  /* 11 */ {"9", "k0 * k1 $0 ?gcd",                    "=0 k1 * k0 /"},                // (P x n) / d
  /* 12 */ {"B", "$0 $1 ?common",                      "cancel"},                      // N / M, common factor
};

// Power (9 rules). Rules 6 and 7 only for a whole exponent: for others they
// change values outside positive bases (sqrt(x ^ 2) is no x).
constexpr RuleText kPower[] = {
  /*  1 */ {"D", "neg0 $0",                            "1 =0 [-0] ^ /"},               // A ^ k -> 1 / A ^ [-k]
  /*  2 */ {"B", "k0 k1",                              "[1^0]"},                       // a ^ b -> [a ^ b]
  /*  3 */ {"B", "1 $0",                               "=0"},                          // A ^ 1 -> A
  /*  4 */ {"F", "0 _",                                "1"},                           // A ^ 0 -> 1
  /*  5 */ {"F", "_ 1",                                "1"},                           // 1 ^ A -> 1
  /*  6 */ {"B", "?whole $0 * $1 $2",                  "=2 =0 ^ =1 =0 ^ *"},           // (S x T) ^ n -> S ^ n x T ^ n
  /*  7 */ {"B", "?whole $0 ^ $1 $2",                  "=2 =1 =0 * ^"},                // (B ^ F) ^ n -> B ^ (F x n)
  /*  8 */ {"B", "* neg0 $0 $1",                       "1 =1 =0 [-0] * ^ /"},          // L ^ (A x k)
  /*  9 */ {"B", "k0 ?small + $0 $1",                  "binomial"},                    // (S + T) ^ n, 2 <= n <= 14
};

// Unary minus (4 rules).
constexpr RuleText kNegate[] = {
  /*  1 */ {"B", "neg $0",                             "=0"},                          // -(-A) -> A
  /*  2 */ {"B", "k0",                                 "[-0]"},                        // -a -> [-a]
  /*  3 */ {"B", "+ $0 $1",                            "=1 neg =0 neg +"},             // -(S + T) -> (-S) + (-T)
  /*  4 */ {"B", "$0",                                 "=0 -1 *"},                     // -A -> A x (-1)
};

// The derivative D (25 rules).
constexpr RuleText kDerivative[] = {
  /*  1 */ {"B", "+ $0 $1",                            "=1 D =0 D +"},                                  // D(S + T)
  /*  2 */ {"B", "* $0 $1",                            "=0 =1 D * =1 =0 D * +"},                        // D(S x T)
  /*  3 */ {"B", "^ k0 x",                             "k0 x k0 1 - ^ *"},                              // D(x ^ k)
  /*  4 */ {"B", "^ $0 $1",                            "=1 D =1 / =0 * =1 ln =0 D * + =1 =0 ^ *"},      // D(U ^ V)
  /*  5 */ {"B", "/ #0 $0",                            "=0 D k0 /"},                                    // D(S / c)
  /*  6 */ {"B", "/ $0 $1",                            "=0 =1 D * =0 D =1 * neg + =0 2 ^ /"},           // D(N / M)
  /*  7 */ {"B", "x",                                  "1"},                                            // D(x)
  /*  8 */ {"B", "#0",                                 "0"},                                            // D(c)
  /*  9 */ {"B", "dist",                               "0"},                                            // D(distance)
  /* 10 */ {"B", "angle",                              "0"},                                            // D(angle)
  /* 11 */ {"B", "?value _",                           "0"},                                            // D(value)
  /* 12 */ {"B", "cos $0",                             "=0 D =0 sin neg *"},                            // D(cos U)
  /* 13 */ {"B", "sin $0",                             "=0 D =0 cos *"},                                // D(sin U)
  /* 14 */ {"B", "tan $0",                             "=0 D =0 cos 2 ^ /"},                            // D(tan U)
  /* 15 */ {"B", "abs $0",                             "=0 D =0 sgn *"},                                // D(abs U)
  /* 16 */ {"B", "ln $0",                              "=0 D =0 /"},                                    // D(ln U)
  /* 17 */ {"B", "log $0",                             "=0 D =0 10 ln * /"},                            // D(log U)
  /* 18 */ {"B", "neg $0",                             "=0 D neg"},                                     // D(-U)
  /* 19 */ {"B", "asin $0",                            "=0 D 1 =0 2 ^ - sqrt /"},                       // D(Arcsin U)
  /* 20 */ {"B", "acos $0",                            "=0 D 1 =0 2 ^ - sqrt / neg"},                   // D(Arccos U)
  /* 21 */ {"B", "atan $0",                            "=0 D 1 =0 2 ^ + /"},                            // D(Arctan U)
  /* 22 */ {"B", "sqrt $0",                            "=0 D =0 sqrt 2 * /"},                           // D(sqrt U)
  /* 23 */ {"F", "round _",                            "0"},                                            // D(round U)
  /* 24 */ {"F", "sgn _",                              "0"},                                            // D(sgn U)
  /* 25 */ {"F", "trunc _",                            "0"},                                            // D(trunc U)
};

// Every other root and the leaves (8 rules). Rule 2 not for an even whole
// exponent or a quotient (ln(x ^ 2) is defined where ln x is not).
constexpr RuleText kGeneral[] = {
  /*  1 */ {"B", "call",                               "expand"},                      // F(U) -> F's definition of U
  /*  2 */ {"B", "ln ^ ?noteven $0 $1",                "=1 ln =0 *"},                  // ln(A ^ B) -> ln A x B
  /*  3 */ {"B", "log 10",                             "1"},                           // log 10 -> 1
  /*  4 */ {"B", "ln e",                               "1"},                           // ln e -> 1
  /*  5 */ {"B", "abs neg0",                           "[-0]"},                        // abs k -> [-k]
  /*  6 */ {"B", "abs k0",                             "k0"},                          // abs a -> a
  /*  7 */ {"B", "sqrt $0",                            "=0 1 2 / ^"},                  // sqrt A -> A ^ (1 / 2)
  /*  8 */ {"1", "k0 ?recip",                          "1 k0 /"},                      // a -> 1 / [1 / a]
};
// clang-format on

// --- The builder -------------------------------------------------------------------------------

enum WordSide : uint8_t { kBoth = 0, kPatternOnly = 1, kReplacementOnly = 2 };

struct WordName {
  std::string_view name;
  uint16_t word;
  WordSide side;
};

constexpr uint16_t Op(int n) { return static_cast<uint16_t>(kExprOperator + n); }
constexpr uint16_t Fn(int n) { return static_cast<uint16_t>(kExprFunction + n); }

// clang-format off
constexpr WordName kWordNames[] = {
  {"+", Op(kOpPlus), kBoth},   {"-", Op(kOpMinus), kBoth},  {"*", Op(kOpTimes), kBoth},
  {"/", Op(kOpDivide), kBoth}, {"^", Op(kOpPower), kBoth},  {"neg", Op(kOpNegate), kBoth},
  {"sin", Fn(kFnSin), kBoth},       {"cos", Fn(kFnCos), kBoth},       {"tan", Fn(kFnTan), kBoth},
  {"asin", Fn(kFnArcsin), kBoth},   {"acos", Fn(kFnArccos), kBoth},   {"atan", Fn(kFnArctan), kBoth},
  {"abs", Fn(kFnAbs), kBoth},       {"sqrt", Fn(kFnSqrt), kBoth},     {"ln", Fn(kFnLn), kBoth},
  {"log", Fn(kFnLog), kBoth},       {"sgn", Fn(kFnSgn), kBoth},       {"round", Fn(kFnRound), kBoth},
  {"trunc", Fn(kFnTrunc), kBoth},   {"D", Fn(kFnDerivative), kBoth},
  {"x", kExprConstant, kBoth},
  {"=0", kSameAsSlot0, kBoth},      {"=1", kSameAsSlot0 + 1, kBoth},  {"=2", kSameAsSlot0 + 2, kBoth},
  {"k0", kPlainNumberSlot0, kBoth}, {"k1", kPlainNumberSlot0 + 1, kBoth}, {"k2", kPlainNumberSlot0 + 2, kBoth},
  {"0", kNumberZero, kBoth}, {"1", kNumberOne, kBoth}, {"2", kNumberTwo, kBoth}, {"10", kNumberTen, kBoth},
  {"e", kNumberE, kBoth},
  {"$0", kCaptureSlot0, kPatternOnly}, {"$1", kCaptureSlot0 + 1, kPatternOnly}, {"$2", kCaptureSlot0 + 2, kPatternOnly},
  {"#0", kNumberSlot0, kPatternOnly},  {"#1", kNumberSlot0 + 1, kPatternOnly},  {"#2", kNumberSlot0 + 2, kPatternOnly},
  {"_", kSkipSubtree, kPatternOnly},   {"neg0", kNegativeSlot0, kPatternOnly},
  {"+?", kOptionalPlus, kPatternOnly}, {"*?", kOptionalTimes, kPatternOnly}, {"call", kCallWord, kPatternOnly},
  {"dist", kDistanceConstant, kPatternOnly}, {"angle", kAngleConstant, kPatternOnly},
  {"fac0", kFactorTerm0, kPatternOnly}, {"fac1", kFactorTerm0 + 1, kPatternOnly},
  {"sum0", kSummandTerm0, kPatternOnly}, {"sum1", kSummandTerm0 + 1, kPatternOnly},
  {"?small", kTestSmallWhole, kPatternOnly}, {"?whole", kTestWhole, kPatternOnly},
  {"?noteven", kTestNotEvenPower, kPatternOnly}, {"?notplus", kTestNotPlus, kPatternOnly},
  {"?nottimes", kTestNotTimes, kPatternOnly}, {"?inert", kTestInert, kPatternOnly},
  {"?value", kTestValue, kPatternOnly}, {"?sumswap", kIfSummandsSwap, kPatternOnly},
  {"?factorswap", kIfFactorsSwap, kPatternOnly}, {"?common", kIfCommonFactor, kPatternOnly},
  {"?gcd", kIfCommonDivisor, kPatternOnly}, {"?recip", kIfWholeReciprocal, kPatternOnly},
  {"[0+1]", kSumOfSlots, kReplacementOnly},       {"[0*1]", kProductOfSlots, kReplacementOnly},
  {"[1-0]", kDifferenceOfSlots, kReplacementOnly}, {"[1/0]", kQuotientOfSlots, kReplacementOnly},
  {"[1^0]", kPowerOfSlots, kReplacementOnly},     {"[k+1]", kSlot0PlusOne, kReplacementOnly},
  {"[-0]", kNegatedSlot0, kReplacementOnly},      {"-1", kMinusOne, kReplacementOnly},
  {"op?", kWriteOptional, kReplacementOnly},      {"expand", kExpandCall, kReplacementOnly},
  {"binomial", kExpandBinomial, kReplacementOnly}, {"cancel", kCancelFactor, kReplacementOnly},
};
// clang-format on

struct FlagName {
  std::string_view name;
  uint16_t flags;
};
constexpr FlagName kFlagNames[] = {{"B", 0b1011}, {"F", 0b1111}, {"D", 0b1101},
                                   {"9", 0b1001}, {"A", 0b1010}, {"1", 0b0001}};

/* Calls each(word) for the blank-separated words of the text, in order. */
template <class Each>
constexpr void ForEachWord(std::string_view text, Each each) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) each(text.substr(i, j - i));
    i = j;
  }
}

/* The word of a name on a side; an unknown name or one of the other side stops the compile (throw). */
constexpr uint16_t WordOf(std::string_view name, WordSide side) {
  for (const WordName& w : kWordNames) {
    if (w.name == name) {
      if (w.side != kBoth && w.side != side) throw "a rule word is used on the wrong side";
      return w.word;
    }
  }
  throw "a rule names an unknown word";
}

constexpr uint16_t FlagsOf(std::string_view name) {
  for (const FlagName& f : kFlagNames) {
    if (f.name == name) return f.flags;
  }
  throw "a rule has unknown flags";
}

constexpr size_t WordCount(std::string_view text) {
  size_t n = 0;
  ForEachWord(text, [&](std::string_view) { ++n; });
  return n;
}

/* The words a list takes: per rule its flags, pattern, 0x803B, replacement, 0x803A; then the end. */
template <size_t N>
constexpr size_t ListSize(const RuleText (&rules)[N]) {
  size_t n = 2;
  for (const RuleText& r : rules) n += 3 + WordCount(r.pattern) + WordCount(r.replacement);
  return n;
}

template <size_t Size, size_t N>
constexpr std::array<uint16_t, Size> BuildList(const RuleText (&rules)[N]) {
  std::array<uint16_t, Size> words{};
  size_t at = 0;
  for (const RuleText& r : rules) {
    if (WordCount(r.pattern) == 0 || WordCount(r.replacement) == 0) throw "a rule without pattern or replacement";
    words[at++] = FlagsOf(r.flags);
    ForEachWord(r.pattern, [&](std::string_view w) { words[at++] = WordOf(w, kPatternOnly); });
    words[at++] = kEndPattern;
    ForEachWord(r.replacement, [&](std::string_view w) { words[at++] = WordOf(w, kReplacementOnly); });
    words[at++] = kEndRule;
  }
  words[at++] = 0;
  words[at++] = kEndRule;
  if (at != Size) throw "the list's size was miscounted";
  return words;
}

/* The rules' places in a list's words. */
template <size_t Rules, size_t Size>
constexpr std::array<RuleIndex, Rules> IndexList(const std::array<uint16_t, Size>& words) {
  std::array<RuleIndex, Rules> index{};
  size_t at = 0;
  for (size_t r = 0; r < Rules; ++r) {
    RuleIndex& i = index[r];
    i.flags = words[at];
    i.pattern = static_cast<uint16_t>(at + 1);
    size_t end = at + 1;
    while (words[end] != kEndPattern) ++end;
    i.patternEnd = static_cast<uint16_t>(end);
    i.replacement = static_cast<uint16_t>(end + 1);
    while (words[end] != kEndRule) ++end;
    at = end + 1;
  }
  if (words[at + 1] != kEndRule) throw "the list's rules were miscounted";
  return index;
}

/* How many of the rules apply in a visit of the mode. */
template <size_t N>
constexpr size_t CountForMode(const std::array<RuleIndex, N>& index, uint16_t mode) {
  size_t n = 0;
  for (const RuleIndex& r : index) n += (r.flags & mode) == mode;
  return n;
}

/* The rules that apply in a visit of the mode, in order. */
template <size_t M, size_t N>
constexpr std::array<RuleIndex, M> ForMode(const std::array<RuleIndex, N>& index, uint16_t mode) {
  std::array<RuleIndex, M> out{};
  size_t at = 0;
  for (const RuleIndex& r : index) {
    if ((r.flags & mode) == mode) out[at++] = r;
  }
  return out;
}

#define RULE_LIST(name, rules)                                                                     \
  constexpr auto name = BuildList<ListSize(rules)>(rules);                                         \
  constexpr auto name##Index = IndexList<std::size(rules)>(name);                                  \
  constexpr auto name##TopDown = ForMode<CountForMode(name##Index, kVisitTopDown)>(name##Index, kVisitTopDown); \
  constexpr auto name##BottomUp =                                                                  \
      ForMode<CountForMode(name##Index, kVisitBottomUp)>(name##Index, kVisitBottomUp);             \
  constexpr auto name##Leaf = ForMode<CountForMode(name##Index, kVisitLeaf)>(name##Index, kVisitLeaf)
RULE_LIST(kPlusWords, kPlus);
RULE_LIST(kTimesWords, kTimes);
RULE_LIST(kMinusWords, kMinus);
RULE_LIST(kDivideWords, kDivide);
RULE_LIST(kPowerWords, kPower);
RULE_LIST(kNegateWords, kNegate);
RULE_LIST(kDerivativeWords, kDerivative);
RULE_LIST(kGeneralWords, kGeneral);
#undef RULE_LIST

static_assert(std::size(kPlus) == 12 && std::size(kTimes) == 14 && std::size(kMinus) == 5 &&
                  std::size(kDivide) == 12 && std::size(kPower) == 9 && std::size(kNegate) == 4 &&
                  std::size(kDerivative) == 25 && std::size(kGeneral) == 8,
              "the rule table's lists hold 12, 14, 5, 12, 9, 4, 25 and 8 rules");
static_assert(kPlusWords[0] == 0b1011 && kPlusWords[1] == kPlainNumberSlot0 && kPlusWords[2] == kOptionalPlus,
              "the builder writes a rule as its flags and then its words in order");

static_assert(int32_t{kRulesMinus} == int32_t{kOpMinus} && int32_t{kRulesTimes} == int32_t{kOpTimes} &&
                  int32_t{kRulesNegate} == int32_t{kOpNegate},
              "an operator's list is the operator's number");
constexpr std::span<const uint16_t> kLists[kRuleListCount] = {
    kPlusWords, kMinusWords, kTimesWords, kDivideWords, kPowerWords, kNegateWords, kDerivativeWords, kGeneralWords,
};
constexpr std::span<const RuleIndex> kIndexes[kRuleListCount] = {
    kPlusWordsIndex,  kMinusWordsIndex,  kTimesWordsIndex,      kDivideWordsIndex,
    kPowerWordsIndex, kNegateWordsIndex, kDerivativeWordsIndex, kGeneralWordsIndex,
};
// The rules of each list by the visit of a differentiation run: top-down, bottom-up, a leaf's.
#define MODE_LISTS(suffix)                                                                                   \
  {kPlusWords##suffix, kMinusWords##suffix, kTimesWords##suffix, kDivideWords##suffix, kPowerWords##suffix, \
   kNegateWords##suffix, kDerivativeWords##suffix, kGeneralWords##suffix}
constexpr std::span<const RuleIndex> kTopDown[kRuleListCount] = MODE_LISTS(TopDown);
constexpr std::span<const RuleIndex> kBottomUp[kRuleListCount] = MODE_LISTS(BottomUp);
constexpr std::span<const RuleIndex> kLeaf[kRuleListCount] = MODE_LISTS(Leaf);
#undef MODE_LISTS
static_assert(kGeneralWordsLeaf.size() == 8 && kTimesWordsTopDown.size() == 2 && kDivideWordsBottomUp.size() == 11,
              "a leaf visit takes every general rule, a top-down visit the F and D rules, no visit divide rule 1");

}  // namespace

std::span<const uint16_t> RuleListWords(int32_t list) {
  if (list < 0 || list >= kRuleListCount) return kLists[kRulesGeneral];
  return kLists[list];
}

std::span<const RuleIndex> RuleListRules(int32_t list, uint16_t mode) {
  if (list < 0 || list >= kRuleListCount) list = kRulesGeneral;
  switch (mode) {
    case kVisitTopDown: return kTopDown[list];
    case kVisitBottomUp: return kBottomUp[list];
    case kVisitLeaf: return kLeaf[list];
    default: return kIndexes[list];
  }
}

int32_t RuleListOf(ExprToken root) {
  if ((root & 0xF000) == kExprOperator && (root & kTokenIndexMask) <= kOpNegate) {
    return kRulesPlus + (root & kTokenIndexMask);
  }
  if (root == kExprFunction + kFnDerivative) return kRulesDerivative;
  return kRulesGeneral;
}
