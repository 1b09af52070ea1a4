// The clipboard as the engine uses it: one complete copy, pasting a
// construction, text of the editor, and reading a block. Wrappers of the
// services table (core/services/ui_services.h). Buffers handed over are
// engine memory and are freed by the service, also without a platform.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"

struct SketchObject;

// What GetClipboardBytes reads.
enum ClipboardKind : int32_t {
  kClipboardScript = 0,
  kClipboardText = 1,
  kClipboardMarkup = 2,
};

/*
** Puts a copy on the clipboard: with withPicture a picture of the rectangle
** (sketch units), or the single picture object's own data; the script block
** of header and script; plain and formatted text. Takes the text, formatted
** text and script buffers over and frees them.
*/
void CopyToClipboard(int32_t withPicture, const Rect16* rect, SketchObject* picture, char* text,
                     int32_t textLength, char* formatted, int32_t formattedLength, char* script, int32_t scriptLength,
                     const void* header, int32_t headerLength);

/*
** The construction on the clipboard in a new engine buffer (its length in
** *length) and its header; null when there is none, its block is shorter
** than 4 + expectedHeaderLength or its header length is another.
*/
char* PasteScriptFromClipboard(int32_t* length, void* header, int32_t expectedHeaderLength);

/* Replaces the clipboard with the texts (either may be null; both freed); 101 when it cannot. */
ResultCode PutClipboardText(char* formatted, int32_t formattedLength, char* text, int32_t textLength);

/*
** A clipboard block of a kind (the script, plain text, formatted text) in a
** new engine buffer with a NUL after it; 0, 100 (memory) or 101 (none).
*/
ResultCode GetClipboardBytes(int32_t kind, char** buffer, int32_t* length);
