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
#include "shell/bars/notation_bar.h"
#include "shell/bars/text_palette_bar.h"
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

}  // namespace

/* The shared colour popup below the text palette's colour button, whatever the palette's state. */
void CMainFrame::ShowTextColorPopup() {
  if (textPalette_) textPalette_->RunColorMenu(true);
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
  if (show && !notationBar_->MovedByUser() && textPalette_ && textPalette_->isVisible()) {
    bool moved = notationBar_->MovedByUser();
    addToolBar(toolBarArea(textPalette_), notationBar_);
    notationBar_->SetMovedByUser(moved);
  }
  ShowBar(winport::kBarNotation, show);
}

/*
** The actions are found by their ids (a search through the bar's children)
** once and kept while they live: the idle update asks for them on every
** pass. One that is gone, or was not found, is searched for again.
*/
QAction* CMainFrame::NotationAction(size_t row, int32_t id) {
  if (notationActions_.size() <= row) notationActions_.resize(row + 1);
  QPointer<QAction>& kept = notationActions_[row];
  if (!kept) {
    QObject* root = row < std::size(kNotation) ? static_cast<QObject*>(notationBar_) : textPalette_;
    kept = root ? FindControl<QAction>(root, id) : nullptr;
    if (kept) WatchKeptAction(kept);
  }
  return kept;
}

/*
** The notation rows' states come from the open editor: an overbar row is
** enabled with a selection and checked for the typing style's overbar,
** any other row enabled with an editor (its check left alone), and the
** palette's Symbolic Notation enabled with an editor and checked while the
** bar shows (without one, by the command's last choice). A pass that asks
** for the states the last pass set, while no kept action changed since
** (other code setting one is counted by its signal), sets nothing: the
** actions still show them.
*/
void CMainFrame::UpdateNotationCommands() {
  constexpr size_t kRows = std::size(kNotation) + 1;  // and the palette's toggle
  static_assert(2 * kRows <= 64, "two bits a row of the kept states");
  MarkupEditor* editor = OpenEditor();
  bool selection = editor && entries::EditorHasSelection(editor);
  int32_t overbar = editor ? entries::EditorOverbar(editor) : 0;
  bool toggleChecked = editor ? notationBar_ && notationBar_->isVisible() : notationShowRemembered_;
  std::bitset<64> states;
  for (size_t i = 0; i < std::size(kNotation); ++i) {
    const NotationRow& r = kNotation[i];
    states[2 * i] = r.action == kOverbar ? selection : editor != nullptr;
    states[2 * i + 1] = r.action == kOverbar && editor && overbar == r.value;
  }
  states[2 * kRows - 2] = editor != nullptr;
  states[2 * kRows - 1] = toggleChecked;
  if (notationSet_.Hold(notationBar_, states, actionChanges_)) return;

  bool allKept = true;
  for (size_t i = 0; i < std::size(kNotation); ++i) {
    const NotationRow& r = kNotation[i];
    QAction* a = NotationAction(i, r.id);
    if (!a) {
      allKept = false;
      continue;
    }
    if (r.action == kOverbar) {
      SetActionState(a, states[2 * i], true, states[2 * i + 1]);
    } else if (a->isEnabled() != states[2 * i]) {
      a->setEnabled(states[2 * i]);
    }
  }
  if (QAction* toggle = NotationAction(std::size(kNotation), kCmdSymbolicNotation)) {
    SetActionState(toggle, states[2 * kRows - 2], true, states[2 * kRows - 1]);
  } else {
    allKept = false;
  }
  notationSet_ = SetStates{allKept, actionChanges_, notationBar_, states};
}

bool CMainFrame::ChooseTextColor(const TextStyle* style, ColorRef* colour) {
  return winport::ChooseTextColor(style, colour);
}
