// CScriptViewBar: the Script View, a floating bar of the main frame that
// shows the script of the current custom tool: its comment (control 1253,
// editable), its rows in the step list (1293), and the prompt (1354) or the
// Apply controls ("应用:" 1355, "下一步骤" 1346, "所有步骤" 1356); without a
// tool the help text (1361). The bar keeps no script of its own: it asks the
// engine's custom tools for each row when the row is measured, drawn,
// clicked or dragged. It is the Script View's host of the window side's
// services (winport/script_view_services.h), through which the engine
// drives it. Hiding the bar ends a tool application in progress.
#pragma once

#include <QDockWidget>
#include <QFont>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

#include "winport/script_view_services.h"

class CScriptStepListBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class ScriptPrint;
struct Sketch;

// Control ids of the bar (dialog template 259).
enum ScriptViewControl : int32_t {
  kScriptViewBarId = 259,
  kScriptComment = 1253,
  kScriptStepList = 1293,
  kScriptStatus = 1354,
  kScriptApplyLabel = 1355,
  kScriptNextStep = 1346,
  kScriptAllSteps = 1356,
  kScriptHelpText = 1361,
};

// Commands of a row's context menu (besides the colour items 32859-32874).
enum ScriptRowCommand : int32_t {
  kScriptMenuLineDashed = 1000,  // 1000 + line style
  kScriptMenuLineThick = 1002,
  kScriptMenuTrace = 1003,
  kScriptMenuProperties = 1004,
  kScriptMenuPageSetup = 1005,
  kScriptMenuPrint = 1006,
  kScriptMenuOtherColour = 32875,
};

// Layout modes of the dynamic layout (the class library's bits).
enum ScriptLayoutMode : uint32_t {
  kLayoutStretch = 0x01,
  kLayoutHorizontal = 0x02,
  kLayoutRecentWidth = 0x04,
  kLayoutHorizontalDock = 0x08,
  kLayoutVerticalDock = 0x10,
  kLayoutLengthIsHeight = 0x20,
  kLayoutCommit = 0x40,
};

inline constexpr int32_t kCommentMinHeight = 18;
inline constexpr int32_t kStepListMinHeight = 36;

class CScriptViewBar : public QDockWidget, public winport::ScriptViewHost {
  Q_OBJECT

 public:
  explicit CScriptViewBar(QWidget* parent = nullptr);
  ~CScriptViewBar() override;

  // --- The Script View's host ------------------------------------------------------
  void ShowTool(int32_t stepCount, const char* comment) override;
  void UpdateStepButtons() override;
  void SetStepCount(int32_t stepCount) override;
  int32_t StepCount() const override { return stepCount_; }
  void ScrollToStep(int32_t n) override;
  void RepaintList() override;
  std::string Comment() const override;

  /* The row drawn bold (1-based, 0 none): the row whose context menu is open or which is dragged. */
  void MarkRow(int32_t row, bool on);
  int32_t MarkedRow() const { return markedRow_; }

  /* Prints the script: the tool's name and " Tool" as the title, the comment, the rows. */
  void PrintScript();
  ScriptPrint* ScriptPrinter() const { return scriptPrinter_.get(); }

  /*
  ** The size for a length in a layout mode: docked, the docked size (32767
  ** along a stretched side); the most recent width, the floating size;
  ** otherwise the length is a height or a width, never below the template's,
  ** and becomes the floating size's.
  */
  QSize CalcDynamicLayout(int32_t length, uint32_t mode);
  QSize TemplateSize() const { return templateSize_; }
  QSize FloatingSize() const { return floatingSize_; }

  // --- Rows ---------------------------------------------------------------------------
  /* A row's size (0-based item index): its measured width and its height by ScriptRowHeight. */
  QSize MeasureRow(int32_t item);
  /* Draws a row into its rectangle: text (bold when marked), the marks of done and waiting rows, separators. */
  void DrawRow(QPainter* painter, const QRect& rect, int32_t item);
  int32_t WidestRow() const { return widest_; }
  const QFont& ListFont() const { return listFont_; }
  /* The page the rows are measured and drawn with (the front page when the tool was shown). */
  Sketch* Page() const { return page_; }

  /* The context menu of a row (0-based) at a screen point; nothing for a row without an object. */
  void RowContextMenu(int32_t item, QPoint screenPos);

  // --- Commands ------------------------------------------------------------------------
  void OnNextStep();
  void OnAllSteps();

  // The controls (for the frame and tests).
  QPlainTextEdit* CommentField() const { return comment_; }
  CScriptStepListBox* StepList() const { return list_; }
  QSplitter* Splitter() const { return splitter_; }
  QLabel* StatusText() const { return status_; }
  QLabel* HelpText() const { return help_; }
  QPushButton* NextStepButton() const { return next_; }
  QPushButton* AllStepsButton() const { return all_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnVisibilityChanged(bool visible);
  void OnCommentChanged();
  void SetCommentText(const QString& text);
  void ShowScriptControls(bool show);

  QWidget* content_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  CScriptStepListBox* list_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* applyLabel_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* all_ = nullptr;
  QLabel* help_ = nullptr;
  QSize templateSize_;
  QSize referenceSize_;
  QSize dockedSize_;
  QSize floatingSize_;
  Sketch* page_ = nullptr;
  int32_t stepCount_ = 0;
  QFont listFont_;
  int32_t widest_ = 0;
  std::unique_ptr<ScriptPrint> scriptPrinter_;
  int32_t markedRow_ = 0;
  bool settingComment_ = false;
};
