// Services of pictures: a picture taken from the clipboard, a picture
// object's image and its chunks in record streams. Wrappers of the services
// table (core/services/ui_services.h); the clipboard's other formats are in
// core/services/ui_clipboard.h.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct LayoutDescriptor;
struct PictureData;
struct SketchObject;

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
