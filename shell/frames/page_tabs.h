// The page tabs of a document window, beside the horizontal scroll bar
// like the sheet tabs of a workbook: one tab per page, clicking a tab
// switches the document's page, and a divider between the tabs and the
// scroll bar is dragged to show more or fewer tabs or to hide them.
//
// CDvlSplitter is the strip at the left of the view's horizontal scroll
// bar that holds the tabs and the divider; it keeps the tab width (0: no
// strip, with fewer than two tabs; 7: collapsed, only the divider shows)
// and lays the strip out so that at least 50 pixels of scroll bar remain.
// The view is never split. CPageTabCtrl draws its tabs itself: the
// selected one white, the others in the button colour, names with "&"
// shown as they are and elided to the tab's width.
#pragma once

#include <QFont>
#include <QPoint>
#include <QTabBar>
#include <QWidget>
#include <cstdint>

class CDVLView;
class CScribbleDoc;

class CPageTabCtrl : public QTabBar {
  Q_OBJECT

 public:
  explicit CPageTabCtrl(QWidget* parent);

  /* Appends a tab for a page name; "&" is kept as a character, not a mnemonic. */
  int AddTab(const QString& name);
  /* The page name a tab shows. */
  QString TabName(int index) const;
  /* The right edge of a tab in the strip with every tab at its own width, or 0 without the tab. */
  int TabRight(int index) const;

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
};

class CDvlSplitter : public QWidget {
  Q_OBJECT

 public:
  // Hit codes of the divider.
  enum HitCode : int32_t {
    kHitNone = 0,
    kHitDividerIdle = 2,    // on the divider without the button: the resizing cursor
    kHitDividerPressed = 10,  // on the divider with the button held: a drag starts
  };
  static constexpr int32_t kCollapsedWidth = 7;
  static constexpr int32_t kDividerWidth = 6;
  static constexpr int32_t kMinimumScrollBar = 50;
  static constexpr int32_t kMinimumTabWidth = 20;

  /* Puts itself at the left of the view's horizontal scroll bar, with one tab "1". */
  explicit CDvlSplitter(CDVLView* view);

  CPageTabCtrl* Tabs() const { return tabs_; }
  /* The width of the strip as laid out (0 none, 7 collapsed). */
  int32_t TabWidth() const { return tabWidth_; }
  /* The width asked for by showing the tabs or dragging the divider, before the layout's limits. */
  int32_t WantedWidth() const { return wantedWidth_; }
  bool TabsShown() const { return tabsShown_; }
  bool Dragging() const { return dragging_; }

  // Filling the tabs (RebuildPageTabs, OnPageSwitched).
  void DeleteAllTabs();
  void AddPageTab(const QString& name);
  /* Selects the tab without switching the page again. */
  void SelectPageTab(int index);
  /* Shown: as wide as the tabs need, leaving 50 pixels of the pane; hidden: collapsed to the divider. */
  void ShowPageTabs(bool show);

  /*
  ** The layout: no strip with fewer than two tabs; otherwise the wanted
  ** width, never more than the scroll bar row less 50 pixels; the tabs
  ** beside the divider.
  */
  void RecalcLayout();
  /* The divider's hit code at a point of the strip: 10 with the button held, 2 without, else 0. */
  int32_t HitTest(QPoint point, bool buttonDown) const;

  // The divider's drag, with x in the view's coordinates.
  void BeginDrag();
  void DragTo(int32_t x);
  void EndDrag(int32_t x);

  /* The tab font: -max(8, (2h + 1) / 3) pixels for the scroll bar height h. */
  static QFont TabFont(int32_t scrollBarHeight);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnTabChanged(int index);
  int32_t FirstColumnWidth() const;
  int32_t WidthForTabs(int32_t margin) const;
  int32_t ScrollBarHeight() const;
  void ApplyTabFont();

  CDVLView* view_;
  CPageTabCtrl* tabs_;
  int32_t wantedWidth_ = kCollapsedWidth;
  int32_t tabWidth_ = kCollapsedWidth;
  bool tabsShown_ = false;
  bool dragging_ = false;
  bool filling_ = false;  // tabs are being filled or selected by the program
};
