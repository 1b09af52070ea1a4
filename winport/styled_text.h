// Plain text in a TextStyle: labels that are plain strings rather than
// formatted text (object labels, button captions while they are laid out)
// are measured and drawn in the font and colour of their style. While an
// output tile is painted, measuring uses the region-paint target (the
// printer), so labels are laid out in the printer's metrics.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/text_style.h"
#include "platform/device_context.h"

struct DrawPort;
struct SketchObject;

namespace winport {

/*
** A font of the style made on the context, its unset fields taken from the
** default label style; 0 when it cannot be made. The caller selects and
** deletes it. (The font table's CreateFontFromSpec in its least form: the
** text layer's font request over the installed-font table.)
*/
DcObject CreateStyleFont(DeviceContext* dc, const TextStyle& style);

/*
** Width and height of a plain text of length bytes in the style's font,
** measured with its line breaks and without prefix processing. The context:
** the region-paint target while a tile is painted; else, for a Windows
** metafile, the measuring context; else the current view's; else the
** measuring context. Zeros when no font can be made.
*/
void MeasureStyledText(const char* text, int32_t length, const TextStyle* style, int16_t* width, int16_t* height);

/*
** Draws a plain text at (x, y) in the style's font and colour, on one line,
** transparent; faded when the object's flags have 0x08. A Windows metafile
** gets a plain text-out.
*/
void DrawStyledText(DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x, int16_t y,
                    SketchObject* object);

/* Draws one line of text in the rectangle: a plain text-out at its top-left in a Windows metafile. */
void DrawSingleLine(DeviceContext* dc, std::string_view text, DcRect* rect);

}  // namespace winport
