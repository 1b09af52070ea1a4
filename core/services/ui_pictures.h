// Services of pictures: the clipboard, a picture object's image and its
// chunks in record streams. Wrappers of the services table
// (core/services/ui_services.h).
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct LayoutDescriptor;
struct PictureData;
struct SketchObject;

/* Takes a metafile or bitmap from the clipboard; false when it holds neither. */
bool PastePictureFromClipboard(PictureData* data);

/*
** Puts formatted text on the clipboard: its mark-up (the formatted-text
** format "DVL400MfsFormat") and its plain text; false when it could not.
*/
bool PutClipboardText(const char* markup, int32_t markupLength, const char* plain, int32_t plainLength);

/*
** The clipboard's text: its mark-up when it holds formatted text (*markup
** 1), else its plain text (*markup 0), as UTF-8. Copies at most size - 1
** bytes and a NUL into the buffer (none when it is null) and answers the
** text's whole length; 0 without text.
*/
int32_t GetClipboardText(char* buffer, int32_t size, int32_t* markup);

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
