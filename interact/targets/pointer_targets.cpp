#include "interact/targets/pointer_targets.h"

#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/calculator/calc_commands.h"
#include "kinds/params/parameters.h"

namespace targets {

bool HitActiveEditor(PointerPoint point, bool* onGrowCorner) {
  if (onGrowCorner) *onGrowCorner = false;
  return false;
}
void DragEditorWrapWidth(MarkupEditor* editor, PointerPoint point) {}
void EditorMouseDown(MarkupEditor* editor, PointerPoint point, bool extend) {}
void EditorSelectAll(MarkupEditor* editor) {}
void BeginLabelDrag(SketchObject* object, PointerPoint point) {}
void DragLabel(PointerPoint point) {}
void EndLabelDrag(PointerPoint point) {}
bool HitTextWidthHandle(SketchObject* caption, PointerPoint point) { return false; }
bool BeginTextWidthDrag(SketchObject* caption, PointerPoint point) { return false; }
void DragTextWidth(PointerPoint point) {}
void EndTextWidthDrag() {}
void NewCaptionAt(int32_t x, int32_t y, int32_t wrapWidth, int32_t height) {}
void BeginCaptionEdit(SketchObject* caption, PointerPoint point) {}
void ConfirmSplitMergedText(SketchObject* text) {}

void SetLabelShown(SketchObject* object, bool shown, PointerPoint point) {
  if (object->label.shown == static_cast<int32_t>(shown)) return;
  layers::InvalidateLabel(object);
  object->label.shown = shown;
  layers::InvalidateLabel(object);
}

void AutoShowPointLabel(SketchObject* point) {
  Sketch* page = CurrentPage();
  if (page && page->prefs.labelNewPoints) SetLabelShown(point, true, {0, 0});
}

bool HitLocusEndpoint(SketchObject* locus, PointerPoint point) { return false; }
bool BeginLocusEndpointDrag(SketchObject* locus, PointerPoint point) { return false; }
void TrackLocusEndpointDrag(PointerPoint point) {}
void EndLocusEndpointDrag() {}
bool HitPictureHandle(SketchObject* picture, PointerPoint point) { return false; }
bool BeginPictureResize(SketchObject* picture, PointerPoint point) { return false; }
void TrackPictureResize(PointerPoint point, bool keepProportions) {}
void EndPictureResize() {}
bool HitPolygonEdge(PointerPoint point, SketchObject* interior) { return false; }
bool HitArcInteriorEdge(PointerPoint point, SketchObject* interior) { return false; }
void AppendTableEntry(SketchObject* table) {}
void RemoveLastTableEntry(SketchObject* table) {}
bool TableCanRemoveEntry(SketchObject* table) { return false; }
bool IsParameter(const SketchObject* object) { return ::IsParameter(object); }
void EditParameterDialog(SketchObject* parameter) { ::EditParameterDialog(parameter, nullptr, nullptr, nullptr, 0); }
void CalculatorCommand(int32_t flags) { ::CalculatorCommand(static_cast<uint32_t>(flags)); }
void RunObjectProperties(SketchObject* object) {}

}  // namespace targets
