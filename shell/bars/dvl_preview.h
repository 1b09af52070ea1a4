// CDvlPreview: the print preview of a sketch view's page. A window with the
// preview's tool bar (Print, Next and Previous Page, Zoom In and Out, the
// scale field "比例:", Close, the check box "打印大图表(&L)" that prints
// large loci whole, and "调整到页面大小(&F)") over a preview of the page's
// tiles, drawn as they print. The page count follows the scale: one page is
// shown at a time, two side by side when there are more. A click on a page
// cycles the zoom through three states. While the preview is open the
// application runs no idle step of the engine.
#pragma once

#include <QDialog>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/geometry_types.h"

class CDVLView;
class QCheckBox;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QToolBar;
struct PrintSettings;
struct Sketch;

// Control ids of the preview's bar (dialog template 237).
enum PreviewControl : int32_t {
  kPreviewBarId = 237,
  kPreviewClose = 58112,
  kPreviewNext = 58114,
  kPreviewPrevious = 58115,
  kPreviewPrint = 58116,
  kPreviewZoomIn = 58117,
  kPreviewZoomOut = 58118,
  kPreviewFit = 58119,
  kPreviewScale = 1252,
  kPreviewLargeLoci = 1261,
};

inline constexpr int32_t kPreviewScaleMin = 1;
inline constexpr int32_t kPreviewScaleMax = 5000;
inline constexpr int32_t kPreviewScaleReset = 100;
inline constexpr int32_t kPreviewZoomStates = 3;

/*
** The percentage a typed scale stands for: 0 or less (or no number) gives
** 100 and above 5000 gives 5000, both with *beep set; else the number.
*/
int32_t ClampPreviewScale(int32_t typed, bool* beep);

class CDvlPreview : public QDialog {
  Q_OBJECT

 public:
  // Sets the application's preview-open flag and answers the old one.
  using PreviewFlag = std::function<int32_t(int32_t open)>;

  CDvlPreview(CDVLView* view, PreviewFlag flag, QWidget* parent = nullptr);
  ~CDvlPreview() override;

  /* Counts the pages again (the page tiles at the settings, or count when it is not negative). */
  void CountPages(int32_t count = -1);
  int32_t PageCount() const { return pages_; }
  /* Pages shown at once: 2 when there are more than one and the preview is not zoomed. */
  int32_t PagesShown() const;
  /* The vertical scroll range's last start page (first page 1); 1 when no scroll bar is needed. */
  int32_t LastStartPage() const;
  int32_t ZoomState() const { return zoom_; }
  void SetZoomState(int32_t state);

  // The commands.
  void OnScaleEdited();
  void OnFitToPage();
  void OnLargeLociToggled(bool checked);
  void OnNextPage();
  void OnPreviousPage();
  /* A left press on a page: the zoom cycles 0, 1, 2, 0. */
  void OnPageClicked();
  /* Print: the preview closes; its runner then starts the view's print command. */
  void OnPrint();
  bool PrintRequested() const { return printAfter_; }

  QLineEdit* ScaleField() const { return scale_; }
  QCheckBox* LargeLociBox() const { return largeLoci_; }
  QPushButton* FitButton() const { return fit_; }
  QPrintPreviewWidget* Preview() const { return preview_; }
  QPrinter* Printer() const { return printer_.get(); }
  int32_t CurrentPage() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /* The settings of the preview's printer with the page's stored options, the output scale computed. */
  void PrepareSettings();
  void ComputeScale();
  void ShowScale();
  void PaintPages(QPrinter* printer);
  void Refresh();

  CDVLView* view_;
  Sketch* page_;
  PreviewFlag flag_;
  int32_t savedFlag_ = 0;
  std::unique_ptr<QPrinter> printer_;
  QToolBar* bar_ = nullptr;
  QPrintPreviewWidget* preview_ = nullptr;
  QLineEdit* scale_ = nullptr;
  QCheckBox* largeLoci_ = nullptr;
  QPushButton* fit_ = nullptr;
  bool extentsDiffer_ = false;
  Rect16 unclipped_{};
  Rect16 clipped_{};
  int32_t pages_ = 0;
  int32_t zoom_ = 0;
  bool printAfter_ = false;
};
