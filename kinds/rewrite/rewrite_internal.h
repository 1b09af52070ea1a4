// The inside of the symbolic rewriting: the rule words, the state of one
// rule attempt, and the functions the matcher, the replacement builder and
// the walk share. Only kinds/rewrite/ includes it.
//
// A rule list belongs to one root token (plus, times, minus, divide, power,
// unary minus, D) or serves every other root and the leaves. A rule is a
// flags word, its pattern words, kEndPattern, its replacement words and
// kEndRule; a flags word followed directly by kEndRule ends the list.
// Flags: bit 0 the rule takes part in differentiation runs, bit 1 unused by
// the walk, bit 2 it may apply when a node is first visited (top-down),
// bit 3 after its operands (bottom-up). A rule applies in a visit when every
// bit of the visit's mode is set in its flags.
#pragma once

#include <cstdint>
#include <span>

#include "kinds/rewrite/rewrite.h"

// Visit modes.
inline constexpr uint16_t kVisitTopDown = 1 | 4;
inline constexpr uint16_t kVisitBottomUp = 1 | 8;
inline constexpr uint16_t kVisitLeaf = 1;

// The special words. Below 0x8000 a pattern word must equal the token (the
// variable 0x3000 only in function mode) and consumes it; a replacement
// word below 0x8000 is copied.
enum RuleWord : uint16_t {
  // Patterns (each works backwards from the current position).
  kCaptureSlot0 = 0x8000,     // 0x8000-0x8002: capture the subtree into operand slot 0-2, skip it
  kSameAsSlot0 = 0x8003,      // 0x8003-0x8005: the subtree equals slot 0-2; replacements: copy slot 0-2
  kNumberSlot0 = 0x8009,      // 0x8009-0x800B: a number into number slot 0-2
  kPlainNumberSlot0 = 0x800C, // 0x800C-0x800E: the same but not pi or e; replacements: push slot 0-2
  kSumOfSlots = 0x800F,       // replacement: slot 0 + slot 1
  kProductOfSlots = 0x8010,   // slot 0 x slot 1
  kDifferenceOfSlots = 0x8011,  // slot 1 - slot 0
  kQuotientOfSlots = 0x8012,  // slot 1 / slot 0
  kPowerOfSlots = 0x8013,     // slot 1 ^ slot 0
  kSkipSubtree = 0x8014,
  kMinusOne = 0x8015,         // replacement: -1
  kNumberZero = 0x8016,       // 0x8016-0x801A: the number 0, 1, 2, 10, e (both sides)
  kNumberOne = 0x8017,
  kNumberTwo = 0x8018,
  kNumberTen = 0x8019,
  kNumberE = 0x801A,
  kSlot0PlusOne = 0x801C,     // replacement: slot 0 + 1
  kNegatedSlot0 = 0x801D,     // replacement: -slot 0
  kNegativeSlot0 = 0x801E,    // a negative number into number slot 0
  kTestSmallWhole = 0x8020,   // test: number slot 0 whole, above 1, below 15
  kTestWhole = 0x8021,        // test: the token is a whole number of at most 9999999 in size
  kTestNotEvenPower = 0x8022, // test: the token is neither an even whole number nor a divide
  kTestNotPlus = 0x8023,
  kTestInert = 0x8024,        // test: not the number 0, and no rule of its own list matches at it
  kTestNotTimes = 0x8025,
  kTestValue = 0x8026,        // test: a value reference
  kOptionalPlus = 0x8027,
  kOptionalTimes = 0x8028,
  kCallWord = 0x8029,         // a call: consumed with its argument, both remembered
  kExpandCall = 0x802A,       // replacement: the called function's definition
  kIfSummandsSwap = 0x802B,
  kIfFactorsSwap = 0x802C,
  kIfCommonFactor = 0x802D,
  kIfCommonDivisor = 0x802F,  // number slots 0 and 1 divided by their greatest common divisor
  kIfWholeReciprocal = 0x8030,  // number slot 0 becomes its reciprocal, which must be whole
  kFactorTerm0 = 0x8031,      // 0x8031-0x8032: the factor at the position into term record 0-1
  kSummandTerm0 = 0x8033,     // 0x8033-0x8034: the summand at the position into term record 0-1
  kWriteOptional = 0x8035,    // replacement: the remembered optional operator
  kExpandBinomial = 0x8036,
  kCancelFactor = 0x8037,
  kDistanceConstant = 0x8038,
  kAngleConstant = 0x8039,
  kEndRule = 0x803A,
  kEndPattern = 0x803B,
};

// The rule lists: one per root token class, and the general list.
// The operator lists follow the operators' order (0 plus ... 5 unary minus).
enum RuleListId : int32_t {
  kRulesPlus = 0,
  kRulesMinus,
  kRulesTimes,
  kRulesDivide,
  kRulesPower,
  kRulesNegate,
  kRulesDerivative,
  kRulesGeneral,
  kRuleListCount,
};

/* The words of a list (flags, pattern, 0x803B, replacement, 0x803A; ... ; flags 0x803A). */
std::span<const uint16_t> RuleListWords(int32_t list);

// Where a rule's parts lie in its list's words (worked out when the table is built).
struct RuleIndex {
  uint16_t flags;
  uint16_t pattern;      // the first pattern word
  uint16_t patternEnd;   // the 0x803B after the pattern
  uint16_t replacement;  // the first replacement word
};

/* The rules of a list, in order: those that apply in a visit of the mode (every rule for another mode). */
std::span<const RuleIndex> RuleListRules(int32_t list, uint16_t mode);

/* The list of a root token: its own, or the general one (also for leaves). */
int32_t RuleListOf(ExprToken root);

// A run of tokens in the buffer.
struct TokenRun {
  int32_t start;
  int32_t length;
};

// What the term words record about a summand or a factor.
struct TermRecord {
  TokenRun whole;         // the summand or factor
  double degree;          // a summand's degree in x
  int32_t quotient;       // the summand is a quotient
  TokenRun numerator;     // of a quotient summand
  TokenRun denominator;
  int32_t baseClass;      // a factor's base class (0 compound ... 8 other number)
  TokenRun base;          // a factor's base (the factor itself when it is no power)
  TokenRun exponent;      // its exponent (length 0: 1)
  int32_t exponentIsNumber;
  double exponentValue;
};

// The state of one rule attempt, and what the replacement reads of it.
struct MatchState {
  TokenRun slots[3];
  double numbers[3];
  TermRecord terms[2];
  ExprToken optional;     // the optional operator met, or 0
  int32_t callParent;     // a call: the index of the called function in the parents list
  TokenRun callArgument;
  TokenRun commonNumerator;    // the factors the common-factor test found
  TokenRun commonDenominator;
};

// The walk's state for one ApplyRewriteRules call.
struct RewriteRun {
  RewriteBuffer* buffer;
  HandleList* parents;
  ProgressRecord* progress;
  int32_t status;          // RewriteStatus
  uint16_t mode;           // the visit's mode
  int32_t inertDepth;      // nesting of the inert test
  uint32_t visits;         // for the progress poll
  uint32_t lastPollTick;
  // The replacement's scratch: the captured slots copied aside, then the written tokens.
  ExprToken* scratch;
  int32_t scratchCount;
  int32_t scratchCapacity;
  // The subtree starts the matcher found, by position, while the buffer is as it was (generation).
  int32_t* starts;
  uint32_t* startGenerations;
  int32_t startCapacity;
  uint32_t generation;
};

/* RewriteSubtreeStart through the run's cache (a pattern asks the same node many times). */
int32_t CachedSubtreeStart(RewriteRun* run, int32_t last);

/*
** Matches the node at *position against its list: the replacement words of
** the first rule that matches in the run's mode, and *position moved to the
** first token of the matched run; null when none matches. A malformed
** buffer sets the run's status to 2.
*/
const uint16_t* RewriteExpression(RewriteRun* run, int32_t* position, MatchState* state);

/*
** Writes the replacement over the matched run [first, root]: false when the
** status was set (pool full, out of memory, a damaged callee). *root is the
** new position of the node.
*/
bool BuildReplacement(RewriteRun* run, const uint16_t* words, int32_t first, int32_t* root, const MatchState& state);

// Shared helpers of the matcher and the builder.
bool IsNumberToken(const RewriteBuffer& b, ExprToken t);            // class 0x3000, not the variable
double NumberOf(const RewriteBuffer& b, ExprToken t);
bool IsConstantToken(const RewriteBuffer& b, ExprToken t);          // classes 0x3000-0x5000, not the variable
int32_t CompareSubtrees(const ExprToken* tokens, TokenRun a, TokenRun b);  // < 0: a comes first
bool SameSubtree(const ExprToken* tokens, TokenRun a, TokenRun b);

/* The factors of a product chain, left to right (at most room of them); the count, or -1 past room. */
int32_t ProductFactors(const RewriteBuffer& b, TokenRun run, TokenRun* factors, int32_t room);

/* Splits a factor into base and exponent (exponent length 0: the factor is no power). */
void FactorParts(const RewriteBuffer& b, TokenRun factor, TokenRun* base, TokenRun* exponent);

/*
** FindOrAddConstant for a buffer while a replacement is written: collecting
** unused constants renumbers the extra tokens too (and keeps what they use).
*/
int32_t FindOrAddConstantKeeping(RewriteBuffer* buffer, double value, ExprToken* extra, int32_t extraCount);

/* The evaluator's power: a negative base with an exponent that is not whole gives NaN unless an odd root fits. */
double RewritePower(double base, double exponent);
