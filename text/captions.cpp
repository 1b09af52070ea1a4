/*
 * Finds the text part of the object kinds whose data begins with one, and fits such an object's
 * frame to its laid-out text, moving only the right and bottom edges.
 */
#include "text/captions.h"

#include <algorithm>

#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/display_metrics.h"
#include "text/markup_node.h"
#include "text/text_drawing.h"

namespace {

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

CaptionText* CaptionTextOf(SketchObject* object) {
  if (!object) return nullptr;
  if (object->kind != kKindCaption && object->kind != kKindMeasurement && object->kind != kKindCalculation) {
    return nullptr;
  }
  const ObjectKind* kind = GetObjectKind(object->kind);
  // The kind's record must hold the whole CaptionText after the header, or the pointer returned
  // below would reach past it.
  if (!kind || kind->recordSize < static_cast<int32_t>(kKindDataOffset + sizeof(CaptionText))) return nullptr;
  return KindData<CaptionText>(object);
}

void FitCaptionFrame(SketchObject* object) {
  CaptionText* text = CaptionTextOf(object);
  MarkupNode* root = object->textTree;
  if (!text || !root) return;
  Sketch* page = CurrentPage();
  TextPort* port = AcquireMeasurePort(page, nullptr);
  if (!port) return;
  const TextContext context = {port, text->style, 0, 0};
  MeasureMarkup(root, &context);
  ReleaseMeasurePort(page, port);
  Rect16& b = object->bounds;
  // Clamping pins a sum beyond 16 bits to the limit: 32780 becomes 32767, where a bare cast would
  // wrap to a negative edge.
  b.right = Clamp16(b.left + 2 * g_displayMetrics.TextMarginX + root->width + root->overhang);
  b.bottom = Clamp16(b.top + 2 * g_displayMetrics.TextMarginY + root->ascent + root->descent);
}
