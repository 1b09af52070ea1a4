/*
 * Keeps a picture object's image, a pair of global blocks for metafile bits and a packed DIB, and
 * moves it to and from record streams. SetPictureData hands the blocks to the object and sizes its
 * bounds from the DIB, or from the metafile's frame when there is no usable DIB. ReadPictureChunk
 * fills at most one block per call, and WritePictureChunks writes the metafile before the DIB. The
 * object owns both blocks, and FreePictureData gives them back.
 */
#include "winport/picture_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/storage/dib_chunk.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_header.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/pictures/pictures.h"
#include "platform/dib_image.h"

namespace winport {

namespace {

constexpr uint32_t kEmfHeaderRecord = 1;      // EMR_HEADER
constexpr uint32_t kEmfFrameOffset = 24;      // its frame: four i32 in 0.01 mm
constexpr int32_t kHundredthsMmPerInch = 2540;
constexpr int32_t kFallbackResolution = 100;  // the screen resolution preference's default

int32_t ScreenResolutionPreference() {
  const int32_t r = g_prefs.screenResolution;
  return r >= kMinResolution && r <= kMaxResolution ? r : kFallbackResolution;
}

/* The pixel count of an extent in 0.01 mm at the resolution. */
int32_t FrameExtentPixels(int64_t extent, int32_t resolution) {
  // The added half rounds a positive extent: 10000 (100 mm) at 100 pixels per inch is 393.7 + 0.5,
  // cut to 394. The clamp keeps the cast to 32 bits defined for extreme frames.
  const double pixels = static_cast<double>(resolution) * static_cast<double>(extent) / kHundredthsMmPerInch + 0.5;
  return static_cast<int32_t>(std::clamp(pixels, -1.0e9, 1.0e9));
}

}  // namespace

bool MetafileFrameSize(GlobalHandle metafile, int32_t resolution, int32_t* width, int32_t* height) {
  const uint8_t* bits = GlobalHandleData(metafile);
  // The frame ends at byte 40, so shorter blocks are refused before it is read. On false the
  // outputs are left untouched, and SetPictureData counts on the zeros it put there.
  if (!bits || GlobalHandleSize(metafile) < kEmfFrameOffset + 16 || LoadLE32(bits) != kEmfHeaderRecord) return false;
  auto at = [&](int i) { return static_cast<int64_t>(static_cast<int32_t>(LoadLE32(bits + kEmfFrameOffset + 4 * i))); };
  *width = FrameExtentPixels(at(2) - at(0), resolution);
  *height = FrameExtentPixels(at(3) - at(1), resolution);
  return true;
}

void SetPictureData(SketchObject* picture, PictureData* data) {
  PictureKindData* p = PictureOf(picture);
  if (!p) {
    // The image is freed here as well, so the caller has nothing left to free whichever way the
    // call ends.
    FreePictureData(data);
    return;
  }
  // The old image goes first; data must therefore not hold the blocks the picture already has.
  FreePictureData(&p->data);
  p->data = *data;
  *data = {};
  int32_t width = 0, height = 0;
  DibLayout layout{};
  if (CheckPackedDib({GlobalHandleData(p->data.dib), GlobalHandleSize(p->data.dib)}, &layout)) {
    width = layout.width;
    height = layout.height;
  } else {
    MetafileFrameSize(p->data.metafile, ScreenResolutionPreference(), &width, &height);
  }
  Rect16& b = picture->bounds;
  // The sum is made in 64 bits before the clamp: a left edge of 29900 and a width of 640 give
  // 30540, which becomes 30000. Without a readable size the width and height stay 0 and the frame
  // closes up.
  b.right = ClampToScreen(int64_t{b.left} + width);
  b.bottom = ClampToScreen(int64_t{b.top} + height);
  UpdatePictureSize(picture);
}

void UpdatePictureSize(SketchObject* picture) {
  PictureKindData* p = PictureOf(picture);
  if (!p) return;
  UpdatePictureFrame(picture);
  p->naturalWidth = p->width;
  p->naturalHeight = p->height;
}

void FreePictureData(PictureData* data) {
  if (!data) return;
  FreeGlobalHandle(data->metafile);
  FreeGlobalHandle(data->dib);
  *data = {};
}

ResultCode WriteEmfChunk(StreamHandle stream, GlobalHandle metafile) {
  const size_t size = GlobalHandleSize(metafile);
  if (size == 0 || size > INT32_MAX) return kResultDataMissing;
  return StreamWriteChunk(stream, static_cast<uint32_t>(size), kChunkPictureMetafile, GlobalHandleData(metafile));
}

ResultCode WritePictureDibChunk(StreamHandle stream, SketchObject* picture) {
  const PictureKindData* p = PictureOf(picture);
  if (!p || !p->data.dib) return kResultOk;
  return WriteDibChunk(stream, p->data.dib);
}

ResultCode WritePictureChunks(int16_t stream, SketchObject* picture, const LayoutDescriptor*) {
  const PictureKindData* p = PictureOf(picture);
  if (!p) return kResultOk;
  if (p->data.metafile) {
    if (ResultCode r = WriteEmfChunk(stream, p->data.metafile); r != kResultOk) return r;
  }
  return WritePictureDibChunk(stream, picture);
}

ResultCode ReadEmfChunk(StreamHandle stream, uint32_t size, GlobalHandle* metafile) {
  *metafile = nullptr;
  int32_t position = 0, length = 0;
  if (ResultCode r = StreamTell(stream, &position); r != kResultOk) return r;
  if (ResultCode r = StreamLength(stream, &length); r != kResultOk) return r;
  // With a position of 90 in a stream of 100, a size of 20 exceeds the 10 bytes left. The lower
  // limit of 0 keeps a negative remainder from turning into a huge unsigned number.
  if (size > static_cast<uint32_t>(std::max(0, length - position))) return kResultEndOfData;
  if (size == 0) return kResultRecordLong;
  GlobalHandle block = NewGlobalHandle(size);
  if (!block) return kResultOutOfMemory;
  if (ResultCode r = StreamRead(stream, GlobalHandleData(block), size); r != kResultOk) {
    FreeGlobalHandle(block);
    return r;
  }
  *metafile = block;
  return kResultOk;
}

ResultCode ReadPictureChunk(int16_t stream, SketchObject* picture, const LayoutDescriptor*) {
  uint32_t id = 0, length = 0;
  if (ResultCode r = StreamReadChunkHeader(stream, &id, &length); r != kResultOk) return r;
  int32_t start = 0;
  if (ResultCode r = StreamTell(stream, &start); r != kResultOk) return r;
  // The end is fixed before the body is read, so that the seek below aims at the next chunk
  // however much of this one was read.
  const int64_t end = int64_t{start} + length;
  PictureKindData* p = PictureOf(picture);
  ResultCode result = kResultOk;
  if (!p || (id != kChunkPictureDib && id != kChunkPictureMetafile)) {
    result = kResultRecordLong;
  } else if (id == kChunkPictureDib && !p->data.dib) {
    GlobalHandle dib = nullptr;
    result = ReadDibChunk(stream, length, &dib);
    // The block is tested, not the result, so a DIB handed over along with an error is still kept.
    if (dib) {
      p->data.dib = dib;
      MergeError(&result, MakeDibBottomUp(dib));
      // A picture stored without its sizes takes its image's (a pinned one is drawn at them).
      DibLayout layout{};
      if (CheckPackedDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, &layout)) {
        // Each pair is filled only when both of its values are 0, so a stored size is not
        // replaced.
        if (p->naturalWidth == 0 && p->naturalHeight == 0) {
          p->naturalWidth = static_cast<int16_t>(layout.width);
          p->naturalHeight = static_cast<int16_t>(layout.height);
        }
        if (p->width == 0 && p->height == 0) {
          p->width = static_cast<int16_t>(layout.width);
          p->height = static_cast<int16_t>(layout.height);
        }
      }
    }
  } else if (id == kChunkPictureMetafile && !p->data.metafile) {
    // Bits that cannot be read lose the metafile, not the document.
    if (ReadEmfChunk(stream, length, &p->data.metafile) != kResultOk) result = kResultRecordLong;
  }
  // A chunk end past the 32-bit positions lies past any data: the seek gives 22.
  StreamSeek(stream, static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)), SEEK_SET);
  return result;
}

ResultCode ConvertBitmapToDib(GlobalHandle* dib, int32_t bitCount, const PixelImage& bitmap, uint32_t* bitsOffset) {
  *dib = nullptr;
  // A conversion that throws becomes a result code, with *dib still null from above.
  try {
    int32_t headerSize = 0;
    *dib = BitmapToDib(bitmap, bitCount, nullptr, &headerSize);
    if (bitsOffset) *bitsOffset = static_cast<uint32_t>(headerSize);
  } catch (...) {
    return kResultDataMissing;
  }
  return kResultOk;
}

ResultCode WriteBitmapDibChunk(StreamHandle stream, const PixelImage& bitmap) {
  GlobalHandle dib = nullptr;
  if (ConvertBitmapToDib(&dib, 0, bitmap, nullptr) != kResultOk) return kResultDataMissing;
  ResultCode r = WriteDibChunk(stream, dib);
  FreeGlobalHandle(dib);
  // Any write error is reported with the same code as a failed conversion.
  return r == kResultOk ? r : kResultDataMissing;
}

}  // namespace winport
