// CCalcDialog: the calculator, in which the user builds the expression of a
// new or edited calculation, function or parameter definition. It holds no
// expression of its own: the expression, its caret and selection, its
// compilation and the keypad's state are the engine's calculator model
// (kinds/values/calc_editor.h), which the command that opens the dialog sets
// up before and reads back after it. The dialog turns keypad buttons, keys,
// clicks in the expression, the Values, Functions, Units and Equation
// pop-ups and objects picked in the sketch into model calls, asks the model
// after each what changed, and repaints: the result display (or the
// message in its place), the expression, and which keys may be used.
//
// The window: the display above the expression, a divider between them,
// the keypad and the four pop-up buttons below, then Help, Cancel and OK.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "kinds/calc/calc_tokens.h"
#include "kinds/values/calc_editor.h"
#include "shell/dialogs/dvl_dialog.h"

class CExpressionDisplay;
class CPopupMenuButton;
class DeviceContext;
class DcTextPort;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedLayout;
class QTimer;
class WindowSurface;
struct PlatformFont;

// The calculator's template and the ids of its controls.
inline constexpr int32_t kCalcDialogTemplate = 172;
enum CalcControlId : int32_t {
  kCalcValuesButton = 4,
  kCalcFunctionsButton = 5,
  kCalcUnitsButton = 6,
  kCalcEquationButton = 7,
  kCalcFirstKey = 1080,   // 1080-1089 the digits 0-9
  kCalcPointKey = 1090,
  kCalcOpenKey = 1091,
  kCalcCloseKey = 1092,
  kCalcFirstOperatorKey = 1093,  // 1093-1097 + - * / ^
  kCalcMinusKey = 1094,
  kCalcBackspaceKey = 1098,
  kCalcVariableKey = 1099,
  kCalcLastKey = 1099,
  kCalcExpressionArea = 1155,
  kCalcDisplay = 1352,
  kCalcDisplayFrame = 1358,
  kCalcExpressionFrame = 1360,
  kCalcMessage = 1363,
};
// The pop-up buttons' commands (their ids + 2000).
inline constexpr int32_t kCalcFirstPopupCommand = 2004;
inline constexpr int32_t kCalcPaneMinimum = 36;  // pixels each pane keeps at least

// The expression area: the model's drawing of the expression, on an image
// the model draws into between paints (the caret blinks there), and the
// mouse and the keys handed to the dialog.
class CCalcExpressionArea : public QWidget {
  Q_OBJECT

 public:
  explicit CCalcExpressionArea(QWidget* parent);
  ~CCalcExpressionArea() override;

  /* The port every model call that draws or measures is given. */
  TextPort* Port();
  /* The model draws the whole expression again, into the area's rectangle. */
  void Redraw();

 signals:
  /* A press or double click at a point of the area, with Shift. */
  void pressed(QPoint at, bool shift);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::unique_ptr<WindowSurface> surface_;
  std::unique_ptr<DeviceContext> dc_;
  std::unique_ptr<DcTextPort> port_;
  bool laidOut_ = false;
};

class CCalcDialog : public CDVLDialog {
  Q_OBJECT

 public:
  /* The calculator over the model (set up by the command), with its title item of string list 17. */
  CCalcDialog(int32_t titleItem, QWidget* parent = nullptr);
  ~CCalcDialog() override;

  /* The open calculator, or null. */
  static CCalcDialog* Open();

  /* A keypad command (1080-1099). */
  void OnKeypad(int32_t id);
  /* A pop-up button's command (2004-2007): its menu, and the model takes the choice. */
  void OnPopup(int32_t command);
  /* A typed key, before the dialog's own handling; true when the calculator took it. */
  bool TranslateKey(const QKeyEvent* event);
  /* The key used as the decimal point: the number locale's character becomes the model's point. */
  static uint32_t SubstitutedCharacter(uint32_t character);

  /* A pick in the sketch: its function inserts the token; the calculator shows it. */
  void ApplyPick(FieldChangeCallback function) override;
  /* OK: only while the model accepts the expression. */
  void accept() override;

  CCalcExpressionArea* ExpressionArea() const { return area_; }
  CExpressionDisplay* Display() const { return display_; }
  QLabel* Message() const { return message_; }
  QSplitter* Divider() const { return splitter_; }

 protected:
  bool OnInitDialog() override;
  RememberedPosition& PositionPair() override;
  /* The keys of the dialog and its controls, each event once, as it reaches the widget with the focus. */
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ApplyMode();
  void ShowVariableKey();
  /* The keys' states from the model's flags; with force even when they did not change. */
  void RefreshKeypad(bool force);
  /* The display (or the message in its place) from the model's status; with force even when it did not change. */
  void RefreshDisplay(bool force);
  void RefreshAfterEdit();
  void OnIdle();
  void OnExpressionPressed(QPoint at, bool shift);

  int32_t titleItem_;
  CCalcExpressionArea* area_ = nullptr;
  CExpressionDisplay* display_ = nullptr;
  QLabel* message_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QStackedLayout* upperStack_ = nullptr;  // the display or the message
  std::array<CPopupMenuButton*, 4> popups_{};  // Values, Functions, Units, Equation
  PlatformFont* displayFont_ = nullptr;
  QTimer* idle_ = nullptr;
  int32_t idleCalls_ = 0;
  bool menuOpen_ = false;
};

/* The calculator for RunCalculator (the window side's calculator factory). */
QDialog* MakeCalculatorDialog(int32_t titleItem, QWidget* parent);
