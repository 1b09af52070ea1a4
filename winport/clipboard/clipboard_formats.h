// The clipboard: one copy puts several representations at once (a picture
// of the copied area as an enhanced metafile, or a single pasted picture's
// own data, its bitmap and any metafile it holds; the same area as a placeable Windows metafile; the
// construction in the script format; plain text; formatted text), text
// being edited goes as plain and formatted text, and the engine learns
// which formats can be pasted.
//
// Formats on QClipboard: "application/x-dvl400-script" and
// "application/x-dvl400-mfs" (the private formats, block layouts as in
// clipboard_blocks.h), "text/plain" (UTF-8, the engine's own text), image
// data, "image/emf" and "image/x-emf", "image/x-wmf" (header and records).
//
// A refused format shows its message and the copy goes on; a clipboard that
// cannot be opened or emptied shows its message and nothing is put. Qt's
// clipboard never refuses: the fault plan below makes it, for tests.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/services/ui_clipboard.h"

struct SketchObject;

namespace winport {

inline constexpr char kScriptMime[] = "application/x-dvl400-script";
inline constexpr char kMarkupMime[] = "application/x-dvl400-mfs";
inline constexpr char kTextMime[] = "text/plain";
inline constexpr char kEnhancedMime[] = "image/emf";
inline constexpr char kEnhancedMimeOld[] = "image/x-emf";
inline constexpr char kWindowsMime[] = "image/x-wmf";
inline constexpr int32_t kScriptHeaderLength = 8;

/* The private formats have fixed names: always true. */
bool RegisterClipboardFormats();

/*
** One complete copy. withPicture asks for a picture of the rectangle
** (sketch units); picture is a single pasted picture object or null. The
** text, formatted text and script buffers (engine memory) are taken over
** and freed; the header is copied.
*/
void CopyToClipboard(int32_t withPicture, const Rect16* rect, SketchObject* picture, char* text,
                     int32_t textLength, char* formatted, int32_t formattedLength, char* script,
                     int32_t scriptLength, const void* header, int32_t headerLength);

/* The clipboard's script (a new engine buffer) and its header; null when there is none fit to paste. */
char* PasteScriptFromClipboard(int32_t* length, void* header, int32_t expectedHeaderLength);

/*
** Replaces the clipboard with the formatted text and/or the plain text
** (either may be null; both are freed). 101 when the clipboard could not be
** opened, else UpdatePasteAvailability's result.
*/
ResultCode PutClipboardText(char* formatted, int32_t formattedLength, char* text, int32_t textLength);

/* A clipboard block of a kind in a new engine buffer with a NUL after it: 0, 100 or 101 (none). */
ResultCode GetClipboardBytes(int32_t kind, char** buffer, int32_t* length);

/*
** Tells the engine which formats can be pasted (a construction, plain
** text, formatted text, a picture: one MimeDataHasPicture can paste, a
** bitmap or an image Qt reads); 0. Called on QClipboard::dataChanged.
*/
ResultCode UpdatePasteAvailability();

// A single pasted picture's own data, from the picture code
// (PictureClipboardData, winport/picture_clipboard.h, installed with the
// platform's services): its enhanced metafile bytes and its packed DIB
// (either may be missing), in engine blocks the caller frees. False when the
// object holds neither. The copy puts the metafile and the bitmap: this
// program's paste, and most programs here, read only the bitmap.
using PictureClipboardSource = bool (*)(SketchObject* picture, uint8_t** emf, int32_t* emfLength, uint8_t** dib,
                                        int32_t* dibLength);
void SetPictureClipboardSource(PictureClipboardSource source);

// Failures of the clipboard for tests: opening, emptying, one format refused.
struct ClipboardFaultPlan {
  bool failOpen = false;
  bool failEmpty = false;
  const char* refuse = nullptr;  // a MIME type
};
void SetClipboardFaults(const ClipboardFaultPlan& plan);

}  // namespace winport
