/*
 * Applies style changes and size steps to one object or the whole selection, and gives object
 * kinds their shared text and geometry methods. A change goes first into the object's label style,
 * then for captions and value objects into their own style and text, after which the object is
 * laid out again. The selection pass also notes which categories changed and what size resulted,
 * so that the default styles in the preferences can follow. Shared methods go only into empty
 * slots, so those a kind already has are kept.
 */
#include "text/labels/text_styles.h"

#include <algorithm>
#include <iterator>

#include "core/base/text_style.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "text/drawing/text_drawing.h"
#include "text/editing/range_walks.h"
#include "text/labels/captions.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kTextStyleGroup = 14;
constexpr int32_t kTakesStylesBelow = 5;  // text categories 0-4 take styles
constexpr int32_t kWholeText = INT32_MAX;

// The kinds whose text is only their label: the geometric ones and buttons.
constexpr int32_t kLabelKinds[] = {kKindPoint,  kKindStraight, kKindCircle,        kKindPolygonInterior,
                                   kKindCircleInterior, kKindLocus, kKindAxis,     kKindActionButton,
                                   kKindArc,    kKindArcInterior};

// The screen-placed kinds, whose geometry is their frame.
constexpr int32_t kFramedKinds[] = {kKindCaption, kKindMeasurement, kKindCalculation,
                                    kKindActionButton, kKindPicture, kKindTable};

int32_t TextCategoryOf(const SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return kind ? kind->textCategory : kTextNone;
}

/* A caption's or value object's whole text takes the change, character by character. */
void ApplyToText(SketchObject* object, const TextStyle& change) {
  CaptionText* text = CaptionTextOf(object);
  if (!object->textTree || !text) return;
  if (TextStyle* own = ObjectTextStyle(object)) OverlayTextStyle(own, change);
  // Only captions have the change laid over the characters of their tree; value objects just get
  // the new base style and a dirty tree.
  if (object->kind == kKindCaption) {
    Sketch* page = CurrentPage();
    if (TextPort* port = AcquireMeasurePort(page, nullptr)) {
      const TextContext context = {port, text->style, 0, 0};
      ApplyStyleToRange(&object->textTree, &context, 0, kWholeText, change);
      ReleaseMeasurePort(page, port);
    }
  }
  // DrawObjectTextOn measures again only when the root is dirty, so without this the text could be
  // drawn with its old measurements.
  MarkSubtreeDirty(object->textTree);
}

}  // namespace

std::span<const int16_t> TextSizeSteps() { return kTextSizeSteps; }

// Only the sign of step counts, and one call moves to the neighbouring entry of the table, which
// must be ascending for the searches to work. If 10, 12 and 14 follow one another there, 12 goes
// to 14 or 10, and 11 goes to 12 or 10.
int16_t StepTextSize(int16_t size, int32_t step) {
  constexpr int16_t kSmallest = kTextSizeSteps[0];
  constexpr int16_t kLargest = kTextSizeSteps[std::size(kTextSizeSteps) - 1];
  if (step > 0) {
    if (size < kSmallest) return kSmallest;
    // A size at or above the largest entry stays as it is when growing; the search below would
    // otherwise return the end of the table, which is no entry.
    if (size >= kLargest) return size;
    return *std::upper_bound(std::begin(kTextSizeSteps), std::end(kTextSizeSteps), size);
  }
  if (step < 0) {
    if (size > kLargest) return kLargest;
    if (size <= kSmallest) return size;
    return *(std::lower_bound(std::begin(kTextSizeSteps), std::end(kTextSizeSteps), size) - 1);
  }
  return size;
}

void ApplyTextStyleToObject(SketchObject* object, const TextStyle& change, int32_t step) {
  const int32_t category = TextCategoryOf(object);
  InvalidateObject(object);
  TextStyle& style = object->label.style;
  OverlayTextStyle(&style, change);
  if (step != 0) {
    // A size of 0 is an unset one, so the step then starts from the resolved size, with the
    // category's default filled in.
    style.size = StepTextSize(style.size ? style.size : ResolvedObjectTextStyle(object).size, step);
  }
  if (category == kTextCaption || category == kTextValue) {
    if (TextStyle* own = ObjectTextStyle(object)) {
      if (step != 0) own->size = style.size;
    }
    ColorRef colour = 0;
    if (style.red != 0) {
      TripleToColor(&style, &colour);
      object->colour = static_cast<int32_t>(colour);
    }
    TextStyle text = change;
    if (step != 0) text.size = style.size;
    ApplyToText(object, text);
  }
  // redraw is false because this function invalidates the object itself, before the style changes
  // and again after the layout.
  RelayoutObjectText(object, false);
  if (category == kTextLabelOnly) PlaceLabel(object);
  InvalidateObject(object);
}

void ApplyTextStyleToSelection(const TextStyle& change, int32_t step, bool keepDefaults) {
  Sketch* page = CurrentPage();
  if (!page) return;
  bool changedCategories[kTextCategoryCount] = {};
  int16_t commonSize = 0;
  bool oneSize = true;
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (!kind) continue;
    const bool labelled = kind->labelFollowsGeometry && kind->labelFollowsGeometry(o);
    // Objects whose label follows their geometry qualify by a visible label, whatever their
    // category; the others need a category below 5.
    if (labelled ? !IsLabelShown(o) : kind->textCategory >= kTakesStylesBelow) continue;
    ApplyTextStyleToObject(o, change, step);
    if (kind->textCategory >= 0 && kind->textCategory < kTextCategoryCount) {
      changedCategories[kind->textCategory] = true;
    }
    const int16_t size = o->label.style.size;
    if (commonSize == 0) {
      commonSize = size;
    } else if (size != commonSize) {
      oneSize = false;
    }
  }
  // The defaults follow only when they are not to be kept: the size too.
  if (!keepDefaults) {
    for (int32_t category = 0; category < kTextCategoryCount; ++category) {
      if (!changedCategories[category]) continue;
      OverlayTextStyle(&g_prefs.defaultStyles[category], change);
      // The stepped size becomes the default only when the changed objects agree on it: 12 and 12
      // give 12, while 12 and 14 keep the step out of the defaults.
      if (step != 0 && oneSize && commonSize > 0) g_prefs.defaultStyles[category].size = commonSize;
    }
  }
  MarkCommandStateStale(kTextStyleGroup);
}

// Lays the text out without invalidating anything, so redrawing is left to the caller.
void RefreshTextMetricsCommon(SketchObject* object) { RelayoutObjectText(object, false); }

void InstallSharedKindMethods() {
  for (int32_t kind : kLabelKinds) {
    ObjectKind* k = MutableObjectKind(kind);
    // A button lays out its own face: the shared method would call itself back through RelayoutObjectText.
    if (k && !k->refreshTextMetrics && k->textCategory != kTextButton) k->refreshTextMetrics = RefreshTextMetricsCommon;
  }
  for (int32_t kind : kFramedKinds) {
    ObjectKind* k = MutableObjectKind(kind);
    if (!k) continue;
    if (!k->streamGeometry) k->streamGeometry = StreamFrameRect;
    if (!k->mapGeometry) k->mapGeometry = MapFrameRect;
  }
}
