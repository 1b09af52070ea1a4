// Calculations as mathematics: the postfix list walked from its last token,
// each operator rendered over the operands that end before it.
#include "kinds/values/calculation_markup.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch_object.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "text/format/value_format.h"
#include "text/labels/label_composer.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

// Items of the string list kCalcList. Indexed items are a base plus a code: function n uses 13 + n
// and form f uses 47 + f, so the list's order has to follow those codes.
constexpr int kCalcList = 14;
constexpr int kOperatorItem = 29;      // "+-*/^-"
constexpr int kFunctionMarkupItem = 13; // + n: the mark-up name of built-in function n
constexpr int kSqrtItem = 7;
constexpr int kEqualsItem = 47;        // + form: "(x) = " and the like
constexpr int kSeparatorList = 3;
constexpr int kEllipsisItem = 30;
constexpr int32_t kSymbolTimes = 215;
constexpr int32_t kSymbolPi = 112;
constexpr int32_t kRowsAsText = 3;     // from this inline depth on powers and roots are text
// Rendering recurses once per nested operand. A long chain such as a+b+c+... nests down its left
// side, so the limit bounds the stack for long expressions as well as deeply bracketed ones.
constexpr int32_t kMaxRenderDepth = 200;
// NumberText compares with these by exact equality, alongside kCalcPi and kCalcE. A constant that
// is merely close, such as 3.14, is still shown as digits.
constexpr double kFullPi = 3.14159265358979311600;
constexpr double kFullE = 2.71828182845904509080;

// Automatic names of these rows stand as they are between operators.
constexpr int32_t kPlainNameRows[] = {kCodeMeasureLength, kCodeMeasureDistance, kCodeMeasureAngle,
                                      kCodeMeasureArcAngle, kCodeMeasureRatio};

// State shared by one walk. The expression and the parent list are borrowed, and value and call
// tokens index into that list.
struct Renderer {
  const CompiledExpression* c;
  HandleList parents;
  int32_t form;
  int32_t nesting;  // recursion depth; a deeper expression is cut short with an ellipsis
};

// Only results from kParseOutOfMemory upward give null; with a lower result the tree the parser
// produced is used. The caller owns it.
MarkupNode* Parsed(std::string_view text) {
  MarkupNode* tree = nullptr;
  const int32_t r = ParseMarkup(&tree, text, nullptr);
  if (r >= kParseOutOfMemory) return nullptr;
  return tree;
}

/* A node of the kind holding the children in order; frees them all when memory is short. */
MarkupNode* Holding(int32_t kind, std::initializer_list<MarkupNode*> children) {
  MarkupNode* node = NewMarkupNode(kind, nullptr, 0);
  bool ok = node != nullptr;
  // A null child counts as failure. This lets callers nest Render calls without checking them: one
  // operand that fails makes the whole tree null, and the finished siblings are freed here.
  // Children belong to this function in either case.
  for (MarkupNode* child : children) ok = ok && child != nullptr;
  if (!ok) {
    FreeMarkupNode(node);
    for (MarkupNode* child : children) FreeMarkupNode(child);
    return nullptr;
  }
  for (MarkupNode* child : children) AppendChildNode(node, child);
  return node;
}

/* Brackets around the node: a ParenNode at depth 0, the texts "(" and ")" from depth 1. */
MarkupNode* Bracketed(MarkupNode* node) {
  if (!node) return nullptr;
  if (InlineDepth() == 0) return Holding(kParenNode, {node});
  return Holding(kRowNode, {NewTextRun("("), node, NewTextRun(")")});
}

// The operator code is the character's position in the string, so code 1 gives "-". A code past
// the end gives empty text.
std::string_view OperatorText(int32_t op) {
  const std::string_view s = ListString(kCalcList, kOperatorItem);
  return op >= 0 && static_cast<size_t>(op) < s.size() ? s.substr(static_cast<size_t>(op), 1) : std::string_view{};
}

/* The text of a number's run ("e" for e); false for pi, which is a symbol. */
bool NumberText(double v, char* text, size_t size) {
  if (v == kCalcPi || v == kFullPi) return false;
  if (v == kCalcE || v == kFullE) {
    std::snprintf(text, size, "e");
    return true;
  }
  FormatValuePlain(text, size, v, -1, kValuePlain);
  return true;
}

MarkupNode* Number(double v) {
  char text[64];
  if (!NumberText(v, text, sizeof text)) return NewSymbolNode(kSymbolPi);
  return NewTextRun(text);
}

/* A constant of the class in the units it is shown in. */
double ShownConstant(int32_t cls, double v) {
  // Angles and distances are converted to the sketch's units; plain constants pass through
  // unchanged.
  return cls == kExprAngle ? AngleInSketchUnits(v, true) : cls == kExprDistance ? DistanceInSketchUnits(v) : v;
}

MarkupNode* Render(Renderer* r, int32_t last, ExprToken enclosing, int32_t side);

/* A value: the parent's name, bracketed when the name says it needs it (automatic names of some rows never). */
MarkupNode* ValueName(Renderer* r, int32_t index) {
  SketchObject* p = ObjectAt(r->parents, static_cast<uint16_t>(index));
  if (!p) return nullptr;
  MarkupNode* name = ComposeObjectText(p, nullptr, -1, InlineDepth() >= 1);
  if (!name) return nullptr;
  const ValueObjectData* d = ValueDataOf(p);
  bool plain = false;
  // The exemption needs both an automatic name and a listed row. An object of the same row with
  // any other name style is still bracketed when its name needs it.
  if (d && d->nameStyle == kValueNameTemplate) {
    for (int32_t row : kPlainNameRows) plain = plain || p->constructionCode == row;
  }
  return !plain && NodeNeedsParentheses(name) ? Bracketed(name) : name;
}

MarkupNode* Constant(Renderer* r, ExprToken t) {
  const int32_t i = t & kTokenIndexMask;
  const int32_t cls = t & 0xF000;
  // In a function form, plain constant 0 stands for the variable. This is tested before the range
  // check, so the variable renders even with no constants stored. Angle and distance constants
  // with index 0 are ordinary values.
  if (cls == kExprConstant && i == 0 && r->form != kFormPlain) return FormVariableMarkup(r->form, false);
  if (i >= r->c->constantCount || !r->c->constants) return nullptr;
  const double v = r->c->constants[i];
  if (cls == kExprConstant) return Number(v);
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  MarkupNode* number = row ? Number(ShownConstant(cls, v)) : nullptr;
  if (!number) {
    FreeMarkupNode(row);
    return nullptr;
  }
  AppendChildNode(row, number);
  const bool angle = cls == kExprAngle;
  if (!UnitsToMarkup(angle ? 1 : 0, angle ? 0 : 1, row, false)) {
    FreeMarkupNode(row);
    return nullptr;
  }
  return row;
}

/* A binary operator over the operands ending at left and right. */
MarkupNode* Binary(Renderer* r, int32_t op, int32_t left, int32_t right, ExprToken self) {
  const ExprToken* tokens = r->c->tokens;
  const int32_t depth = InlineDepth();
  // The fraction bar already groups its operands, so they are rendered with 0 as the enclosing
  // token, as at the top level. Below depth 0, division falls through to the row form with
  // brackets.
  if (op == kOpDivide && depth == 0) {
    return Holding(kFractionNode, {Render(r, left, 0, kLeftOperand), Render(r, right, 0, kRightOperand)});
  }
  if (op == kOpPower && depth < kRowsAsText) {
    // The scope lasts until the return, so both operands and any bracket added to the base see the
    // raised depth. At depth 0 nothing is added.
    InlineDepthScope raised(depth >= 1 ? 1 : 0);
    MarkupNode* base = Render(r, left, self, kLeftOperand);
    MarkupNode* exponent = Render(r, right, 0, kRightOperand);
    // When the token rule asks for separation, Render has already bracketed the base. This second
    // test catches a base whose finished mark-up needs brackets, without doubling them.
    const bool bracket = base && !TokensNeedSeparation(tokens[left], self, kLeftOperand) && NodeNeedsParentheses(base);
    return Holding(kSuperscriptNode, {bracket ? Bracketed(base) : base, exponent});
  }
  // Both operands get this operator and their side, which lets the separation rule tell a-(b-c)
  // from (a-b)-c.
  MarkupNode* a = Render(r, left, self, kLeftOperand);
  MarkupNode* sign = op == kOpTimes ? NewSymbolNode(kSymbolTimes) : NewTextRun(OperatorText(op));
  MarkupNode* b = Render(r, right, self, kRightOperand);
  return Holding(kRowNode, {a, sign, b});
}

/* Function n of the operand ending at arg. */
MarkupNode* Function(Renderer* r, int32_t n, int32_t arg) {
  const int32_t depth = InlineDepth();
  // From kRowsAsText on, the root becomes its name followed by a bracketed argument, like other
  // functions. Absolute value keeps its own node at every depth.
  if (n == kFnSqrt && depth < kRowsAsText) {
    InlineDepthScope raised(depth >= 1 ? 1 : 0);
    return Holding(kRootNode, {Render(r, arg, 0, kLeftOperand)});
  }
  if (n == kFnAbs) return Holding(kAbsNode, {Render(r, arg, 0, kLeftOperand)});
  MarkupNode* name = n == kFnSqrt ? NewTextRun(ListString(kCalcList, kSqrtItem))
                                  : Parsed(ListString(kCalcList, kFunctionMarkupItem + n));
  return Holding(kRowNode, {name, Holding(kParenNode, {Render(r, arg, 0, kLeftOperand)})});
}

// Renders the operand whose last token is at last, working backwards. Null means failure and
// spreads up through Holding; reaching the nesting limit gives an ellipsis instead, so the rest is
// still shown.
MarkupNode* Render(Renderer* r, int32_t last, ExprToken enclosing, int32_t side) {
  if (last < 0 || last >= r->c->tokenCount) return nullptr;
  if (r->nesting >= kMaxRenderDepth) return NewTextRun(ListString(kSeparatorList, kEllipsisItem));
  ++r->nesting;
  const ExprToken t = r->c->tokens[last];
  const int32_t i = t & kTokenIndexMask;
  MarkupNode* node = nullptr;
  bool separate = false;
  switch (t & 0xF000) {
    case kExprValue: node = ValueName(r, i); break;
    case kExprConstant:
    case kExprAngle:
    case kExprDistance: node = Constant(r, t); break;
    case kExprOperator:
      if (i == kOpNegate) {
        node = Holding(kRowNode, {NewTextRun(OperatorText(kOpNegate)), Render(r, last - 1, t, kRightOperand)});
      } else if (i < kOpNegate) {
        // The right operand ends just before the operator, and the left one ends just before the
        // right one starts. For a b c * + the "+" is at 4: the right operand spans 1 to 3, so the
        // left ends at 0, giving a + b×c.
        const int32_t start = OperandSpan(r->c->tokens, last - 1);
        node = Binary(r, i, start - 1, last - 1, t);
      }
      separate = TokensNeedSeparation(t, enclosing, side);
      break;
    case kExprFunction:
      // An unknown function index leaves the node null, which fails the whole rendering.
      if (i < kBuiltinFunctionCount) node = Function(r, i, last - 1);
      break;
    case kExprCall: {
      SketchObject* f = ObjectAt(r->parents, static_cast<uint16_t>(i));
      node = f ? Holding(kRowNode, {ComposeObjectText(f, nullptr, -1, InlineDepth() >= 1),
                                    Holding(kParenNode, {Render(r, last - 1, 0, kLeftOperand)})})
               : nullptr;
      break;
    }
    default: break;
  }
  --r->nesting;
  return separate ? Bracketed(node) : node;
}

/* True when the postfix list is whole: every operator finds its operands and one value is left. */
bool WellFormed(const CompiledExpression* c) {
  if (!c || !c->tokens || c->tokenCount <= 0) return false;
  int32_t depth = 0;
  for (int32_t k = 0; k < c->tokenCount; ++k) {
    // Each token removes its operands and adds one result. For a b + the depth runs 1, 2, 1 and
    // passes; a + drops to 0 and is refused. Render relies on this when it steps back to find
    // operands.
    depth += 1 - Arity(c->tokens[k]);
    if (depth < 1) return false;
  }
  return depth == 1;
}

}  // namespace

// last may end an inner operand, with enclosing and side deciding its brackets, but the whole list
// must be well formed. With a parent, the returned node belongs to that parent; otherwise the
// caller owns it.
MarkupNode* CalculationToMarkup(int32_t last, MarkupNode* parent, int32_t form, HandleList parents,
                                const CompiledExpression* compiled, ExprToken enclosing, int32_t side) {
  if (!WellFormed(compiled)) return nullptr;
  Renderer r = {compiled, parents, form, 0};
  MarkupNode* node = Render(&r, last, enclosing, side);
  if (node && parent) AppendChildNode(parent, node);
  return node;
}

MarkupNode* CalculationTextTree(int32_t form, HandleList parents, const CompiledExpression* compiled,
                                MarkupNode* name, MarkupNode* parent) {
  // A malformed list gives an empty node rather than null, so a name and its equals sign can still
  // be shown.
  MarkupNode* expression = WellFormed(compiled) ? CalculationToMarkup(compiled->tokenCount - 1, nullptr, form,
                                                                      parents, compiled, 0, kLeftOperand)
                                                : NewMarkupNode(kEmptyNode, nullptr, 0);
  MarkupNode* tree = expression;
  if (name) {
    // Forms outside the function range use the first equals item. Holding takes over name, so it
    // is freed if the row cannot be made.
    const bool function = form >= kFormYOfX && form <= kFormThetaOfR;
    MarkupNode* equals = Parsed(ListString(kCalcList, kEqualsItem + (function ? form : 0)));
    tree = Holding(kRowNode, {name, equals, expression});
  }
  if (tree && parent) AppendChildNode(parent, tree);
  return tree;
}

MarkupNode* CalculationMarkupOf(SketchObject* object, MarkupNode* parent) {
  const CalculationKindData* d = CalculationDataOf(object);
  if (!d) return nullptr;
  return CalculationTextTree(d->form, object->parents, &d->compiled, nullptr, parent);
}

// Gives the bare number, without units, in the units it is shown in. It refuses the variable of a
// function form and also pi, which has no text.
bool SingleConstantText(const CompiledExpression* compiled, int32_t form, char* text, size_t size) {
  if (!compiled || compiled->tokenCount != 1 || !compiled->tokens || !compiled->constants) return false;
  const ExprToken t = compiled->tokens[0];
  const int32_t cls = t & 0xF000;
  const int32_t i = t & kTokenIndexMask;
  if (cls != kExprConstant && cls != kExprAngle && cls != kExprDistance) return false;
  if ((cls == kExprConstant && i == 0 && form != kFormPlain) || i >= compiled->constantCount) return false;
  return NumberText(ShownConstant(cls, compiled->constants[i]), text, size);
}
