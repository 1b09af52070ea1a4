// Services of the views: painting, visible areas, scrolling, the drawing
// ports and the highlight and fade passes of the drawing walk. Wrappers of
// the services table (core/services/ui_services.h).
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

struct DeviceContext;
struct DrawPort;
struct Rect16;
struct Sketch;
struct SketchDocument;
struct SketchObject;

/*
** Repaints the current page's invalid rectangle, grown by 7 units, in every
** view of its document; with 1 at once, emptying the invalid rectangle.
** Nothing while printing or exporting.
*/
void RefreshView(int32_t paintNow);

/* Stores the active view's visible area in the page's visible rectangle; false when the page has no view. */
bool UpdateVisibleRect(Sketch* page);

/* Invalidates every view of the current document. */
void InvalidateAllViews(int32_t flag);

/* One step of trace fading in every view of the current document. */
void StepViewFades();

/* Ticks between fade steps for the page's fade speed: at least 1, also without a platform. */
int32_t FadeStepsForSpeed(Sketch* page);

/* The fade level (0-20, 20 the background) at which objects marked as fading are drawn. */
void SetDrawFadeLevel(int32_t level);

/*
** Lets time pass until the tick count reaches the deadline, the window kept
** alive meanwhile: the frame waits of the fades and slides that run inside
** a command. Without a platform the thread sleeps.
*/
void WaitForTick(uint32_t deadline);

/* Sets the current page's window origin and scrolls the active view there. */
void ScrollSketchTo(int16_t x, int16_t y);

/* The drawing port of the page's active view; null when the page has no view. */
DrawPort* GetViewPort(Sketch* page);

/* True with the current page's view port in *port; false (and null) when there is none. */
bool GetCurrentViewPort(DrawPort** port);

/* Sets the port's contrast and highlight colours for the page's background; returns the highlight's index. */
int32_t ChooseHighlightColor(Sketch* page, DrawPort* port);

/* Tells the display that page colour preference colourIndex changed. */
void UpdateHighlightColor(int32_t colourIndex);

/* Fits the document's frames and views to it after it was read. */
void FitFramesToSketch(SketchDocument* document);

/*
** Every view of the current page's document repaints in full at once; then
** the page's view-dependent state is reset (ResetSketchViews,
** core/model/page_extent.h).
*/
void InvalidateCurrentViews();

/* The visible-rectangle update of the document's active view (UpdateVisibleRect); false without one. */
bool UpdateDocumentVisibleRect(SketchDocument* document);

/* The window of the active view of the page's document; null when there is none. */
void* GetSketchViewWindow(Sketch* page);

/* The main frame's window; null before it exists. */
void* GetMainWindow();

/* A dotted edit frame in the port's contrast colour; with handleFlag a 5 by 5 handle at its bottom right. */
void DrawTextEditFrame(const Rect16* frame, const Rect16* update, DrawPort* port, int32_t handleFlag);
/* The selection marquee over the page: a dashed rectangle in the port's contrast colour. */
void DrawMarquee(const Rect16* rect, DrawPort* port);

/* The cursor position as a drop point for a value dragged into text; (0, 0) without a platform. */
void GetValueDropPoint(int16_t* x, int16_t* y);

/* The short animation of objects just put into mark slot `slot`. */
void AnimateMark(int32_t slot);

// --- The engine's accessors of a drawing port --------------------------------

/* Where drawing on the port goes. */
DeviceContext* PortCurrentDc(DrawPort* port);

/* The port's window device context (the text editor's caret and frame). */
DeviceContext* PortWindowDc(DrawPort* port);

ColorRef PortContrastColor(const DrawPort* port);
ColorRef PortHighlightColor(const DrawPort* port);

// --- Highlight and fade -----------------------------------------------------

/* Begins (begin nonzero) or ends the selection-highlight pass of a drawing category. */
void SetupHighlightPen(DrawPort* port, int32_t category, int32_t begin);

/* Draws the object into the view's fade layer and starts its fade. */
void BeginObjectFade(DrawPort* port, SketchObject* object);

/* Bracket one object's drawing as a group in a picture being recorded. */
void BeginGdiCommentGroup(DrawPort* port, SketchObject* object, const Rect16* bounds);
void EndGdiCommentGroup(DrawPort* port, SketchObject* object);

/* Mixes the colour toward the background by the drawing fade level; unchanged without a platform. */
void FadeColor(ColorRef* colour);
