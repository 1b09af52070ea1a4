#include "shell/controls/expression_display.h"

#include <QPainter>

#include "shell/controls/markup_painting.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int kBoxMargin = 2;  // the box is the control shrunk by this on every side

}  // namespace

CExpressionDisplay::CExpressionDisplay(MarkupNode* tree, QWidget* parent) : QAbstractButton(parent), tree_(tree) {}

CExpressionDisplay::~CExpressionDisplay() { FreeMarkupNode(tree_); }

bool CExpressionDisplay::SetExpression(MarkupNode* tree) {
  if (tree != tree_) FreeMarkupNode(tree_);
  tree_ = tree;
  update();
  return tree_ != nullptr;
}

/*
** Measured at nesting levels 0 to 4 until it fits the box, the tree is
** drawn centred: its pen at the box's left plus half the room left over,
** its baseline at half the vertical room below the box's top plus its
** ascent. On the control's own background.
*/
void CExpressionDisplay::paintEvent(QPaintEvent*) {
  if (!tree_) return;
  const QRect box = rect().adjusted(kBoxMargin, kBoxMargin, -kBoxMargin, -kBoxMargin);
  MarkupCanvas canvas(size(), palette().color(backgroundRole()));
  TextContext context{canvas.Port(), ControlTextStyle(font()), 0, 0};
  MarkupExtent extent{};
  drawnLevel_ = FitNestingLevel(
      [&](int32_t level) {
        context.style.nesting = static_cast<int16_t>(level);
        MarkSubtreeDirty(tree_);
        MeasureMarkup(tree_, &context);
        return MarkupExtent{tree_->width, tree_->overhang, tree_->ascent, tree_->descent};
      },
      box.width(), box.height(), &extent);
  context.penX = box.left() + (box.width() - extent.width) / 2;
  context.penY = box.top() + (box.height() - (extent.ascent + extent.descent)) / 2 + extent.ascent;
  DrawMarkup(tree_, &context);
  QPainter painter(this);
  painter.drawImage(0, 0, canvas.Image());
}
