/*
 * Passes pointer gestures on to the text, picture, table and parameter functions that handle them.
 * Packed 16-bit points are turned into the point type each callee takes, and detailed results are
 * reduced to yes or no where the caller needs no more. Gestures run in order: a hit test, a begin
 * call that names the object, moves, then an end. The later label, width and picture calls name no
 * object, so they depend on the begin call before them.
 */
#include "interact/targets/pointer_targets.h"

#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/engine_alerts.h"
#include "kinds/calculator/calc_commands.h"
#include "kinds/params/parameters.h"
#include "kinds/pictures/picture_resize.h"
#include "kinds/tables/tables.h"
#include "text/editor/markup_editor.h"
#include "text/labels/label_placement.h"
#include "text/merged/merged_text.h"
#include "text/sketch/caption_edit.h"
#include "text/sketch/text_width.h"

namespace targets {

namespace {

// Changes the type only; the coordinates stay in sketch units with no offset or scale.
TextPoint At(PointerPoint p) { return {p.x, p.y}; }
// Every 16-bit value fits a double exactly, so nothing is rounded.
PointD AtD(PointerPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

}  // namespace

bool HitActiveEditor(PointerPoint point, bool* onGrowCorner) { return ::HitActiveEditor(At(point), onGrowCorner); }
void DragEditorWrapWidth(MarkupEditor* editor, PointerPoint point) { ::DragEditorWrapWidth(editor, At(point)); }
void EditorMouseDown(MarkupEditor* editor, PointerPoint point, bool extend) {
  ::EditorMouseDown(editor, At(point), extend);
}
void EditorMouseMove(MarkupEditor* editor, PointerPoint point) { ::EditorMouseMove(editor, At(point)); }
void EditorMouseUp(MarkupEditor* editor, PointerPoint point) { ::EditorMouseUp(editor, At(point)); }
// Any state other than not tracking counts, whichever kind of drag the editor is following.
bool EditorTracking(const MarkupEditor* editor) { return EditorTrackingState(editor) != kEditorNotTracking; }
void EditorSelectAll(MarkupEditor* editor) { ::EditorSelectAll(editor); }
void BeginLabelDrag(SketchObject* object, PointerPoint point) { ::BeginLabelDrag(object, AtD(point)); }
void DragLabel(PointerPoint point) { ::DragLabel(AtD(point)); }
void EndLabelDrag(PointerPoint point) { ::EndLabelDrag(AtD(point)); }
bool HitTextWidthHandle(SketchObject* caption, PointerPoint point) { return ::HitTextWidthHandle(caption, At(point)); }
// The result tells whether a drag started; DragTextWidth and EndTextWidthDrag belong only after a
// true one.
bool BeginTextWidthDrag(SketchObject* caption, PointerPoint point) { return ::BeginTextWidthDrag(caption, At(point)); }
void DragTextWidth(PointerPoint point) { ::DragTextWidth(At(point)); }
// The leading :: is essential: without it this function would call itself without end.
void EndTextWidthDrag() { ::EndTextWidthDrag(); }
void NewCaptionAt(int32_t x, int32_t y, int32_t wrapWidth, int32_t height) {
  // Only running out of memory raises an alert; any other result is dropped silently.
  if (::NewCaptionAt(x, y, wrapWidth, height) == kResultOutOfMemory) ShowEngineAlert(kResultOutOfMemory);
}
void BeginCaptionEdit(SketchObject* caption, PointerPoint point) {
  if (::BeginCaptionEdit(caption, false, 0) == kResultOutOfMemory) ShowEngineAlert(kResultOutOfMemory);
}
void ConfirmSplitMergedText(SketchObject* text) { ::ConfirmSplitMergedText(text); }

void SetLabelShown(SketchObject* object, bool shown, PointerPoint point) {
  // The callee takes the position by address, so the converted point needs a named local that
  // lasts through the call.
  const PointD at = AtD(point);
  ::SetLabelShown(object, shown, &at, true);
}

void AutoShowPointLabel(SketchObject* point) { ::AutoShowPointLabel(point); }

bool HitLocusEndpoint(SketchObject* locus, PointerPoint point) { return false; }
bool BeginLocusEndpointDrag(SketchObject* locus, PointerPoint point) { return false; }
void TrackLocusEndpointDrag(PointerPoint point) {}
void EndLocusEndpointDrag() {}
bool HitPictureHandle(SketchObject* picture, PointerPoint point) {
  // Which handle was hit is not passed back; BeginPictureResize is given the point again instead.
  return ::HitPictureHandle(picture, {point.x, point.y}) != kPictureNoHandle;
}
bool BeginPictureResize(SketchObject* picture, PointerPoint point) {
  return ::BeginPictureResize(picture, {point.x, point.y});
}
void TrackPictureResize(PointerPoint point, bool keepProportions) {
  ::TrackPictureResize({point.x, point.y}, keepProportions);
}
void EndPictureResize() { ::EndPictureResize(); }
bool HitPolygonEdge(PointerPoint point, SketchObject* interior) { return false; }
bool HitArcInteriorEdge(PointerPoint point, SketchObject* interior) { return false; }
void AppendTableEntry(SketchObject* table) { ::AppendTableEntry(table); }
void RemoveLastTableEntry(SketchObject* table) { ::RemoveLastTableEntry(table); }
bool TableCanRemoveEntry(SketchObject* table) { return ::TableCanRemoveEntry(table); }
bool IsParameter(const SketchObject* object) { return ::IsParameter(object); }
void EditParameterDialog(SketchObject* parameter) { ::EditParameterDialog(parameter, nullptr, nullptr, nullptr, 0); }
// The cast keeps the bit pattern, so a flag in the top bit survives: -1 becomes 0xFFFFFFFF.
void CalculatorCommand(int32_t flags) { ::CalculatorCommand(static_cast<uint32_t>(flags)); }
void RunObjectProperties(SketchObject* object) {}

}  // namespace targets
