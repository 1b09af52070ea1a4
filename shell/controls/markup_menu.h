// CMarkupMenu: a pop-up menu whose items are formatted text (the
// calculator's function and value menus). Each item shows a mark-up tree
// owned by whoever built the menu, with the menu's hover highlight, a check
// mark when checked and grey text when disabled. Choosing an item triggers
// its action, whose data is the item's command id.
#pragma once

#include <QMenu>
#include <QSize>
#include <cstdint>

struct MarkupNode;
class QAction;

class CMarkupMenu : public QMenu {
  Q_OBJECT

 public:
  explicit CMarkupMenu(QWidget* parent = nullptr);

  /* Adds an item showing the tree (not taken) with the command id. */
  QAction* AddMarkupItem(MarkupNode* tree, int32_t id, bool checked = false, bool enabled = true);

  /* An item's size: the check mark's width + the tree's width + 4, by ascent + descent + 6. */
  QSize MeasureItem(MarkupNode* tree) const;

  /* The width the check mark takes. */
  int CheckMarkWidth() const;
};
