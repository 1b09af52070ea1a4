// CSplashWnd: the one borderless window shown as the start-up splash
// (closed after 15 seconds or by the first key or mouse press) and as the
// About window (whose credits begin to scroll upwards after 6 seconds, one
// pixel every 30 milliseconds through an idle task, block after block of
// string list 5, until a key or a press closes it). While it is up an
// application event filter watches every key and button press: the press
// hides the window and is eaten only when it was aimed at the window.
// The picture is drawn by the program; the credits stand on its right
// panel, right-aligned 20 pixels in from the right edge, between the top
// and 168 pixels down.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "core/base/idle_tasks.h"

struct MarkupNode;

inline constexpr int32_t kSplashCloseMs = 15000;   // the start-up splash's life
inline constexpr int32_t kCreditsStartMs = 6000;   // About: the credits begin to scroll
inline constexpr int32_t kCreditsStepMs = 30;      // one pixel up every 30 ms
inline constexpr int32_t kCreditsLeft = 300;       // the scroll rectangle from here to the right edge
inline constexpr int32_t kCreditsBottom = 168;     // the credits' bottom limit
inline constexpr int32_t kCreditsRightMargin = 20;
inline constexpr int32_t kCreditsBlocks = 4;
inline constexpr int32_t kCreditsNotPlaced = -0x7FFF;

class CSplashWnd : public QWidget {
  Q_OBJECT

 public:
  /* Whether the start-up splash may be shown (the command line's choice); off until set. */
  static void EnableSplashScreen(bool enable);
  static bool SplashScreenEnabled();
  /*
  ** Shows the window over the parent (the start-up splash, or with about
  ** the About window). Nothing when a window is up already, or for the
  ** start-up splash when splashes are disabled; the About window shows
  ** either way.
  */
  static void ShowSplashScreen(QWidget* parent, bool about);
  /* Hides and destroys the window that is up (nothing when none is). */
  static void HideSplashScreen();
  /* The window up now; null when none is. */
  static CSplashWnd* Current();

  // What tests and the frame read.
  bool AboutMode() const { return about_; }
  bool Scrolling() const { return scrolling_; }
  bool HighColour() const { return highColour_; }
  const QTimer& Timer() const { return timer_; }
  const IdleTask& CreditsTask() const { return task_; }
  /* The block's baseline (kCreditsNotPlaced before its first drawing) and index (0-3). */
  int32_t BlockBaseline() const { return baseline_; }
  int32_t BlockIndex() const { return blockIndex_; }
  /* One step of the credits task (now: the tick count); answers whether it stays queued. */
  bool StepCredits(uint32_t now);
  /* Timer 1: the start-up splash goes; About's credits begin to scroll. */
  void OnTimer();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CSplashWnd(QWidget* parent, bool about);
  ~CSplashWnd() override;

  /* Builds block k (parsed from items 2k and 2k + 1 of list 5); false when it cannot be parsed. */
  bool BuildBlock(int32_t k);
  void FreeBlock();
  /* Measures the block (placing it on its first drawing) and draws it onto the picture's copy. */
  void DrawCredits(QPainter* painter);
  static int32_t CreditsIdle(IdleTask* task, int32_t mode);

  QPixmap picture_;
  bool creditsReady_ = false;
  bool scrolling_ = false;
  bool about_ = false;
  bool highColour_ = true;
  QTimer timer_;
  IdleTask task_{};
  MarkupNode* block_ = nullptr;
  int32_t baseline_ = kCreditsNotPlaced;
  int32_t blockHeight_ = 0;
  int32_t blockIndex_ = 0;
  uint32_t nextStep_ = 0;
};

/* The splash's picture, drawn anew: a sketch on the left, the credits' panel on the right (8-bit: fewer colours). */
QPixmap DrawSplashPicture(bool highColour);
