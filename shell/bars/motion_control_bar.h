// CMotionControlBar: the Motion Controller bar ("运动控制台"). The target
// button (its caption names what the motion commands act on, its menu the
// objects that move), Animate, Stop, Reverse and Pause, the speed field
// (a number, "p" standing for pi, applied as it is typed) and the two
// halves of the speed spin (faster, slower). The bar never enables or
// checks anything by itself: the engine's command state tells it item by
// item (UpdateItem), and every command goes to the motion engine.
#pragma once

#include <QToolBar>
#include <cstdint>
#include <functional>

#include "core/base/list_pool.h"

class CPopupMenuButton;
class QAction;
class QLabel;
class QToolButton;
class SmartEdit;
struct SketchObject;

// Commands and controls of the bar.
enum MotionBarCommandId : int32_t {
  kMotionAnimate = 1189,
  kMotionStop = 1190,
  kMotionPause = 1191,
  kMotionReverse = 1192,
  kMotionSpeed = 1195,
  kMotionTarget = 1196,
  kMotionSpin = 1197,
  kMotionSpeedLabel = 1199,
  kMotionTargetMenu = 3196,   // the target button pressed
  kMotionFirstTarget = 4096,  // target menu entry i: 4096 + i
};

// The motion engine's codes of the bar's commands.
enum MotionBarCode : int32_t {
  kMotionCodePlay = 0,
  kMotionCodeStop = 1,
  kMotionCodePause = 2,
  kMotionCodeFaster = 3,
  kMotionCodeSlower = 4,
  kMotionCodeSpeed = 5,
  kMotionCodeReverse = 7,
};

/* The engine's code of a bar command (0 for an id that has none of its own). */
int32_t MotionCodeOfCommand(int32_t id);

/*
** The target button's caption for the state of the target item (1 all
** motion, 2 none, 0 the selection): with the selection the type-and-label
** text of a single object when "目标: " and it fit in width - 28, else the
** type name; the prefix is dropped when the whole does not fit. fits
** measures a text.
*/
QString MotionTargetCaption(int32_t state, const QString& typeName, const QString& typeAndLabel, bool single,
                            const std::function<bool(const QString&)>& fits);

class CMotionControlBar : public QToolBar {
  Q_OBJECT

 public:
  explicit CMotionControlBar(const QString& title, QWidget* parent = nullptr);
  ~CMotionControlBar() override;

  /* Item index (0-7) from the engine's state: enabled, checked, the speed text, the target caption. */
  void UpdateItem(int32_t index);
  /* A command of the bar: the pending state refresh, then the engine's code when its control is enabled. */
  void OnCommand(int32_t id);
  /* The target menu: the moving objects, the chosen one selected. */
  void OnTargetMenu();

  CPopupMenuButton* TargetButton() const { return target_; }
  SmartEdit* SpeedField() const { return speed_; }
  QToolButton* FasterButton() const { return faster_; }
  QToolButton* SlowerButton() const { return slower_; }
  QAction* ActionOf(int32_t id) const;
  bool Typing() const { return typing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnSpeedChanged();
  void OnSpeedDone();
  void UpdateTargetCaption();
  void Highlight(SketchObject* object);
  void FocusMainWindow();

  CPopupMenuButton* target_ = nullptr;
  QLabel* label_ = nullptr;
  SmartEdit* speed_ = nullptr;
  QToolButton* faster_ = nullptr;
  QToolButton* slower_ = nullptr;
  HandleList targets_ = 0;
  bool shownOnce_ = false;
  bool typing_ = false;
  bool writing_ = false;
  bool disabling_ = false;
  SketchObject* hovered_ = nullptr;
  int32_t hoveredHidden_ = 0;
  int32_t selectionCounter_ = 0;
};
