/*
 * Builds fixed pages of sketch objects and wraps them in documents. The builders work on the
 * current page, so MakeSceneDocument puts a ScopedCurrentPage in place before it calls one. Nearly
 * every object goes through BuildObject, which creates it from its parents and recomputes a new
 * one at once, so the creation calls have to stay in dependency order. Labels, styles and states
 * are set directly on the finished objects.
 */
#include "tests/support/document_scenes.h"

#include <cstring>
#include <vector>

#include "core/base/random_numbers.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "tests/support/test_constructions.h"
#include "text/labels/auto_labels.h"

namespace {

/* A letter label as the label code gives one (origin 6), shown or not, in the label's size. */
void Letter(SketchObject* o, const char* text, bool shown, int16_t size = 0) {
  StoreLabelText(o, text);
  o->label.origin = kLabelLetter;
  o->label.shown = shown ? 1 : 0;
  // Size 0, the default, keeps the size the label's style already has.
  if (size) o->label.style.size = size;
}

/* The factory colours of a white window: what the program's pages start with, whatever the test's services say. */
void UseWhiteWindowColours(Sketch* page) {
  DefaultColorBlock& colours = page->prefs.colours;
  // The defaults go in first because the lines below overwrite some of them; the entries not
  // overwritten keep the factory values.
  SetDefaultColors(&colours);
  colours.colours[kColourBackground] = kWhite;
  for (int32_t i = kColourTexts; i < kDefaultColourCount; ++i) colours.colours[i] = kBlack;
}

}  // namespace

SketchObject* BuildObject(int32_t code, std::initializer_list<SketchObject*> parents,
                          std::initializer_list<double> values, void* creationArgument) {
  // The value list is made of 32-bit words, two to a double: {0.6, -0.8} becomes four words
  // holding the same 16 bytes. With no values the vector is empty and the copy is skipped.
  std::vector<uint32_t> words(2 * values.size());
  if (values.size()) std::memcpy(words.data(), std::data(values), 8 * values.size());
  int32_t status = 0;
  SketchObject* o = CreateObjectByCode(code, creationArgument, MakeList(parents), MakeValueList(words), true, false,
                                       &status);
  // Only a newly created object is recomputed; one that comes back with another status is returned
  // as it is, and a null result is passed on to the caller.
  if (o && status == kCreationNew) RecomputeObject(o, nullptr, true);
  return o;
}

void BuildEveryConstruction() {
  SketchObject* a = FreePoint(100, 100);
  SketchObject* b = FreePoint(200, 100);
  SketchObject* c = FreePoint(150, 180);
  SketchObject* d = FreePoint(260, 220);
  SketchObject* p = FreePoint(320, 140);
  SketchObject* ab = BuildObject(kCodeSegment, {a, b});
  SketchObject* cd = BuildObject(kCodeLine, {c, d});
  SketchObject* ac = BuildObject(kCodeRay, {a, c});
  BuildObject(kCodeMidpoint, {ab});
  BuildObject(kCodePerpendicular, {p, ab});
  BuildObject(kCodeParallel, {p, cd});
  BuildObject(kCodeAngleBisector, {b, a, c});
  SketchObject* c1 = BuildObject(kCodeCircleByPoint, {a, b});
  SketchObject* c2 = BuildObject(kCodeCircleByPoint, {c, d});
  SketchObject* byRadius = BuildObject(kCodeCircleByRadius, {p, ab});
  SketchObject* interior = BuildObject(kCodeCircleInterior, {c1});
  BuildObject(kCodeIntersectStraights, {cd, ab});
  BuildObject(kCodeIntersectStraightCircle1, {cd, c1});
  BuildObject(kCodeIntersectStraightCircle2, {cd, c1});
  BuildObject(kCodeIntersectCircles1, {c1, c2});
  BuildObject(kCodeIntersectCircles2, {c1, c2});
  BuildObject(kCodeIntersectStraightCircle2, {ac, c2});
  SketchObject* onLine = BuildObject(kCodePointOnPath, {cd}, {1.75});
  // A point on a circle takes two values where the one on a line takes one; here they make a unit
  // vector, 0.36 + 0.64 = 1.
  BuildObject(kCodePointOnPath, {c2}, {0.6, -0.8});
  SketchObject* origin = FreePoint(400, 300);
  SketchObject* unitX = BuildObject(kCodeUnitPointX, {origin}, {40});
  // The argument carries the number 1 in the pointer itself, so it must not be read through. The
  // other axis passes null.
  SketchObject* xAxis = BuildObject(kCodeAxisFromUnitPoint, {origin, unitX}, {}, reinterpret_cast<void*>(1));
  // Built from the first unit point, so it has to follow unitX and come before the second axis,
  // which in turn must exist before the system.
  SketchObject* up = BuildObject(kCodeSecondUnitPoint1, {unitX});
  SketchObject* yAxis = BuildObject(kCodeAxisFromUnitPoint, {origin, up});
  SketchObject* system = BuildObject(kCodeCoordinateSystem, {xAxis, yAxis});
  BuildObject(kCodePlotStoredRectangular, {system}, {2, 3});
  BuildObject(kCodePlotStoredPolar, {system}, {1, 0.5});

  // Looks: labels of each strength, styles, colours, line styles, states.
  Letter(a, "A", true, 14);
  a->label.style.bold = kStyleOn;
  // Has its text stored but not shown, so the page also holds a label that exists and is not
  // drawn.
  Letter(b, "B", false);
  StoreLabelText(c, "Corner");
  c->label.origin = kLabelTyped;
  c->label.shown = 1;
  c->label.offsetX = -12;
  Letter(onLine, "P[1]", true);
  ab->lineStyle = kLineThick;
  cd->lineStyle = kLineDashed;
  c1->colour = static_cast<int32_t>(Rgb(0, 128, 0));
  interior->colour = static_cast<int32_t>(Rgb(255, 255, 0));
  c->trace = 1;
  d->selectable = 0;
  SetObjectHidden(byRadius, kHiddenByUser, false);
  SetSketchName(CurrentPage(), "Constructions");
  // Both calls add to this page's states last, when the circle and the point already have their
  // looks.
  SelectObject(c1);
  SelectObject(a);
  MarkObject(kSlotCoordinateSystem, system, 0);
}

// The first point counts as one object and each turn adds three: a point, a segment and a
// midpoint. For 10 the turns run at made = 1, 4 and 7, giving 1 + 9 = 10 objects; for 12 the count
// also stops at 10, since 10 + 3 is over. The first point is made even for 0.
void BuildLargePage(int32_t objects) {
  SketchObject* last = FreePoint(0, 0);
  for (int32_t made = 1; made + 3 <= objects; made += 3) {
    // Lays the points out in rows 997 wide: made = 1000 gives (3, 1). No two points coincide while
    // made stays below 997 * 991 = 988027.
    SketchObject* next = FreePoint(made % 997, (made / 997) % 991);
    SketchObject* segment = BuildObject(kCodeSegment, {last, next});
    BuildObject(kCodeMidpoint, {segment});
    last = next;
  }
}

namespace {

/* The values scene: a measured length of precision 3 named "len", and a parameter of value 7. */
void BuildValueObjects() {
  SketchObject* length = BuildObject(kCodeMeasureLength, {BuildObject(kCodeSegment, {FreePoint(100, 100), FreePoint(300, 100)})});
  ValueDataOf(length)->precision = 3;
  StoreLabelText(length, "len");
  length->label.origin = kLabelTyped;
  CalculationDefinition def = {};
  def.definition.form = kFormPlain;
  // The tokens need room before one is written. If none can be had, the page keeps the measurement
  // and goes without the parameter.
  if (!ReserveCalcTokens(&def.definition, 1)) return;
  def.definition.tokens[0] = 7;
  def.definition.count = 1;
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindCalculation, kLineNormal, 62, 0};
  if (SketchObject* parameter = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false)) {
    RecomputeObject(parameter, nullptr, true);
  }
}

}  // namespace

SketchDocument* MakeSceneDocument(int32_t scene) {
  SetRandomSeed(1);  // the same page ids every time
  SketchDocument* document = nullptr;
  if (NewSketchDocument(&document, nullptr) != kResultOk) return nullptr;
  document->windowWidth = 800;
  document->windowHeight = 600;
  Sketch* page = nullptr;
  if (scene == 4) {
    // A page that cannot be added still returns the document, without that page; null means that
    // the document itself could not be made.
    if (AddPage(document, &page, kDocumentPages) != kResultOk) return document;
    UseWhiteWindowColours(page);
    ScopedCurrentPage current(page);
    BuildValueObjects();
    return document;
  }
  // Scene 1 runs only this block, 3 only the next one, and 2 runs both, in page order.
  if (scene != 3) {
    if (AddPage(document, &page, kDocumentPages) != kResultOk) return document;
    UseWhiteWindowColours(page);
    ScopedCurrentPage current(page);
    BuildEveryConstruction();
  }
  if (scene >= 2 && AddPage(document, &page, kDocumentPages) == kResultOk) {
    UseWhiteWindowColours(page);
    ScopedCurrentPage current(page);
    SetSketchName(page, "Second page");
    SketchObject* q = FreePoint(50, 60);
    SketchObject* r = FreePoint(150, 60);
    BuildObject(kCodeCircleByPoint, {q, r});
  }
  return document;
}
