/*
 * Lays out, styles and draws an object's text, choosing the treatment by the text category of its
 * kind. Relayout hands the work to the label, caption or button code; drawing resolves the style
 * first and then places the pen from the object's bounds. A DrawPort reaches the text layer
 * through one installed function, so drawing by way of a DrawPort does nothing until that function
 * is set.
 */
#include "text/labels/object_text.h"

#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/prefs/category_styles.h"
#include "core/services/display_metrics.h"
#include "text/labels/captions.h"
#include "text/labels/label_placement.h"
#include "text/markup/markup_node.h"

namespace {

DrawPortTextSource g_portText = nullptr;

}  // namespace

void SetDrawPortTextSource(DrawPortTextSource source) { g_portText = source; }

TextPort* TextPortOfDrawPort(DrawPort* port) { return port && g_portText ? g_portText(port) : nullptr; }

void RelayoutObjectText(SketchObject* object, bool redraw) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind) return;
  const bool labelOnly = kind->textCategory == kTextLabelOnly;
  auto invalidate = [&] {
    if (!redraw) return;
    if (labelOnly) {
      InvalidateLabel(object);
    } else {
      InvalidateObject(object);
    }
  };
  // This call covers the area of the old text and the last one the area of the new, since the
  // layout in between may change the size; a text that shrinks would otherwise leave remains on
  // screen.
  invalidate();
  switch (kind->textCategory) {
    case kTextLabelOnly: UpdateLabelSize(object); break;
    case kTextCaption:
    case kTextValue: FitCaptionFrame(object); break;
    case kTextButton:
      if (kind->refreshTextMetrics) kind->refreshTextMetrics(object);
      break;
    default: break;  // tables lay out their own texts
  }
  invalidate();
}

TextStyle* ObjectTextStyle(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (!kind || !kind->textObjectOps || !kind->textObjectOps->styleAddress) return nullptr;
  return kind->textObjectOps->styleAddress(object);
}

void DrawObjectText(DrawPort* port, SketchObject* object) { DrawObjectTextOn(TextPortOfDrawPort(port), object); }

TextStyle ResolvedObjectTextStyle(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  const TextStyle* own = ObjectTextStyle(object);
  if (!own) own = &object->label.style;
  TextStyle fallback, resolved;
  DefaultCategoryTextStyle(kind ? kind->textCategory : 0, &fallback);
  ResolveTextStyle(&resolved, *own, fallback);
  return resolved;
}

void DrawObjectTextOn(TextPort* port, SketchObject* object) {
  MarkupNode* root = object->textTree;
  if (!root || !port) return;
  TextContext context = {port, ResolvedObjectTextStyle(object), 0, 0};
  // penY needs the tree's ascent, so measuring has to come first. With top 50, ascent 12 and
  // margin 2 the pen goes to 64.
  if (root->dirty != kNodeClean) MeasureMarkup(root, &context);
  context.penX = object->bounds.left + g_displayMetrics.TextMarginX;
  context.penY = object->bounds.top + root->ascent + g_displayMetrics.TextMarginY;
  DrawMarkup(root, &context);
}
