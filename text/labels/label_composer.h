// The composer of object names and value texts as formatted text: an
// object's name tree (its label, or a row of its parents' names, decorated
// by its kind: a bar over a segment, a circle sign before a circle), the
// placeholders of mark-up templates that name objects and units, the units
// of values, and the templates of script-view steps and descriptions.
//
// The inline depth says how mathematics is written: 0 built up (fractions,
// superscripts, radicals), 1 or more with divisions inline, 3 or more with
// powers and roots as text too. Composing a value object's name inside
// another text raises it by one, parsing a step or description template
// sets it to 1, each for the duration; every way out puts it back.
#pragma once

#include <cstdint>
#include <string_view>

struct MarkupNode;
struct ParseOptions;
struct SketchObject;

// What the composer asks of the kinds, which install it: the automatic name
// of a value object, a calculation as mathematics, the variable form of a
// function or function plot, the direction of an axis, the counts of an
// iteration rule. A missing entry answers that the object has none.
struct ComposerSources {
  int32_t (*valueNameStyle)(const SketchObject* object);                // 0 automatic .. 3; -1 no value object
  MarkupNode* (*valueName)(SketchObject* object, MarkupNode* parent);   // ValueNameMarkup
  MarkupNode* (*calculation)(SketchObject* object, MarkupNode* parent); // CalculationTextTree of its definition
  int32_t (*variableForm)(const SketchObject* object);                  // 0-3, -1 none
  int32_t (*axisDirection)(const SketchObject* axis);                   // 1 the x axis, 2 the y axis, 0 none
  bool (*ruleCounts)(const SketchObject* rule, int32_t* preImages, int32_t* maps);
  // A calculation's definition as plain text into buffer (size bytes); the full length with the terminator.
  int32_t (*definitionText)(const SketchObject* calculation, char* buffer, int32_t size);
};
void SetComposerSources(const ComposerSources* sources);
const ComposerSources* GetComposerSources();

/* The inline depth (see above). */
int32_t InlineDepth();

// Raises the inline depth by delta for a scope, or sets it (set); puts it back on the way out.
class InlineDepthScope {
 public:
  explicit InlineDepthScope(int32_t delta, bool set = false);
  ~InlineDepthScope();
  InlineDepthScope(const InlineDepthScope&) = delete;
  InlineDepthScope& operator=(const InlineDepthScope&) = delete;

 private:
  int32_t saved_;
};

/*
** Builds the name tree of an object and appends it as the last child of the
** parent (when given). A value object with an automatic name takes the name
** its measurement or calculation builds; any other object its label (of
** origin 2 at least) in the template of its kind: overbars for segments,
** lines, rays and arcs, a drawn sign before circles and triangle interiors,
** the forms of function plots. A derived label of several parents is the
** row of their names. A form above 0 puts the type name in that form and a
** blank before it; form 0 only for undecorated names; a negative form never.
** Null when memory is short.
*/
MarkupNode* ComposeObjectText(SketchObject* object, MarkupNode* parent, int32_t form, bool nested);

/*
** A label as text: one run, or, when it ends in a bracketed subscript (at
** subscript, or found when -1 is passed), a subscript node of the run before
** the '[' over the text between the brackets. Null when memory is short.
*/
MarkupNode* LabelTextToNodes(std::string_view text, int32_t subscript);

/*
** The shared handler of name placeholders: "R" and mark-up, "@1" to "@5"
** (lists of parents, pairs and an iteration rule's maps), "TA" (an angle
** of the value block), digits naming the object (0) or its parents (1-9)
** with an optional leader ("L", "L|" and a form letter, "+", "X", "Y", "d",
** "r"). The parse options' user record is the object's. Answers a parse
** result: 3 for anything else (and for a parent beyond the object's).
*/
int32_t ExpandNamePlaceholder(MarkupNode** out, const char* text, int32_t length, MarkupNode* parent,
                              const ParseOptions* options);

/* ExpandNamePlaceholder for the object, for texts with call-outs of their own that pass the others on. */
int32_t ExpandObjectPlaceholder(SketchObject* object, MarkupNode** out, const char* text, int32_t length,
                                MarkupNode* parent);

/* The independent (or dependent) variable of a function form 0-3 as mark-up (x, y, theta, r); null otherwise. */
MarkupNode* FormVariableMarkup(int32_t form, bool dependent);

/*
** Appends the unit text of a value whose dimension is length^lengthExponent
** x angle^angleExponent: nothing (an EmptyNode) for none, the degree sign,
** the angle or length word, their product, or a small fraction of them;
** with radians and withPi, pi before the angle word. False when memory is
** short.
*/
bool UnitsToMarkup(int32_t angleExponent, int32_t lengthExponent, MarkupNode* parent, bool withPi);

/*
** Parses a template of script-view steps and descriptions with their call-
** outs ("#" the step number, "$" the prepared subtree, "&" the object's text
** quoted or bold, "*" hidden, "=" a definition, "^X" a description code)
** and the name placeholders, at inline depth 1. Null on failure.
*/
MarkupNode* ParseObjectTemplate(int32_t step, SketchObject* object, std::string_view pattern,
                                MarkupNode* prepared = nullptr);

/* The description of the object: its template of string list 13. */
MarkupNode* DescriptionText(int32_t step, SketchObject* object);

/* The definition of a value object as text: its name, or a function's name, variable and expression. */
MarkupNode* ValueDefinitionText(SketchObject* object);
