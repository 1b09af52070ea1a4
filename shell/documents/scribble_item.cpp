/*
 * Moves a whole sketch document to and from a byte archive and lets a holder measure and draw it.
 * The item keeps no sketch data: it forwards storing and loading to its document, and reads the
 * document's extent rectangle for both size and drawing. Loading builds a second engine document
 * and swaps it in only after every check has passed. Measuring and drawing both record the
 * extent's width and height in the document's extentSize.
 */
#include "shell/documents/scribble_item.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/draw_sketch.h"
#include "core/model/sketch.h"
#include "core/storage/record_stream.h"
#include "shell/documents/document_host.h"
#include "shell/documents/scribble_doc.h"
#include "winport/view_painting.h"

namespace {

constexpr int32_t kHundredthsOfMmPerInch = 2540;
constexpr int16_t kCoordinateLimit = 30000;

// Clamps before narrowing, so a large extent edge stops at the limit instead of wrapping to the
// other sign: 40000 becomes 30000.
int16_t Held(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -kCoordinateLimit, kCoordinateLimit)); }

}  // namespace

CScribbleItem::CScribbleItem(CScribbleDoc* document) : document_(document) {}

CScribbleItem::~CScribbleItem() {
  // OnDraw clears only the port's context pointers when it ends, so buffers still in the port are
  // released here.
  if (port_.imageDc || port_.fadeDc) winport::DropViewBuffers(&port_, nullptr, nullptr);
}

/*
** Storing writes the native document into a growable memory stream and
** hands its block to the archive; loading reads a document from a copy of
** the archive's bytes (the reader checks every length against them) and
** puts it in place of the engine document only when it has a page.
*/
bool CScribbleDoc::Serialize(ServerArchive* archive) {
  if (archive->storing) {
    archive->bytes.clear();
    SketchDocument* document = EngineDocument();
    if (!document) return false;
    ScopedCurrentPage current(document->currentPage);
    StreamHandle stream = 0;
    if (StreamOpenMemory(0, &stream) != kResultOk) return false;
    ResultCode written = WriteDocument(stream, document, false);
    ResultCode closed = StreamClose(stream, nullptr);
    int32_t length = 0;
    // The block is taken only when both the write and the close went well; a failure leaves the
    // archive empty, since it was cleared first.
    void* block = IsFatalError(written) || IsFatalError(closed) ? nullptr : StreamTakeContents(stream, &length);
    if (!block) {
      StreamDiscard(stream);
      return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    archive->bytes.assign(bytes, bytes + length);
    EngineFree(block);
    return true;
  }
  // The stream takes its length as int32_t, so a larger archive is refused before the cast below.
  if (archive->bytes.empty() || archive->bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  void* block = EngineAlloc(archive->bytes.size(), 0);
  if (!block) return false;
  std::memcpy(block, archive->bytes.data(), archive->bytes.size());
  StreamHandle stream = 0;
  if (StreamOpenOnBlock(block, static_cast<int32_t>(archive->bytes.size()), &stream) != kResultOk) {
    // The stream did not open, so the block still belongs to this function.
    EngineFree(block);
    return false;
  }
  SketchDocument* read = nullptr;
  bool copy = false;
  ResultCode code = ReadDocument(stream, &read, &copy, this, nullptr, false);
  StreamDiscard(stream);
  // A code that is not fatal is not enough: a document without a current page is freed and the
  // present one stays.
  if (IsFatalError(code) || !read || !read->currentPage) {
    if (read) FreeSketchDocument(read);
    return false;
  }
  ReplaceEngineDocument(read);
  return true;
}

CScribbleItem* CScribbleDoc::OnGetEmbeddedItem() {
  // The document owns the item, so callers must not delete the pointer; later calls return the
  // same one.
  if (!embeddedItem_) embeddedItem_ = std::make_unique<CScribbleItem>(this);
  return embeddedItem_.get();
}

void CScribbleDoc::OnSetItemRects(const QRect&, const QRect&) {
  if (!views_.empty()) host::ApplyViewMapping(views_.front());
}

bool CScribbleItem::Serialize(ServerArchive* archive) {
  return document_->IsEmbeddedItem(this) && document_->Serialize(archive);
}

bool CScribbleItem::OnGetExtent(int32_t aspect, int32_t* width, int32_t* height) {
  if (aspect != kAspectContent) return false;
  const DcRect& e = document_->ExtentRect();
  // Kept in pixels, while the results are converted: 96 pixels at 96 dpi give 2540.
  document_->extentSize[0] = e.right - e.left;
  document_->extentSize[1] = e.bottom - e.top;
  QScreen* screen = QGuiApplication::primaryScreen();
  double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0, dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
  *width = static_cast<int32_t>(document_->extentSize[0] * kHundredthsOfMmPerInch / dpiX);
  *height = static_cast<int32_t>(document_->extentSize[1] * kHundredthsOfMmPerInch / dpiY);
  return true;
}

/*
** The holder's context maps the extent rectangle onto its rectangle
** (anisotropic); the page is drawn through the item's own port, grown by
** one unit on every side, with the page current.
*/
bool CScribbleItem::OnDraw(DeviceContext* dc, int32_t width, int32_t height) {
  Sketch* page = document_->CurrentPage();
  const DcRect& e = document_->ExtentRect();
  int32_t w = e.right - e.left, h = e.bottom - e.top;
  // Tested before anything changes, so a refusal leaves the context and extentSize untouched.
  if (!dc || !page || w <= 0 || h <= 0 || width <= 0 || height <= 0) return false;
  document_->extentSize[0] = w;
  document_->extentSize[1] = h;
  dc->SaveDc();
  // Starts from the context's own mapping and replaces the mode, origins and extents. With an
  // extent from 10 to 210 and a width of 100, x = 110 lands on pixel 50.
  DcMapping m = dc->GetMapping();
  m.mode = kMapAnisotropic;
  m.windowOrigin = {e.left, e.top};
  m.windowExtent = {w, h};
  m.viewportOrigin = {0, 0};
  m.viewportExtent = {width, height};
  dc->SetMapping(m, true);
  port_.windowDc = port_.currentDc = dc;
  port_.updateRect = e;
  {
    ScopedCurrentPage current(page);
    winport::PrepareViewImage(&port_, &e);
    Rect16 grown{Held(e.left - 1), Held(e.top - 1), Held(e.right + 1), Held(e.bottom + 1)};
    DrawSketchRect(&port_, &grown);
  }
  dc->RestoreDc(-1);
  // The context is the holder's, so the port must not keep pointing to it after the call.
  port_.windowDc = port_.currentDc = nullptr;
  return true;
}
