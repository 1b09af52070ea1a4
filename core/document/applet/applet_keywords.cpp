// The web page export's keyword table, its tests, and the arguments of a
// script line (see core/document/applet/applet_export.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/base/packed_reals.h"
#include "core/document/applet/applet_export.h"
#include "core/document/applet/applet_output.h"
#include "core/document/applet/applet_sources.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "core/services/display_metrics.h"

namespace {

// These short aliases keep the table's columns narrow. A row holding A skips the kind comparison
// in FindAppletKeyword, so only its code and its test decide.
constexpr int16_t A = kAppletAnyKind;
constexpr uint8_t P = kModifiersOfPoints, O = kModifiersOfOthers;

}  // namespace

// clang-format off
//  code kind test value keyword                                       arguments          modifiers
const AppletKeywordRow AppletKeywordTable[kAppletKeywordRows] = {
  {  0,  1, 6,  0, "FixedPoint",                                 { 1},               P},  //  0
  {  0,  1, 0,  0, "Point",                                      { 1},               P},  //  1
  {  1,  A, 0,  0, "Midpoint",                                   { 2},               O},  //  2
  {  2,  A, 0,  0, "Segment",                                    { 3},               O},  //  3
  { 68,  A, 0,  0, "Ray",                                        { 3},               O},  //  4
  { 67,  A, 0,  0, "Line",                                       { 3},               O},  //  5
  {  3,  A, 0,  0, "Circle",                                     { 2},               O},  //  6
  {  4,  A, 0,  0, "Circle by radius",                           { 2},               O},  //  7
  {  5,  A, 0,  0, "Perpendicular",                              { 3},               O},  //  8
  {  6,  A, 0,  0, "Parallel",                                   { 3},               O},  //  9
  {  8,  A, 0,  0, "Polygon",                                    { 2},               O},  // 10
  {  9,  A, 0,  0, "Intersect",                                  { 2},               O},  // 11
  { 10,  A, 0,  0, "Circle interior",                            { 2},               O},  // 12
  { 11,  A, 0,  0, "Intersect1",                                 { 2},               O},  // 13
  { 12,  A, 0,  0, "Intersect2",                                 { 2},               O},  // 14
  { 13,  A, 0,  0, "Intersect1",                                 { 2},               O},  // 15
  { 14,  A, 0,  0, "Intersect2",                                 { 2},               O},  // 16
  { 15,  A, 0,  0, "Point on object",                            { 2, 16},           O},  // 17
  { 38,  A, 0,  0, "Reflection",                                 { 2},               O},  // 18
  { 20,  A, 0,  0, "VectorTranslation",                          { 2},               O},  // 19
  { 33,  A, 0,  0, "Rotation/MeasuredAngle",                     { 2},               O},  // 20
  { 21,  A, 0,  0, "Translation",                                { 2, 9, 9},         O},  // 21
  { 27,  A, 0,  0, "Translation/MarkedAngle/FixedDistance",      { 2, 9},            O},  // 22
  { 30,  A, 0,  0, "Translation/MarkedAngle/MarkedDistance",     { 2},               O},  // 23
  { 28,  A, 0,  0, "Translation/FixedAngle/MarkedDistance",      { 2, 10},           O},  // 24
  { 25,  A, 0,  0, "Translation",                                { 2, 17},           O},  // 25
  { 56,  A, 0,  0, "UnitPoint",                                  { 2, 7},            O},  // 26
  { 58,  A, 0,  0, "SquareUnitPoint",                            { 2},               O},  // 27
  { 62,  A, 3,  0, "HorizontalAxis",                             { 2},               O},  // 28
  { 62,  A, 3,  1, "VerticalAxis",                               { 2},               O},  // 29
  { 65,  A, 0,  0, "CoordSysByAxes",                             { 2},               O},  // 30
  { 59,  A, 0,  0, "RectangularUnitPoint",                       { 2, 7},            O},  // 31
  { 73,  A, 0,  0, "PlotXY",                                     { 4},               O},  // 32
  { 53,  A, 0,  0, "Coordinates",                                { 2, 1, 12},        O},  // 33
  { 31,  A, 0,  0, "Rotation",                                   { 2, 10},           O},  // 34
  { 32,  A, 0,  0, "Rotation/MarkedAngle",                       { 2},               O},  // 35
  { 34,  A, 0,  0, "Dilation",                                   { 2, 7},            O},  // 36
  { 35,  A, 0,  0, "Dilation/SegmentRatio",                      { 2},               O},  // 37
  { 36,  A, 0,  0, "Dilation/3PtRatio",                          { 2},               O},  // 38
  { 37,  A, 0,  0, "Dilation/MarkedRatio",                       { 2},               O},  // 39
  { 40,  A, 0,  0, "Length",                                     { 2, 1, 12},        O},  // 40
  { 45,  A, 0,  0, "Angle",                                      { 2, 1, 12},        O},  // 41
  { 43,  A, 0,  0, "Perimeter",                                  { 2, 1, 12},        O},  // 42
  { 44,  A, 0,  0, "Circumference",                              { 2, 1, 12},        O},  // 43
  { 50,  A, 0,  0, "Radius",                                     { 2, 1, 12},        O},  // 44
  { 46,  A, 0,  0, "Area",                                       { 2, 1, 12},        O},  // 45
  { 49,  A, 0,  0, "Slope",                                      { 2, 1, 12},        O},  // 46
  { 41,  A, 0,  0, "Distance",                                   { 3, 1, 12},        O},  // 47
  { 42,  A, 0,  0, "Distance",                                   { 3, 1, 12},        O},  // 48
  {  0, 11, 5, 54, "Parameter",                                  {13, 1, 12},        O},  // 49
  {  0,  0, 0,  0, "FixedText",                                  { 1, 12},           O},  // 50
  { 52,  A, 0,  0, "Calculate",                                  { 1, 12, 14, 6, 2}, O},  // 51
  { 51,  A, 1,  2, "Ratio/Segments",                             { 2, 1, 12},        O},  // 52
  { 51,  A, 1,  3, "Ratio/Points",                               { 2, 1, 12},        O},  // 53
  { 66,  A, 2,  0, "HideButton",                                 {15, 11, 6, 2},     O},  // 54
  { 66,  A, 2,  1, "ShowButton",                                 {15, 11, 6, 2},     O},  // 55
  { 66,  A, 2,  3, "MoveButton",                                 {15, 8, 11, 6, 3},  O},  // 56
  { 66,  A, 2,  2, "AnimateButton",                              {15, 11, 6, 19},    O},  // 57
  { 39,  A, 0,  0, "Locus",                                      { 5, 18},           O},  // 58
  { 90,  A, 0,  0, "PeggedText",                                 { 2},               O},  // 59
};
// clang-format on
static_assert(std::size(AppletKeywordTable) == kAppletKeywordRows, "60 keyword rows");

namespace {

// clang-format off
// The names of a compiled expression's operators (0x1000 + n) and functions (0x2000 + n).
constexpr const char* kOperatorNames[] = {"+", "-", "*", "/", "^", "!"};
// A token's low twelve bits index this list directly, so the order is part of the expression
// format: 0x2007 is index 7, "@sqrt". Inserting a name in the middle would rename every function
// after it.
constexpr const char* kFunctionNames[] = {"@sin_", "@cos_", "@tan_", "@asin", "@acos", "@atan", "@abs_",
                                          "@sqrt", "@ln__", "@log_", "@sgn_", "@rond", "@trnc"};
// clang-format on
constexpr uint16_t kClassMask = 0xF000, kIndexMask = 0x0FFF;
// The top four bits of a token give its class and the low twelve an index within it. Token 0x3002
// is therefore constant 2. Constants, angles and distances share one constants array, while
// references count the letters from A.
constexpr uint16_t kOperators = 0x1000, kFunctions = 0x2000, kConstant = 0x3000, kAngle = 0x4000,
                   kDistance = 0x5000, kReference = 0x6000;
// One animation entry takes eight 32-bit words in the button's value list. EntryOf reads the first
// two, the flags and the packed speed, but the full width is needed to step to the next target.
constexpr uint32_t kEntryWords = 8;
// The motion sits in bits 28 to 30 of the flags, and the mask drops bit 31. Flags of 0x20000000
// give motion 2, the both-ways value.
constexpr uint32_t kDirectionShift = 28, kDirectionBits = 7;
constexpr int32_t kMotionBothWays = 2, kMotionForward = 0;

// Decides between rows that share a construction code. A test that needs a layer's answer fails
// when that source is not installed, so the object then matches none of the rows relying on it.
bool RowTestHolds(const AppletKeywordRow& row, const SketchObject* object) {
  const AppletSources& sources = AppletSourcesOf();
  switch (row.test) {
    case kTestAlways: return true;
    // Rows with the same code can differ by parent count: code 51 is "Ratio/Segments" with two
    // parents and "Ratio/Points" with three.
    case kTestParentCount: return ListCount(object->parents) == row.value;
    case kTestButtonType: {
      int32_t type = -1, options = 0;
      // The type is compared only after the source has reported success, so the initial -1 or a
      // half-filled answer cannot select a row.
      return sources.buttonTypeAndOptions && sources.buttonTypeAndOptions(object, &type, &options) &&
             type == row.value;
    }
    case kTestAxisFlag: {
      const int32_t flag = sources.axisHorizontal ? sources.axisHorizontal(object) : -1;
      // The source's flag and the row's value run in opposite directions: flag 1 (horizontal)
      // becomes 0 and picks "HorizontalAxis", flag 0 becomes 1 and picks "VerticalAxis". A flag of
      // -1 matches neither row.
      return flag >= 0 && (flag == 0 ? 1 : 0) == row.value;
    }
    case kTestTypeIs: return TypeIsA(object->type, row.value);
    case kTestTypeIsNot: return !TypeIsA(object->type, row.value);
    case kTestNotSelectable: return object->selectable == 0;
    default: return false;
  }
}

/* The line number of an object written already (its number less one). */
int64_t LineOf(const AppletWriter* w, const SketchObject* o) {
  // Handles index the writer's number table, so the limit must be checked before the read. An
  // entry of 5 yields 4. A null object, a handle past the limit or an entry of 0 yields 0, which
  // keeps the argument list filled.
  const uint32_t n = o && o->handle < w->numberLimit ? w->numbers[o->handle] : 0;
  return n > 0 ? int64_t{n} - 1 : 0;
}

/* The next value (8 bytes) of the object's value list; 0 past its end. */
double NextValue(AppletWriter* w, const SketchObject* o) {
  // The list counts 32-bit words while valueAt counts 8-byte values. With valueAt at 3 the value
  // lies in words 6 and 7, so at least 8 words are needed. The cursor moves on even past the end,
  // which keeps later arguments at their own positions.
  const uint32_t words = ListCount(o->values);
  const uint32_t at = 2 * w->valueAt++;
  if (at + 2 > words) return 0;
  double v;
  // The list is only known to be aligned for 32-bit words, so the bytes are copied instead of
  // being read through a double pointer.
  std::memcpy(&v, ListItems(o->values) + at, sizeof v);
  return v;
}

/* The position of an object relative to the visible rectangle's top-left. */
PointD RelativePosition(AppletWriter* w, SketchObject* o) {
  PointD at{};
  // Points use their exact position. Any other object, or a point whose position cannot be had,
  // falls back to the top-left corner of its bounds, which overwrites whatever the failed call
  // left in the result.
  if (!(o->kind == kKindPoint && layers::PointPosition(o, &at))) {
    at = {static_cast<double>(o->bounds.left), static_cast<double>(o->bounds.top)};
    const bool value = o->kind == kKindMeasurement || o->kind == kKindCalculation;
    // Measurements, calculations and captions are placed by their first line, so its height is
    // added to the top edge. The first two also take the text margins; captions do not.
    if (value || o->kind == kKindCaption) {
      const AppletSources& sources = AppletSourcesOf();
      at.y += sources.firstLineHeight ? sources.firstLineHeight(o) : 0;
    }
    if (value) {
      at.x += g_displayMetrics.TextMarginX;
      at.y += g_displayMetrics.TextMarginY;
    }
  }
  // Bounds and point positions share the page's coordinates. With the window's left edge at 100,
  // an object at 130 is written as 30.
  return {at.x - w->page->window.left, at.y - w->page->window.top};
}

// Writes chosen parents in the given order of zero-based indexes. The caller makes sure that the
// parents exist.
void WriteLines(AppletWriter* w, SketchObject* o, std::initializer_list<uint32_t> order) {
  bool first = true;
  for (uint32_t i : order) {
    if (!first) AppletEscaped(w, ",");
    AppletInteger(w, LineOf(w, ObjectAt(o->parents, static_cast<uint16_t>(i))));
    first = false;
  }
}

/* The parents' line numbers: in order, reversed, or from the second wrapping round. */
void WriteParentLines(AppletWriter* w, SketchObject* o, int32_t code) {
  // For three parents the indexes run 0, 1, 2 in plain order, 2, 1, 0 reversed, and 1, 2, 0 from
  // the second. An empty list writes nothing, and the modulo is never reached with n at 0.
  const uint32_t n = ListCount(o->parents);
  for (uint32_t k = 0; k < n; ++k) {
    if (k > 0) AppletEscaped(w, ",");
    uint32_t i = k;
    if (code == kArgParentsReversed) i = n - 1 - k;
    if (code == kArgParentsFromSecond) i = (k + 1) % n;
    AppletInteger(w, LineOf(w, ObjectAt(o->parents, static_cast<uint16_t>(i))));
  }
}

/*
** The object's text: for coordinates from its last ":" on, for values
** (measurements, calculations, parameters) from its last "=" on; a caption's
** text is the user's, whole.
*/
void WriteObjectText(AppletWriter* w, SketchObject* o) {
  AppletText text;
  AppletObjectText(o, &text);
  std::string_view t = text.View();
  const bool coordinates = o->constructionCode == kCodeCoordinatesText || o->constructionCode == kCodePolarCoordinatesText;
  const bool value = o->kind == kKindMeasurement || o->kind == kKindCalculation;
  // The cut keeps the separator itself: "AB = 3.2" becomes "= 3.2". Searching from the end leaves
  // a separator inside the name out of the result. Text without one is written whole.
  const size_t cut = coordinates ? t.rfind(':') : value ? t.rfind('=') : std::string_view::npos;
  if (cut != std::string_view::npos) t.remove_prefix(cut);
  QuoteAppletText(w, t);
}

/* The compiled expression: operators and functions by name, constants "%g " and references as letters. */
void WriteExpression(AppletWriter* w, SketchObject* o) {
  AppletExpression e{};
  AppletEscaped(w, "'");
  const AppletSources& sources = AppletSourcesOf();
  // The quotes stand outside this test, so a missing or failing source still writes an empty
  // quoted string and the argument keeps its place.
  if (sources.expression && sources.expression(o, &e)) {
    for (int32_t i = 0; i < e.tokenCount; ++i) {
      const uint16_t t = e.tokens[i];
      const uint16_t cls = t & kClassMask, index = t & kIndexMask;
      // Names are tried first. A null result means the token is no known operator or function, and
      // it then goes on to the constant and reference cases. A token fitting none of them writes
      // nothing.
      if (const char* name = AppletCalcTokenName(t)) {
        AppletEscaped(w, name);
      } else if (cls == kConstant || cls == kAngle || cls == kDistance) {
        // An index past the constants is written as 0 instead of reading beyond the array. The
        // space that follows separates neighbouring numbers: without it the postfix sequence 2, 3,
        // + would read as "23+".
        AppletReal(w, index < e.constantCount ? e.constants[index] : 0);
        AppletEscaped(w, " ");
      } else if (cls == kReference && index < 26) {
        // Index 0 is A and index 25 is Z, so reference 2 is written as "C". The condition above
        // keeps the letter within that range.
        const char letter[2] = {static_cast<char>('A' + index), 0};
        AppletEscaped(w, letter);
      }
    }
  }
  AppletEscaped(w, "'");
}

/* The animation entry of target i of the button (its value list); defaults when it holds none. */
void EntryOf(const SketchObject* button, uint32_t i, double* speed, uint32_t* flags) {
  *speed = 1;
  *flags = 0;
  // The whole entry must be present before it is read: target 1 needs at least 16 words. A shorter
  // list leaves speed 1 and flags 0 in place.
  if (ListCount(button->values) < kEntryWords * (i + 1)) return;
  const uint32_t* words = ListItems(button->values) + kEntryWords * i;
  *flags = words[0];
  *speed = UnpackReal32(words[1]);
}

/*
** An animate button's four groups: each target and its path; each speed
** (at least 1); each direction bit; each 1 when it moves once along a
** segment-like path (a straight path without the both-ways motion, or a
** circle with the forward motion).
*/
void WriteAnimation(AppletWriter* w, SketchObject* button) {
  // The outer loop runs over groups and the inner one over targets, so every entry is read once
  // per group. Two targets give "t1,p1,t2,p2)(s1,s2)(d1,d2)(m1,m2", where each ")(" closes one
  // group and opens the next.
  const uint32_t n = ListCount(button->parents);
  for (int32_t group = 0; group < 4; ++group) {
    if (group > 0) AppletEscaped(w, ")(");
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) AppletEscaped(w, ",");
      SketchObject* target = ObjectAt(button->parents, static_cast<uint16_t>(i));
      SketchObject* path = target && ListCount(target->parents) > 0 ? ObjectAt(target->parents, 0) : nullptr;
      double speed = 1;
      uint32_t flags = 0;
      EntryOf(button, i, &speed, &flags);
      const int32_t motion = static_cast<int32_t>((flags >> kDirectionShift) & kDirectionBits);
      switch (group) {
        case 0:
          AppletInteger(w, LineOf(w, target));
          AppletEscaped(w, ",");
          AppletInteger(w, LineOf(w, path));
          break;
        // The finite check comes first because rounding a NaN or an infinity to an integer has no
        // defined result. A speed of 2.6 is written as 3, and 0.3 is raised to 1.
        case 1: AppletInteger(w, std::isfinite(speed) ? std::max<int64_t>(1, std::llround(speed)) : 1); break;
        case 2: AppletInteger(w, motion & 1); break;
        default: {
          // The two path kinds accept different motions: a straight path any motion except 2, a
          // circle only motion 0. Motion 1 therefore gives 1 on a segment and 0 on a circle.
          const bool straight = path && path->kind == kKindStraight && motion != kMotionBothWays;
          const bool circle = path && path->kind == kKindCircle && motion == kMotionForward;
          AppletInteger(w, straight || circle ? 1 : 0);
        }
      }
    }
  }
}

}  // namespace

// The first row that passes wins, so the table's order matters: "FixedPoint" must stay ahead of
// "Point", which has the same code and kind. The object must not be null. A null result means that
// no keyword describes it.
const AppletKeywordRow* FindAppletKeyword(const SketchObject* object) {
  for (const AppletKeywordRow& row : AppletKeywordTable) {
    if (row.code != object->constructionCode) continue;
    if (row.kind != kAppletAnyKind && row.kind != object->kind) continue;
    if (RowTestHolds(row, object)) return &row;
  }
  return nullptr;
}

const char* AppletCalcTokenName(uint16_t token) {
  const uint16_t cls = token & kClassMask, index = token & kIndexMask;
  // Indexes beyond the name lists give null instead of reading past them, so callers must check
  // the result before writing it.
  if (cls == kOperators && index < std::size(kOperatorNames)) return kOperatorNames[index];
  if (cls == kFunctions && index < std::size(kFunctionNames)) return kFunctionNames[index];
  return nullptr;
}

// Writes one argument of a row. Value arguments share the cursor writer->valueAt, so a row's codes
// must be handled in the table's order, starting from the object's first value.
void WriteAppletArgument(AppletWriter* writer, SketchObject* object, int32_t code, bool first) {
  // The group change returns before the comma is written. The argument after it has to be passed
  // as first, or a comma would follow the opening parenthesis.
  if (code == kArgNextGroup) {
    AppletEscaped(writer, ")(");
    return;
  }
  if (!first) AppletEscaped(writer, ",");
  const AppletSources& sources = AppletSourcesOf();
  switch (code) {
    case kArgPosition:
    case kArgButtonPosition: {
      const PointD at = RelativePosition(writer, object);
      AppletReal(writer, at.x);
      AppletEscaped(writer, ",");
      AppletReal(writer, at.y);
      break;
    }
    case kArgParents:
    case kArgParentsReversed:
    case kArgParentsFromSecond: WriteParentLines(writer, object, code); break;
    case kArgParentsFirstThirdSecond:
      if (ListCount(object->parents) >= 3) WriteLines(writer, object, {0, 2, 1});
      break;
    case kArgValue: AppletReal(writer, NextValue(writer, object)); break;
    case kArgMoveSpeed: {
      int32_t type = -1, options = -1;
      if (sources.buttonTypeAndOptions) sources.buttonTypeAndOptions(object, &type, &options);
      // Options 0, 1 and 2 become speeds 1, 3 and 5. Anything else gives 0, including the -1 that
      // remains when no source is installed.
      AppletInteger(writer, options >= 0 && options <= 2 ? 2 * options + 1 : 0);
      break;
    }
    case kArgValueSkipTwo:
      AppletReal(writer, NextValue(writer, object));
      // Together with the value just read, the cursor moves three places, so the next value
      // argument starts after the two skipped ones.
      writer->valueAt += 2;
      break;
    case kArgAngleSkipTwo: {
      // The two reads happen from left to right, so the first stored value is the sine-like part
      // and the second the cosine-like one. Stored values 1 and 0 give -1.5708, in radians.
      const double a = NextValue(writer, object), b = NextValue(writer, object);
      AppletReal(writer, -std::atan2(a, b));
      writer->valueAt += 2;
      break;
    }
    case kArgLabel: {
      AppletText label;
      AppletLabelText(object, &label);
      QuoteAppletText(writer, label.View());
      break;
    }
    case kArgText: WriteObjectText(writer, object); break;
    case kArgCurrentValue: {
      double value = 0;
      if (sources.currentValue) sources.currentValue(object, &value);
      AppletReal(writer, value);
      break;
    }
    case kArgExpression: WriteExpression(writer, object); break;
    case kArgPathParameter: {
      const SketchObject* path = ListCount(object->parents) > 0 ? ObjectAt(object->parents, 0) : nullptr;
      // A point on a circle stores a direction as two values, x before y, which is written as a
      // negated angle: 0 and 1 give -1.5708. On other paths a single stored value is the parameter
      // and is written unchanged.
      if (path && path->kind == kKindCircle) {
        const double x = NextValue(writer, object), y = NextValue(writer, object);
        AppletReal(writer, -std::atan2(y, x));
      } else {
        AppletReal(writer, NextValue(writer, object));
      }
      break;
    }
    case kArgPolarVector: {
      // The cursor is placed from the saved start because the needed values are not adjacent: they
      // lie at offsets 0, 1 and 4, and seven values are consumed in all. With 0.6, 0.8 and 10
      // stored there, the result is "8,-6". Changing the read order would swap the two components.
      const uint32_t at = writer->valueAt;
      const double v = NextValue(writer, object), u = NextValue(writer, object);
      writer->valueAt = at + 4;
      const double x = NextValue(writer, object);
      writer->valueAt = at + 7;
      AppletReal(writer, x * u);
      AppletEscaped(writer, ",");
      AppletReal(writer, -x * v);
      break;
    }
    case kArgLocusSamples: AppletInteger(writer, sources.locusSamples ? sources.locusSamples(object) : 0); break;
    case kArgAnimation: WriteAnimation(writer, object); break;
    default: break;
  }
}
