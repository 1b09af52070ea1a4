// The colour model of the window side: the hue, saturation and luminance
// measure, the highlight colour that stays visible against the page's
// background and selection colours, the colour menus' check mark, and the
// fade step of every view.
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

struct DrawPort;
struct Sketch;

namespace winport {

/*
** Hue, saturation and luminance of a colour on a 0-240 scale; any output
** pointer may be null.
*/
void RgbToHsl(int32_t red, int32_t green, int32_t blue, int32_t* hue, int32_t* saturation,
              int32_t* luminance);

/*
** Sets the port's contrast colour (white on a background summing below 288,
** else black) and its highlight colour: red, magenta or cyan, whichever
** scores lowest against the page's background and selection colours.
** Returns the winner's index (0 red, 1 magenta, 2 cyan).
*/
int32_t ChooseHighlightColor(Sketch* page, DrawPort* port);

/*
** After a page colour preference changed: for the selection colour (6) and
** the background (7) the current view port's colours are chosen again (for
** the background every view is invalidated first when the port has a fade
** layer), then the document's sketch views repaint. Nothing without a
** current view port or for other indexes.
*/
void UpdateHighlightColor(int32_t colourIndex);

/* The colour the colour menus show checked; null clears the mark. */
void SetColorMenuMark(const ColorRef* colour);
/* True with the marked colour in *colour while a mark is set. */
bool ColorMenuMark(ColorRef* colour);

/*
** The colour of a colour menu item (32859-32874, winport/menu_builder_qt.h):
** item k is colour k of the chooser's 16 custom colours. False (nothing
** written) for any other id.
*/
bool CustomColorForMenuId(int32_t id, ColorRef* colour);

/* One fade frame in every view of the current page's document. */
void StepViewFades();

}  // namespace winport
