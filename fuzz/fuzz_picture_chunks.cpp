// Pictures from outside: the first byte chooses how the rest comes in.
//
//   0 (and anything not below): a picture's chunks, read chunk by chunk into a
//     picture object as a document's page reader reads them. Every DIB helper
//     then runs on the DIB it took (the layout, its rows, the bottom-up turn,
//     which must change nothing more), the picture is drawn into a small
//     raster context whole and scaled, its chunks are written and read back
//     into a second picture, which must hold the same bytes.
//   1: the clipboard's data: as "image/bmp", as a packed DIB, and as an
//     encoded image through the paste conversion; every DIB made must be
//     one a picture can keep.
//   2: as 0, with every Nth engine allocation failing (N from the second
//     byte): nothing may leak or crash, and what was read stays consistent.
//
// No allocation larger than the input justifies is allowed: the engine's
// blocks are held to a fixed allowance (row buffers of the widest picture)
// plus a multiple of the input.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_stream.h"
#include "fuzz/fuzz_stream_input.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/pictures/pictures.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "winport/picture_clipboard.h"
#include "winport/picture_data.h"
#include "winport/picture_renderers.h"

namespace {

constexpr size_t kAllowance = size_t{1} << 20;  // two rows of 32767 pixels and the readers' records, with room
constexpr size_t kGrowth = winport::kMaxConversionGrowth + 8;
constexpr int kMaxChunks = 64;

SketchObject* NewPicture() {
  auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(GetObjectKind(kKindPicture)->recordSize),
                                                   kAllocZeroFill));
  if (!o) return nullptr;
  o->kind = kKindPicture;
  o->type = kTypePicture;
  o->defined = 1;
  o->selectable = 1;
  return o;
}

void FreePicture(SketchObject* o) {
  if (!o) return;
  winport::FreePictureData(&PictureOf(o)->data);
  EngineFree(o);
}

std::vector<uint8_t> BytesOf(GlobalHandle h) {
  return {GlobalHandleData(h), GlobalHandleData(h) + GlobalHandleSize(h)};
}

/* Every DIB helper on a DIB a picture holds: it must be one, and stay the same under the bottom-up turn. */
void CheckDib(GlobalHandle dib) {
  if (!dib) return;
  const std::span<const uint8_t> bytes(GlobalHandleData(dib), GlobalHandleSize(dib));
  DibLayout l{};
  if (!CheckPackedDib(bytes, &l) || DibHeader(dib) != bytes.data() || DibBits(dib) != bytes.data() + l.bitsOffset) {
    std::abort();
  }
  const std::vector<uint8_t> before = BytesOf(dib);
  if (MakeDibBottomUp(dib) == kResultOk && !l.topDown && BytesOf(dib) != before) std::abort();
  if (DibRowReader* reader = NewDibRowReader(bytes, l)) {
    for (int32_t k = 0; k < l.height; ++k) {
      const uint32_t* row = DibStoredRow(reader, k);
      if (!row) std::abort();
    }
    FreeDibRowReader(reader);
  }
}

/* The picture drawn into a 24 x 16 raster context at its own frame and scaled into the context's middle. */
void Draw(SketchObject* picture) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  if (!dc) return;
  const DcObject bitmap = dc->CreateCompatibleBitmap(24, 16);
  const DcObject previous = dc->SelectObject(bitmap);
  DrawPort port;
  port.currentDc = port.windowDc = dc.get();
  const Rect16 frame = picture->bounds;
  for (const Rect16 bounds : {Rect16{-3, -2, 40, 30}, Rect16{4, 4, 9, 7}}) {
    picture->bounds = bounds;
    winport::DrawPicture(&port, picture);
  }
  picture->bounds = frame;
  dc->SelectObject(previous);
  dc->DeleteObject(bitmap);
}

/* Reads the chunks into a picture; with exact, writes them back and checks the copy. */
void ReadChunks(const uint8_t* data, size_t size, bool exact) {
  StreamHandle h = OpenFuzzInputStream(data, size);
  if (h == 0) return;
  SketchObject* picture = NewPicture();
  if (!picture) {
    StreamDiscard(h);
    return;
  }
  for (int i = 0; i < kMaxChunks && StreamError(h) == kResultOk; ++i) {
    if (IsFatalError(winport::ReadPictureChunk(h, picture, nullptr))) break;
  }
  StreamDiscard(h);
  const PictureData& read = PictureOf(picture)->data;
  CheckDib(read.dib);
  if (read.dib) {
    DibLayout l{};
    CheckPackedDib({GlobalHandleData(read.dib), GlobalHandleSize(read.dib)}, &l);
    if (l.topDown) std::abort();  // the reader turns every DIB bottom-up
  }
  Draw(picture);
  SketchObject* copy = exact ? NewPicture() : nullptr;
  if (copy) {
    StreamHandle out = 0;
    if (StreamOpenMemory(0, &out) == kResultOk) {
      ResultCode r = winport::WritePictureChunks(out, picture, nullptr);
      if (r == kResultOk) r = StreamSeek(out, 0, SEEK_SET);
      while (r == kResultOk) r = winport::ReadPictureChunk(out, copy, nullptr);
      if (r != kResultEndOfData) std::abort();
      const PictureData& back = PictureOf(copy)->data;
      if (BytesOf(back.dib) != BytesOf(read.dib) || BytesOf(back.metafile) != BytesOf(read.metafile)) std::abort();
      StreamDiscard(out);
    }
  }
  FreePicture(copy);
  FreePicture(picture);
}

/* A DIB the clipboard conversion made must be one a picture keeps: checked and bottom-up. */
void CheckPasted(GlobalHandle dib) {
  if (!dib) return;
  DibLayout l{};
  if (!CheckPackedDib({GlobalHandleData(dib), GlobalHandleSize(dib)}, &l) || l.topDown || l.headerSize == 12 ||
      l.compression == 1 || l.compression == 2) {
    std::abort();
  }
  CheckDib(dib);
  FreeGlobalHandle(dib);
}

void Paste(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckPasted(winport::DibFromBmpFile(bytes));
  CheckPasted(winport::DibFromClipboardDib(bytes));
  QImage image;
  if (image.loadFromData(data, static_cast<int>(size))) CheckPasted(winport::DibFromImage(image));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kFuzzStreamMax) return 0;
  static const bool ready = [] {
    // The raster contexts need the toolkit's application (its fonts), on the screenless platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_picture_chunks";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    InstallPictureKind();
    QImageReader::setAllocationLimit(16);  // megabytes: decoding stays quick
    return true;
  }();
  (void)ready;
  const uint8_t mode = data[0];
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  const size_t limit = kAllowance + kGrowth * size;
  switch (mode) {
    case 1: {
      ScopedAllocFaults bounded({.failAbove = limit});
      Paste(rest, length);
      break;
    }
    case 2: {
      if (length < 1) break;
      ScopedAllocFaults faults({.failAbove = limit, .failEvery = 2u + rest[0] % 16u});
      ReadChunks(rest + 1, length - 1, false);
      break;
    }
    default: {
      ScopedAllocFaults bounded({.failAbove = limit});
      ReadChunks(rest, length, true);
      break;
    }
  }
  return 0;
}
