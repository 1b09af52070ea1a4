// The text of a text-like object as a whole: laying it out again by its
// kind's text category (the label's size for label-only kinds, the frame of
// captions and value objects) and drawing its tree at its place.
#pragma once

class TextPort;
struct DrawPort;
struct SketchObject;
struct TextStyle;

/*
** The text port of a drawing port: the window side installs the function
** (a text port over the port's current device context), so that the text
** layer draws and measures objects' texts on the port renderers get.
*/
using DrawPortTextSource = TextPort* (*)(DrawPort* port);
void SetDrawPortTextSource(DrawPortTextSource source);
/* The text port of the drawing port; null without a source or a port. */
TextPort* TextPortOfDrawPort(DrawPort* port);

/*
** Re-measures the object's text with the layout of its kind's text
** category: 0 the label's size, 1 and 2 the text and its frame. With redraw
** the object's area (its label's for category 0) is invalidated before and
** after.
*/
void RelayoutObjectText(SketchObject* object, bool redraw);

/* The base style of a text-like object's text (its kind's text operations); null for other objects. */
TextStyle* ObjectTextStyle(SketchObject* object);

/*
** The style the object's text is drawn in: its base style (the label's
** style for a kind without text operations), unset fields taken from its
** text category's default style.
*/
TextStyle ResolvedObjectTextStyle(SketchObject* object);

/*
** Draws the object's text tree in its resolved text style, the pen at the
** bounds' left plus the horizontal text margin and at their top plus the
** tree's ascent and the vertical margin (lays the tree out first when it is
** dirty): on the drawing port's text port, or on a text port.
*/
void DrawObjectText(DrawPort* port, SketchObject* object);
void DrawObjectTextOn(TextPort* port, SketchObject* object);
