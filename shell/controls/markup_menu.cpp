#include "shell/controls/markup_menu.h"

#include <QPainter>
#include <QStyle>
#include <QWidgetAction>

#include "core/services/colour_values.h"
#include "shell/controls/markup_painting.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int kItemPadding = 6;       // added to ascent + descent
constexpr int kItemWidthPadding = 4;  // added to the check mark and the tree
constexpr int kTextGap = 3;           // between the check mark's column and the tree

/* Lays the tree out (when it needs it) in the menu's font on the port. */
MarkupExtent Measure(MarkupNode* tree, const QFont& font, TextPort* port) {
  TextContext context{port, ControlTextStyle(font), 0, 0};
  MeasureMarkup(tree, &context);
  return {tree->width, tree->overhang, tree->ascent, tree->descent};
}

ColorRef ColorRefOf(const QColor& c) {
  return static_cast<ColorRef>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// One item: drawn by hand, the mouse left to the menu (which moves its
// active action and triggers the chosen one).
class MarkupMenuItem : public QWidget {
 public:
  MarkupMenuItem(CMarkupMenu* menu, QAction* action, MarkupNode* tree)
      : QWidget(menu), menu_(menu), action_(action), tree_(tree) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(menu->font());
  }

  QSize sizeHint() const override { return menu_->MeasureItem(tree_); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool selected = menu_->activeAction() == action_ && action_->isEnabled();
    const QPalette& pal = menu_->palette();
    QColor background = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window);
    QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    if (!action_->isEnabled()) text = pal.color(QPalette::Disabled, QPalette::WindowText);
    const int check = menu_->CheckMarkWidth();
    MarkupCanvas canvas(size(), background);
    if (tree_) {
      TextContext context{canvas.Port(), ControlTextStyle(font()), 0, 0};
      ColorToTriple(ColorRefOf(text), &context.style);
      MeasureMarkup(tree_, &context);
      context.penX = check + kTextGap;
      context.penY = tree_->ascent + 1;
      DrawMarkup(tree_, &context);
    }
    QPainter p(this);
    p.drawImage(0, 0, canvas.Image());
    if (action_->isChecked()) {
      // The check mark in the text colour at (2, 4), one pixel smaller than its cell.
      const int s = check - 1;
      QPen pen(text, 2);
      p.setPen(pen);
      p.setRenderHint(QPainter::Antialiasing);
      p.drawPolyline(QPolygonF({QPointF(2 + s * 0.15, 4 + s * 0.5), QPointF(2 + s * 0.4, 4 + s * 0.8),
                                QPointF(2 + s * 0.9, 4 + s * 0.15)}));
    }
  }

 private:
  CMarkupMenu* menu_;
  QAction* action_;
  MarkupNode* tree_;
};

}  // namespace

CMarkupMenu::CMarkupMenu(QWidget* parent) : QMenu(parent) {}

int CMarkupMenu::CheckMarkWidth() const { return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this); }

QSize CMarkupMenu::MeasureItem(MarkupNode* tree) const {
  if (!tree) return QSize(CheckMarkWidth() + kItemWidthPadding, kItemPadding);
  MarkupCanvas canvas(QSize(1, 1), Qt::white);
  MarkupExtent e = Measure(tree, font(), canvas.Port());
  return QSize(CheckMarkWidth() + e.width + kItemWidthPadding, e.ascent + e.descent + kItemPadding);
}

QAction* CMarkupMenu::AddMarkupItem(MarkupNode* tree, int32_t id, bool checked, bool enabled) {
  auto* action = new QWidgetAction(this);
  action->setData(id);
  action->setCheckable(checked);
  action->setChecked(checked);
  action->setEnabled(enabled);
  action->setDefaultWidget(new MarkupMenuItem(this, action, tree));
  addAction(action);
  return action;
}
