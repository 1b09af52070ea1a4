// The colour chooser: the platform's colour dialog with the colour menu's 16
// custom colours, its own caption and labels, and a Help button.
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

struct TextStyle;

namespace winport {

// The chooser's Help button is control 1038; its help topic is item 47 of the
// help topics.
inline constexpr int32_t kColorChooserHelpControl = 1038;
inline constexpr int32_t kColorChooserHelpTopic = 47;

/*
** Runs the chooser modally on the initial colour; on OK stores the chosen
** colour and answers true, otherwise leaves it and answers false. The custom
** colours are edited in place (ChooserCustomColors). The keyboard focus goes
** back to the widget that had it.
*/
bool ChooseColorDialog(ColorRef* colour);

/* The contrast colour of the front page's view: black on a light page, white on a dark one (black without a view). */
ColorRef FrontContrastColour();

/*
** The text-colour chooser that the main frame, the text palette's swatch
** and the text style dialog share: the chooser on the style's colour or,
** when it has none (or there is no style), the front view's contrast
** colour; on OK the chosen colour is stored and the answer is true.
*/
bool ChooseTextColor(const TextStyle* style, ColorRef* colour);
/*
** The chooser over a set of 16 custom colours of the caller's (the colour
** menu's copy the Preferences sheet edits) with its own help topic: the
** colours are edited in place, the chooser's own set is left as it was,
** and the chosen colour is stored on OK. True on OK.
*/
bool ChooseColorDialogOver(ColorRef* colour, ColorRef* customColours, int32_t helpTopic);

/* The chooser's command hook: the Help button opens the help topic; true when handled. */
bool ColorChooserHook(int32_t control);

/* Opens a help topic (the help viewer sets it); null for none. */
using HelpTopicHandler = void (*)(int32_t topic);
void SetHelpTopicHandler(HelpTopicHandler handler);

}  // namespace winport
