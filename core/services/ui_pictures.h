// Services of pictures and the clipboard: what a copy puts on the
// clipboard and a paste takes from it (constructions, texts, pictures), a
// picture object's image and its chunks in record streams. Wrappers of the
// services table (core/services/ui_services.h).
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"

struct LayoutDescriptor;
struct PictureData;
struct Sketch;
struct SketchObject;

// What a copy puts on the clipboard; each part may be missing (null or 0).
struct ClipboardContents {
  const void* script;      // a construction as a clip stream
  int32_t scriptSize;
  Rect16 extent;           // the copied objects' extent, the header of the construction's block
  const char* text;        // plain text (a table's cells), UTF-8
  int32_t textLength;
  Sketch* page;            // the page copied from, for a picture of the rectangle
  Rect16 pictureRect;      // empty for no picture of the page
  SketchObject* picture;   // a single picture object copied as itself
};

// What the clipboard holds, as a copy left it (the flags the paste entry reads).
struct ClipboardFlags {
  int32_t construction;
  int32_t plainText;
  int32_t formattedText;
  int32_t picture;
};

/* Puts the parts on the clipboard (replacing what it held); false when it could not. */
bool CopyToClipboard(const ClipboardContents* contents);

/* Puts the open editor's plain and formatted text on the clipboard; false when it could not. */
bool PutClipboardText(const char* plain, int32_t plainLength, const char* formatted, int32_t formattedLength);

/*
** The construction on the clipboard as a new engine block (the caller
** frees it) with its size and the extent of its copy; null when there is
** none or it cannot be read.
*/
void* PasteScriptFromClipboard(int32_t* size, Rect16* extent);

/* The clipboard's formatted (or plain) text as a new engine string; null without one. */
char* GetClipboardText(int32_t formatted, int32_t* length);

/* Takes a metafile or bitmap from the clipboard; false when it holds neither. */
bool PastePictureFromClipboard(PictureData* data);

/* Gives the picture object its image and frame. */
void SetPictureData(SketchObject* picture, PictureData* data);

void FreePictureData(PictureData* data);

/* Writes the picture's chunks 8000 and 8002 (their ids are in core/storage/dib_chunk.h); a result code. */
ResultCode WritePictureChunks(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout);

/*
** Reads one picture chunk: 0, 4 for a chunk of another id, 22 at the end of
** the stream. Without a platform it answers 22, so a reading loop ends.
*/
ResultCode ReadPictureChunk(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout);
