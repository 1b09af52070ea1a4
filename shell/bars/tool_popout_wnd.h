// CToolPopoutWnd: the small palette that pops out beside a Toolbox button
// standing for a group of tools. Cell 0 is the group's own button (its
// current tool), cells 1 to n the group's tools, in a row to the right or
// to the left of the anchor or in a column below it (moved up to stay in
// the work area). The pointer's cell is the hovered cell; the first key or
// mouse button press or release closes the window, and the hovered cell
// (-1 for none) is the choice. The program's idle work goes on while the
// window is open (its loop runs the idle pump like any other).
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

enum PopoutDirection : int32_t {
  kPopoutRight = 0,
  kPopoutLeft = 1,
  kPopoutDown = 2,
};

inline constexpr int32_t kPopoutCellWidth = 28;   // along a row
inline constexpr int32_t kPopoutCellHeight = 29;  // and along a column
inline constexpr int32_t kPopoutRowExtra = 35;    // a row's width beyond its cells
inline constexpr int32_t kPopoutColumnExtra = 36; // a column's height beyond its cells
inline constexpr int32_t kPopoutStripDepth = 30;  // a row's height inside its frames (the pointer's strip)
inline constexpr int32_t kPopoutColumnDepth = 29; // a column's width inside its frames
inline constexpr int32_t kPopoutColumnStrip = 32; // the pointer's strip of a column

/*
** The window's rectangle for n tools opening at the anchor (the screen
** point next to which it opens) in a direction, with the work area and the
** dialog frame's width and height: a row n × 28 + 35 wide and 2 × frame +
** 30 high, right of the anchor or ending at it; a column 2 × frame + 29
** wide and n × 29 + 36 high below it, moved up to end at the work area's
** bottom when it would end below it.
*/
QRect PopoutGeometry(int32_t direction, int32_t toolCount, QPoint anchor, const QRect& workArea, int32_t frameWidth,
                     int32_t frameHeight);

/* The cell under a client point: 0 ... n, or -1 outside the strip or beyond the cells. */
int32_t PopoutCellAt(int32_t direction, int32_t toolCount, QPoint client);

/* Where cell k is drawn in the client area (its 28 by 29 frame begins 2 right and 3 down of it). */
QPoint PopoutCellOrigin(int32_t direction, int32_t toolCount, int32_t k);

class CToolPopoutWnd : public QWidget {
  Q_OBJECT

 public:
  // A picture for a tool's number (the Toolbox's images).
  using ToolImage = std::function<QPixmap(int32_t toolNumber)>;
  // Called once the window is shown, inside its loop; it must close the window (tests).
  using Driver = std::function<void(CToolPopoutWnd* popout)>;

  explicit CToolPopoutWnd(QWidget* owner = nullptr);

  /* The group, the anchor, the direction, and the tool numbers of cell 0 (the group's current tool) and 1 ... n. */
  void Setup(int32_t group, QPoint anchor, int32_t direction, std::vector<int32_t> cellTools, ToolImage image);
  /* Places the window by PopoutGeometry on the anchor's screen and shows it; hovered = 0. */
  void ShowPopout();
  /* ShowPopout, then a local loop until the window hides; answers the hovered cell. */
  int32_t RunPopout();

  int32_t Group() const { return group_; }
  int32_t ToolCount() const { return toolCount_; }
  int32_t Hovered() const { return hovered_; }
  int32_t Direction() const { return direction_; }

  static Driver SetDriver(Driver driver);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void DrawCell(QPainter* painter, QPoint at, int32_t tool, bool pressed);
  void Close();

  int32_t group_ = 0;
  QPoint anchor_;
  int32_t toolCount_ = 0;
  int32_t hovered_ = 0;
  int32_t direction_ = kPopoutRight;
  std::vector<int32_t> cellTools_;
  ToolImage image_;
  bool running_ = false;
};
