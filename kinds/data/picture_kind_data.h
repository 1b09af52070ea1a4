// The kind data of pictures (kind 16). A picture's frame is its bounds; the
// kind data holds the frame's size, the image's own size (for keeping the
// proportions while resizing) and the image.
//
// The image: the packed DIB that is drawn (chunk 8002 of a document) and the
// enhanced-metafile bits of a document written on another platform (chunk
// 8000). Metafiles are not played here: their bits are kept as they were
// read and written back unchanged, and a picture that has only them draws
// its placeholder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/storage/global_block.h"

struct PictureData {
  GlobalHandle metafile;  // the metafile's bits as read; null when none
  GlobalHandle dib;       // the packed DIB; null when none
};

// The size record of a picture: its kind-data record (chunk 2316) and its
// creation argument.
struct PictureSizeRecord {
  int16_t width, height;
  int16_t naturalWidth, naturalHeight;
};

// The sizes come first, laid out as the size record: a kind-data stream that
// moves the record into an object moves exactly them.
struct PictureKindData {
  int16_t width, height;                // the frame's size
  int16_t naturalWidth, naturalHeight;  // the image's own size; 0 when unknown
  PictureData data;
};
static_assert(offsetof(PictureKindData, width) == offsetof(PictureSizeRecord, width) &&
                  offsetof(PictureKindData, naturalHeight) == offsetof(PictureSizeRecord, naturalHeight),
              "a picture's kind data starts with its size record");

/* Whether the picture holds an image the program can draw or keep. */
inline bool HasPictureImage(const PictureData& data) { return data.dib != nullptr || data.metafile != nullptr; }
