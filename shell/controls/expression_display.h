// CExpressionDisplay: a button-sized control that shows one formatted-text
// expression (the calculator's display), centred in its box and drawn at
// the smaller text sizes of nesting levels 1 to 4 when it does not fit at
// full size. The control owns its tree.
#pragma once

#include <QAbstractButton>

struct MarkupNode;

class CExpressionDisplay : public QAbstractButton {
  Q_OBJECT

 public:
  /* Takes the tree (null: none). */
  explicit CExpressionDisplay(MarkupNode* tree = nullptr, QWidget* parent = nullptr);
  ~CExpressionDisplay() override;

  /* Frees the tree shown, takes the new one and repaints; whether a tree is now set. */
  bool SetExpression(MarkupNode* tree);
  MarkupNode* Expression() const { return tree_; }

  /* The nesting level of the last drawing (-1 before any). */
  int32_t DrawnLevel() const { return drawnLevel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MarkupNode* tree_;
  int32_t drawnLevel_ = -1;
};
