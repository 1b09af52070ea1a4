// dravelin-doc: the test build's document tool. It reads a document as the
// program does, writes it back through the program's save path, or draws
// one of its pages through the window side's drawing into a PNG, on the
// offscreen platform. Its output is meant for scripts.
//
//   dravelin-doc info FILE
//     "result R copy C pages P", then "page I id 0xNNNN objects K" per page;
//     exits 0 when the document opened (R is 0 or a notice), else 1.
//   dravelin-doc resave FILE OUT [--handheld]
//     "read R", then "write W" when it opened; exits 0 when the write is not fatal.
//   dravelin-doc render FILE PAGE OUT.png [WIDTHxHEIGHT]
//     draws page PAGE (from 0) at the size (the document's window size, else
//     800x600); exits 0 when the picture was written.
//   dravelin-doc web FILE OUT.htm
//     "read R", then "web W" with the export's code; writes the web page of
//     the document's current page; exits 0 when the export is not fatal.
#include <QApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/engine_memory.h"
#include "core/commands/engine_startup.h"
#include "core/document/applet/applet_export.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/draw_sketch.h"
#include "core/model/sketch.h"
#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "platform/draw_port.h"
#include "platform/raster_dc_qt.h"
#include "text/install_text.h"
#include "winport/install_renderers.h"
#include "winport/ui_services_qt.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

int Usage() {
  std::fprintf(stderr,
               "usage: dravelin-doc info FILE\n"
               "       dravelin-doc resave FILE OUT [--handheld]\n"
               "       dravelin-doc render FILE PAGE OUT.png [WIDTHxHEIGHT]\n"
               "       dravelin-doc web FILE OUT.htm\n");
  return 2;
}

/* Opens the file as the program does; the document, or null with *result fatal. */
SketchDocument* Open(const char* path, ResultCode* result, bool* copy) {
  SketchDocument* document = nullptr;
  char* notice = nullptr;
  *result = OpenDocumentFile(path, &document, copy, nullptr, &notice, false);
  EngineFree(notice);
  return document;
}

int32_t ObjectCount(const Sketch* page) {
  int32_t n = 0;
  for (const SketchObject* o = page->firstObject; o; o = o->orderNext) ++n;
  return n;
}

int Info(const char* path) {
  ResultCode result = 0;
  bool copy = false;
  SketchDocument* document = Open(path, &result, &copy);
  std::printf("result %d copy %d pages %d\n", result, copy ? 1 : 0, document ? document->pageCount : 0);
  if (!document) return 1;
  for (int32_t i = 0; i < document->pageCount; ++i) {
    const Sketch* page = document->pages[i];
    std::printf("page %d id 0x%04X objects %d\n", i, page->pageId, ObjectCount(page));
  }
  FreeSketchDocument(document);
  return 0;
}

int Resave(const char* path, const char* out, bool handheld) {
  ResultCode result = 0;
  bool copy = false;
  SketchDocument* document = Open(path, &result, &copy);
  std::printf("read %d\n", result);
  if (!document) return 1;
  ResultCode written = SaveDocumentFile(document, out, handheld);
  std::printf("write %d\n", written);
  FreeSketchDocument(document);
  return IsFatalError(written) ? 1 : 0;
}

// The view the page is drawn in: a window surface of the size, its window
// context and its port, registered as the document's active view.
class RenderView : public winport::SketchViewHost {
 public:
  RenderView(Sketch* page, int width, int height) : page_(page) {
    surface_.Resize(width, height);
    windowDc_ = CreateWindowDc(&surface_);
    ScopedCurrentPage current(page_);
    winport::InitDrawPort(&port_, windowDc_.get(), this, page_);
    winport::RegisterSketchView(this);
  }
  ~RenderView() override {
    winport::UnregisterSketchView(this);
    winport::FreeViewBuffers(&port_, false);
  }
  DrawPort* Port() override { return &port_; }
  Sketch* Page() override { return page_; }
  SketchDocument* Document() override { return page_->document; }
  bool IsActive() override { return true; }
  void Invalidate(const Rect16*, bool) override {}

  /* Paints the whole view as a paint event does: the buffered image, the page's drawing walk, the blit. */
  void Paint() {
    ScopedCurrentPage current(page_);
    port_.currentDc = windowDc_.get();
    Rect16 client;
    winport::GetClientLogicalRect(&port_, &client);
    int32_t w = client.right - client.left, h = client.bottom - client.top;
    port_.drawLimit = {client.left - w, client.top - h, client.right + w, client.bottom + h};
    port_.updateRect = {client.left, client.top, client.right, client.bottom};
    winport::BeginBufferedPaint(&port_);
    DrawSketch(&port_, &client, kDrawScreen, nullptr);
    winport::NotifyPaintObservers(client, &port_);
    if (port_.imageDc) {
      windowDc_->BitBlt(client.left, client.top, w, h, port_.imageDc, client.left, client.top, kRopSrcCopy);
    }
    port_.currentDc = windowDc_.get();
  }
  bool Save(const char* path) { return surface_.Image().save(QString::fromUtf8(path), "PNG"); }

 private:
  Sketch* page_;
  WindowSurface surface_;
  std::unique_ptr<DeviceContext> windowDc_;
  DrawPort port_{};
};

int Render(const char* path, const char* pageText, const char* out, const char* sizeText) {
  char* end = nullptr;
  long index = std::strtol(pageText, &end, 10);
  if (*pageText == '\0' || *end != '\0') return Usage();
  int width = 0, height = 0;
  if (sizeText && (std::sscanf(sizeText, "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
                   width > 8192 || height > 8192)) {
    return Usage();
  }
  ResultCode result = 0;
  bool copy = false;
  SketchDocument* document = Open(path, &result, &copy);
  if (!document) {
    std::printf("read %d\n", result);
    return 1;
  }
  Sketch* page = GetDocumentPage(document, static_cast<int32_t>(index));
  int status = 1;
  if (!page) {
    std::fprintf(stderr, "the document has no page %ld\n", index);
  } else {
    if (!sizeText) {
      width = document->windowWidth > 0 ? document->windowWidth : kDefaultWidth;
      height = document->windowHeight > 0 ? document->windowHeight : kDefaultHeight;
    }
    RenderView view(page, width, height);
    view.Paint();
    status = view.Save(out) ? 0 : 1;
    std::printf("render page %ld %dx%d %s\n", index, width, height, status == 0 ? "written" : "failed");
  }
  FreeSketchDocument(document);
  return status;
}

int Web(const char* path, const char* out) {
  ResultCode result = 0;
  bool copy = false;
  SketchDocument* document = Open(path, &result, &copy);
  std::printf("read %d\n", result);
  if (!document) return 1;
  StreamHandle stream = 0;
  ResultCode exported = StreamOpenFile(out, &stream);
  if (exported == kResultOk) {
    exported = ExportAppletPage(stream, document, out);
    const ResultCode closed = StreamClose(stream, nullptr);
    if (!IsFatalError(exported) && closed != kResultOk) exported = closed;
  }
  std::printf("web %d\n", exported);
  FreeSketchDocument(document);
  return IsFatalError(exported) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallPlatformUiServices();
  InstallConstructionKinds();
  InstallTextEngine();
  InstallInteraction();
  winport::InstallRenderers();
  if (!EngineInit()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  std::string command = argc > 1 ? argv[1] : "";
  int status = 2;
  if (command == "info" && argc == 3) {
    status = Info(argv[2]);
  } else if (command == "resave" && (argc == 4 || (argc == 5 && std::strcmp(argv[4], "--handheld") == 0))) {
    status = Resave(argv[2], argv[3], argc == 5);
  } else if (command == "web" && argc == 4) {
    status = Web(argv[2], argv[3]);
  } else if (command == "render" && (argc == 5 || argc == 6)) {
    status = Render(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
  } else {
    status = Usage();
  }
  return status;
}
