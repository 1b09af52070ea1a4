#include "shell/frames/page_tabs.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "core/document/sketch_document.h"
#include "shell/documents/scribble_doc.h"
#include "shell/views/dvl_view.h"

namespace {

constexpr int kTabTextPadding = 4;
constexpr int kMaximumTabWidth = 160;
constexpr int kShownExtra = 8;        // beyond the last tab when the tabs are shown
constexpr int kShowMargin = 50;       // of the pane left when the tabs are shown
constexpr int kSettingsMargin = 18;   // ... after a change of the system's metrics
constexpr int kDragMargin = 20;       // of the pane the divider cannot be dragged into
constexpr int kDragCollapse = 6;      // a drag to less collapses the strip
constexpr int kDragExtra = 2;
constexpr int kOneTabRoom = 9;        // beyond the first tab: what a drag must keep
constexpr int kSeveralTabsRoom = 39;
constexpr int kMinimumFontPixels = 8;

}  // namespace

// --- The tabs ---------------------------------------------------------------------------------

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : QTabBar(parent) {
  setObjectName(QStringLiteral("pageTabs"));
  setShape(QTabBar::RoundedSouth);
  setFocusPolicy(Qt::NoFocus);
  setDrawBase(false);
  setExpanding(false);
  setElideMode(Qt::ElideRight);
  setUsesScrollButtons(true);
}

int CPageTabCtrl::AddTab(const QString& name) {
  int index = addTab(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")));
  setTabData(index, name);
  return index;
}

QString CPageTabCtrl::TabName(int index) const { return tabData(index).toString(); }

/* The right edge a tab has at its own width (what the strip must hold to show it whole). */
int CPageTabCtrl::TabRight(int index) const {
  if (index < 0 || index >= count()) return 0;
  int right = 0;
  for (int i = 0; i <= index; ++i) right += tabSizeHint(i).width();
  return right;
}

QSize CPageTabCtrl::tabSizeHint(int index) const {
  int width = fontMetrics().horizontalAdvance(TabName(index)) + 3 * kTabTextPadding;
  return {std::clamp(width, CDvlSplitter::kMinimumTabWidth, kMaximumTabWidth),
          style()->pixelMetric(QStyle::PM_ScrollBarExtent)};
}

QSize CPageTabCtrl::minimumTabSizeHint(int index) const {
  return {CDvlSplitter::kMinimumTabWidth, tabSizeHint(index).height()};
}

/* Each tab: white when selected, else the button colour; its name elided to the tab, ampersands as they are. */
void CPageTabCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  for (int i = 0; i < count(); ++i) {
    QRect r = tabRect(i);
    if (!r.isValid()) continue;
    bool selected = i == currentIndex();
    p.fillRect(r, selected ? QBrush(Qt::white) : palette().button());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(palette().color(QPalette::ButtonText));
    QRect text = r.adjusted(kTabTextPadding + (selected ? 1 : 0), 0, -kTabTextPadding, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(TabName(i), Qt::ElideRight, text.width()));
  }
}

// --- The strip ----------------------------------------------------------------------------------

CDvlSplitter::CDvlSplitter(CDVLView* view) : QWidget(view), view_(view), tabs_(new CPageTabCtrl(this)) {
  setObjectName(QStringLiteral("pageTabStrip"));
  setMouseTracking(true);
  ApplyTabFont();
  tabs_->AddTab(QStringLiteral("1"));
  connect(tabs_, &QTabBar::currentChanged, this, &CDvlSplitter::OnTabChanged);
  view->addScrollBarWidget(this, Qt::AlignLeft);
  if (parentWidget()) parentWidget()->installEventFilter(this);
  RecalcLayout();
}

int32_t CDvlSplitter::ScrollBarHeight() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int32_t CDvlSplitter::FirstColumnWidth() const { return view_->width(); }

/*
** As wide as the tabs need, and no wider than the pane less the margin
** once the pane has its size (a window not shown yet has none, and the
** layout holds the strip within the scroll bar row anyway).
*/
int32_t CDvlSplitter::WidthForTabs(int32_t margin) const {
  int32_t width = tabs_->TabRight(tabs_->count() - 1) + kShownExtra;
  if (view_->isVisible()) width = std::min(width, FirstColumnWidth() - margin);
  return width;
}

QFont CDvlSplitter::TabFont(int32_t scrollBarHeight) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(kMinimumFontPixels, (2 * scrollBarHeight + 1) / 3));
  return font;
}

void CDvlSplitter::ApplyTabFont() {
  tabs_->setFont(TabFont(ScrollBarHeight()));
  setFixedHeight(ScrollBarHeight());
}

void CDvlSplitter::DeleteAllTabs() {
  filling_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  filling_ = false;
}

void CDvlSplitter::AddPageTab(const QString& name) {
  filling_ = true;
  tabs_->AddTab(name);
  filling_ = false;
}

void CDvlSplitter::SelectPageTab(int index) {
  filling_ = true;
  if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
  filling_ = false;
  tabs_->update();
}

void CDvlSplitter::ShowPageTabs(bool show) {
  tabsShown_ = show;
  if (show) {
    wantedWidth_ = WidthForTabs(kShowMargin);
  } else {
    wantedWidth_ = kCollapsedWidth;
  }
  RecalcLayout();
}

void CDvlSplitter::RecalcLayout() {
  int32_t width = tabs_->count() < 2 ? 0 : std::max(wantedWidth_, 0);
  int32_t row = parentWidget() ? parentWidget()->width() : view_->width();
  if (width > 0 && row - kMinimumScrollBar < width) width = std::max(0, row - kMinimumScrollBar);
  tabWidth_ = width;
  setFixedWidth(width);
  setVisible(width > 0);
  tabs_->setGeometry(0, 0, std::max(0, width - kDividerWidth), height());
  tabs_->setVisible(tabsShown_ && width > kCollapsedWidth);
  update();
}

int32_t CDvlSplitter::HitTest(QPoint point, bool buttonDown) const {
  bool onDivider = tabWidth_ > 0 && point.x() >= tabWidth_ - kDividerWidth && point.x() < tabWidth_ &&
                   point.y() >= 0 && point.y() < height();
  if (!onDivider) return kHitNone;
  return buttonDown ? kHitDividerPressed : kHitDividerIdle;
}

void CDvlSplitter::BeginDrag() { dragging_ = true; }

void CDvlSplitter::DragTo(int32_t x) {
  if (!dragging_) return;
  int32_t width = std::min(x, FirstColumnWidth() - kDragMargin);
  wantedWidth_ = width < kDragCollapse ? kCollapsedWidth : width + kDragExtra;
  tabsShown_ = true;
  RecalcLayout();
}

/*
** The drag ends: less than half of what the first tab needs collapses the
** strip, anything else keeps at least that much; the document's option
** follows whether the tabs show.
*/
void CDvlSplitter::EndDrag(int32_t x) {
  if (!dragging_) return;
  DragTo(x);
  dragging_ = false;
  int32_t room = tabs_->TabRight(0) + (tabs_->count() > 1 ? kSeveralTabsRoom : kOneTabRoom);
  if (wantedWidth_ < room / 2) {
    wantedWidth_ = kCollapsedWidth;
    tabsShown_ = false;
  } else {
    wantedWidth_ = std::max(room, wantedWidth_);
    tabsShown_ = true;
  }
  if (CScribbleDoc* document = view_->Doc()) {
    if (SketchDocument* d = document->EngineDocument()) d->showPageTabs = tabsShown_ ? 1 : 0;
  }
  RecalcLayout();
}

/* A change of the system's metrics or fonts: the tab font again, and the shown tabs as wide as they need. */
bool CDvlSplitter::event(QEvent* event) {
  bool handled = QWidget::event(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::ApplicationFontChange) {
    ApplyTabFont();
    if (tabsShown_) wantedWidth_ = WidthForTabs(kSettingsMargin);
    RecalcLayout();
  }
  return handled;
}

bool CDvlSplitter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) RecalcLayout();
  return false;
}

void CDvlSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint(), true) == kHitDividerPressed) {
    BeginDrag();
  }
}

void CDvlSplitter::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  if (dragging_) {
    DragTo(mapTo(view_, p).x());
    return;
  }
  setCursor(HitTest(p, false) == kHitDividerIdle ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CDvlSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) EndDrag(mapTo(view_, event->position().toPoint()).x());
}

/* The divider: a raised bar at the strip's right end. */
void CDvlSplitter::paintEvent(QPaintEvent*) {
  if (tabWidth_ <= 0) return;
  QPainter p(this);
  QRect divider(tabWidth_ - kDividerWidth, 0, kDividerWidth, height());
  p.fillRect(divider, palette().button());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(divider.topLeft(), divider.bottomLeft());
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(divider.topRight(), divider.bottomRight());
}

/* A tab chosen by the user: the document goes to that page. */
void CDvlSplitter::OnTabChanged(int index) {
  if (filling_ || index < 0) return;
  CScribbleDoc* document = view_->Doc();
  if (document && document->EngineDocument()) GoToPage(document->EngineDocument(), index);
}
