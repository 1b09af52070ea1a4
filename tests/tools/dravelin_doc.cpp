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
//   dravelin-doc export FILE PAGE OUT.emf|OUT.wmf [--select-all] [--background RRGGBB]
//     writes a picture of the selected objects (all of them with
//     --select-all; on a page of the background colour given) through the program's export, reads it back and prints
//     "export KIND bytes B records R objects O groups G shapes S differ D":
//     the records libuemf's checks accept (enhanced metafiles; R is then
//     -1 when one fails or the header's counts do not match the file), the
//     objects drawn and group comment pairs, the shapes played, and the
//     pixels where the picture played on the raster back end differs from
//     the raster back end's drawing of the same picture; exits 0 when the
//     file was written and read back whole.
//   dravelin-doc print FILE PAGE OUT.pdf [--dpi N] [--percent P|--fit] [--tiles DIR]
//     prints the page to a PDF file through the program's printing and
//     prints "print sheets N tile WxH+X+Y" (the printed area of each sheet
//     in pixels at the resolution); with --tiles the tiles drawn directly through
//     the raster back end go to DIR/tile-N.png.
//   dravelin-doc web FILE OUT.htm
//     "read R", then "web W" with the export's code; writes the web page of
//     the document's current page; exits 0 when the export is not fatal.
#include <uemf.h>
#include <uemf_safe.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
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
#include "core/base/screen_rects.h"
#include "core/model/draw_sketch.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/print_settings.h"
#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "platform/draw_port.h"
#include "platform/metafile/metafile_player.h"
#include "platform/raster_dc_qt.h"
#include "text/install_text.h"
#include "winport/display_setup.h"
#include "winport/engine_entries.h"
#include "winport/install_renderers.h"
#include "winport/output/picture_export.h"
#include "winport/output/print_layout.h"
#include "winport/output/printer_output_qt.h"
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
               "       dravelin-doc export FILE PAGE OUT.emf|OUT.wmf [--select-all] [--background RRGGBB]\n"
               "       dravelin-doc print FILE PAGE OUT.pdf [--dpi N] [--percent P|--fit] [--tiles DIR]\n"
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

/* The page number argument; -1 when it is not a number. */
long PageArgument(const char* text) {
  char* end = nullptr;
  long index = std::strtol(text, &end, 10);
  return *text == '\0' || *end != '\0' ? -1 : index;
}

// --- export -------------------------------------------------------------------------

/* The selection's extent with its labels, grown by 10 and cut to the visible rectangle: the picture's rectangle. */
Rect16 PictureRect(Sketch* page) {
  Rect16 extent;
  SelectionExtent(&extent, false, false);
  InsetRect(&extent, -10, -10);
  winport::UpdateVisibleRect(page);
  IntersectRect(page->window, &extent);
  return extent;
}

/* The objects a picture of the rectangle draws: selected, defined and shown, meeting it. */
int32_t PictureObjects(Sketch* page, const Rect16& rect) {
  Rect16 drawn = page->window;
  IntersectRect(page->extent, &drawn);
  Rect16 redraw = RedrawRectangle(drawn);
  int32_t n = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (!o->defined || o->hidden || !IsSelected(o) || !GetObjectKind(o->kind)) continue;
    Rect16 area = o->bounds, label;
    if (layers::GetLabelRect(o, &label)) UnionRect(label, &area);
    if (RectsOverlap(area, redraw)) ++n;
  }
  (void)rect;
  return n;
}

/* libuemf's checks of every record, and the header's counts against the file; the records, or -1. */
int32_t CheckedEmfRecords(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < sizeof(U_EMRHEADER)) return -1;
  U_EMRHEADER header;
  std::memcpy(&header, bytes.data(), sizeof header);
  uint32_t records = 0;
  for (size_t at = 0; at < bytes.size();) {
    U_EMR r;
    if (bytes.size() - at < sizeof r) return -1;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    if (r.nSize < 8 || r.nSize > bytes.size() - at) return -1;
    if (!U_emf_record_safe(reinterpret_cast<const char*>(bytes.data() + at))) return -1;
    ++records;
    at += r.nSize;
  }
  if (records != header.nRecords || header.nBytes != bytes.size()) return -1;
  return static_cast<int32_t>(records);
}

int32_t DifferentPixels(const QImage& a, const QImage& b) {
  int32_t n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  }
  return n;
}

/* An image of the picture's logical area at the picture scale, with a context whose origin is its corner. */
struct PictureCanvas {
  PictureCanvas(const Rect16& r, int32_t scale)
      : image(std::max(1, (r.right - r.left) * scale), std::max(1, (r.bottom - r.top) * scale), QImage::Format_RGB32) {
    image.fill(Qt::white);
    dc = CreateImageDc(&image, 0);
    dc->SetWindowOrg(r.left * scale, r.top * scale);
  }
  QImage image;
  std::unique_ptr<DeviceContext> dc;
};

int Export(const char* path, const char* pageText, const char* out, bool selectAll, const char* background) {
  long index = PageArgument(pageText);
  const std::string name(out);
  const bool enhanced = name.size() > 4 && name.compare(name.size() - 4, 4, ".emf") == 0;
  const bool windows = name.size() > 4 && name.compare(name.size() - 4, 4, ".wmf") == 0;
  if (index < 0 || (!enhanced && !windows)) return Usage();
  ResultCode result = 0;
  bool copy = false;
  SketchDocument* document = Open(path, &result, &copy);
  if (!document) {
    std::printf("read %d\n", result);
    return 1;
  }
  Sketch* page = GetDocumentPage(document, static_cast<int32_t>(index));
  int status = 1;
  if (page) {
    int width = document->windowWidth > 0 ? document->windowWidth : kDefaultWidth;
    int height = document->windowHeight > 0 ? document->windowHeight : kDefaultHeight;
    RenderView view(page, width, height);
    view.Paint();
    ScopedCurrentPage current(page);
    if (background) {
      uint32_t rgb = static_cast<uint32_t>(std::strtoul(background, nullptr, 16));
      page->prefs.colours.colours[kColourBackground] = DcRgb(rgb >> 16, rgb >> 8, rgb);
      view.Paint();
    }
    if (selectAll) {
      for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
        if (o->defined && !o->hidden && o->selectable) SelectObject(o);
      }
    }
    const Rect16 rect = PictureRect(page);
    if (IsEmptyRect(rect)) {
      std::printf("export none\n");  // nothing selected in the window: no picture is made
      FreeSketchDocument(document);
      return 0;
    }
    const winport::PictureKind kind = enhanced ? winport::PictureKind::kEnhanced : winport::PictureKind::kWindows;
    bool written = enhanced ? winport::WriteEnhancedMetafile(rect, out, nullptr)
                            : !IsFatalError(winport::WritePlaceableMetafile(rect, out));
    QFile file(QString::fromUtf8(out));
    std::vector<uint8_t> bytes;
    if (written && file.open(QIODevice::ReadOnly)) {
      QByteArray all = file.readAll();
      bytes.assign(all.begin(), all.end());
    }
    // The same picture drawn by the raster back end, and the file played onto it.
    winport::PictureLayout layout{};
    PictureCanvas direct(rect, 1);
    winport::DrawPicture(direct.dc.get(), rect, kind, false, &layout);
    PictureCanvas played(rect, 1);
    if (layout.scale != 1) {
      direct = PictureCanvas(rect, layout.scale);
      winport::DrawPicture(direct.dc.get(), rect, kind, false, &layout);
      played = PictureCanvas(rect, layout.scale);
    }
    PlayStats stats;
    PlayOptions options;
    options.applyMapping = false;
    bool whole = enhanced ? PlayEnhancedMetafile(bytes, played.dc.get(), options, &stats)
                          : PlayWindowsMetafile(bytes, played.dc.get(), options, &stats);
    const int32_t records = enhanced ? CheckedEmfRecords(bytes) : stats.records;
    std::printf("export %s bytes %zu records %d objects %d groups %d shapes %d differ %d\n", enhanced ? "emf" : "wmf",
                bytes.size(), records, PictureObjects(page, rect), std::min(stats.groupsBegun, stats.groupsEnded),
                stats.shapes, DifferentPixels(direct.image, played.image));
    if (std::getenv("DRAVELIN_DOC_KEEP")) {
      direct.image.save(QString::fromUtf8(out) + ".direct.png");
      played.image.save(QString::fromUtf8(out) + ".played.png");
    }
    status = written && whole ? 0 : 1;
  } else {
    std::fprintf(stderr, "the document has no page %ld\n", index);
  }
  FreeSketchDocument(document);
  return status;
}

// --- print --------------------------------------------------------------------------

int Print(const char* path, const char* pageText, const char* out, int argc, char** argv) {
  long index = PageArgument(pageText);
  int dpi = 150;
  double percent = 100;
  bool fit = false;
  const char* tiles = nullptr;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dpi" && i + 1 < argc) {
      dpi = std::atoi(argv[++i]);
    } else if (a == "--percent" && i + 1 < argc) {
      percent = std::atof(argv[++i]);
    } else if (a == "--fit") {
      fit = true;
    } else if (a == "--tiles" && i + 1 < argc) {
      tiles = argv[++i];
    } else {
      return Usage();
    }
  }
  if (index < 0 || dpi < 10 || dpi > 1200) return Usage();
  ResultCode result = 0;
  bool copy = false;
  SketchDocument* document = Open(path, &result, &copy);
  if (!document) {
    std::printf("read %d\n", result);
    return 1;
  }
  Sketch* page = GetDocumentPage(document, static_cast<int32_t>(index));
  int status = 1;
  if (page) {
    int width = document->windowWidth > 0 ? document->windowWidth : kDefaultWidth;
    int height = document->windowHeight > 0 ? document->windowHeight : kDefaultHeight;
    RenderView view(page, width, height);
    view.Paint();
    page->printSettings.scalePercent = percent;
    page->printSettings.fitToPage = fit ? 1 : 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromUtf8(out));
    // A sheet of whole inches without margins: its pixels at the resolution are
    // the PDF's pixels at that resolution, so a page can be compared pixel for pixel.
    printer.setPageSize(QPageSize(QSizeF(8, 10), QPageSize::Inch, QStringLiteral("8 x 10 in")));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setResolution(dpi);
    PrintSettings settings{};
    bool printed = winport::PrintSketchOnPrinter(&printer, page, *view.Port(), &settings);
    ScopedCurrentPage current(page);
    const int32_t sheets = winport::PageCount(page, &settings);
    const QPoint corner = printer.pageLayout().paintRectPixels(dpi).topLeft();
    std::printf("print sheets %d tile %dx%d+%d+%d\n", printed ? sheets : 0, settings.pageWidth, settings.pageHeight,
                corner.x(), corner.y());
    if (printed && tiles) {
      // The protocol again, each tile drawn straight into an image.
      winport::ComputePrintBounds(settings.clipLargeLoci);
      winport::BeginPrintOutput(page, 1, &settings);
      winport::SelectNumberFontsForDpi(settings.resolution);
      for (int32_t n = 1; n <= sheets; ++n) {
        QImage tile = winport::DrawPrintTile(page, *view.Port(), &settings, n);
        tile.save(QString::fromUtf8(tiles) + QStringLiteral("/tile-%1.png").arg(n));
      }
      winport::RestoreNumberFonts();
      winport::EndPrintOutput(page);
    }
    status = printed ? 0 : 1;
  } else {
    std::fprintf(stderr, "the document has no page %ld\n", index);
  }
  FreeSketchDocument(document);
  return status;
}

/* The print entries the printing protocol calls, as the program fills them. */
void InstallPrintEntries() {
  EngineEntries entries = {};
  entries.ComputePrintBounds = winport::ComputePrintBounds;
  entries.BeginPrintOutput = winport::BeginPrintOutput;
  entries.PrintPageCount = [](Sketch* page, const PrintSettings* s) { return winport::PageCount(page, s); };
  entries.PrintPage = [](DrawPort* port, Sketch* page, PrintSettings* s) { winport::PrintPage(page, port, s); };
  entries.EndPrintOutput = winport::EndPrintOutput;
  InstallEngineEntries(entries);
}

/* Reads a document and writes the web page of its current page; exits 0 when the export is not fatal. */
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
  InstallPrintEntries();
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
  } else if (command == "export" && argc >= 5) {
    bool selectAll = false;
    const char* background = nullptr;
    status = 0;
    for (int i = 5; i < argc && status == 0; ++i) {
      if (std::strcmp(argv[i], "--select-all") == 0) {
        selectAll = true;
      } else if (std::strcmp(argv[i], "--background") == 0 && i + 1 < argc) {
        background = argv[++i];
      } else {
        status = Usage();
      }
    }
    if (status == 0) status = Export(argv[2], argv[3], argv[4], selectAll, background);
  } else if (command == "print" && argc >= 5) {
    status = Print(argv[2], argv[3], argv[4], argc - 5, argv + 5);
  } else {
    status = Usage();
  }
  return status;
}
