/*
 * Builds the mark-up trees that show an object's name, description or value definition. A template
 * string is chosen for the object and parsed with Callout as the placeholder hook, which expands
 * each placeholder into a subtree, often by composing other objects recursively. A ComposeContext
 * carries the object and the settings of one parse to these call-outs. Two globals are shared: the
 * table given to SetComposerSources, which answers questions about values, variables, axes and
 * rules, and the inline depth, which InlineDepthScope changes and puts back. A finished tree
 * belongs to the caller unless it was appended to a parent.
 */
#include "text/labels/label_composer.h"

#include <cstdio>
#include <cstring>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "text/format/value_format.h"
#include "text/labels/auto_labels.h"
#include "text/labels/object_descriptions.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

// Kept as a pointer, not copied, so the table must outlive its use. The table and the entry needed
// are tested before a call, so names can be composed without them, though placeholders that depend
// on them are then refused.
const ComposerSources* g_sources = nullptr;
// Above zero, names reached through NameOf and ExpandObjects are composed as nested ones, which
// changes how measured ratios are named.
int32_t g_inlineDepth = 0;

// clang-format off
// Name templates; "%" is the composed name.
enum NameTemplate : int32_t {
  kNamePlain = 0, kNameArc = 1, kNameLine = 2, kNameSegment = 3, kNameRay = 4, kNameCircle = 5,
  kNameTriangle = 6, kNamePlotXOfY = 7, kNamePlotXOfYGiven = 8, kNamePlotYOfX = 9, kNamePlotYOfXGiven = 10,
  kNamePlotROfTheta = 11, kNamePlotThetaOfR = 12, kNameTemplateCount = 13,
};
// Indexed by NameTemplate, so both must keep the same order. A bare "%" is the object's own name.
// In "Y2" the letter asks for the y axis and the digit for the second parent; a lone "1" is the
// name of the first parent.
constexpr std::string_view kNameTemplates[kNameTemplateCount] = {
  /*  0 plain                 */ "<%>",
  /*  1 arcs (overbar arc)    */ "<SO5<%>>",
  /*  2 lines (arrows)        */ "<SO4<%>>",
  /*  3 segments (bar)        */ "<SO2<%>>",
  /*  4 rays (arrow)          */ "<SO3<%>>",
  /*  5 circles (sign 256)    */ "<H<!100><%>>",
  /*  6 triangles (sign 258)  */ "<H<!102><%>>",
  /*  7 plot x = f(y)         */ "<H<%'X2'><T'='><%'1'><(<%'Y2'>>>",
  /*  8 ... of a tool's given */ "<H<T'x='><%'1'><(<T'y'>>>",
  /*  9 plot y = f(x)         */ "<H<%'Y2'><T'='><%'1'><(<%'X2'>>>",
  /* 10 ... of a tool's given */ "<H<T'y='><%'1'><(<T'x'>>>",
  /* 11 plot r = f(theta)     */ "<H<T'r='><%'1'><(<!71>>>",
  /* 12 plot theta = f(r)     */ "<H<!71><T'='><%'1'><(<T'r'>>>",
};
// Variable names: x, y, theta, r, and the products and quotients of units.
constexpr std::string_view kVariableTemplates[6] = {
  "<T1xx>", "<T1xy>", "<!71>", "<T1xr>", "<H<T' '><%l><!d7><%a>>", "<H<T' '><S+2</<%a><%l>>>>",
};
// Units: l / a, L, A, a blank and l, a blank and a, the degree sign, pi and A.
constexpr std::string_view kUnitTemplates[7] = {
  "<H<T' '><S+2</<%l><%a>>>>", "<%L>", "<%A>", "<H<T' '><%l>>", "<H<T' '><%a>>", "<!b0>", "<H<!70><%A>>",
};
// The independent and dependent variable of each function form.
constexpr int32_t kFormVariables[4][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
// clang-format on

constexpr int kSeparatorList = 3;
constexpr int kCommaItem = 19;
constexpr int kAndItem = 28;
constexpr int kEllipsisItem = 30;
constexpr int kUnitList = 7;
constexpr int kTemplateList = 13;
constexpr int kCalcList = 14;
constexpr int32_t kMaxListedNames = 6;
constexpr int32_t kMaxOwnNameDepth = 16;
constexpr int32_t kSymbolImplies = 222;
// The same symbol code as the 70 (hexadecimal) in the last unit template.
constexpr int32_t kSymbolPi = 0x70;

constexpr int32_t kTypeValue = 28;
constexpr int32_t kTypeTriangle = 47;
constexpr int32_t kTypeFunction = 54;
constexpr int32_t kTypeFunctionPlot = 55;
constexpr int32_t kTypeDerivative = 57;

// What a template's call-out works for.
struct ComposeContext {
  SketchObject* object;
  int32_t form;
  bool nested;
  // ParseObjectTemplate's.
  bool objectTemplate;
  // Number put in front of the text by "#"; 0 gives an empty node instead.
  int32_t step;
  // Owned by the context until a "$" takes it and clears the field; whoever set it frees what is
  // left after the parse.
  MarkupNode* prepared;
  // Units' exponents ("A", "a", "L", "l").
  bool units;
  int32_t angleExponent;
  int32_t lengthExponent;
};

int32_t Callout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent, const ParseOptions* options);

// The options point to the context instead of copying it, so it must stay alive and in place until
// the parse has ended.
ParseOptions OptionsFor(ComposeContext* context) {
  ParseOptions o = {};
  o.placeholder = Callout;
  o.user = context;
  return o;
}

/* Parses mark-up with the context's call-outs into a new tree (null on failure). */
MarkupNode* ParseWith(std::string_view text, ComposeContext* context, int32_t* result = nullptr) {
  MarkupNode* root = nullptr;
  ParseOptions options = OptionsFor(context);
  // Codes below kParseOutOfMemory count as success. Callers that must pass on the exact reason for
  // a null tree ask for it through result.
  const int32_t r = ParseMarkup(&root, text, &options);
  if (result) *result = r;
  return r < kParseOutOfMemory ? root : nullptr;
}

/* Appends the node (made by the caller) to the row; false (the node freed) when it is null. */
bool Add(MarkupNode* row, MarkupNode* node) {
  // A null node usually comes from a failed allocation in the argument itself, which lets calls be
  // chained with ||. On false the row is unchanged and still the caller's to free.
  if (!node) return false;
  AppendChildNode(row, node);
  return true;
}

// Counts parents from 0, whereas placeholder digits count them from 1. A null object, an index
// past the end and an unlinked parent all give null, so callers need only one test.
SketchObject* ParentOf(const SketchObject* o, uint32_t i) {
  if (!o || i >= ListCount(o->parents)) return nullptr;
  SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
  return p && !IsNotLinked(p) ? p : nullptr;
}

int32_t VariableFormOf(const SketchObject* o) {
  // -1 lies outside the forms 0 to 3: a plot then gets the default template, and VariableName
  // reports the variable as unknown.
  return g_sources && g_sources->variableForm ? g_sources->variableForm(o) : -1;
}

bool IsGiven(const SketchObject* o) { return o->givenIndex != -1; }

// --- Own names ---

/*
** The name of an object made of its label: a row of its source parents'
** own names when several make its derived label (a derivative too, with a
** prime when it has one source), else its label text.
*/
MarkupNode* OwnName(SketchObject* o, int32_t depth) {
  const int32_t origin = o->label.origin;
  uint32_t first = 0, count = 0;
  LabelSourceParents(o, &first, &count);
  const bool derivative = TypeIsA(o->type, kTypeDerivative);
  // The depth bound ends long or circular chains of parents; past it the stored label text is used
  // instead of a row.
  const bool fromParents = ListCount(o->parents) > 0 && (origin == kLabelDerived || origin == kLabelDerivedImage) &&
                           (count > first + 1 || derivative) && depth < kMaxOwnNameDepth;
  // A stored subscript position of 0 is passed as -1, which makes LabelTextToNodes search the text
  // for one.
  if (!fromParents) return LabelTextToNodes(LabelText(o), o->label.subscriptPosition ? o->label.subscriptPosition : -1);
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return nullptr;
  SketchObject* previous = nullptr;
  // count is the end index, not a number of entries: first 1 and count 3 name parents 1 and 2.
  // Only neighbouring repeats are dropped, so A, A, B gives AB but A, B, A keeps three names.
  for (uint32_t i = first; i < count; ++i) {
    SketchObject* p = ParentOf(o, i);
    if (!p || p == previous) continue;
    previous = p;
    // Called for its effect on the parent, whose label origin and text the recursive call reads
    // next.
    GetLabelText(p, kLabelDerived);
    if (!Add(row, OwnName(p, depth + 1))) {
      FreeMarkupNode(row);
      return nullptr;
    }
  }
  // A derivative with a single source f reads f'. If that source is itself a derivative named from
  // its parents, the recursion has already added its prime and this adds another.
  if (derivative && count <= first + 1 && !Add(row, NewTextRun("'"))) {
    FreeMarkupNode(row);
    return nullptr;
  }
  return row;
}

/* The name template of an object and whether it decorates the name. */
int32_t NameTemplateOf(const SketchObject* o, bool* decorated) {
  const int32_t kind = o->kind;
  *decorated = kind == kKindStraight || kind == kKindAxis || kind == kKindCircle || kind == kKindCircleInterior ||
               kind == kKindArc || kind == kKindArcInterior || o->type == kTypeTriangle;
  // The decorated flag depends on the kind and not on the label's origin. A segment with a label
  // of its own therefore gets the plain template here, yet still counts as decorated, and form 0
  // puts no type name before it.
  if (o->label.origin == kLabelDerived) {
    if (kind == kKindStraight) {
      if (TypeIsA(o->type, 14)) return kNameSegment;
      if (TypeIsA(o->type, 12)) return kNameLine;
      if (TypeIsA(o->type, 13)) return kNameRay;
      return kNamePlain;
    }
    if (kind == kKindCircle || kind == kKindCircleInterior) return kNameCircle;
    if (kind == kKindPolygonInterior) return o->type == kTypeTriangle ? kNameTriangle : kNamePlain;
    if (kind == kKindArc || kind == kKindArcInterior) return kNameArc;
    return kNamePlain;
  }
  if (o->label.origin == kLabelDerivedImage && o->type == kTypeFunctionPlot) {
    // The templates for givens spell out the letters, since a tool's given has no axes to ask for
    // names. An unknown form uses one of them too, because it needs nothing but the first parent's
    // name.
    switch (VariableFormOf(o)) {
      case 0: return IsGiven(o) ? kNamePlotYOfXGiven : kNamePlotYOfX;
      case 1: return IsGiven(o) ? kNamePlotXOfYGiven : kNamePlotXOfY;
      case 2: return kNamePlotROfTheta;
      case 3: return kNamePlotThetaOfR;
      default: return kNamePlotYOfXGiven;
    }
  }
  return kNamePlain;
}

// --- Placeholders of names ---

/*
** A list of names: at most six, separated by ", " and the last by " 和 "
** (with useAnd); a seventh becomes ", " and the ellipsis, and the list ends.
*/
MarkupNode* ListOf(int32_t count, bool useAnd, MarkupNode* (*item)(int32_t i, void* data), void* data) {
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    // Reached only with more than six items: the seventh turn adds a separator and the ellipsis in
    // place of a name, and the "and" form is then not used.
    if (i == kMaxListedNames) {
      if (!Add(row, NewTextRun(ListString(kSeparatorList, kCommaItem))) ||
          !Add(row, NewTextRun(ListString(kSeparatorList, kEllipsisItem)))) {
        FreeMarkupNode(row);
        return nullptr;
      }
      break;
    }
    if (i > 0) {
      const bool last = useAnd && (i == count - 1) && count <= kMaxListedNames;
      if (!Add(row, NewTextRun(ListString(kSeparatorList, last ? kAndItem : kCommaItem)))) {
        FreeMarkupNode(row);
        return nullptr;
      }
    }
    // A null item is taken as short memory and gives up the whole list, so item functions must
    // return an empty node for something that is merely absent.
    if (!Add(row, item(i, data))) {
      FreeMarkupNode(row);
      return nullptr;
    }
  }
  return row;
}

struct ListData {
  SketchObject* object;
  int32_t shift;   // first parent listed
  int32_t stride;  // of pairs and maps
  int32_t width;   // entries of a map row
};

MarkupNode* NameOf(SketchObject* o) {
  // A missing parent becomes an empty node, because the lists and pairs built from these names
  // treat null as a failure.
  return o ? ComposeObjectText(o, nullptr, -1, InlineDepth() > 0) : NewMarkupNode(kEmptyNode, nullptr, 0);
}

MarkupNode* ParentName(int32_t i, void* data) {
  const auto* d = static_cast<ListData*>(data);
  return NameOf(ParentOf(d->object, static_cast<uint32_t>(d->shift + i)));
}

/* "first => second" of parents first and first + stride. */
MarkupNode* PairName(int32_t i, void* data) {
  const auto* d = static_cast<ListData*>(data);
  // With stride 0 the pairs are neighbours: parents 0 and 1, then 2 and 3. With stride 3 they lie
  // a row apart: 0 and 3, 1 and 4, 2 and 5.
  const uint32_t a = static_cast<uint32_t>(d->shift + i * (d->stride == 0 ? 2 : 1));
  const uint32_t b = d->stride == 0 ? a + 1 : a + static_cast<uint32_t>(d->stride);
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row || !Add(row, NameOf(ParentOf(d->object, a))) || !Add(row, NewTextRun(" ")) || !Add(row, NewSymbolNode(kSymbolImplies)) ||
      !Add(row, NewTextRun(" ")) || !Add(row, NameOf(ParentOf(d->object, b)))) {
    FreeMarkupNode(row);
    return nullptr;
  }
  return row;
}

/* Map row m of an iteration rule: its images, in square brackets when there are several. */
MarkupNode* MapRowName(int32_t m, void* data) {
  const auto* d = static_cast<ListData*>(data);
  // The first row of parents holds the pre-images, so map m starts m + 1 rows after the shift.
  // With shift 1 and width 2, map 0 starts at parent 3.
  ListData row = {d->object, d->shift + (m + 1) * d->width, 0, 0};
  MarkupNode* list = ListOf(d->width, false, ParentName, &row);
  if (!list || d->width <= 1) return list;
  MarkupNode* bracketed = NewMarkupNode(kRowNode, nullptr, 0);
  if (!bracketed || !Add(bracketed, NewTextRun("[")) || !Add(bracketed, list) || !Add(bracketed, NewTextRun("]"))) {
    FreeMarkupNode(bracketed);
    return nullptr;
  }
  return bracketed;
}

/* "@1" to "@5": the lists of an object's parents, pairs and rule maps. */
int32_t ExpandList(char which, SketchObject* o, MarkupNode* parent, MarkupNode** out) {
  const int32_t n = static_cast<int32_t>(ListCount(o->parents));
  int32_t preImages = 0, maps = 0;
  const bool rule = g_sources && g_sources->ruleCounts && g_sources->ruleCounts(o, &preImages, &maps);
  // A rule by value has one parent ahead of its pre-images, which the "@4" and "@5" lists skip.
  const int32_t shift = o->constructionCode == kCodeIterationRuleByValue ? 1 : 0;
  ListData data = {o, 0, 0, 0};
  switch (which) {
    // Only this list hands over its full count and can end in an ellipsis. The others are capped
    // first, at six pairs, four pre-images or three maps, so a longer list just stops and its last
    // shown item is joined as if it were the end.
    case '1': return EmitPlaceholderNode(ListOf(n, true, ParentName, &data), parent, out);
    case '2': return EmitPlaceholderNode(ListOf(std::min(n / 2, kMaxListedNames), true, PairName, &data), parent, out);
    case '3':
      if (!rule) return kParseSyntaxError;
      data.stride = preImages;
      return EmitPlaceholderNode(ListOf(std::min(preImages, 4), true, PairName, &data), parent, out);
    case '4':
      if (!rule) return kParseSyntaxError;
      data.shift = shift;
      return EmitPlaceholderNode(ListOf(std::min(preImages, 4), true, ParentName, &data), parent, out);
    case '5':
      if (!rule) return kParseSyntaxError;
      data.shift = shift;
      data.width = preImages;
      return EmitPlaceholderNode(ListOf(std::min(maps, 3), true, MapRowName, &data), parent, out);
    default: return kParseSyntaxError;
  }
}

/*
** "TA": the angle of the object's value block (a value and its unit after
** the first four words): its number as a fraction of pi where it is one,
** then the angle word of its unit.
*/
int32_t ExpandAngle(SketchObject* o, MarkupNode* parent, MarkupNode** out) {
  // The value fills words 4 and 5 and the unit is word 6; a list of seven words or fewer is
  // refused before any of them is read.
  if (ListCount(o->values) <= 7) return kParseSyntaxError;
  const uint32_t* items = ListItems(o->values);
  double value = 0;
  // Copied bytewise, since a double inside an array of 32-bit words need not be aligned for a
  // direct read.
  std::memcpy(&value, items + 4, sizeof value);
  const uint32_t unit = items[6];
  if (unit > 2) return kParseSyntaxError;
  char number[64];
  FormatNumberPiFraction(number, sizeof number, value, false);
  const std::string_view text(number);
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  if (!row) return kParseOutOfMemory;
  // The formatted number spells pi as "Pi", which is replaced by the symbol. A text such as
  // "2Pi/3" becomes three nodes: "2", the symbol and "/3"; empty pieces before or after it are
  // left out.
  const size_t pi = text.find("Pi");
  bool ok = true;
  if (pi == std::string_view::npos) {
    ok = Add(row, NewTextRun(text));
  } else {
    if (pi > 0) ok = Add(row, NewTextRun(text.substr(0, pi)));
    ok = ok && Add(row, NewSymbolNode(kSymbolPi));
    if (ok && pi + 2 < text.size()) ok = Add(row, NewTextRun(text.substr(pi + 2)));
  }
  ok = ok && Add(row, NewTextRun(ListString(kUnitList, 12 + static_cast<int>(unit))));
  if (!ok) {
    FreeMarkupNode(row);
    return kParseOutOfMemory;
  }
  return EmitPlaceholderNode(row, parent, out);
}

/* The name of a coordinate system's x (1) or y (2) axis: "x" or "y" for a tool's given. */
MarkupNode* AxisName(SketchObject* o, int32_t axis, bool* unknown) {
  *unknown = false;
  if (IsGiven(o)) return NewTextRun(axis == 1 ? "x" : "y");
  if (o->constructionCode == kCodeCoordinateSystem && g_sources && g_sources->axisDirection) {
    for (uint32_t i = 0; i < 2; ++i) {
      SketchObject* p = ParentOf(o, i);
      if (p && g_sources->axisDirection(p) == axis) return NameOf(p);
    }
  }
  *unknown = true;
  // Null with unknown set means there is no such axis, which the caller reports as a syntax error.
  // Null with unknown clear means that memory ran out.
  return nullptr;
}

/* "d" and "r": a function's or function plot's independent and dependent variable. */
MarkupNode* VariableName(SketchObject* o, bool dependent, bool* unknown) {
  *unknown = false;
  const int32_t form = VariableFormOf(o);
  if ((o->type != kTypeFunction && !TypeIsA(o->type, kTypeFunction) && o->type != kTypeFunctionPlot) || form < 0 ||
      form > 3) {
    *unknown = true;
    return nullptr;
  }
  if (o->type == kTypeFunctionPlot && o->constructionCode == kCodeFunctionPlot && form <= 1) {
    // Plots in rectangular systems use the names of the system's axes.
    const int32_t axis = (form == 0) != dependent ? 1 : 2;  // x = f(y) swaps the axes
    // Without a linked second parent the code goes on to the fixed letters of the form. A system
    // whose axis cannot be found makes the variable unknown instead.
    if (SketchObject* system = ParentOf(o, 1)) return AxisName(system, axis, unknown);
  }
  return FormVariableMarkup(form, dependent);
}

/*
** Digits naming the object (0) and its parents (1-9), each composed in turn
** (so that each gets its label first) and only the last kept, made by the
** leader: its name, its calculation, a variable or an axis.
*/
int32_t ExpandObjects(std::string_view name, ComposeContext* c, MarkupNode* parent, MarkupNode** out) {
  char leader = 0;
  int32_t form = -1;
  size_t i = 0;
  if (!name.empty() && std::strchr("L+XYdr", name[0])) {
    leader = name[0];
    i = 1;
    // "L|b12" gives form 1 and the digits 1 and 2: the first parent is composed and dropped, the
    // second composed and kept. "L" without a form leaves it at -1, the same as no leader.
    if (leader == 'L' && i + 1 < name.size() && name[i] == '|' && name[i + 1] >= 'a' && name[i + 1] <= 'z') {
      form = name[i + 1] - 'a';
      i += 2;
    }
  }
  if (i >= name.size()) return kParseSyntaxError;
  // The digits are checked before the first object is composed, so a malformed name causes no
  // label changes.
  for (size_t k = i; k < name.size(); ++k) {
    if (name[k] < '0' || name[k] > '9') return kParseSyntaxError;
  }
  MarkupNode* made = nullptr;
  for (size_t k = i; k < name.size(); ++k) {
    const int32_t digit = name[k] - '0';
    // Digit 0 is the object itself and digit 1 is parent index 0.
    SketchObject* o = digit == 0 ? c->object : ParentOf(c->object, static_cast<uint32_t>(digit - 1));
    if (!o) {
      FreeMarkupNode(made);
      return kParseSyntaxError;
    }
    FreeMarkupNode(made);
    made = nullptr;
    bool unknown = false;
    switch (leader) {
      case '+':
        made = g_sources && g_sources->calculation ? g_sources->calculation(o, nullptr) : nullptr;
        unknown = !g_sources || !g_sources->calculation;
        break;
      case 'd':
      case 'r': made = VariableName(o, leader == 'r', &unknown); break;
      case 'X':
      case 'Y': made = AxisName(o, leader == 'X' ? 1 : 2, &unknown); break;
      default: made = ComposeObjectText(o, nullptr, form, InlineDepth() > 0); break;
    }
    // Tested before made, since an unknown variable or axis also leaves made null and would
    // otherwise pass for short memory.
    if (unknown) return kParseSyntaxError;
    if (!made) return kParseOutOfMemory;
  }
  return EmitPlaceholderNode(made, parent, out);
}

/* The unit words: "A"/"a" the long and short angle word, "L"/"l" the length word, with a power when it is not 1. */
int32_t ExpandUnitWord(char which, const ComposeContext* c, MarkupNode* parent, MarkupNode** out) {
  const PageUnits units = CurrentPageUnits();
  const bool angle = which == 'A' || which == 'a';
  const bool shortWord = which == 'a' || which == 'l';
  // The word list holds four runs, each indexed by the page's unit: long length words from 9, long
  // angle words from 12, short length words from 15 and short angle words from 18.
  const int item = angle ? (shortWord ? 18 : 12) + units.angleUnit : (shortWord ? 15 : 9) + units.distanceUnit;
  const int32_t exponent = angle ? c->angleExponent : c->lengthExponent;
  MarkupNode* word = NewTextRun(ListString(kUnitList, item));
  if (!word || exponent == 1) return EmitPlaceholderNode(word, parent, out);
  MarkupNode* power = NewMarkupNode(kSuperscriptNode, nullptr, 0);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%i", exponent);
  MarkupNode* exponentRun = power ? NewTextRun(digits) : nullptr;
  if (!exponentRun) {
    FreeMarkupNode(word);
    FreeMarkupNode(power);
    return kParseOutOfMemory;
  }
  // The order of the children matters: the word is the base and the exponent's digits come second.
  AppendChildNode(power, word);
  AppendChildNode(power, exponentRun);
  return EmitPlaceholderNode(power, parent, out);
}

/* ParseObjectTemplate's call-outs; anything else is a name placeholder. */
int32_t TemplateCallout(std::string_view name, ComposeContext* c, MarkupNode* parent, MarkupNode** out,
                        bool* handled) {
  *handled = true;
  SketchObject* o = c->object;
  if (name == "#") {
    if (c->step == 0) return EmitPlaceholderNode(NewMarkupNode(kEmptyNode, nullptr, 0), parent, out);
    char number[24];
    std::snprintf(number, sizeof number, "%i. ", c->step);
    return EmitPlaceholderNode(NewTextRun(number), parent, out);
  }
  if (name == "$") {
    // Ownership passes to the tree being built. The field is cleared, so a second "$" in the same
    // template gets an empty node and the subtree is not used twice.
    MarkupNode* prepared = c->prepared ? c->prepared : NewMarkupNode(kEmptyNode, nullptr, 0);
    c->prepared = nullptr;
    return EmitPlaceholderNode(prepared, parent, out);
  }
  if (!name.empty() && name[0] == '&') {
    int32_t r = 0;
    // "&" alone quotes the object's name; with more text after it, that text is parsed as mark-up
    // and quoted.
    MarkupNode* text = ParseWith(name.size() == 1 ? std::string_view("<%0>") : name.substr(1), c, &r);
    if (!text) return r >= kParseOutOfMemory ? r : kParseOutOfMemory;
    const int item = o && o->label.origin > kLabelAskedShown && o->label.flags != 0 ? 128 : 127;
    // The quoting template gets a copy of the context whose "$" is the text just parsed, so a
    // prepared subtree still held by the outer context stays there for its own "$".
    ComposeContext quoted = *c;
    quoted.prepared = text;
    MarkupNode* made = ParseWith(ListString(kTemplateList, item), &quoted, &r);
    FreeMarkupNode(quoted.prepared);  // not taken when the template has no "$"
    if (!made) return r >= kParseOutOfMemory ? r : kParseSyntaxError;
    return EmitPlaceholderNode(made, parent, out);
  }
  if (name == "*") {
    if (o && o->hidden != kShown) return EmitPlaceholderNode(NewTextRun(ListString(kTemplateList, 112)), parent, out);
    return EmitPlaceholderNode(NewMarkupNode(kEmptyNode, nullptr, 0), parent, out);
  }
  if (name == "=") {
    int32_t r = 0;
    // Parsed with the same context, so a "$" inside this template uses up the outer prepared
    // subtree.
    MarkupNode* made = ParseWith(ListString(kTemplateList, 106), c, &r);
    if (!made) return r;
    return EmitPlaceholderNode(made, parent, out);
  }
  if (name.size() >= 2 && name[0] == '^') {
    // The plain text of a description code: the object (A) or a parent (B..), with a type name in capitals.
    const char code = name[1];
    int32_t form = 0;
    // "^A|c" asks for code A in form 2; without the bar and letter the form is 0. The result goes
    // in as plain text, cut to the buffer, and is empty when there is no object.
    if (name.size() == 4 && name[2] == '|') form = name[3] - 'a';
    char text[1024] = "";
    if (o) ExpandDescriptionTemplate(code, form, {o, 0}, text, sizeof text);
    return EmitPlaceholderNode(NewTextRun(text), parent, out);
  }
  *handled = false;
  return kParseOk;
}

int32_t Callout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent, const ParseOptions* options) {
  auto* c = static_cast<ComposeContext*>(options->user);
  const std::string_view text(name, static_cast<size_t>(length));
  // Tried first, and only in a units parse, because "L" elsewhere is a leader that ExpandObjects
  // reads.
  if (c->units && length == 1 && std::strchr("AaLl", name[0])) return ExpandUnitWord(name[0], c, parent, out);
  if (length == 0) {
    // The composed name of the object itself.
    MarkupNode* own = c->object ? OwnName(c->object, 0) : NewMarkupNode(kEmptyNode, nullptr, 0);
    return EmitPlaceholderNode(own, parent, out);
  }
  if (c->objectTemplate) {
    bool handled = false;
    const int32_t r = TemplateCallout(text, c, parent, out, &handled);
    // Template call-outs go before names; whatever TemplateCallout does not know goes on to
    // ExpandNamePlaceholder, so both sorts can be mixed in one template.
    if (handled) return r;
  }
  return ExpandNamePlaceholder(out, name, length, parent, options);
}

}  // namespace

void SetComposerSources(const ComposerSources* sources) { g_sources = sources; }
const ComposerSources* GetComposerSources() { return g_sources; }

int32_t InlineDepth() { return g_inlineDepth; }

// With set, delta is the new depth itself; otherwise it is added. The old value is put back on
// destruction, so scopes must end in the reverse order of their start.
InlineDepthScope::InlineDepthScope(int32_t delta, bool set) : saved_(g_inlineDepth) {
  g_inlineDepth = set ? delta : g_inlineDepth + delta;
}
InlineDepthScope::~InlineDepthScope() { g_inlineDepth = saved_; }

MarkupNode* LabelTextToNodes(std::string_view text, int32_t subscript) {
  if (subscript < 0) subscript = FindLabelSubscript(text);
  // Position 0 would leave no base, and a position too near the end leaves no room for the two
  // enclosing characters; both give a plain run.
  if (subscript <= 0 || static_cast<size_t>(subscript) + 2 > text.size()) return NewTextRun(text);
  MarkupNode* node = NewMarkupNode(kSubscriptNode, nullptr, 0);
  MarkupNode* base = node ? NewTextRun(text.substr(0, static_cast<size_t>(subscript))) : nullptr;
  // The character at the subscript position and the last one are dropped. "P[12]" with position 1
  // gives the base "P" and the script "12".
  MarkupNode* script = base ? NewTextRun(text.substr(static_cast<size_t>(subscript) + 1,
                                              text.size() - static_cast<size_t>(subscript) - 2))
                            : nullptr;
  if (!script) {
    FreeMarkupNode(base);
    FreeMarkupNode(node);
    return nullptr;
  }
  AppendChildNode(node, base);
  AppendChildNode(node, script);
  return node;
}

MarkupNode* ComposeObjectText(SketchObject* object, MarkupNode* parent, int32_t form, bool nested) {
  if (!object) return nullptr;
  MarkupNode* tree = nullptr;
  // A value with name style 0 takes its name from the source table. A nested measured ratio is the
  // exception and goes by its label like other objects.
  const bool automatic = TypeIsA(object->type, kTypeValue) && g_sources && g_sources->valueNameStyle &&
                         g_sources->valueName && g_sources->valueNameStyle(object) == 0;
  if (automatic && !(nested && object->constructionCode == kCodeMeasureRatio)) {
    InlineDepthScope depth(nested ? 1 : 0);
    tree = g_sources->valueName(object, nullptr);
  } else {
    // Must come before the template is chosen, since NameTemplateOf and OwnName both read the
    // label's origin.
    GetLabelText(object, kLabelDerived);
    bool decorated = false;
    const int32_t index = NameTemplateOf(object, &decorated);
    ComposeContext context = {};
    context.object = object;
    context.form = form;
    context.nested = nested;
    tree = ParseWith(kNameTemplates[index], &context);
    // A negative form adds no type name, 0 adds it only to names without decoration, and a
    // positive form always does.
    if (tree && (form > 0 || (form == 0 && !decorated))) {
      char name[256] = "";
      TypeName(EffectiveObjectType(object), false, form, name, sizeof name);
      MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
      MarkupNode* prefix = row ? NewTextRun(name) : nullptr;
      MarkupNode* blank = prefix ? NewTextRun(" ") : nullptr;
      // Each allocation depends on the one before, so a null blank covers failure of any of the
      // three.
      if (!blank) {
        FreeMarkupNode(row);
        FreeMarkupNode(prefix);
        FreeMarkupNode(tree);
        return nullptr;
      }
      AppendChildNode(row, prefix);
      AppendChildNode(row, blank);
      AppendChildNode(row, tree);
      tree = row;
    }
    if (tree) tree = NormalizeMarkup(tree, nullptr);
  }
  // Once appended, the tree belongs to parent and the returned pointer is only for looking at;
  // without a parent the caller must free it.
  if (tree && parent) AppendChildNode(parent, tree);
  return tree;
}

int32_t ExpandNamePlaceholder(MarkupNode** out, const char* text, int32_t length, MarkupNode* parent,
                              const ParseOptions* options) {
  auto* c = static_cast<ComposeContext*>(options->user);
  const std::string_view name(text, static_cast<size_t>(length));
  // Contexts made for units and form variables have no object, so a name placeholder inside them
  // is a syntax error.
  if (!c || !c->object) return kParseSyntaxError;
  // After "R" comes mark-up instead of a name: it is parsed with the same context and normalized
  // before it goes into the tree.
  if (name.size() > 3 && name[0] == 'R') {
    int32_t r = 0;
    MarkupNode* tree = ParseWith(name.substr(1), c, &r);
    if (!tree) return r;
    return EmitPlaceholderNode(NormalizeMarkup(tree, nullptr), parent, out);
  }
  if (name.size() == 2 && name[0] == '@') return ExpandList(name[1], c->object, parent, out);
  if (name == "TA") return ExpandAngle(c->object, parent, out);
  return ExpandObjects(name, c, parent, out);
}

int32_t ExpandObjectPlaceholder(SketchObject* object, MarkupNode** out, const char* text, int32_t length,
                                MarkupNode* parent) {
  ComposeContext context = {};
  context.object = object;
  context.form = -1;
  const ParseOptions options = OptionsFor(&context);
  return ExpandNamePlaceholder(out, text, length, parent, &options);
}

MarkupNode* FormVariableMarkup(int32_t form, bool dependent) {
  if (form < 0 || form > 3) return nullptr;
  ComposeContext context = {};
  // Form 2 has the independent variable at index 2, theta, and the dependent one at index 3, r.
  return ParseWith(kVariableTemplates[kFormVariables[form][dependent ? 1 : 0]], &context);
}

bool UnitsToMarkup(int32_t angleExponent, int32_t lengthExponent, MarkupNode* parent, bool withPi) {
  const int32_t a = angleExponent, l = lengthExponent;
  std::string_view pattern;
  ComposeContext context = {};
  context.units = true;
  context.angleExponent = a;
  context.lengthExponent = l;
  if (l == 0 && a == 0) {
    MarkupNode* empty = NewMarkupNode(kEmptyNode, parent, 0);
    return empty != nullptr;
  }
  // Only an angle to the first power can become the degree sign, or pi with the long word when
  // radians are asked for with pi.
  if (l == 0 && a == 1) {
    pattern = CurrentPageUnits().angleUnit != kAngleRadians ? kUnitTemplates[5]
              : withPi                                      ? kUnitTemplates[6]
                                                            : kUnitTemplates[2];
  } else if (l == 0) {
    pattern = kUnitTemplates[4];
  } else if (a == 0) {
    pattern = l == 1 ? kUnitTemplates[1] : kUnitTemplates[3];
  } else if ((a > 0) == (l > 0)) {
    // Exponents of the same sign make a product. Two negative ones stay negative and show as
    // powers such as -1.
    pattern = kVariableTemplates[4];
  } else if (l < 0) {
    // The fraction bar already shows the sign, so the exponent below it is made positive: angle 1
    // and length -2 give the angle word over the length word squared.
    context.lengthExponent = -l;
    pattern = kVariableTemplates[5];
  } else {
    context.angleExponent = -a;
    pattern = kUnitTemplates[0];
  }
  MarkupNode* tree = ParseWith(pattern, &context);
  if (!tree) return false;
  if (parent) AppendChildNode(parent, tree);
  return true;
}

MarkupNode* ParseObjectTemplate(int32_t step, SketchObject* object, std::string_view pattern, MarkupNode* prepared) {
  // The depth is set to 1, not raised, so names inside a template are composed as nested ones
  // however deep the caller was.
  InlineDepthScope depth(1, true);
  ComposeContext context = {};
  context.object = object;
  context.form = -1;
  context.objectTemplate = true;
  context.step = step;
  context.prepared = prepared;
  MarkupNode* tree = ParseWith(pattern, &context);
  // The prepared subtree is consumed in every case, also when parsing fails, so the caller must
  // not use or free it afterwards.
  FreeMarkupNode(context.prepared);  // a prepared subtree the template did not take
  return tree;
}

MarkupNode* DescriptionText(int32_t step, SketchObject* object) {
  return ParseObjectTemplate(step, object, ListString(kTemplateList, DescriptionTemplateIndex(object, true)));
}

MarkupNode* ValueDefinitionText(SketchObject* object) {
  // Functions get their definition from a calculation template; other objects are shown by their
  // composed name alone.
  if (TypeIsA(object->type, kTypeFunction) || object->type == kTypeFunction) {
    return ParseObjectTemplate(0, object, ListString(kCalcList, 55));
  }
  return ParseObjectTemplate(0, object, "<%0>");
}

