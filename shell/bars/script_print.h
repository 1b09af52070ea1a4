// ScriptPrint: prints the script of the current custom tool: its name as a
// title, its comment and its rows as the Script View shows them, over as
// many pages as needed, one inch in from every edge. The Script View fills
// in the row count, the comment and the title and starts the job; this
// class lays the pages out. A row that does not fit above the bottom margin
// begins the next page; a row too tall for a whole page is drawn cut on a
// page of its own, so every page makes progress and printing ends.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/services/print_settings.h"

class QPainter;
class QPrinter;
class QWidget;

class ScriptPrint {
 public:
  // What the layout placed on a page (kept for the last pass, in order).
  enum PlacedKind : int32_t {
    kPlacedTitle = 0,
    kPlacedComment = 1,
    kPlacedRow = 2,
    kPlacedSeparator = 3,
  };
  struct Placed {
    int32_t page;
    int32_t kind;    // PlacedKind
    int32_t row;     // 1-based for rows and separators, else 0
    int32_t top;     // device pixels
    int32_t height;  // device pixels
    bool drawn;      // drawn (the printing page), or only measured
  };

  void SetStepCount(int32_t count) { stepCount_ = count; }
  void SetComment(const QString& comment) { comment_ = comment; }
  void SetTitle(const QString& title) { title_ = title; }
  const QString& Title() const { return title_; }
  int32_t StepCount() const { return stepCount_; }

  /*
  ** The print command: the print dialog (run through the modal runner),
  ** then the job. False when the dialog was cancelled or the job could not
  ** start ("Could not start print job." was shown).
  */
  bool OnFilePrint(QWidget* parent);

  /*
  ** The print loop on a printer that is set up: the job's preparation, then
  ** one page after another while rows remain (a progress window with Cancel
  ** between the pages). Answers the number of pages printed; -1 when the
  ** job could not start.
  */
  int32_t PrintJob(QPrinter* printer);

  // The printing hooks, in the order the loop calls them.
  /* A job begins: the layout starts at page 1, row 1; rows remain. */
  void OnPreparePrinting();
  /* Whether the loop goes on (rows remain). */
  bool OnPrepareDC() const { return moreToPrint_ != 0; }
  /* Prints page `page` on the painter of a device of `resolution` dpi and that size in pixels. */
  void OnPrint(QPainter* painter, int32_t page, int32_t resolution, int32_t width, int32_t height);
  /* The page layout of the printing page (pages before it laid out, not drawn). */
  void OnDraw(QPainter* painter);

  bool MoreToPrint() const { return moreToPrint_ != 0; }
  const PrintSettings& Settings() const { return settings_; }
  const std::vector<Placed>& LastLayout() const { return placed_; }

 private:
  /* Lays out one page from the next row on; drawn when it is the printing page. */
  void LayoutPage(QPainter* painter, int32_t page);
  int32_t Points(int32_t p) const { return settings_.resolution * p / 72; }

  PrintSettings settings_{};
  int32_t stepCount_ = 0;
  QString comment_;
  QString title_;
  int32_t moreToPrint_ = 0;
  int32_t layoutPage_ = 1;
  int32_t nextRow_ = 1;
  int32_t printingPage_ = 1;
  bool printingDc_ = true;
  std::vector<Placed> placed_;
};
