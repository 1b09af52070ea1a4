#include "shell/bars/splash_wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <QScreen>
#include <string>

#include "core/base/string_lists.h"
#include "core/services/ui_services.h"
#include "shell/controls/markup_painting.h"
#include "text/drawing/text_drawing.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int kCreditsList = 5;
constexpr size_t kFirstItemLimit = 512;   // item 2k is read up to this many bytes
constexpr size_t kSecondItemLimit = 256;  // and item 2k + 1
constexpr int32_t kCreditsPoints = 12;
constexpr int32_t kEnteringBaseline = kCreditsBottom + 1;
constexpr QSize kPictureSize(480, 260);
const QColor kPanel(246, 243, 232);

bool g_enabled = false;
CSplashWnd* g_window = nullptr;

/* The tick count's difference, positive when a lies after b (the count wraps). */
int32_t TicksAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace

// --- The picture ------------------------------------------------------------------------------------

/*
** A small sketch on the left (a triangle, its circumcircle, its points and
** a locus-like curve) over a soft gradient, the program's name below it,
** and the plain panel on the right on which the credits stand. With 8 bits
** or fewer the picture keeps to a few solid colours.
*/
QPixmap DrawSplashPicture(bool highColour) {
  QPixmap picture(kPictureSize);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, highColour);
  if (highColour) {
    QLinearGradient sky(0, 0, 0, kPictureSize.height());
    sky.setColorAt(0, QColor(40, 78, 140));
    sky.setColorAt(1, QColor(18, 36, 78));
    p.fillRect(picture.rect(), sky);
  } else {
    p.fillRect(picture.rect(), QColor(0, 0, 128));
  }
  p.fillRect(QRect(kCreditsLeft - 8, 0, kPictureSize.width() - kCreditsLeft + 8, kCreditsBottom + 8),
             highColour ? kPanel : QColor(Qt::black));
  const QPointF a(60, 160), b(250, 150), c(130, 40);
  p.setPen(QPen(QColor(255, 214, 90), 2));
  p.drawPolygon(QPolygonF({a, b, c}));
  p.setPen(QPen(QColor(140, 200, 255), 1.5));
  p.drawEllipse(QPointF(153.6, 116.9), 102, 102);
  p.setPen(QPen(QColor(255, 120, 120), 1.5, Qt::DashLine));
  QPainterPath curve(QPointF(20, 200));
  curve.cubicTo(QPointF(90, 120), QPointF(180, 250), QPointF(280, 180));
  p.drawPath(curve);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(255, 80, 80));
  for (QPointF point : {a, b, c}) p.drawEllipse(point, 4.5, 4.5);
  QFont title(QStringLiteral("Sans Serif"));
  title.setStyleHint(QFont::SansSerif);
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(16, 196, 270, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dravelin"));
  QFont small = title;
  small.setPixelSize(12);
  small.setBold(false);
  p.setFont(small);
  p.drawText(QRect(kCreditsLeft, kCreditsBottom + 20, 170, 60), Qt::AlignRight | Qt::AlignTop,
             QStringLiteral("Dynamic geometry\nVersion " DRAVELIN_VERSION));
  return picture;
}

// --- Showing and hiding ----------------------------------------------------------------------------

void CSplashWnd::EnableSplashScreen(bool enable) { g_enabled = enable; }
bool CSplashWnd::SplashScreenEnabled() { return g_enabled; }
CSplashWnd* CSplashWnd::Current() { return g_window; }

void CSplashWnd::ShowSplashScreen(QWidget* parent, bool about) {
  if (g_window || (!about && !g_enabled)) return;
  g_window = new CSplashWnd(parent, about);
  g_window->show();
  g_window->repaint();
}

/* The credits task leaves the queue, the timer stops, the window goes; the main window is updated. */
void CSplashWnd::HideSplashScreen() {
  CSplashWnd* window = g_window;
  if (!window) return;
  g_window = nullptr;
  RemoveIdleTask(&window->task_);
  window->timer_.stop();
  QWidget* owner = window->parentWidget();
  window->hide();
  window->deleteLater();
  if (owner) owner->update();
}

/*
** A frameless pop-up of the picture's size, centred on the screen, that
** takes no focus; the timer runs 6 seconds (About) or 15 (start-up); the
** first credits block is built.
*/
CSplashWnd::CSplashWnd(QWidget* parent, bool about)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      about_(about) {
  setObjectName(about ? QStringLiteral("aboutWindow") : QStringLiteral("splashWindow"));
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setCursor(Qt::ArrowCursor);
  QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  highColour_ = !screen || screen->depth() > 8;
  picture_ = DrawSplashPicture(highColour_);
  setFixedSize(picture_.size());
  if (screen) move(screen->availableGeometry().center() - rect().center());
  timer_.setSingleShot(true);
  timer_.setInterval(about ? kCreditsStartMs : kSplashCloseMs);
  connect(&timer_, &QTimer::timeout, this, &CSplashWnd::OnTimer);
  timer_.start();
  creditsReady_ = BuildBlock(0);
  qApp->installEventFilter(this);
}

CSplashWnd::~CSplashWnd() {
  qApp->removeEventFilter(this);
  RemoveIdleTask(&task_);
  if (g_window == this) g_window = nullptr;
  FreeBlock();
}

/* A key or button press anywhere hides the window; eaten only when aimed at the window itself. */
bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
      break;
    default:
      return false;
  }
  if (event->type() == QEvent::ShortcutOverride) return false;  // the key press itself follows
  if (g_window != this) return false;
  const bool mine = watched == this || watched == static_cast<QObject*>(windowHandle());
  HideSplashScreen();
  return mine;
}

/* Start-up: the window goes. About: the credits begin to scroll through the idle queue. */
void CSplashWnd::OnTimer() {
  if (!about_) {
    HideSplashScreen();
    return;
  }
  scrolling_ = true;
  AddIdleTask(&task_, CreditsIdle, 0);
  nextStep_ = GetTickCount() + kCreditsStepMs;
}

int32_t CSplashWnd::CreditsIdle(IdleTask* task, int32_t) {
  CSplashWnd* window = g_window;
  if (!window || &window->task_ != task) return 0;
  return window->StepCredits(GetTickCount()) ? 1 : 0;
}

/* When the step time has come: the placed block moves up a pixel and the scroll rectangle is drawn again. */
bool CSplashWnd::StepCredits(uint32_t now) {
  if (TicksAfter(now, nextStep_) < 0) return true;
  if (baseline_ != kCreditsNotPlaced) --baseline_;
  update(QRect(kCreditsLeft, 0, width() - kCreditsLeft, height()));
  nextStep_ = now + kCreditsStepMs;
  return true;
}

// --- Credits ---------------------------------------------------------------------------------------

bool CSplashWnd::BuildBlock(int32_t k) {
  FreeBlock();
  std::string text(ListString(kCreditsList, 2 * k).substr(0, kFirstItemLimit));
  text += ListString(kCreditsList, 2 * k + 1).substr(0, kSecondItemLimit);
  blockIndex_ = k;
  baseline_ = kCreditsNotPlaced;
  if (text.empty()) return false;
  ParseOptions options{};
  MarkupNode* tree = nullptr;
  const int32_t rc = ParseMarkup(&tree, text, &options);
  if (rc >= kParseOutOfMemory || !tree) return false;
  block_ = tree;
  return true;
}

void CSplashWnd::FreeBlock() {
  if (block_) FreeMarkupNode(block_);
  block_ = nullptr;
}

/*
** 12 points, black (white on 8 bits), right-aligned 20 pixels in from the
** right edge. A block is first centred between the top and the bottom
** limit; once it has moved out above the top the next block (wrapping after
** the fourth) enters with its baseline just below the limit.
*/
void CSplashWnd::DrawCredits(QPainter* painter) {
  if (!block_) return;
  const QColor ink = highColour_ ? QColor(Qt::black) : QColor(Qt::white);
  const QColor panel = highColour_ ? kPanel : QColor(Qt::black);
  const QSize area(width() - kCreditsLeft, kCreditsBottom);
  MarkupCanvas canvas(area, panel);
  TextStyle style{};
  FillTextStyle(&style, kStylePlain);
  style.size = kCreditsPoints;
  style.font = 1;
  style.red = static_cast<int16_t>(ink.red() + 1);  // a colour field holds the component + 1
  style.green = static_cast<int16_t>(ink.green() + 1);
  style.blue = static_cast<int16_t>(ink.blue() + 1);
  TextContext context{canvas.Port(), style, 0, 0};
  MeasureMarkup(block_, &context);
  blockHeight_ = block_->ascent + block_->descent;
  if (baseline_ == kCreditsNotPlaced) baseline_ = (kCreditsBottom - blockHeight_) / 2 + block_->ascent;
  if (baseline_ + blockHeight_ < 0) {
    const int32_t next = (blockIndex_ + 1) % kCreditsBlocks;
    if (!BuildBlock(next)) return;
    MeasureMarkup(block_, &context);
    blockHeight_ = block_->ascent + block_->descent;
    baseline_ = kEnteringBaseline;
  }
  context.penX = area.width() - kCreditsRightMargin - block_->width;
  context.penY = baseline_;
  DrawMarkup(block_, &context);
  painter->drawImage(QPoint(kCreditsLeft, 0), canvas.Image());
}

/* Off screen: the picture, then the credits on it; then onto the window. */
void CSplashWnd::paintEvent(QPaintEvent*) {
  QPixmap frame = picture_;
  if (creditsReady_) {
    QPainter buffer(&frame);
    DrawCredits(&buffer);
  }
  QPainter(this).drawPixmap(0, 0, frame);
}
