/*
 * Decides from the selection which text, marks, handler and parameter a menu command gets and
 * whether it is enabled. Readable clauses are compiled into one byte table during the build, so a
 * malformed one stops the build. At run time EvalCommandStateProgram walks a program's clauses in
 * order and takes the action of the first whose tests hold, reading the selection summary and
 * asking SelectionRelation and EvalStatePredicate. The compiler's Emit calls, TestSize, TestHolds,
 * the evaluator and CheckStateProgram share the byte layout, so an opcode has to be changed in
 * step in these places.
 */
#include "interact/commands/state_programs.h"

#include <array>
#include <string_view>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/commands/selection_summary.h"
#include "core/model/sketch.h"
#include "interact/commands/engine_commands.h"
#include "interact/commands/selection_state.h"

namespace {

// --- The programs ------------------------------------------------------------------------
//
// Each row's clauses in the order they are tried, separated by ";". A
// clause is its tests, separated by ",", a colon and its action:
//   N<i>=<v>, N<i>>=<v>   count i equals (is at least) v
//   N<a>=N<b>, N<a>=N<b>+<c>   count a equals count b (plus c)
//   N<a>=N<b>+N<c>+...    count a equals the sum of the counts
//   F<f>, !F<f>           flag f is set (clear)
//   P<p>, !P<p>           predicate p answers 1 (0)
//   R=<v>                 the relation of the first two selected objects is v
//   otherwise             no tests
// and the action: t<text item> m<marks> h<handler> p<parameter>, "off" for
// disabled (marks, handler and parameter 0 unless given), or "line style
// <s>" (rows 81 to 83). The compiler below turns them into the clause bytes.

struct ProgramSource {
  // The evaluator takes this number from its argument, not from the entry's row. Within a program
  // the order of clauses matters: with one object selected that counts in both N1 and N14, the
  // first two clauses of row 1 both hold, and the first gives t4 before t5 is tried.
  int32_t number;  // the program's number: its row
  std::string_view clauses;
};

// clang-format off
//   row  clauses                                                   command
constexpr ProgramSource kProgramSources[] = {
    {  0, "N1=1, N5=1: t22 m1 h3 p0; "                        // PointOnObject
           "N5>=2, N1=N5: t23 m1 h3 p0; "
           "otherwise: t21 off"},
    {  1, "N1=1, N14=1: t4 h0 p10; "                          // Midpoint
           "N14>=1, N1=N14: t5 h0 p10; "
           "otherwise: t4 off"},
    {  2, "N1=2, N7=2, P4: t19 h0 p39; "                      // Intersection
           "N1=2, N8>=1, N1=N7+N22+N24, R=1: t19 h2 p0; "
           "N1=2, N8>=1, N1=N7+N22+N24, R=2: t20 h2 p0; "
           "otherwise: t19 off"},
    {  3, "F5: t11 h1 p2; "                                   // Segment
           "N4>=3, N1=N4: t12 h1 p2; "
           "otherwise: t11 off"},
    {  4, "N1=2, N4=1, N7=1: t2 h0 p25; "                     // Parallel
           "N4=1, N7>=1, N1=N7+1: t3 h0 p25; "
           "N4>=1, N7=1, N1=N4+1: t3 h0 p30; "
           "otherwise: t2 off"},
    {  5, "N1=2, N4=1, N7=1: t0 h0 p0; "                      // Perpendicular
           "N4=1, N7>=1, N1=N7+1: t1 h0 p0; "
           "N4>=1, N7=1, N1=N4+1: t1 h0 p5; "
           "otherwise: t0 off"},
    {  6, "N1=3, N4=3, !P3: t10 h0 p35; "                     // AngleBisector
           "otherwise: t10 off"},
    {  7, "F5: t6 h0 p13; "                                   // CircleByCentrePoint
           "otherwise: t6 off"},
    {  8, "N1=2, N4=1, N1=N4+N14+N43, F8: t7 h0 p15; "        // CircleByCentreRadius
           "N1>=2, N4=1, N1=N4+N14+N43, F8: t9 h0 p15; "
           "N4>=1, N14=1, N1=N4+1: t8 h0 p20; "
           "N4>=1, N43=1, N1=N4+1, F8: t8 h0 p20; "
           "otherwise: t7 off"},
    {  9, "N1=N4, N4>=7: t14 h0 p37; "                        // Interior
           "N1=N4, N4>=3: t124 m7 h0 p37; "
           "N22=1, N1=1: t15 h0 p41; "
           "N1=N22, N22>=2: t16 h0 p41; "
           "N24=1, N1=1: t17 m11 h51 p0; "
           "N1=N24, N24>=2: t18 m11 h51 p0; "
           "otherwise: t13 off"},
    { 10, "F14: t24 h4 p0; "                                  // Translate
           "otherwise: t24 off"},
    { 11, "F14: t25 h4 p1; "                                  // Rotate
           "otherwise: t25 off"},
    { 12, "F14: t26 h4 p2; "                                  // Dilate
           "otherwise: t26 off"},
    { 13, "F14: t27 h4 p3; "                                  // Reflect
           "otherwise: t27 off"},
    { 14, "N1=2, N4=2: t34 h5 p3; "                           // Mark
           "N1=2, N14=2: t30 h5 p12; "
           "N4=3, N1=3, P1: t31 h5 p15; "
           "N4=3, N1=3: t33 h5 p6; "
           "N4>=1: t32 h5 p0; "
           "N7>=1: t29 h5 p1; "
           "N46=1, F8: t36 h5 p10; "
           "N43=1, F8: t37 h5 p19; "
           "N44=1, F8: t38 h5 p9; "
           "otherwise: t28 off"},
    { 19, "N1=2, N2=2, N10>=1, P0: t44 h9 p0; "               // Locus
           "N1=3, N2=3, N4>=1, N5>=1, P0: t44 h9 p0; "
           "otherwise: t44 off"},
    { 20, "N1>=1: t46 m1 h10 p0; "                            // Hide
           "otherwise: t45 off"},
    { 26, "F7: t123 h33 p32769; "                             // Animate
           "F6, N1=0: t122 h33 p32768; "
           "F18, !F17: t62 m1 h18 p16384; "
           "otherwise: t61 off"},
    { 27, "!F22: t63 off; "                                   // Trace
           "F23, !F2: t63 h19 p0; "
           "F23, !F1: t63 m9 h19 p0; "
           "F23: t63 m8 h19 p0; "
           "!F2: t64 m1 h19 p0; "
           "!F1: t64 m3 h19 p0; "
           "N2>=1: t64 m2 h19 p0; "
           "otherwise: t63 off"},
    { 28, "!F7, F16: t65 h20 p16387; "                        // IncreaseSpeed
           "!F7, F6, N1=0: t160 h20 p32770; "
           "otherwise: t65 off"},
    { 29, "!F7, F16: t66 h20 p16385; "                        // DecreaseSpeed
           "!F7, F6, N1=0: t161 h20 p32768; "
           "otherwise: t66 off"},
    { 30, "N1>=1: t68 m1 h21 p0; "                            // Delete
           "otherwise: t67 off"},
    { 32, "N14>=1, N1=N14: t70 h0 p44; "                      // Length
           "otherwise: t70 off"},
    { 33, "N1=2, N4=2: t71 h0 p95; "                          // Distance
           "N1=2, N4=1, N7=1: t71 h0 p47; "
           "otherwise: t71 off"},
    { 34, "N1>=1, N1=N15+N25: t72 h0 p51; "                   // Perimeter
           "otherwise: t72 off"},
    { 35, "N1>=1, N1=N22+N16: t73 h0 p54; "                   // Circumference
           "otherwise: t73 off"},
    { 36, "N1=3, N4=3: t74 h0 p57; "                          // Angle
           "otherwise: t74 off"},
    { 37, "N1>=1, N1=N9+N25+N22: t75 h0 p59; "                // Area
           "otherwise: t75 off"},
    { 38, "N23>=1, N1=N23: t76 h0 p62; "                      // ArcAngle
           "N1=3, N22=1, N4=2, P2: t76 h0 p65; "
           "N1=4, N22=1, N4=3, P2: t76 h0 p65; "
           "otherwise: t76 off"},
    { 39, "N23>=1, N1=N23: t77 h0 p69; "                      // ArcLength
           "N1=3, N22=1, N4=2, P2: t77 h0 p72; "
           "N1=4, N22=1, N4=3, P2: t77 h0 p72; "
           "otherwise: t77 off"},
    { 40, "N7>=1, N1=N7: t78 h0 p76; "                        // Slope
           "otherwise: t78 off"},
    { 41, "N1>=1, N1=N22+N16+N23: t79 h0 p79; "               // Radius
           "otherwise: t79 off"},
    { 42, "N1=2, N14=2: t80 h0 p82; "                         // Ratio
           "N1=3, N4=3, P1: t80 h0 p82; "
           "otherwise: t80 off"},
    { 43, "otherwise: t81 h39 p32768"},                       // Calculate
    { 44, "N4>=1, N1=N4, P5: t82 h0 p97; "                    // Coordinates
           "N4>=1, N1=N4: t82 h0 p107; "
           "otherwise: t82 off"},
    { 45, "N1=1, N1=N12+N22: t83 h40 p0; "                    // Equation
           "N1>=2, N1=N12+N22: t84 h40 p0; "
           "otherwise: t83 off"},
    { 47, "F9: t92 h24 p0; "                                  // SelectParents
           "otherwise: t92 off"},
    { 48, "F10: t93 h24 p1; "                                 // SelectChildren
           "otherwise: t93 off"},
    { 49, "N1>=1: t94 h25 p0; "                               // HideShowButton
           "otherwise: t94 off"},
    { 50, "F18: t95 h25 p2; "                                 // AnimateButton
           "otherwise: t95 off"},
    { 51, "N1=N4, N4>=2, P7: t96 h25 p3; "                    // MoveButton
           "otherwise: t96 off"},
    { 53, "N1=N4, N4=1: t146 h25 p4; "                        // ScrollButton
           "otherwise: t146 off"},
    { 54, "N4=1, N1=1: t112 h26 p1; "                         // DefineCoordinates
           "N1=1, N22=1: t113 h26 p8; "
           "N1=1, N1=N14+N43, F8: t114 h26 p2; "
           "N1=2, N4=1, N1=N14+N43+N4, F8: t114 h26 p3; "
           "N1=2, N1=N14+N43, F8: t115 h26 p6; "
           "N1=3, N4=1, N1=N14+N43+N4, F8: t115 h26 p7; "
           "!P11: t97 h26 p0; "
           "otherwise: t97 off"},
    { 55, "N1=1, N1=N33+N4+N34+N22, P12: t98 h5 p20; "        // MarkCoordinates
           "otherwise: t98 off"},
    { 58, "N28=2, N1=2, P5, F8: t106 h0 p101; "               // PlotPoints
           "N28=2, N1=2, F8: t107 h0 p104; "
           "N65=1, N1=1: t196 h63 p16384; "
           "otherwise: t104 h29 p32768"},
    { 59, "N54=1, N1=1: t157 h49 p16384; "                    // PlotNewFunction
           "N54>=2, N1=N54: t158 h49 p16384; "
           "N54=0: t108 h39 p32773; "
           "otherwise: t108 off"},
    { 63, "F5: t116 h1 p67; "                                 // Line
           "N4>=3, N1=N4: t117 h1 p67; "
           "otherwise: t116 off"},
    { 64, "F5: t118 h1 p68; "                                 // Ray
           "N4>=3, N1=N4: t119 h1 p68; "
           "otherwise: t118 off"},
    { 66, "F0, F19: t149 h44 p0; "                            // StopAnimation
           "!F7, F16: t121 h32 p16386; "
           "!F7, F6, N1=0: t162 h32 p32768; "
           "otherwise: t121 off"},
    { 67, "F4, F3, N2>=2: t129 h34 p0; "                      // ShowLabels
           "F4, F3: t130 h34 p0; "
           "F4, N2>=2: t127 h34 p1; "
           "F4: t128 h34 p1; "
           "otherwise: t127 off"},
    { 68, "N4>=1: t32 h5 p0; "                                // MarkCentre
           "otherwise: t32 off"},
    { 69, "N7>=1: t29 h5 p1; "                                // MarkMirror
           "otherwise: t29 off"},
    { 70, "N4>=3: t33 h5 p6; "                                // MarkAngle
           "N44>=1, F8: t38 h5 p9; "
           "otherwise: t33 off"},
    { 71, "N14>=2: t30 h5 p12; "                              // MarkRatio
           "N4=3, N1=3, P1: t31 h5 p15; "
           "N46>=1, F8: t36 h5 p10; "
           "otherwise: t35 off"},
    { 72, "N43>=1, F8: t37 h5 p19; "                          // MarkDistance
           "otherwise: t37 off"},
    { 73, "N4>=2: t34 h5 p3; "                                // MarkVector
           "otherwise: t34 off"},
    { 75, "N1=1: t133 h36 p0; "                               // Properties
           "otherwise: t133 off"},
    { 77, "N4>=1, N1=N4: t131 h0 p84; "                       // Abscissa
           "otherwise: t131 off"},
    { 78, "N4>=1, N1=N4: t132 h0 p89; "                       // Ordinate
           "otherwise: t132 off"},
    { 79, "N1=2, N4=2: t71 h0 p95; "                          // LengthDistance
           "N1=2, N4=1, N7=1: t71 h0 p47; "
           "N14>=1, N1=N14: t70 h0 p44; "
           "N1>=1, N1=N22+N16+N23: t79 h0 p79; "
           "N1=3, N22=1, N4=2, P2: t77 h0 p72; "
           "N1=4, N22=1, N4=3, P2: t77 h0 p72; "
           "otherwise: t136 off"},
    { 80, "N15>=1, N1=N15: t72 h0 p51; "                      // PerimeterMeasure
           "N1>=1, N1=N22+N16: t73 h0 p54; "
           "otherwise: t72 off"},
    { 81, "F0: line style 1; "                                // Dashed
           "otherwise: line style 0"},
    { 84, "F0, F13: t141 m10 h42 p1; "                        // TextStyle
           "F13: t141 m10 h42 p0; "
           "P9: t141 m10 h42 p0; "
           "otherwise: t141 off"},
    { 86, "N1=3, N4=3: t74 h0 p57; "                          // AngleMeasure
           "N1=3, N22=1, N4=2, P2: t76 h0 p65; "
           "N1=4, N22=1, N4=3, P2: t76 h0 p65; "
           "otherwise: t74 off"},
    { 88, "N20>=1, N1=N20: t152 h25 p7; "                     // PresentationButton
           "otherwise: t152 off"},
    { 89, "N28=1, N17=1, F15: t155 h46 p0; "                  // ColourByParameter
           "N28=3, N17=3, F15: t155 h46 p1; "
           "otherwise: t155 off"},
    { 90, "F0, N1>=1: t156 h47 p1; "                          // OtherColour
           "N1>=1: t156 h47 p0; "
           "P9: t156 h47 p1; "
           "otherwise: t156 off"},
    { 91, "F20, P8: t154 h48 p0; "                            // MotionController
           "otherwise: t153 h48 p1"},
    { 92, "otherwise: t159 h39 p32769"},                      // NewFunction
    { 97, "N1>=1: t167 h52 p0; "                              // Cut
           "P10: t167 h52 p0; "
           "otherwise: t167 off"},
    { 98, "N1>=1: t168 h53 p0; "                              // Copy
           "P10: t168 h53 p0; "
           "otherwise: t168 off"},
    {100, "N1>=1: t178 m1 h21 p0; "                           // Clear
           "P10: t179 h21 p0; "
           "otherwise: t179 off"},
    {101, "N22=1, N4=2, N1=3, P2: t170 h0 p115; "             // ArcOnCircle
           "N4=3, N1=3, P2: t170 h0 p119; "
           "otherwise: t170 off"},
    {102, "N4=3, N1=3, !P1: t171 h0 p121; "                   // ArcThroughPoints
           "otherwise: t171 off"},
    {103, "N54=1, N1=1: t172 h50 p16384; "                    // Derivative
           "N54>=2, N1=N54: t173 h50 p16384; "
           "otherwise: t172 off"},
    {104, "F0, N28>=1, N1>=2, P14: t175 h60 p256; "           // Iterate
           "F21: t174 h60 p0; "
           "N52=1, N1=1, P13: t176 h0 p136; "
           "N52>=1, N1=N52, P13: t177 h0 p136; "
           "F0: t175 off; "
           "otherwise: t174 off"},
    {105, "N62=1, F11: t144 h39 p16394; "                     // EditDefinition
           "N64=1, F11: t144 h39 p16394; "
           "N63=1, F11: t144 h39 p16394; "
           "N28=1, N1=1, F11: t142 h39 p16386; "
           "N54=1, N1=1, N57=0: t143 h39 p16387; "
           "N53=1, N1=1, P6: t105 h29 p16385; "
           "otherwise: t184 off"},
    {106, "N1=2, N4=2: t190 h0 p129; "                        // CoordinateDistance
           "otherwise: t190 off"},
    {107, "N7>=1, N1=N7: t191 h0 p132; "                      // CoordinateSlope
           "otherwise: t191 off"},
    {109, "N1>=1, N1=N28+N21+N56: t193 h0 p139; "             // Tabulate
           "otherwise: t193 off"},
    {110, "N66=1, N1=1: t194 h61 p0; "                        // AddTableData
           "otherwise: t194 off"},
    {111, "N66=1, N1=1, P15: t195 h62 p0; "                   // RemoveTableData
           "otherwise: t195 off"},
};
// clang-format on

// Rows that run another row's program: the line styles share one.
constexpr struct {
  // This row must have no program of its own in kProgramSources; CompilePrograms refuses the pair
  // otherwise.
  int32_t number;
  // The row whose span is copied; it must already have one when the pair is reached.
  int32_t sameAs;
} kSharedPrograms[] = {{kRowThin, kRowDashed}, {kRowThick, kRowDashed}};

// --- The compiler ------------------------------------------------------------------------

constexpr size_t kMaxProgramBytes = 4096;
constexpr int32_t kHandlerLimit = kCommandHandlerCount;

// The clauses of the programs lie one after another in bytes, and spans gives the offset and
// length for a program number. A length of 0 means that the number has no program.
struct CompiledPrograms {
  std::array<uint8_t, kMaxProgramBytes> bytes{};
  size_t size = 0;
  std::array<StateProgramSpan, kProgramNumberCount> spans{};
};

/* A malformed program stops the build: throwing is not a constant expression. */
constexpr void Refuse(const char* why) {
  // The test on why leaves a call that does not throw; before C++23 a constexpr function that
  // could never be part of a constant expression was ill-formed.
  if (why) throw why;
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads a decimal number at s[i], advancing i; refuses when there is none.
constexpr int32_t Number(std::string_view s, size_t& i) {
  if (i >= s.size() || !IsDigit(s[i])) Refuse("a number is missing");
  // There is no overflow check, because signed overflow in a constant expression is itself a build
  // error. "39" gives 3, then 3 * 10 + 9 = 39.
  int32_t v = 0;
  while (i < s.size() && IsDigit(s[i])) v = v * 10 + (s[i++] - '0');
  return v;
}

// Reads "<letter><number>" at s[i] (the letter already checked by the caller).
constexpr int32_t Operand(std::string_view s, size_t& i, int32_t limit, const char* why) {
  ++i;
  int32_t v = Number(s, i);
  // limit is the first value refused: with 28 flags, F27 passes and F28 stops the build.
  if (v >= limit) Refuse(why);
  return v;
}

// Writes a program as clauses, each a length byte, the tests and one action. "N1=1, N5=1: t22 m1
// h3 p0" becomes 14 bytes: the length 14, then kOpCounts 2 1 1 5 1 for two pairs, then kOpAction
// 22 1 1 3 0 0 for text, marks, enabled, handler and the two parameter bytes.
class ProgramCompiler {
 public:
  explicit constexpr ProgramCompiler(CompiledPrograms* out) : out_(out) {}

  constexpr void Program(int32_t number, std::string_view text) {
    if (number < 0 || number >= kProgramNumberCount || out_->spans[number].length) Refuse("a program number twice");
    size_t start = out_->size;
    bool last = false;
    while (!text.empty()) {
      size_t end = text.find(';');
      std::string_view clause = Trim(text.substr(0, end));
      // Without a further ";" find gives npos: substr has then taken the whole rest, and the empty
      // view ends the loop.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      last = Clause(clause);
    }
    // last holds the answer for the final clause. Requiring one without tests there means that the
    // evaluator finds an action whatever is selected.
    if (!last) Refuse("a program does not end with a clause without tests");
    out_->spans[number] = {static_cast<uint16_t>(start), static_cast<uint16_t>(out_->size - start)};
  }

 private:
  constexpr void Emit(int32_t byte) {
    // Refuses instead of cutting the value down, so R=256 stops the build and does not turn into
    // R=0.
    if (byte < 0 || byte > 255) Refuse("an operand outside a byte");
    if (out_->size >= kMaxProgramBytes) Refuse("the program table is full");
    out_->bytes[out_->size++] = static_cast<uint8_t>(byte);
  }

  // One clause; answers whether it has no tests.
  constexpr bool Clause(std::string_view clause) {
    size_t colon = clause.find(':');
    if (colon == std::string_view::npos) Refuse("a clause without an action");
    std::string_view tests = Trim(clause.substr(0, colon));
    size_t start = out_->size;
    Emit(0);  // the length, filled in below
    // A pair group must not reach across clauses, or the pair count of the previous clause would
    // grow.
    countGroup_ = 0;
    // A clause with nothing before the colon also writes no tests, but answers false, so a program
    // cannot end with it; the word has to be there.
    bool none = tests == "otherwise";
    while (!none && !tests.empty()) {
      size_t comma = tests.find(',');
      Test(Trim(tests.substr(0, comma)));
      tests = comma == std::string_view::npos ? std::string_view() : tests.substr(comma + 1);
    }
    Action(Trim(clause.substr(colon + 1)));
    size_t length = out_->size - start;
    // The length counts its own byte and has to fit in one byte, as the evaluator adds it to step
    // to the next clause.
    if (length > 255) Refuse("a clause longer than 255 bytes");
    out_->bytes[start] = static_cast<uint8_t>(length);
    return none;
  }

  constexpr void Test(std::string_view t) {
    size_t i = 0;
    bool negated = t.size() > 1 && t[0] == '!';
    if (negated) i = 1;
    if (t.size() < 2) Refuse("an empty test");
    char letter = t[i];
    if (letter == 'F' || letter == 'P') {
      int32_t v = letter == 'F' ? Operand(t, i, kSummaryFlagCount, "a flag beyond F27")
                                : Operand(t, i, kPredicateCount, "a predicate beyond P15");
      if (i != t.size()) Refuse("text after a flag or predicate");
      Emit(letter == 'F' ? (negated ? kOpFlagClear : kOpFlagSet) : (negated ? kOpNotPredicate : kOpPredicate));
      Emit(v);
      // The pairs of a group lie side by side, so once another opcode has been written the next
      // count test must open a new group.
      countGroup_ = 0;
      return;
    }
    if (negated) Refuse("only flags and predicates are negated");
    if (letter == 'R') {
      if (t.size() < 3 || t[1] != '=') Refuse("a relation test is R=<v>");
      i = 2;
      int32_t v = Number(t, i);
      if (i != t.size()) Refuse("text after a relation");
      Emit(kOpRelation);
      Emit(v);
      countGroup_ = 0;
      return;
    }
    if (letter != 'N') Refuse("an unknown test");
    int32_t a = Operand(t, i, kSummaryCountCount, "a count beyond N67");
    // Operand has left i behind the number. For "N14>=1" it is 3, the two characters ">=" move it
    // to 5, and the value read is 1.
    bool atLeast = t.substr(i, 2) == ">=";
    if (!atLeast && t.substr(i, 1) != "=") Refuse("a count test is N<a>=... or N<a>>=...");
    i += atLeast ? 2 : 1;
    if (i < t.size() && t[i] == 'N') {
      if (atLeast) Refuse("N<a>>=N<b> is not a test");
      CountRelation(a, t, i);
      return;
    }
    int32_t v = Number(t, i);
    if (i != t.size()) Refuse("text after a count");
    // Bit 7 of the value byte marks "at least", which leaves 0 to 127 for the value: N5=1 is
    // stored as 5 1 and N5>=2 as 5 130.
    if (v > 127) Refuse("a count value above 127");
    // Count tests that follow each other share one opcode and one pair count: "N1=2, N4=2" becomes
    // kOpCounts 2 1 2 4 2. The group's position is never 0, as the clause's length byte comes
    // before it.
    if (!countGroup_) {
      Emit(kOpCounts);
      countGroup_ = out_->size;
      Emit(0);
    }
    ++out_->bytes[countGroup_];
    Emit(a);
    Emit(atLeast ? v + 128 : v);
  }

  // N<a>=N<b>, N<a>=N<b>+<c> or N<a>=N<b>+N<c>+...
  constexpr void CountRelation(int32_t a, std::string_view t, size_t i) {
    countGroup_ = 0;
    int32_t terms[8] = {};
    int32_t n = 0;
    terms[n++] = Operand(t, i, kSummaryCountCount, "a count beyond N67");
    int32_t plus = 0;
    while (i < t.size()) {
      if (t[i] != '+') Refuse("counts are added with +");
      ++i;
      if (i < t.size() && t[i] == 'N') {
        if (n == 8) Refuse("more than eight counts in a sum");
        terms[n++] = Operand(t, i, kSummaryCountCount, "a count beyond N67");
      } else {
        plus = Number(t, i);
        if (i != t.size()) Refuse("the constant ends the test");
      }
    }
    // A single term, with or without a constant, has a fixed form: N1=N7+1 becomes kOpCountPlus 1
    // 7 1, and N1=N5 the same opcode with 1 5 0. N1=N7+N22+N24 becomes kOpCountSum 1 3 7 22 24,
    // where 3 is the number of terms.
    if (n == 1) {
      Emit(kOpCountPlus);
      Emit(a);
      Emit(terms[0]);
      Emit(plus);
      return;
    }
    if (plus) Refuse("a sum of counts takes no constant");
    Emit(kOpCountSum);
    Emit(a);
    Emit(n);
    for (int32_t k = 0; k < n; ++k) Emit(terms[k]);
  }

  constexpr void Action(std::string_view a) {
    constexpr std::string_view kLineStyle = "line style ";
    // The prefix is looked for first, because the word loop below would refuse "line".
    if (a.substr(0, kLineStyle.size()) == kLineStyle) {
      size_t i = kLineStyle.size();
      int32_t s = Number(a, i);
      if (i != a.size()) Refuse("text after a line-style action");
      Emit(kOpLineStyle);
      Emit(s);
      return;
    }
    // text starts at -1 because 0 is a valid item (row 5 uses t0) and leaving it out must be told
    // apart from that. The other values may be left out: "t21 off" has marks, handler and
    // parameter 0.
    int32_t text = -1, marks = 0, handler = 0, parameter = 0, enabled = 1;
    while (!a.empty()) {
      size_t blank = a.find(' ');
      std::string_view word = a.substr(0, blank);
      a = blank == std::string_view::npos ? std::string_view() : Trim(a.substr(blank + 1));
      size_t i = 0;
      if (word == "off") {
        enabled = 0;
      } else if (word[0] == 't') {
        text = Operand(word, i, kProgramTextItems, "a text beyond string list 1");
      } else if (word[0] == 'm') {
        marks = Operand(word, i, 12, "marks beyond 11");
      } else if (word[0] == 'h') {
        handler = Operand(word, i, kHandlerLimit, "a handler beyond the command table");
      } else if (word[0] == 'p') {
        // The parameter is the one operand wider than a byte and is written as two, high byte
        // first: p32769 becomes 128 and 1.
        parameter = Operand(word, i, 0x10000, "a parameter beyond 16 bits");
      } else {
        Refuse("an unknown word in an action");
      }
      // Operand leaves i at the end of a well-formed word; "off" does not go through Operand, so i
      // is still 0 there.
      if (i != word.size() && word != "off") Refuse("text after an action word");
    }
    if (text < 0) Refuse("an action without a text");
    Emit(kOpAction);
    Emit(text);
    Emit(marks);
    Emit(enabled);
    Emit(handler);
    Emit(parameter >> 8);
    Emit(parameter & 0xFF);
  }

  CompiledPrograms* out_;
  size_t countGroup_ = 0;  // where the pair count of the current count test lies; 0 none
};

consteval CompiledPrograms CompilePrograms() {
  CompiledPrograms out;
  ProgramCompiler compiler(&out);
  for (const ProgramSource& p : kProgramSources) compiler.Program(p.number, p.clauses);
  // The programs come first, because a shared row can only copy a span that exists. The copy
  // points at the same bytes, so the table does not grow.
  for (const auto& shared : kSharedPrograms) {
    if (out.spans[shared.number].length || !out.spans[shared.sameAs].length) Refuse("a shared program");
    out.spans[shared.number] = out.spans[shared.sameAs];
  }
  return out;
}

// Being constexpr, this carries out the compilation and its refusals during the build; at run time
// the table is constant data.
constexpr CompiledPrograms kCompiled = CompilePrograms();
static_assert(kCompiled.size > 0 && kCompiled.size < kMaxProgramBytes);

// --- Running a program -------------------------------------------------------------------

constexpr int32_t kLineStyleFirstText = 138;  // "虚线(&D)", thin, thick
constexpr int32_t kDottedText = 137;          // "点线(&D)": dashed on coordinate systems
constexpr int32_t kMarksChecked = 8;          // 9: checked as mixed
// Joined to the style number in the handler's parameter when the clause's operand is not 0: style
// 1 with operand 1 gives 0x81.
constexpr uint32_t kKeepDefaultBit = 0x80;

/* Rows 81 to 83: which of the three line styles the styled selected objects have. */
int32_t LineStyleAction(int32_t row, int32_t operand, int32_t* text, int32_t* marks, int32_t* handler,
                        uint32_t* parameter) {
  const SelectionSummary& s = CurrentSelectionSummary();
  int32_t own = row - kRowDashed;
  // Rows 81, 82 and 83 give 0, 1 and 2. Another row running this program is treated as the dashed
  // one, which keeps own inside lineStylePresent.
  if (own < 0 || own > 2) own = 0;
  int32_t present = 0;
  // Counts how many styles occur in the selection, not how many objects have them. With thin and
  // thick both there, present is 2, so row 82 gets text 139 and marks 9 (mixed); row 81 gets marks
  // 0 but stays enabled, as present is above 0.
  for (uint32_t word : s.lineStylePresent) present += word != 0;
  *text = kLineStyleFirstText + own;
  // The dotted text replaces the dashed one alone; thin and thick keep theirs.
  if (own == 0 && present > 0 && s.flags[kFlagStyledAreSystems]) *text = kDottedText;
  *marks = s.lineStylePresent[own] ? kMarksChecked + (present > 1 ? 1 : 0) : 0;
  *handler = kHandlerLineStyle;
  *parameter = static_cast<uint32_t>(own) | (operand ? kKeepDefaultBit : 0);
  return present > 0;
}

bool CountsHold(const uint16_t* n, const uint8_t* op) {
  for (int32_t k = 0, pairs = op[1]; k < pairs; ++k) {
    int32_t count = n[op[2 + 2 * k]], value = op[3 + 2 * k];
    // With bit 7 set the rest is a lower bound: 130 fails for a count below 2, while 2 without the
    // bit asks for exactly 2.
    if (value & 0x80 ? count < value - 128 : count != value) return false;
  }
  return true;
}

/* The operands after the opcode: what a test occupies, its opcode included. */
int32_t TestSize(const uint8_t* op) {
  // These sizes must match what the compiler emits, since the evaluator steps by them; a wrong one
  // would make it read operands as opcodes. Two count pairs take 2 + 2 * 2 = 6 bytes, a sum of
  // three counts 3 + 3 = 6.
  switch (op[0]) {
    case kOpCounts: return 2 + 2 * op[1];
    case kOpCountPlus: return 4;
    case kOpFlagSet:
    case kOpFlagClear:
    case kOpRelation:
    case kOpPredicate:
    case kOpNotPredicate:
    case kOpLineStyle: return 2;
    case kOpCountSum: return 3 + op[2];
    case kOpAction: return 7;
    default: return 1;  // an unknown opcode is skipped
  }
}

bool TestHolds(const uint8_t* op, const SelectionSummary& s, int32_t entry) {
  const uint16_t* n = s.counts;
  switch (op[0]) {
    case kOpCounts: return CountsHold(n, op);
    // Both sides are compared as int, so the sum does not wrap at 16 bits.
    case kOpCountPlus: return n[op[1]] == n[op[2]] + op[3];
    case kOpFlagSet: return s.flags[op[1]] != 0;
    case kOpFlagClear: return s.flags[op[1]] == 0;
    // The relation and the predicates are worked out when asked, unlike the counts and flags, so
    // placing them behind the counts in a clause avoids needless geometry.
    case kOpRelation: return SelectionRelation() == op[1];
    case kOpPredicate: return EvalStatePredicate(op[1], entry) == 1;
    case kOpNotPredicate: return EvalStatePredicate(op[1], entry) == 0;
    case kOpCountSum: {
      int32_t sum = 0;
      for (int32_t k = 0; k < op[2]; ++k) sum += n[op[3 + k]];
      return n[op[1]] == sum;
    }
    // An unknown opcode counts as holding, and TestSize steps over its one byte. The two actions
    // do not get here, because the evaluator deals with them first.
    default: return true;
  }
}

}  // namespace

std::span<const uint8_t> StateProgramBytes() { return {kCompiled.bytes.data(), kCompiled.size}; }

StateProgramSpan StateProgramOf(int32_t number) {
  // An unknown number looks the same as one without a program: length 0.
  if (number < 0 || number >= kProgramNumberCount) return {0, 0};
  return kCompiled.spans[static_cast<size_t>(number)];
}

// Walks the bytes as the evaluator does, but checks lengths, operand sizes and index ranges that
// the evaluator takes for granted. Answers the first problem found, or an empty string when there
// is none.
std::string CheckStateProgram(std::span<const uint8_t> program) {
  size_t at = 0;
  // Starts as true so that an empty program is refused too.
  bool lastHadTests = true;
  while (at < program.size()) {
    size_t length = program[at];
    // At least 2, so that a clause holds an opcode besides its length byte and the walk moves on;
    // a length of 0 would stay in place forever.
    if (length < 2 || at + length > program.size()) return "a clause length that does not land on the next clause";
    std::span<const uint8_t> clause = program.subspan(at + 1, length - 1);
    size_t i = 0;
    lastHadTests = clause[0] != kOpAction && clause[0] != kOpLineStyle;
    for (;;) {
      if (i >= clause.size()) return "a clause without an action";
      const uint8_t* op = &clause[i];
      size_t left = clause.size() - i;
      // TestSize reads the pair count from op[1], so that byte has to be there before it is
      // called.
      if (left < 2 && op[0] <= kOpLineStyle) return "an opcode without its operands";
      size_t size = static_cast<size_t>(TestSize(op));
      if (size > left) return "operands running past the clause";
      switch (op[0]) {
        case kOpCounts:
          for (int32_t k = 0; k < op[1]; ++k) {
            if (op[2 + 2 * k] >= kSummaryCountCount) return "a count index of 68 or more";
          }
          break;
        case kOpCountPlus:
          if (op[1] >= kSummaryCountCount || op[2] >= kSummaryCountCount) return "a count index of 68 or more";
          break;
        case kOpCountSum:
          for (int32_t k = 0; k < op[2] + 1; ++k) {
            // Checks op[1], the count compared, and then the terms from op[3] on, leaving out
            // op[2], which is their number. With k = 1 the index is 2 + 1 = 3.
            if (op[k == 0 ? 1 : 2 + k] >= kSummaryCountCount) return "a count index of 68 or more";
          }
          break;
        case kOpFlagSet:
        case kOpFlagClear:
          if (op[1] >= kSummaryFlagCount) return "a flag index of 28 or more";
          break;
        case kOpPredicate:
        case kOpNotPredicate:
          if (op[1] >= kPredicateCount) return "a predicate index of 16 or more";
          break;
        case kOpAction:
          if (op[1] >= kProgramTextItems) return "a text beyond string list 1";
          if (op[4] >= kCommandHandlerCount) return "a handler index of 64 or more";
          break;
        default:
          break;
      }
      i += size;
      if (op[0] == kOpAction || op[0] == kOpLineStyle) {
        // An action has to fill the clause to its end, because the evaluator answers there and
        // would not look at bytes after it.
        if (i != clause.size()) return "bytes after the action";
        break;
      }
    }
    at += length;
  }
  if (lastHadTests) return "the last clause has tests";
  return {};
}

// Answers 1 when the command is enabled and 0 when not; entry gives the row, argument the program.
// Marks, handler and parameter are cleared at once, but text is left as the caller set it if no
// action is reached.
int32_t EvalCommandStateProgram(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                                uint32_t* parameter) {
  *marks = 0;
  *handler = 0;
  *parameter = 0;
  int32_t row = MenuEntryRow(entry);
  const CommandRow* r = GetCommandRow(row);
  StateProgramSpan span = StateProgramOf(argument);
  if (!r || span.length == 0) return 0;
  const SelectionSummary& s = CurrentSelectionSummary();
  const bool noPage = !CurrentPage() || s.flags[kFlagNoPage] != 0;
  // The Motion Controller's row runs its tests without a page too, and its enabled state does not
  // depend on one.
  const bool alwaysRuns = row == kRowMotionController;
  const uint8_t* program = kCompiled.bytes.data() + span.offset;
  // A clause's first byte is its length, so adding it leads to the next clause, both after a
  // failed test and after a skip.
  for (size_t at = 0; at < span.length; at += program[at]) {
    const uint8_t* clause = program + at;
    const uint8_t* end = clause + clause[0];
    const uint8_t* op = clause + 1;
    // Without a page a clause with tests is skipped before its predicates can run, so the clause
    // without tests supplies the text; an action's enabled state is then turned off below.
    if (noPage && !alwaysRuns && op[0] != kOpAction && op[0] != kOpLineStyle) continue;
    while (op < end) {
      // The outputs are filled for a disabled action as well, so the entry still gets its text.
      if (op[0] == kOpAction) {
        *text = op[1];
        *marks = op[2];
        *handler = op[4];
        uint32_t p = static_cast<uint32_t>(op[5]) << 8 | op[6];
        // For rows with this flag the low 14 bits stay and bits 14 and 15 move up to bits 30 and
        // 31: 32769 (0x8001) becomes 0x80000001.
        if (r->flags & kRowMarksFromParameter) p = (p & 0x3FFF) | (p >> 14 & 3) << 30;
        *parameter = p;
        // A recipe whose kind is not built yet cannot run.
        bool enabled = op[3] != 0 && (*handler != kHandlerConstructByRecipe || RecipeCanRun(p));
        return alwaysRuns ? enabled : enabled && !noPage;
      }
      if (op[0] == kOpLineStyle) return LineStyleAction(row, op[1], text, marks, handler, parameter);
      // The first failed test ends the clause, so predicates behind it are not asked. That matters
      // for P0 and P8, which do something besides answering.
      if (!TestHolds(op, s, entry)) break;
      op += TestSize(op);
    }
  }
  // A compiled program ends with a clause without tests, which answers above, so falling out of
  // the loop would take a table that broke that rule.
  return 0;
}
