// Captions (object kind 0): free text objects and texts built by
// constructions (merged text, coordinates, equations). Their kind data is
// the text part that measurements and calculations begin with too
// (text/caption_text.h): the tree, its style and the text cache.
#pragma once

#include <cstdint>

#include "text/caption_text.h"

struct SketchObject;

/* The text part of a caption, measurement or calculation; null for any other object. */
CaptionText* CaptionTextOf(SketchObject* object);

/*
** Lays out the object's text (on the page's measuring port) and fits its
** frame: right = left + 2 horizontal margins + width + overhang, bottom =
** top + 2 vertical margins + ascent + descent.
*/
void FitCaptionFrame(SketchObject* object);
