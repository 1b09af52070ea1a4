// Coordinates and equations as captions: the numbers of a point, a straight
// object or a circle in a coordinate system, the form of the text chosen
// from the geometry, the text built as a choice of the forms of a group and
// afterwards only given new numbers.
#include "kinds/values/equations.h"

#include <cmath>

#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_queries.h"
#include "core/model/sketch_object.h"
#include "kinds/data/circle_kind_data.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/line_record.h"
#include "kinds/data/point_line_access.h"
#include "kinds/values/measurements.h"
#include "text/format/value_format.h"
#include "text/labels/captions.h"
#include "text/labels/label_composer.h"
#include "text/labels/object_text.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int kTemplateList = 6;
constexpr double kOverPi = 0.31830988618378997;
constexpr int32_t kChoiceItem = 0;
// Slots take three items each from item 1, so item 7 is also the first item of slot c. The polar
// row of the table lists only slots a and b (items 1 and 4), which keeps the two uses apart.
constexpr int32_t kAngleUnitItem = 7;  // the angle unit + 1 the polar text was made for
constexpr int32_t kNone = kValueNotShown;

// clang-format off
//   template    value forms of numbers 0-3        alternative  slots of numbers 0-3
constexpr EquationForm kEquationFormTable[kEquationFormCount] = {
  /* 0 (x, y)           */ {17, 0, {0,    0,    kNone, kNone}, 1, {'a', 'b', 0,   0}},
  /* 1 (r, theta)       */ {18, 0, {0,    0,    kNone, kNone}, 1, {'a', 'b', 0,   0}},
  /* 2 y = mx + b       */ {19, 0, {2,    1,    kNone, kNone}, 1, {'a', 'b', 0,   0}},
  /* 3 x = c            */ {20, 0, {0,    kNone, kNone, kNone}, 2, {'c', 0,   0,   0}},
  /* 4 y = d            */ {21, 0, {kNone, 0,   kNone, kNone}, 3, {0,   'd', 0,   0}},
  /* 5 (x-h)2+(y-k)2    */ {22, 0, {1,    1,    0,    kNone}, 1, {'a', 'b', 'c', 0}},
  /* 6 x2+(y-k)2        */ {23, 0, {kNone, 1,   0,    kNone}, 2, {0,   'd', 'e', 0}},
  /* 7 (x-h)2+y2        */ {24, 0, {1,    kNone, 0,   kNone}, 3, {'f', 0,   'g', 0}},
  /* 8 x2+y2            */ {25, 0, {kNone, kNone, 0,  kNone}, 4, {0,   0,   'h', 0}},
  /* 9 ellipse          */ {26, 0, {1,    1,    0,    0},     5, {'i', 'j', 'k', 'l'}},
};
// clang-format on

/* The first item of a letter's value slot (a to l: 1, 4, ..., 34); -1 for anything else. */
int32_t SlotOfLetter(char letter) { return letter >= 'a' && letter <= 'l' ? 3 * (letter - 'a') + 1 : -1; }

/* The first form of the form's group and the group's size: the runs whose alternatives rise. */
void GroupOf(int32_t form, int32_t* first, int32_t* count) {
  // Walks forward while the alternatives rise, then counts back from the last row. Form 6 runs on
  // to form 9, whose alternative is 5, giving first = 9 + 1 - 5 = 5 and count = 5; form 3 stops at
  // form 4 (alternative 3), giving first = 2 and count = 3. A new form must therefore keep its
  // group's rows adjacent and numbered from 1.
  int32_t last = form;
  while (last + 1 < kEquationFormCount &&
         kEquationFormTable[last + 1].alternative > kEquationFormTable[last].alternative) {
    ++last;
  }
  *first = last + 1 - kEquationFormTable[last].alternative;
  *count = kEquationFormTable[last].alternative;
}

// Null when the object has no caption text, so callers that have not checked for one must allow
// for a null cache.
TextCache* CacheOf(SketchObject* o) {
  CaptionText* text = CaptionTextOf(o);
  return text ? text->cache : nullptr;
}

/* The label of a parent of the system (0 the x axis, 1 the y axis); nothing when it has none. */
MarkupNode* AxisLabel(SketchObject* system, uint16_t axis) {
  SketchObject* a = system ? ParentAt(system, axis) : nullptr;
  return a ? ObjectLabelMarkup(a) : NewMarkupNode(kEmptyNode, nullptr, 0);
}

// The parser calls this for each placeholder in a template. A letter a to l becomes a number run
// tied to its value slot, a capital a label or the angle unit. With a parent the new nodes go into
// it and out names the one added; without one, a fresh row is made to hold them and out names that
// row.
int32_t EquationCallout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                        const ParseOptions* options) {
  auto* work = static_cast<EquationWork*>(options->user);
  TextCache* cache = CacheOf(work->object);
  // A name that is not exactly one character becomes 0, which matches no slot and no case, and so
  // ends as an empty node.
  const char c = length == 1 ? name[0] : '\0';
  const int32_t slot = SlotOfLetter(c);
  if (slot >= 0) {
    MarkupNode* holder = parent ? parent : NewMarkupNode(kRowNode, nullptr, 0);
    MarkupNode* run = nullptr;
    if (!holder || !AddValueTextSlot(cache, slot, holder, &run)) {
      // Only a row made here is freed; a given parent belongs to the caller.
      if (!parent) FreeMarkupNode(holder);
      return kParseOutOfMemory;
    }
    *out = parent ? run : holder;
    return kParseOk;
  }
  switch (c) {
    case 'A': return EmitPlaceholderNode(ObjectLabelMarkup(work->measured), parent, out);
    case 'X': return EmitPlaceholderNode(AxisLabel(work->system, 0), parent, out);
    case 'Y': return EmitPlaceholderNode(AxisLabel(work->system, 1), parent, out);
    case 'U': {
      const int32_t unit = CurrentPageUnits().angleUnit;
      // The unit is stored plus 1 so that unit 0 differs from an item holding 0. HasCurrentText
      // compares it the same way.
      SetCacheItem(cache, kAngleUnitItem, unit + 1);
      MarkupNode* holder = parent ? parent : NewMarkupNode(kRowNode, nullptr, 0);
      if (!holder || !UnitsToMarkup(1, 0, holder, unit == kAngleRadians)) {
        if (!parent) FreeMarkupNode(holder);
        return kParseOutOfMemory;
      }
      *out = parent ? LastChild(parent) : holder;
      return kParseOk;
    }
    default: return EmitPlaceholderNode(NewMarkupNode(kEmptyNode, nullptr, 0), parent, out);  // unknown: nothing
  }
}

/* A point of the measured object in the system's units. */
PointD InSystem(PointD p, const CoordSystemKindData& s) {
  // Page y grows downwards and system y upwards, hence the minus: with originY 100 and yUnit 50, a
  // point at page y 50 has the ordinate 1. Both units must be nonzero, which the compute checks
  // before any conversion.
  return {(p.x - s.originX) / s.xUnit, -(p.y - s.originY) / s.yUnit};
}

/*
** The numbers and form of each construction; false when the measured object
** gives none.
*/
bool WorkOut(EquationWork* w, const CoordSystemKindData& s) {
  const int32_t general = PagePrecision(2);
  for (int32_t& p : w->precisions) p = general;
  for (double& n : w->numbers) n = 0;
  switch (w->object->constructionCode) {
    case kCodeCoordinatesText:
    case kCodePolarCoordinatesText: {
      PointD at;
      if (!PointPosition(w->measured, &at)) return false;
      const PointD p = InSystem(at, s);
      if (w->object->constructionCode == kCodeCoordinatesText) {
        w->numbers[0] = p.x;
        w->numbers[1] = p.y;
        w->form = 0;
        return true;
      }
      const double r = std::sqrt(p.x * p.x + p.y * p.y);
      w->numbers[0] = r;
      // The origin has no direction, so its angle stays at the 0 set above.
      if (r != 0) {
        double theta = AngleInSketchUnits(std::atan2(p.y, p.x), true);
        // On a radian page a quarter turn is kept as 0.5, not 1.57.
        if (CurrentPageUnits().angleUnit == kAngleRadians) theta *= kOverPi;
        w->numbers[1] = theta;
      }
      w->precisions[1] = PagePrecision(1);
      w->form = 1;
      return true;
    }
    case kCodeLinearEquation: {
      PointD a, b;
      if (!StraightLinePoints(w->measured, &a, &b)) return false;
      const PointD p1 = InSystem(a, s), p2 = InSystem(b, s);
      const double dx = p2.x - p1.x;
      // The points (1, 2) and (3, 6) give m = 2 and an intercept of 6 - 2 * 3 = 0, form 2. With m
      // = 0 the intercept is the constant y, which form 4 reads from number 1; a vertical line
      // puts its constant x in number 0, where form 3 reads it.
      if (dx != 0) {
        const double m = (p2.y - p1.y) / dx;
        w->numbers[0] = m;
        w->numbers[1] = p2.y - m * p2.x;
        w->form = m != 0 ? 2 : 4;
      } else {
        w->numbers[0] = p1.x;
        w->form = 3;
      }
      return true;
    }
    case kCodeQuadraticEquation: {
      const CircleKindData* c = KindDataOf<CircleKindData>(w->measured, kKindCircle);
      if (!c) c = KindDataOf<CircleKindData>(w->measured, kKindCircleInterior);
      if (!c) return false;
      const PointD centre = InSystem({c->cx, c->cy}, s);
      // The centre is negated to give the terms added to x and y in the equation: a centre of (2,
      // -3) gives -2 and 3.
      w->numbers[0] = -centre.x;
      w->numbers[1] = -centre.y;
      w->numbers[2] = c->radius / s.xUnit;
      // With unequal units the circle is an ellipse in the system: radius 100 with units 50 and 25
      // gives half-axes 2 and 4. This form is taken wherever the centre lies; forms 5 to 8 drop
      // the term of a coordinate that is exactly 0.
      if (s.xUnit != s.yUnit) {
        w->numbers[3] = c->radius / s.yUnit;
        w->form = 9;
      } else if (centre.x != 0) {
        w->form = centre.y != 0 ? 5 : 7;
      } else {
        w->form = centre.y != 0 ? 6 : 8;
      }
      return true;
    }
    default: return false;
  }
}

/* Whether the object has a text of the form's group to update: the choice, made for the page's angle unit. */
bool HasCurrentText(SketchObject* object, int32_t form) {
  TextCache* cache = CacheOf(object);
  MarkupNode* choice = CacheNode(cache, kChoiceItem);
  // The cached choice counts only while it is still the tree the object shows; otherwise new
  // numbers would go into a text that is not displayed.
  if (!choice || choice != object->textTree) return false;
  int32_t first = 0, count = 0;
  GroupOf(form, &first, &count);
  // The number of alternatives identifies the group: 1 for coordinates, 3 for straight objects, 5
  // for circles.
  if (AlternativeCount(choice) != count) return false;
  if (object->constructionCode == kCodePolarCoordinatesText &&
      CacheItem(cache, kAngleUnitItem) != CurrentPageUnits().angleUnit + 1) {
    return false;
  }
  return true;
}

}  // namespace

const EquationForm* GetEquationForm(int32_t form) {
  return form >= 0 && form < kEquationFormCount ? &kEquationFormTable[form] : nullptr;
}

bool BuildEquationText(EquationWork* work) {
  SketchObject* object = work->object;
  CaptionText* text = CaptionTextOf(object);
  TextCache* cache = text ? text->cache : nullptr;
  if (!cache || !GetEquationForm(work->form)) return false;
  // While this is set, RecomputeCoordinatesOrEquation returns at once, so a compute set off during
  // the build cannot touch half-filled slots. Every exit below must clear it.
  text->valuesSuspended = 1;
  int32_t first = 0, count = 0;
  GroupOf(work->form, &first, &count);
  // The slots are emptied before parsing because the callout fills them as each template is read.
  ResetValueSlots(object);
  MarkupNode* choice = NewMarkupNode(kChoiceNode, nullptr, 0);
  ParseOptions options = {};
  options.placeholder = EquationCallout;
  options.user = work;
  bool built = choice != nullptr;
  // Every form of the group is parsed, not just the current one, so a later change of form within
  // the group only switches the alternative.
  for (int32_t f = first; built && f < first + count; ++f) {
    MarkupNode* tree = nullptr;
    const int32_t r = ParseMarkup(&tree, ListString(kTemplateList, kEquationFormTable[f].templateItem), &options);
    if (r >= kParseOutOfMemory || !tree || !AddAlternative(choice, tree)) {
      if (r < kParseOutOfMemory) FreeMarkupNode(tree);
      built = false;
    }
  }
  if (!built) {
    FreeMarkupNode(choice);
    // The slots were filled for the trees just discarded, so they are emptied again. The object's
    // own tree has not been replaced at this point.
    ResetValueSlots(object);
    text->valuesSuspended = 0;
    return false;
  }
  // The choice is both cached and made the object's tree, as HasCurrentText requires. The old tree
  // is freed only now that nothing can fail before its replacement.
  SetCacheNode(cache, kChoiceItem, choice);
  FreeMarkupNode(object->textTree);
  object->textTree = choice;
  UpdateEquationValues(work);
  text->valuesSuspended = 0;
  return true;
}

void UpdateEquationValues(const EquationWork* work) {
  TextCache* cache = CacheOf(work->object);
  const EquationForm* form = GetEquationForm(work->form);
  MarkupNode* choice = CacheNode(cache, kChoiceItem);
  if (!form || !choice) return;
  SetNodeOption(choice, form->alternative);
  for (int32_t i = 0; i < kEquationNumbers; ++i) {
    const int32_t slot = SlotOfLetter(static_cast<char>(form->slots[i]));
    // Numbers the form does not show are skipped: form 7 writes only numbers 0 and 2, into slots f
    // (16) and g (19). Within a group no two forms share a letter, so the hidden alternatives keep
    // their older numbers until they are chosen.
    if (slot < 0 || form->valueForms[i] == kValueNotShown) continue;
    FormatValueText(cache, slot, work->numbers[i], work->precisions[i], form->valueForms[i]);
  }
  // The alternative is refreshed only after its numbers are written, and the layout comes last so
  // that it measures the new text.
  RefreshAlternative(choice, form->alternative);
  RelayoutObjectText(work->object, true);
}

int RecomputeCoordinatesOrEquation(SketchObject* object, SketchObject* const* parents) {
  const CaptionText* text = CaptionTextOf(object);
  // Returning 1 here leaves the text and the defined flag as they are.
  if (!text || text->valuesSuspended || IsHiddenFromDisplay(object)) return 1;
  const CoordSystemKindData* system = nullptr;
  if (ListCount(object->parents) >= 2 && parents[0] && parents[1]) {
    system = KindDataOf<CoordSystemKindData>(parents[1], kKindCoordinateSystem);
  }
  EquationWork work = {object, system ? parents[0] : nullptr, system ? parents[1] : nullptr, {}, {}, 0};
  // The order matters: a missing system or a zero unit stops the test before WorkOut, which
  // divides by both units and needs the measured object.
  if (!system || system->xUnit == 0 || system->yUnit == 0 || !WorkOut(&work, *system)) {
    object->defined = 0;
    return 0;
  }
  if (HasCurrentText(object, work.form)) {
    UpdateEquationValues(&work);
  } else {
    BuildEquationText(&work);
  }
  return 1;
}

void InstallEquationComputes() {
  for (int32_t code : {kCodeCoordinatesText, kCodePolarCoordinatesText, kCodeLinearEquation, kCodeQuadraticEquation}) {
    RegisterConstructionCompute(code, RecomputeCoordinatesOrEquation);
  }
}
