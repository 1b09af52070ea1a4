// What a press can grab that the layers below own: labels and captions and
// the open text editor (the text layer), locus endpoints, pictures, polygon
// and arc interiors, tables, parameters and calculations (the kinds), and
// the object properties (the shell's model). Pointer handling calls them
// only through here.
//
// The text layer's targets (labels, captions, the text editor, the width
// handle, merged text) hand the gesture on, the tables' entries go to the
// tables, the picture handles to the picture kind's, parameters and the
// calculator commands to the kinds. Least forms: the others belong to parts
// of the layers below that are not built yet (loci, polygons and arcs, the
// properties model); until they are, no such handle or edge is ever hit and
// nothing opens or is created. They live in a namespace of their own, so
// that the real ones can take the plain names.
#pragma once

#include <cstdint>

#include "interact/targets/pointer_point.h"

struct MarkupEditor;
struct SketchObject;

namespace targets {

// The text layer.
bool HitActiveEditor(PointerPoint point, bool* onGrowCorner);
void DragEditorWrapWidth(MarkupEditor* editor, PointerPoint point);
void EditorMouseDown(MarkupEditor* editor, PointerPoint point, bool extend);
/* The moves and the release of a press the editor tracks (a selection or its wrap width). */
void EditorMouseMove(MarkupEditor* editor, PointerPoint point);
void EditorMouseUp(MarkupEditor* editor, PointerPoint point);
bool EditorTracking(const MarkupEditor* editor);
void EditorSelectAll(MarkupEditor* editor);
void BeginLabelDrag(SketchObject* object, PointerPoint point);
void DragLabel(PointerPoint point);
void EndLabelDrag(PointerPoint point);
bool HitTextWidthHandle(SketchObject* caption, PointerPoint point);
bool BeginTextWidthDrag(SketchObject* caption, PointerPoint point);
void DragTextWidth(PointerPoint point);
void EndTextWidthDrag();
void NewCaptionAt(int32_t x, int32_t y, int32_t wrapWidth, int32_t height);
void BeginCaptionEdit(SketchObject* caption, PointerPoint point);
void ConfirmSplitMergedText(SketchObject* text);
/* Shows or hides the object's label, placed at the point. */
void SetLabelShown(SketchObject* object, bool shown, PointerPoint point);
/* Shows a new point's label when the page labels new points. */
void AutoShowPointLabel(SketchObject* point);

// The kinds.
bool HitLocusEndpoint(SketchObject* locus, PointerPoint point);
bool BeginLocusEndpointDrag(SketchObject* locus, PointerPoint point);
void TrackLocusEndpointDrag(PointerPoint point);
void EndLocusEndpointDrag();
bool HitPictureHandle(SketchObject* picture, PointerPoint point);
bool BeginPictureResize(SketchObject* picture, PointerPoint point);
void TrackPictureResize(PointerPoint point, bool keepProportions);
void EndPictureResize();
bool HitPolygonEdge(PointerPoint point, SketchObject* interior);
bool HitArcInteriorEdge(PointerPoint point, SketchObject* interior);
void AppendTableEntry(SketchObject* table);
void RemoveLastTableEntry(SketchObject* table);
bool TableCanRemoveEntry(SketchObject* table);
bool IsParameter(const SketchObject* object);
void EditParameterDialog(SketchObject* parameter);
void CalculatorCommand(int32_t flags);

// The shell's model.
void RunObjectProperties(SketchObject* object);

}  // namespace targets
