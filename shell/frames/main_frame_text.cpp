// The main frame's text commands: the text colour popup, the notation
// commands on the open text editor with their symbol popup, showing the
// notation bar, and the text colour chooser.
#include <QAction>
#include <QDialog>
#include <QGridLayout>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <iterator>

#include "core/base/text_style.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"
#include "platform/control_ids_qt.h"
#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "platform/raster_dc_qt.h"
#include "shell/frames/main_frame.h"
#include "text/drawing/text_drawing.h"
#include "winport/color_chooser.h"
#include "winport/color_model.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"

namespace {

constexpr int32_t kOverbarField = 5;     // the overbar field of a text style
constexpr int32_t kSymbolKeyBit = 0x800;  // a symbol code typed into the editor
constexpr int kSymbolCell = 20;
constexpr int kSymbolRows = 8;

enum NotationAction : uint8_t { kOverbar, kKey, kSymbolPopup };

// A notation command: what it does to the open editor, with its value (the
// overbar style, or the editor key code).
struct NotationRow {
  int32_t id;
  NotationAction action;
  int32_t value;
};
// id     action         value
constexpr NotationRow kNotation[] = {
    {32800, kOverbar, 2},         // segment
    {32801, kOverbar, 3},         // ray
    {32802, kOverbar, 4},         // line
    {32803, kOverbar, 5},         // arc
    {32804, kKey, 16},            // fraction
    {32805, kKey, 21},            // square root
    {32806, kKey, 20},            // exponent
    {32807, kKey, 23},            // subscript
    {32808, kKey, 18},            // parentheses
    {32809, kKey, 17},            // brackets
    {32810, kKey, 19},            // braces
    {32811, kKey, 22},            // absolute value
    {32812, kKey, 0x8D0},         // angle: symbol 208
    {32813, kKey, 0x870},         // pi: symbol 112
    {32814, kKey, 0x8B0},         // degrees: symbol 176
    {kCmdSymbol, kSymbolPopup, 0},
};

// The symbol popup's codes, eight to a column.
constexpr int32_t kSymbolCodes[] = {258, 256, 257, 94,  64,  126, 187, 186, 185, 179, 163,
                                    184, 177, 183, 215, 165, 229, 213, 174, 222, 92,  36,
                                    34,  97,  98,  103, 68,  100, 101, 113, 106};
static_assert(std::size(kSymbolCodes) == 31, "the symbol popup has 31 items");

const NotationRow* NotationOf(int32_t id) {
  for (const NotationRow& r : kNotation) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

MarkupEditor* OpenEditor() { return FrontPage() ? FrontPage()->activeEditor : nullptr; }
int32_t ShiftHeld() { return (KeysDown() & kKeyShift) ? 1 : 0; }

/* A 12-point black style on the first font: what the symbol cells are drawn in. */
TextStyle CellStyle() {
  TextStyle s{};
  s.font = 1;
  s.size = 12;
  s.overbar = 1;
  s.width = 1;
  s.red = s.green = s.blue = 1;
  return s;
}

/* A symbol cell: the code drawn by the text layer's symbol drawing. */
QIcon SymbolIcon(int32_t code) {
  QImage image(kSymbolCell, kSymbolCell, QImage::Format_RGB32);
  image.fill(Qt::white);
  std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
  DcTextPort port(dc.get());
  TextContext context{&port, CellStyle(), code < 256 ? 4 : 2, 15};
  BeginTextDrawing(&context);
  DrawSymbolChar(&context, code, 12);
  EndTextDrawing(&context);
  dc.reset();
  return QIcon(QPixmap::fromImage(image));
}

/* The contrast colour of the front page's view: black on a light page, white on a dark one. */
ColorRef ContrastColour() {
  DrawPort* port = FrontPage() ? GetViewPort(FrontPage()) : nullptr;
  return port ? port->contrastColor : kBlack;
}

}  // namespace

/*
** The shared colour popup: the current text style's colour marked (or the
** view's contrast colour, unmarked). A colour item applies custom colour k;
** another item opens the colour chooser. The choice is applied as a style
** carrying only that colour, Shift asking for the other scope.
*/
void CMainFrame::ShowTextColorPopup() {
  QMenu* popup = winport::GetColorPopupMenu();
  if (!popup || !FrontPage()) return;
  ScopedCurrentPage current(FrontPage());
  TextStyle style{};
  ColorRef colour = kNoColour;
  if (entries::GetCurrentTextStyle(&style)) TripleToColor(&style, &colour);
  bool marked = colour != kNoColour;
  if (!marked) colour = ContrastColour();
  SetColorMenuMark(marked ? &colour : nullptr);
  QWidget* button = textPalette_ ? FindControl<QWidget>(textPalette_, 1248) : nullptr;
  QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
  QAction* chosen = RunPopupMenu(popup, at);
  if (!chosen) return;
  ColorRef picked = colour;
  if (!winport::CustomColorForMenuId(chosen->data().toInt(), &picked) && !winport::ChooseColorDialog(&picked)) {
    return;
  }
  TextStyle only{};
  ColorToTriple(picked, &only);
  entries::ApplyTextStyle(&only, ShiftHeld());
}

void CMainFrame::RunNotationCommand(int32_t id) {
  const NotationRow* row = NotationOf(id);
  MarkupEditor* editor = OpenEditor();
  if (!row || !editor) return;
  int32_t shift = ShiftHeld();
  switch (row->action) {
    case kOverbar:
      entries::ToggleTextStyleField(editor, kOverbarField, row->value, shift);
      break;
    case kKey:
      entries::EditorKey(editor, row->value, shift);
      break;
    case kSymbolPopup: {
      int32_t code = TrackSymbolPopup();
      if (code >= 0 && OpenEditor()) entries::EditorKey(OpenEditor(), code | kSymbolKeyBit, ShiftHeld());
      break;
    }
  }
}

/*
** A popup grid of the 31 symbols, eight to a column, below the notation
** bar's Symbol button; each cell's control id is 2000 + its code.
*/
int32_t CMainFrame::TrackSymbolPopup() {
  QDialog popup(this, Qt::Popup);
  auto* grid = new QGridLayout(&popup);
  grid->setSpacing(0);
  grid->setContentsMargins(1, 1, 1, 1);
  for (int i = 0; i < static_cast<int>(std::size(kSymbolCodes)); ++i) {
    int32_t code = kSymbolCodes[i];
    auto* cell = new QToolButton(&popup);
    SetControlId(cell, kFirstSymbolItem + code);
    cell->setIcon(SymbolIcon(code));
    cell->setIconSize(QSize(kSymbolCell, kSymbolCell));
    cell->setAutoRaise(true);
    connect(cell, &QToolButton::clicked, &popup, [&popup, code] { popup.done(kFirstSymbolItem + code); });
    grid->addWidget(cell, i % kSymbolRows, i / kSymbolRows);
  }
  QAction* symbol = notationBar_ ? FindControl<QAction>(notationBar_, kCmdSymbol) : nullptr;
  QWidget* button = symbol ? notationBar_->widgetForAction(symbol) : nullptr;
  if (button && button->isVisible()) popup.move(button->mapToGlobal(QPoint(0, button->height())));
  int result = RunModal(&popup);
  return result >= kFirstSymbolItem && result <= kLastSymbolItem ? result - kFirstSymbolItem : -1;
}

/*
** Symbolic Notation: hides a shown notation bar, shows a hidden one
** without activating it (below the text palette while the user has not
** moved it), and remembers which.
*/
void CMainFrame::ToggleNotationBar() {
  if (!notationBar_) return;
  bool show = !notationBar_->isVisible();
  notationShowRemembered_ = show;
  if (show && !notationMovedByUser_ && textPalette_ && textPalette_->isVisible()) {
    bool moved = notationMovedByUser_;
    addToolBar(toolBarArea(textPalette_), notationBar_);
    notationMovedByUser_ = moved;
  }
  ShowBar(winport::kBarNotation, show);
}

void CMainFrame::UpdateNotationCommands() {
  MarkupEditor* editor = OpenEditor();
  bool selection = editor && entries::EditorHasSelection(editor);
  int32_t overbar = editor ? entries::EditorOverbar(editor) : 0;
  for (const NotationRow& r : kNotation) {
    QAction* a = notationBar_ ? FindControl<QAction>(notationBar_, r.id) : nullptr;
    if (!a) continue;
    if (r.action == kOverbar) {
      a->setEnabled(selection);
      a->setCheckable(true);
      a->setChecked(editor && overbar == r.value);
    } else {
      a->setEnabled(editor != nullptr);
    }
  }
  if (QAction* toggle = textPalette_ ? FindControl<QAction>(textPalette_, kCmdSymbolicNotation) : nullptr) {
    toggle->setEnabled(editor != nullptr);
    toggle->setCheckable(true);
    toggle->setChecked(editor ? notationBar_->isVisible() : notationShowRemembered_);
  }
}

bool CMainFrame::ChooseTextColor(const TextStyle* style, ColorRef* colour) {
  ColorRef c = kNoColour;
  if (style) TripleToColor(style, &c);
  if (c == kNoColour) c = ContrastColour();
  if (!winport::ChooseColorDialog(&c)) return false;
  *colour = c;
  return true;
}
