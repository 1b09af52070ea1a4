#include "shell/bars/dvl_preview.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/model/sketch.h"
#include "core/services/print_settings.h"
#include "core/services/ui_dialogs.h"
#include "platform/control_ids_qt.h"
#include "shell/views/dvl_view.h"
#include "winport/engine_entries.h"
#include "winport/output/print_layout.h"

namespace {

constexpr double kZoomFactors[kPreviewZoomStates] = {0, 1.0, 2.0};  // 0: the pages fit the window

QPushButton* BarButton(QToolBar* bar, const QString& text, int32_t id) {
  auto* b = new QPushButton(text, bar);
  SetControlId(b, id);
  b->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(b);
  return b;
}

int32_t Rounded(double percent) { return static_cast<int32_t>(std::lround(percent)); }

}  // namespace

int32_t ClampPreviewScale(int32_t typed, bool* beep) {
  *beep = typed < kPreviewScaleMin || typed > kPreviewScaleMax;
  if (typed < kPreviewScaleMin) return kPreviewScaleReset;
  return typed > kPreviewScaleMax ? kPreviewScaleMax : typed;
}

// --- Creation ----------------------------------------------------------------------------------------

/*
** The preview of the view's page on a printer of the screen's resolution
** (the tiles are drawn as they print; Print goes to the view's own print
** command). The application's preview-open flag is saved and set; the
** check box is enabled when clipping large loci changes the print extent.
*/
CDvlPreview::CDvlPreview(CDVLView* view, PreviewFlag flag, QWidget* parent)
    : QDialog(parent), view_(view), page_(view ? view->GetViewPage() : nullptr), flag_(std::move(flag)) {
  setObjectName(QStringLiteral("printPreview"));
  setWindowTitle(QStringLiteral("打印预览"));
  if (flag_) savedFlag_ = flag_(1);
  printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  printer_->setPageMargins(QMarginsF(0, 0, 0, 0));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  bar_ = new QToolBar(this);
  SetControlId(bar_, kPreviewBarId);
  QPushButton* print = BarButton(bar_, QStringLiteral("打印(&P)..."), kPreviewPrint);
  QPushButton* next = BarButton(bar_, QStringLiteral("下一页(&N)"), kPreviewNext);
  QPushButton* previous = BarButton(bar_, QStringLiteral("上一页(&V)"), kPreviewPrevious);
  QPushButton* zoomIn = BarButton(bar_, QStringLiteral("放大(&I)"), kPreviewZoomIn);
  QPushButton* zoomOut = BarButton(bar_, QStringLiteral("缩小(&O)"), kPreviewZoomOut);
  bar_->addWidget(new QLabel(QStringLiteral("比例:"), bar_));
  scale_ = new QLineEdit(bar_);
  SetControlId(scale_, kPreviewScale);
  scale_->setValidator(new QIntValidator(0, 99999, scale_));
  scale_->setMaximumWidth(60);
  bar_->addWidget(scale_);
  QPushButton* close = BarButton(bar_, QStringLiteral("关闭(&C)"), kPreviewClose);
  largeLoci_ = new QCheckBox(QStringLiteral("打印大图表(&L)"), bar_);
  SetControlId(largeLoci_, kPreviewLargeLoci);
  bar_->addWidget(largeLoci_);
  fit_ = BarButton(bar_, QStringLiteral("调整到页面大小(&F)"), kPreviewFit);
  column->addWidget(bar_);
  preview_ = new QPrintPreviewWidget(printer_.get(), this);
  column->addWidget(preview_, 1);
  resize(900, 700);

  connect(preview_, &QPrintPreviewWidget::paintRequested, this, &CDvlPreview::PaintPages);
  connect(print, &QPushButton::clicked, this, &CDvlPreview::OnPrint);
  connect(next, &QPushButton::clicked, this, &CDvlPreview::OnNextPage);
  connect(previous, &QPushButton::clicked, this, &CDvlPreview::OnPreviousPage);
  connect(zoomIn, &QPushButton::clicked, this, [this] { SetZoomState(zoom_ + 1); });
  connect(zoomOut, &QPushButton::clicked, this, [this] { SetZoomState(zoom_ - 1); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(scale_, &QLineEdit::editingFinished, this, &CDvlPreview::OnScaleEdited);
  connect(fit_, &QPushButton::clicked, this, &CDvlPreview::OnFitToPage);
  connect(largeLoci_, &QCheckBox::toggled, this, &CDvlPreview::OnLargeLociToggled);
  for (QWidget* w : preview_->findChildren<QWidget*>()) w->installEventFilter(this);

  if (page_) {
    ScopedCurrentPage current(page_);
    extentsDiffer_ = !winport::ComparePrintBounds(page_, &unclipped_, &clipped_);
  }
  largeLoci_->setEnabled(extentsDiffer_);
  PrepareSettings();
  largeLoci_->blockSignals(true);
  largeLoci_->setChecked(view_ && view_->Settings().clipLargeLoci == 0);
  largeLoci_->blockSignals(false);
  ShowScale();
  CountPages();
}

/* The controls' signals stop first (a field losing focus as it goes ends its editing); the application's flag goes back. */
CDvlPreview::~CDvlPreview() {
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  if (flag_) flag_(savedFlag_);
}

// --- Settings and pages ------------------------------------------------------------------------------

void CDvlPreview::PrepareSettings() {
  if (!view_ || !page_) return;
  PrintSettings& s = view_->Settings();
  winport::InitPrintSettings(&s);
  const int32_t dpi = printer_->resolution();
  const QRect paper = printer_->pageLayout().paintRectPixels(dpi);
  s.resolution = dpi;
  s.pageWidth = static_cast<int16_t>(std::clamp(paper.width(), 0, 32767));
  s.pageHeight = static_cast<int16_t>(std::clamp(paper.height(), 0, 32767));
  s.scalePercent = page_->printSettings.scalePercent > 0 ? page_->printSettings.scalePercent : 100.0;
  s.fitToPage = page_->printSettings.fitToPage;
  s.clipLargeLoci = page_->printSettings.clipLargeLoci;
  ComputeScale();
}

/* The output scale of the settings for the page's print rectangle (fitting sets the percentage). */
void CDvlPreview::ComputeScale() {
  if (!view_ || !page_) return;
  ScopedCurrentPage current(page_);
  entries::ComputePrintBounds(view_->Settings().clipLargeLoci);
  winport::SetPrintScale(page_, &view_->Settings());
  winport::SetOutputScale(nullptr);
}

void CDvlPreview::ShowScale() {
  if (!view_) return;
  scale_->blockSignals(true);
  scale_->setText(QString::number(Rounded(view_->Settings().scalePercent)));
  scale_->blockSignals(false);
}

/*
** The page tiles at the settings (or the count given); two pages side by
** side when there are more than one and the preview is not zoomed.
*/
void CDvlPreview::CountPages(int32_t count) {
  if (count < 0) {
    count = 0;
    if (view_ && page_) {
      ScopedCurrentPage current(page_);
      count = entries::PrintPageCount(page_, &view_->Settings());
    }
  }
  pages_ = std::max(count, 0);
  Refresh();
}

int32_t CDvlPreview::PagesShown() const { return pages_ > 1 && zoom_ == 0 ? 2 : 1; }

int32_t CDvlPreview::LastStartPage() const {
  const int32_t last = pages_ - PagesShown() + 1;
  return last > 1 ? last : 1;
}

int32_t CDvlPreview::CurrentPage() const { return preview_->currentPage(); }

/* The view mode and zoom by the page count and the zoom state; the pages drawn anew. */
void CDvlPreview::Refresh() {
  preview_->setViewMode(PagesShown() == 2 ? QPrintPreviewWidget::FacingPagesView
                                          : QPrintPreviewWidget::SinglePageView);
  if (zoom_ == 0) {
    preview_->fitInView();
  } else {
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(kZoomFactors[zoom_]);
  }
  preview_->updatePreview();
}

/* Each tile printed onto the preview's pages, as the view prints them. */
void CDvlPreview::PaintPages(QPrinter* printer) {
  if (!view_ || !page_) return;
  view_->PrintOnPrinter(printer);
  PrepareSettings();  // printing set the settings from the page; the preview's scale stands
}

// --- Commands ----------------------------------------------------------------------------------------

/*
** Read when editing ends (a field being retyped is not reset): fit and no
** margin cleared, the scale clamped to 1 ... 5000 (100 for nothing or 0)
** with a beep, the output scale computed, the pages counted, the page keeps
** the scale.
*/
void CDvlPreview::OnScaleEdited() {
  if (!view_ || !page_) return;
  PrintSettings& s = view_->Settings();
  s.fitToPage = 0;
  s.noMargin = 0;
  bool beep = false;
  const int32_t percent = ClampPreviewScale(scale_->text().toInt(), &beep);
  if (beep) {
    AlertBeep();
    scale_->setText(QString::number(percent));
  }
  s.scalePercent = percent;
  ComputeScale();
  page_->printSettings.scalePercent = percent;
  page_->printSettings.fitToPage = 0;
  CountPages();
}

/* Fit on, no margin off, the output scale computed: the field and the page take the rounded fitted scale. */
void CDvlPreview::OnFitToPage() {
  if (!view_ || !page_) return;
  PrintSettings& s = view_->Settings();
  s.fitToPage = 1;
  s.noMargin = 0;
  ComputeScale();
  ShowScale();
  page_->printSettings.fitToPage = 1;
  page_->printSettings.scalePercent = Rounded(s.scalePercent);
  CountPages();
}

/*
** The box is checked while large loci print whole: clipping becomes the
** opposite of the check; the page's print extent is the one that goes with
** it, the scale is computed again and the pages counted.
*/
void CDvlPreview::OnLargeLociToggled(bool checked) {
  if (!view_ || !page_) return;
  PrintSettings& s = view_->Settings();
  s.clipLargeLoci = checked ? 0 : 1;
  page_->printSettings.clipLargeLoci = s.clipLargeLoci;
  ComputeScale();
  page_->printSettings.scalePercent = Rounded(s.scalePercent);
  CountPages();
}

void CDvlPreview::OnNextPage() {
  preview_->setCurrentPage(std::min(preview_->currentPage() + PagesShown(), std::max(pages_, 1)));
}

void CDvlPreview::OnPreviousPage() { preview_->setCurrentPage(std::max(preview_->currentPage() - PagesShown(), 1)); }

void CDvlPreview::SetZoomState(int32_t state) {
  if (state < 0 || state >= kPreviewZoomStates || state == zoom_) return;
  zoom_ = state;
  Refresh();
}

void CDvlPreview::OnPageClicked() { SetZoomState((zoom_ + 1) % kPreviewZoomStates); }

void CDvlPreview::OnPrint() {
  printAfter_ = true;
  accept();
}

/* A left press on the preview's pages cycles the zoom. */
bool CDvlPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    OnPageClicked();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
