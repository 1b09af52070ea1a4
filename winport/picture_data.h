// A picture's image on the window side: giving a picture object its image
// and sizing the object from it, freeing it, and moving it through record
// streams as the picture's chunks (8000 the metafile bits, kept as read; 8002
// the packed DIB, drawn), plus the bitmap conversions the output code uses.
//
// Metafiles have no player here: a document's chunk 8000 is kept byte for
// byte and written back first, as read; a picture holding only a metafile
// is written with chunk 8000 alone (no DIB rendering of it can be made) and
// draws its placeholder.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/storage/global_block.h"
#include "core/storage/record_stream.h"

struct LayoutDescriptor;
struct PictureData;
struct PixelImage;
struct SketchObject;

namespace winport {

/*
** The frame of an enhanced metafile's header (EMR_HEADER: record type 1,
** the frame in 0.01 mm at bytes 24-39) as a size in pixels at the
** resolution: trunc(resolution x extent / 2540 + 0.5); false when the bits
** do not start with such a header.
*/
bool MetafileFrameSize(GlobalHandle metafile, int32_t resolution, int32_t* width, int32_t* height);

/*
** The picture takes the image (data is cleared). Its frame follows the
** image: right = left + width and bottom = top + height of the DIB (or of
** the metafile's frame at the screen resolution preference), clamped to
** +-30000; then UpdatePictureSize. An image the picture cannot take (not a
** picture) is freed.
*/
void SetPictureData(SketchObject* picture, PictureData* data);

/* Width and height of the frame into both size pairs of the kind data. */
void UpdatePictureSize(SketchObject* picture);

/* Frees the metafile bits and the DIB; the pair is cleared. */
void FreePictureData(PictureData* data);

/* Chunk 8000 of the metafile bits as they are: 101 for empty bits. */
ResultCode WriteEmfChunk(StreamHandle stream, GlobalHandle metafile);

/* Chunk 8002 of the picture's DIB; nothing without one (0). */
ResultCode WritePictureDibChunk(StreamHandle stream, SketchObject* picture);

/* The picture's chunks: 8000 when it has metafile bits (a failure ends here), then 8002. */
ResultCode WritePictureChunks(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout);

/*
** Reads size bytes of metafile bits at the stream's position into a new
** block. The size is checked against what the stream still holds before
** anything is allocated: 22 past the data, 4 for a size of 0 (no bits), 100
** when the block cannot be had.
*/
ResultCode ReadEmfChunk(StreamHandle stream, uint32_t size, GlobalHandle* metafile);

/*
** Reads the next chunk into the picture: 8002 gives it its DIB (checked,
** turned bottom-up; the image's size becomes the picture's natural size,
** and its frame's size, when it has none), 8000 its
** metafile bits, each only when it has none of that kind yet (a second one
** is skipped); another id gives 4. The stream is left at the chunk's end in
** every case. 22 at the end of the stream; notices for a damaged picture,
** which is then lost.
*/
ResultCode ReadPictureChunk(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout);

/* A packed DIB of the bitmap at the bit count (24 or 32), *bitsOffset the rows' offset; 0 or 101. */
ResultCode ConvertBitmapToDib(GlobalHandle* dib, int32_t bitCount, const PixelImage& bitmap, uint32_t* bitsOffset);

/* Chunk 8002 of the bitmap at its own depth; 101 when it cannot be converted. */
ResultCode WriteBitmapDibChunk(StreamHandle stream, const PixelImage& bitmap);

}  // namespace winport
