// Picture export, progress and printing: the recorders taking a page's
// worth of calls as the renderers make them (segments and labelled points,
// each object in its group comments, with its own pen), a quiet progress
// step, and printing a sheet to PDF at 300 dpi through the raster bands.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "core/services/progress_record.h"
#include "platform/metafile/metafile_dc.h"
#include "winport/output/printer_output_qt.h"
#include "winport/progress/progress_feedback.h"

namespace {

/* segments and points objects drawn as their renderers draw them: pen, save, shape, restore, delete. */
void DrawObjects(DeviceContext* dc, int32_t segments, int32_t points) {
  DcLogFont lf{};
  // In GDI font terms a negative height asks for the character height, without internal leading,
  // where a positive one asks for the cell height.
  lf.height = -12;
  lf.weight = 400;
  std::strcpy(lf.faceName, "DejaVu Sans");
  DcObject font = dc->CreateFontIndirect(lf);
  // Bytes not listed are zero. One buffer opens and the other closes the bracket around each
  // object, so every pass through the loops below must send both.
  const uint8_t group[28] = {'G', 'D', 'I', 'C', 2};
  const uint8_t end[8] = {'G', 'D', 'I', 'C', 3};
  for (int32_t i = 0; i < segments; ++i) {
    dc->GdiComment(group);
    // A fresh pen per segment makes creation and deletion part of the measured work; the blue
    // value repeats every 256 segments.
    DcObject pen = dc->CreatePen(kPenSolid, 1, DcRgb(0, 0, i & 0xFF));
    dc->SaveDc();
    dc->SelectObject(pen);
    // Starts run along rows of 1000, 50 units apart: segment 1234 goes from (234, 50) to (274,
    // 80).
    dc->MoveTo(i % 1000, (i / 1000) * 50);
    dc->LineTo(i % 1000 + 40, (i / 1000) * 50 + 30);
    // Restoring puts the earlier pen back first, so the pen is no longer selected when it is
    // deleted.
    dc->RestoreDc(-1);
    dc->DeleteObject(pen);
    dc->GdiComment(end);
  }
  for (int32_t i = 0; i < points; ++i) {
    dc->GdiComment(group);
    DcObject brush = dc->CreateSolidBrush(DcRgb(255, 0, 0));
    dc->SaveDc();
    dc->SelectObject(brush);
    // The multipliers scatter the points without a random generator, so each run draws the same
    // picture: point 30 lands at (110, 190), its ellipse box running from (107, 187) to (114,
    // 194).
    const int32_t x = (i * 37) % 1000, y = (i * 53) % 700;
    dc->Ellipse(x - 3, y - 3, x + 4, y + 4);
    // One font serves all points. Selected inside the save, it is dropped by the restore, which
    // leaves it free to be deleted after the loop.
    dc->SelectObject(font);
    dc->SetBkMode(kBkTransparent);
    dc->TextOut(x + 5, y - 14, "A1");
    dc->RestoreDc(-1);
    dc->DeleteObject(brush);
    dc->GdiComment(end);
  }
  dc->DeleteObject(font);
}

void BM_ExportEnhanced(benchmark::State& state) {
  for (auto _ : state) {
    // The recorder is made anew in each iteration, so its creation, the drawing and the finishing
    // are all timed. An argument of 1000 gives 1000 segments and 100 points.
    std::unique_ptr<MetafileRecorder> dc = CreateEmfDc({{0, 0, 25400, 17780}, "Dravelin"});
    DrawObjects(dc.get(), static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(0) / 10));
    std::vector<uint8_t> bytes;
    dc->Finish(&bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ExportEnhanced)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportWindows(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<MetafileRecorder> dc = CreateWmfDc();
    // The same mix of calls as for the enhanced format, so the two timings can be compared.
    DrawObjects(dc.get(), static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(0) / 10));
    std::vector<uint8_t> bytes;
    dc->Finish(&bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ExportWindows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QuietUpdateProgress(benchmark::State& state) {
  ProgressRecord* record = nullptr;
  // Begun and ended outside the loop, so only the updates are timed.
  winport::BeginProgress(kProgressOpening, 1000, 0, &record);
  int32_t position = 0;
  for (auto _ : state) benchmark::DoNotOptimize(winport::UpdateProgress(++position, record));
  winport::EndProgress(record);
}
BENCHMARK(BM_QuietUpdateProgress);

void BM_PrintSheetToPdf(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
    // The resolution has to be set before the painter opens the printer, and must match the 300
    // used for the paper rectangle and the bands.
    printer.setResolution(300);
    QPainter painter(&printer);
    const QRect paper = printer.pageLayout().paintRectPixels(300);
    // Each call of the callback draws the full set of segments, whatever part its context covers;
    // with no points, no text or ellipses are drawn.
    winport::PaintInBands(&painter, paper.width(), paper.height(), 300, winport::BandRows(paper.width()),
                          [&](DeviceContext* dc) { DrawObjects(dc, static_cast<int32_t>(state.range(0)), 0); });
    // Ending the painter here, while the printer still exists, completes the document inside the
    // timed iteration.
    painter.end();
  }
}
BENCHMARK(BM_PrintSheetToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
