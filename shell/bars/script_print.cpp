#include "shell/bars/script_print.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <algorithm>

#include "core/model/sketch.h"
#include "interact/tools/tool_use/script_rows.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "shell/controls/markup_painting.h"
#include "text/markup/markup_node.h"
#include "winport/resource_strings.h"

namespace {

constexpr int32_t kTitlePointsFirst = 14;  // the title on page 1
constexpr int32_t kTitlePointsLater = 10;  // and on the pages after it
constexpr int32_t kCommentPoints = 10;     // the comment, and the space above it
constexpr int32_t kRowsGapPoints = 12;     // between the title or comment and the rows
constexpr int32_t kRowPoints = 14;         // the rows' text size
constexpr int32_t kRowGapPoints = 3;       // added below every text row
constexpr int32_t kSeparatorPoints = 6;    // a separator row
constexpr int kDocNameLength = 31;

const char kCannotStart[] = "Could not start print job.";

/* The body face: the face the system gives a font asked for by no name, Roman family. */
QString BodyFace() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::Serif);
  return QFontInfo(font).family();
}

QFont PixelFont(const QString& family, int32_t pixels, bool bold, QFont::StyleHint hint) {
  QFont font(family);
  font.setStyleHint(hint);
  font.setPixelSize(std::max(pixels, 1));
  font.setBold(bold);
  return font;
}

}  // namespace

// --- The job ----------------------------------------------------------------------------------------

bool ScriptPrint::OnFilePrint(QWidget* parent) {
  QPrinter printer;
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (RunModal(&dialog) != QDialog::Accepted) return false;
  return PrintJob(&printer) >= 0;
}

/*
** The class library's print loop: the document name from the title cut to
** 31 characters, the preparation, then OnPrint per page while rows remain,
** a progress window showing "Page %u" with Cancel polled between pages.
*/
int32_t ScriptPrint::PrintJob(QPrinter* printer) {
  if (!printer) return -1;
  printer->setDocName(title_.left(kDocNameLength));
  OnPreparePrinting();
  QPainter painter;
  if (!painter.begin(printer)) {
    PlatformMessageBox(winport::ResourceString(winport::kStringApplicationTitle), kCannotStart, kButtonsOk);
    return -1;
  }
  QProgressDialog progress;
  progress.setCancelButtonText(QStringLiteral("Cancel"));
  progress.setRange(0, 0);
  progress.setMinimumDuration(1000);
  const QRect paper = printer->pageLayout().paintRectPixels(printer->resolution());
  int32_t pages = 0;
  for (int32_t page = 1;; ++page) {
    if (page > 1 && !printer->newPage()) break;
    progress.setLabelText(QStringLiteral("Page %1").arg(page));
    OnPrint(&painter, page, printer->resolution(), paper.width(), paper.height());
    pages = page;
    QApplication::processEvents();
    if (!OnPrepareDC() || progress.wasCanceled()) break;
  }
  painter.end();
  return pages;
}

void ScriptPrint::OnPreparePrinting() {
  moreToPrint_ = 1;
  layoutPage_ = 1;
  nextRow_ = 1;
  placed_.clear();
}

/* The settings of the device at 100 percent, then the page's layout; a page out of order lays out from page 1. */
void ScriptPrint::OnPrint(QPainter* painter, int32_t page, int32_t resolution, int32_t width, int32_t height) {
  settings_ = PrintSettings{};
  settings_.scalePercent = 100;
  settings_.fitToPage = 0;
  settings_.resolution = resolution;
  settings_.pageWidth = static_cast<int16_t>(std::clamp(width, 0, 32767));
  settings_.pageHeight = static_cast<int16_t>(std::clamp(height, 0, 32767));
  printingPage_ = page;
  if (printingPage_ != layoutPage_) {
    layoutPage_ = 1;
    nextRow_ = 1;
  }
  OnDraw(painter);
}

/*
** Lays out the pages from the layout page to the printing page, drawing
** only the printing page; then whether rows remain, and when they do the
** next call continues from the page after this one.
*/
void ScriptPrint::OnDraw(QPainter* painter) {
  if (printingPage_ != layoutPage_) {
    layoutPage_ = 1;
    nextRow_ = 1;
  }
  placed_.clear();
  for (int32_t page = layoutPage_; page <= printingPage_; ++page) LayoutPage(painter, page);
  moreToPrint_ = nextRow_ <= stepCount_ ? 1 : 0;
  if (printingDc_ && moreToPrint_) {
    layoutPage_ = printingPage_ + 1;
    ++printingPage_;
  }
}

/*
** One page from the next row on, one inch in from every edge: the title
** (14-point bold Arial on page 1, 10-point after), the comment word-wrapped
** in the body face (page 1), 12 points, then the rows in 14 points, each
** advancing its height and 3 points, a separator 6 points. A row that ends
** below one inch above the bottom begins the next page, unless it is the
** page's first row: then it is drawn cut at the margin, so that every page
** takes at least one row.
*/
void ScriptPrint::LayoutPage(QPainter* painter, int32_t page) {
  const bool draw = page == printingPage_;
  const int32_t r = settings_.resolution;
  const int32_t w = settings_.pageWidth;
  const int32_t h = settings_.pageHeight;
  const int32_t bottom = h - r;
  int32_t y = r;
  if (!title_.isEmpty()) {
    const int32_t points = page == 1 ? kTitlePointsFirst : kTitlePointsLater;
    painter->setFont(PixelFont(QStringLiteral("Arial"), Points(points), true, QFont::SansSerif));
    const QRect box(r, y, std::max(w - 2 * r, 1), r);
    const QRect used = painter->boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title_);
    if (draw) painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title_);
    placed_.push_back({page, kPlacedTitle, 0, y, used.height(), draw});
    y += used.height();
  }
  const QString face = BodyFace();
  if (page == 1 && !comment_.isEmpty()) {
    y += Points(kCommentPoints);
    painter->setFont(PixelFont(face, Points(kCommentPoints), false, QFont::Serif));
    const QRect box(r, y, std::max(w - 2 * r, 1), r);
    const QRect used = painter->boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, comment_);
    if (draw) painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, comment_);
    placed_.push_back({page, kPlacedComment, 0, y, used.height(), draw});
    y += used.height();
  }
  if (nextRow_ > stepCount_) return;
  y += Points(kRowsGapPoints);
  TextStyle style{};
  FillTextStyle(&style, kStylePlain);
  style.font = static_cast<int16_t>(FontNumberOfFace(face));
  style.size = static_cast<int16_t>(std::clamp(Points(kRowPoints), 1, 32767));
  style.nesting = 0;
  bool first = true;
  for (; nextRow_ <= stepCount_; ++nextRow_, first = false) {
    int32_t kind = 0, mark = 0;
    MarkupNode* tree = GetScriptRowText(nextRow_, &kind, &mark);
    if (!tree) {
      placed_.push_back({page, kPlacedSeparator, nextRow_, y, Points(kSeparatorPoints), draw});
      y += Points(kSeparatorPoints);
      continue;
    }
    MarkupCanvas measure(QSize(1, 1), Qt::white);
    TextContext probe{measure.Port(), style, 0, 0};
    MeasureMarkup(tree, &probe);
    const int32_t ascent = tree->ascent;
    const int32_t height = tree->ascent + tree->descent;
    const int32_t top = y;
    y += height + Points(kRowGapPoints);
    const bool fits = y <= bottom;
    if (!fits && !first) {
      FreeMarkupNode(tree);
      return;
    }
    const int32_t shown = fits ? height : std::max(bottom - top, 0);
    if (draw && shown > 0) {
      MarkupCanvas canvas(QSize(std::max(w - 2 * r, 1), shown), Qt::white);
      TextContext context{canvas.Port(), style, 0, ascent};
      MeasureMarkup(tree, &context);
      DrawMarkup(tree, &context);
      painter->drawImage(QPoint(r, top), canvas.Image());
    }
    placed_.push_back({page, kPlacedRow, nextRow_, top, shown, draw});
    FreeMarkupNode(tree);
    if (!fits) {
      ++nextRow_;
      return;
    }
  }
}
