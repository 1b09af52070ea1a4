/*
 * Runs the toolbar that shows the font, size and colour of the current text style and applies what
 * the user picks there. UpdateFromSelection carries the style into the fields; the other way, a
 * closing list or a lost focus leads to ApplyFontName or ApplyFontSize, and the two colour
 * controls lead to ApplyColor, each handing the engine a style with one attribute filled in.
 * OnCreate has to come before FillFontList, LayoutTextPalette and UpdateFromSelection, which do
 * nothing while there are no controls.
 */
#include "shell/bars/text_palette_bar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <iterator>

#include "core/base/text_style.h"
#include "core/commands/engine_startup.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "core/services/font_table.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/controls/font_size_field.h"
#include "shell/controls/popup_button_face.h"
#include "shell/controls/popup_menu_button.h"
#include "text/sketch/text_styles.h"
#include "winport/color_chooser.h"
#include "winport/color_model.h"
#include "winport/engine_entries.h"
#include "winport/font_table.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"
#include "winport/shell_services.h"

namespace {

constexpr int32_t kPaletteBarId = 0xE804;
constexpr int kFontComboWidth = 186;
constexpr int kComboListHeight = 200;
constexpr int kFontNameCharacters = 32;
constexpr int kFontSizeCharacters = 4;
constexpr int kSizeComboCharWidths = 10;
constexpr int kLargeFontsDpi = 120;
constexpr int kMinItemHeight = 15;
constexpr int kItemTextIndent = 22;
constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 15;
constexpr int kSwatchInset = 3;
constexpr int32_t kFontTypeTrueType = 4;
// Indices into the bar's action list, in the order of the controls array in LayoutTextPalette; a
// place is filled only if a separator stands there.
constexpr int kTextPlaces[] = {0, 2, 7, 8};  // the font combo, the size combo, the colour button, the swatch
static_assert(kPaletteColorCommand == kPaletteColorButton + kPopupButtonCommandOffset, "the colour button's own command");

// True only while OnVisibilityChanged tells the engine that the bar was hidden; code called from
// there reads it through PaletteGuard.
bool g_paletteGuard = false;

bool ShiftHeld() { return (KeysDown() & kKeyShift) != 0; }

/* The keyboard focus goes to the main window, which hands it on to its active document. */
void FocusMainWindow(QWidget* from) {
  // Without a shell main window the focus goes to the window that holds the control.
  auto* main = static_cast<QWidget*>(winport::ShellMainWindow());
  if (!main) main = from->window();
  main->setFocus(Qt::OtherFocusReason);
}

/* The information box of a refused size (strings 214 and 215). */
void ShowSizeMessage(int32_t message) {
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(winport::ResourceString(winport::kStringApplicationTitle)),
                  QString::fromUtf8(winport::ResourceString(message)), QMessageBox::Ok, DialogOwner());
  RunModal(&box);
}

/*
** The font combo's items: a focus rectangle with the focus; the
** highlight's colours for the selected item, else the list's; a TrueType
** font's glyph at the top-left corner and the name 22 pixels in.
*/
class FontItemDelegate : public QStyledItemDelegate {
 public:
  FontItemDelegate(const CFontNameCombo* combo, int height) : QStyledItemDelegate(nullptr), combo_(combo), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(combo_->width(), height_);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(palette.text().color(), 1, Qt::DotLine));
      // The rectangle is drawn one pixel smaller because a one-pixel outline otherwise falls just
      // outside the right and bottom edges.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    const FontComboItem* item = combo_->ItemAt(index.row());
    if (item && (item->flags & kFontItemTrueType)) DrawGlyph(painter, option.rect.topLeft(), selected, palette);
    // Set after DrawGlyph, which leaves its own pen on the painter.
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    QRect text = option.rect.adjusted(kItemTextIndent, 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

 private:
  /* The TrueType glyph: two overlapping T's, 16 by 15. */
  static void DrawGlyph(QPainter* painter, QPoint at, bool selected, const QPalette& palette) {
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(10);
    painter->setFont(font);
    painter->setPen(selected ? palette.highlightedText().color() : QColor(128, 128, 128));
    // The first T lies at (1, 1) and the second at (5, 4), drawn later and so on top, which gives
    // the overlap.
    painter->drawText(QRect(at.x() + 1, at.y() + 1, kGlyphWidth - 4, kGlyphHeight - 2), Qt::AlignLeft | Qt::AlignTop,
                      QStringLiteral("T"));
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(QRect(at.x() + 5, at.y() + 4, kGlyphWidth - 4, kGlyphHeight - 4), Qt::AlignLeft | Qt::AlignTop,
                      QStringLiteral("T"));
    font.setBold(false);
    painter->setFont(font);
  }

  const CFontNameCombo* combo_;
  int height_;
};

}  // namespace

// --- The combos ----------------------------------------------------------------------------------

CPaletteCombo::CPaletteCombo(int32_t id, int maxCharacters, QWidget* parent) : QComboBox(parent) {
  SetControlId(this, id);
  setEditable(true);
  // Text typed and confirmed with Enter must not become a list row: the font combo's rows have to
  // match its items_ one for one.
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setMaxLength(maxCharacters);
  // While the list is open its view gets the keys, not the combo, so eventFilter has to sit on the
  // view.
  view()->installEventFilter(this);
}

void CPaletteCombo::showPopup() {
  // Sent before the list opens, so that FillSizeList, connected to it directly, has rebuilt the
  // rows by the time they are shown.
  emit droppingDown();
  QComboBox::showPopup();
}

/*
** The list closes. A chosen item is taken only after this returns, so the
** close-up is reported once control is back in the event loop, with the
** Shift state of now.
*/
void CPaletteCombo::hidePopup() {
  QComboBox::hidePopup();
  const bool shift = ShiftHeld();
  // The combo is the timer's context object, so nothing is sent if it is destroyed before the
  // event loop gets there.
  QTimer::singleShot(0, this, [this, shift] { emit closedUp(shift); });
}

/*
** Keys while the list is open: Tab, Enter and Escape act as in the field
** (the list takes its choice first); a letter or digit closes the list,
** empties the text and is typed again, as the start of a new entry.
*/
bool CPaletteCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view() || event->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Escape:
      hidePopup();
      OnEscape();
      FocusMainWindow(this);
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Put off until the list is closed: focusOutEvent reports no leaving while a pop-up is
      // active, so moving the focus at once would lose the focusLost signal.
      QTimer::singleShot(0, this, [this] { FocusMainWindow(this); });
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        hidePopup();
        return true;
      }
      return QComboBox::eventFilter(watched, event);
    default:
      break;
  }
  const QString text = key->text();
  // Ctrl and Alt combinations are not the start of an entry and go on to the base class.
  if (text.size() == 1 && text[0].isLetterOrNumber() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    setCurrentIndex(-1);
    hidePopup();
    clearEditText();
    // The event queue owns the posted event, hence the heap allocation. It arrives at the combo
    // itself and passes through keyPressEvent, so a letter typed over the size list is dropped
    // there by AcceptsTyped.
    QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers(), text));
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

// Keys in the field while the list is closed. Enter and Tab apply nothing here: they only move the
// focus away, and the focusLost that follows makes the bar apply the field. Escape goes the same
// way, but OnEscape runs first, so in the size combo the restored text is what gets applied.
void CPaletteCombo::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
  switch (event->key()) {
    case Qt::Key_Escape:
      OnEscape();
      [[fallthrough]];
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      FocusMainWindow(this);
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // A plain arrow opens the list instead of stepping to the next entry, as a combo box does by
      // itself.
      if (plain) {
        showPopup();
        return;
      }
      break;
    default:
      break;
  }
  const QString text = event->text();
  // Keys without text and control codes such as Backspace (0x08) get past this test. A paste is
  // not checked here either, so the size field can still hold something other than digits.
  if (text.size() == 1 && text[0].unicode() >= 0x20 && !AcceptsTyped(text[0])) return;  // dropped
  QComboBox::keyPressEvent(event);
}

void CPaletteCombo::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  emit focusGained();
}

void CPaletteCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The list (or another pop-up) taking the focus for a while is no leaving.
  if (event->reason() != Qt::PopupFocusReason && !QApplication::activePopupWidget()) emit focusLost();
}

CFontNameCombo::CFontNameCombo(QWidget* parent) : CPaletteCombo(kPaletteFontCombo, kFontNameCharacters, parent) {}

void CFontNameCombo::AddFont(const FontComboItem& item) {
  // Row and items_ index must stay equal, since ItemAt looks up a list row in items_; AddFont and
  // ClearFonts therefore change both together.
  items_.push_back(item);
  addItem(QString::fromStdString(item.faceName));
}

const FontComboItem* CFontNameCombo::ItemAt(int index) const {
  // Null for an index outside the list, including the -1 of no selection.
  return index >= 0 && index < static_cast<int>(items_.size()) ? &items_[static_cast<size_t>(index)] : nullptr;
}

void CFontNameCombo::ClearFonts() {
  clear();
  items_.clear();
}

CFontSizeCombo::CFontSizeCombo(QWidget* parent) : CPaletteCombo(kPaletteSizeCombo, kFontSizeCharacters, parent) {}

bool CFontSizeCombo::AcceptsTyped(QChar c) const { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

void CFontSizeCombo::OnEscape() {
  // lastShown_ points at the bar's own lastShownText_, so it always gives the text of the latest
  // update without being set again.
  if (lastShown_) setEditText(*lastShown_);
}

// --- The swatch ------------------------------------------------------------------------------------

CColorSwatch::CColorSwatch(QWidget* parent) : QPushButton(parent) { SetControlId(this, kPaletteSwatch); }

/*
** The face of a pop-up button, enabled only while there is a style; with
** a style its colour inset 3 pixels at the top, the right and the bottom,
** without a colour the "no colour" picture in its place.
*/
void CColorSwatch::paintEvent(QPaintEvent*) {
  // The style is asked for at each painting and nothing is kept, so after a change of colour a
  // plain update() is enough.
  TextStyle style{};
  const bool have = entries::GetCurrentTextStyle(&style);
  QPainter painter(this);
  DrawPopupButtonFace(&painter, palette(), rect(), hasFocus(), have && isEnabled(), QString());
  if (!have) return;
  // Flush with the left edge: a button of 14 by 23 gets a field 11 wide and 17 high, starting 3
  // pixels down.
  const QRect fill(rect().left(), rect().top() + kSwatchInset, rect().width() - kSwatchInset, rect().height() - 2 * kSwatchInset);
  ColorRef colour = kNoColour;
  TripleToColor(&style, &colour);
  if (colour != kNoColour) {
    painter.fillRect(fill, QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    return;
  }
  // No colour: a white field crossed out.
  painter.fillRect(fill, Qt::white);
  painter.setPen(QPen(QColor(192, 0, 0), 1));
  painter.drawLine(fill.bottomLeft(), fill.topRight());
}

// --- The bar ---------------------------------------------------------------------------------------

CTextPaletteBar::CTextPaletteBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
  // The two measures size the combos in OnCreate: the row height of the font list and the width of
  // the size field.
  const QFontMetrics metrics(font());
  charWidth_ = metrics.averageCharWidth();
  charHeight_ = metrics.height();
  connect(this, &QToolBar::visibilityChanged, this, &CTextPaletteBar::OnVisibilityChanged);
}

bool CTextPaletteBar::PaletteGuard() { return g_paletteGuard; }

bool CTextPaletteBar::OnCreate() {
  // True in both early cases: a bar with another id needs no controls, and a second call finds
  // them made already.
  if (ControlId(this) != kPaletteBarId || fontCombo_) return fontCombo_ != nullptr || ControlId(this) != kPaletteBarId;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const bool large = screen && screen->logicalDotsPerInchX() >= kLargeFontsDpi;
  const QSize buttonSize = large ? QSize(21, 31) : QSize(14, 23);

  fontCombo_ = new CFontNameCombo(this);
  fontCombo_->setFixedWidth(kFontComboWidth);
  // As many rows as fit into 200 pixels: 12 for a 16-pixel font, 13 for anything of 15 pixels or
  // less, and at least one.
  fontCombo_->setMaxVisibleItems(std::max(1, kComboListHeight / std::max(charHeight_, kMinItemHeight)));
  fontCombo_->setItemDelegate(new FontItemDelegate(fontCombo_, std::max(charHeight_, kMinItemHeight)));
  // The delegate was made without a parent; as the combo's child it lives no longer than the combo
  // it points to.
  fontCombo_->itemDelegate()->setParent(fontCombo_);
  sizeCombo_ = new CFontSizeCombo(this);
  sizeCombo_->setFixedWidth(kSizeComboCharWidths * charWidth_);
  sizeCombo_->SetLastShown(&lastShownText_);
  auto* colour = new CPopupMenuButton(this);  // no items: a press sends its command
  SetControlId(colour, kPaletteColorButton);
  connect(colour, &CPopupMenuButton::commandIssued, this, [this](int32_t id) {
    if (id == kPaletteColorCommand) RunColorMenu();
  });
  colorButton_ = colour;
  colorButton_->setFixedSize(buttonSize);
  swatch_ = new CColorSwatch(this);
  swatch_->setFixedSize(buttonSize);

  // A closed list applies its value with keepDefaults 1 if Shift was down and 0 if not, whereas
  // leaving the field always passes 1. The style is applied before the parent is notified.
  connect(fontCombo_, &CPaletteCombo::closedUp, this, [this](bool shift) {
    ApplyFontName(shift ? 1 : 0);
    NotifyComboParent(fontCombo_, kComboReturn);
  });
  connect(sizeCombo_, &CPaletteCombo::closedUp, this, [this](bool shift) {
    ApplyFontSize(shift ? 1 : 0);
    NotifyComboParent(sizeCombo_, kComboReturn);
  });
  connect(sizeCombo_, &CPaletteCombo::droppingDown, this, &CTextPaletteBar::FillSizeList);
  for (CPaletteCombo* combo : {static_cast<CPaletteCombo*>(fontCombo_), static_cast<CPaletteCombo*>(sizeCombo_)}) {
    connect(combo, &CPaletteCombo::focusGained, this, [this, combo] { NotifyComboParent(combo, kComboSetFocus); });
    connect(combo, &CPaletteCombo::focusLost, this, [this, combo] {
      // Two ways of losing the focus are no entry by the user: UpdateFromSelection disabling the
      // combo, and the size message taking the focus. Without the second test the refused text
      // would be read again and bring up a second message.
      if (!combo->isEnabled() || messageShowing_) return;
      if (combo == fontCombo_) {
        ApplyFontName(1);
      } else {
        ApplyFontSize(1);
      }
      NotifyComboParent(combo, kComboKillFocus);
    });
  }
  connect(swatch_, &QPushButton::clicked, this, &CTextPaletteBar::ChooseSwatchColor);
  return true;
}

void CTextPaletteBar::FillFontList() {
  if (!fontCombo_) return;
  fontCombo_->ClearFonts();
  // Starts at 1 because entry 0 is not listed; UpdateFromSelection looks it up by name for font
  // number 1. With no entry skipped, row r is table entry r + 1 and style font number r + 2: entry
  // 3 stands in row 2 and has number 4.
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    const FontEntry& e = g_fontTable.entries[i];
    if (!e.faceName) continue;
    fontCombo_->AddFont({e.faceName, std::string(), e.charSet, e.pitchAndFamily,
                         e.fontType == kFontTypeTrueType ? kFontItemTrueType : 0u});
  }
  fontCombo_->setCurrentIndex(-1);
}

void CTextPaletteBar::LayoutTextPalette() {
  if (!fontCombo_) return;
  fontCombo_->setFixedHeight(sizeCombo_->sizeHint().height());
  QWidget* controls[] = {fontCombo_, sizeCombo_, colorButton_, swatch_};
  static_assert(std::size(kTextPlaces) == std::size(controls), "a place for every control");
  // From the last place back, so the positions before it stay as they are.
  for (int k = static_cast<int>(std::size(kTextPlaces)) - 1; k >= 0; --k) {
    const QList<QAction*> list = actions();
    // A place that is missing or no longer a separator is passed over, so a second call leaves the
    // controls already placed alone.
    if (kTextPlaces[k] >= list.size()) continue;
    QAction* place = list[kTextPlaces[k]];
    if (!place->isSeparator()) continue;
    // Inserted before the separator, which is then removed, so the control ends up at the
    // separator's index and the count of actions is unchanged.
    QAction* control = insertWidget(place, controls[k]);
    SetControlId(control, ControlId(controls[k]));
    removeAction(place);
    // removeAction only takes the action off the bar and does not destroy it.
    delete place;
  }
}

// Setting the fields here applies nothing to the text, because the bar listens for closedUp and
// focusLost and not for index changes. Disabled, or without a current style, the font and size
// fields are left empty.
void CTextPaletteBar::UpdateFromSelection(bool enabled) {
  if (!fontCombo_) return;
  TextStyle style{};
  const bool have = enabled && entries::GetCurrentTextStyle(&style);
  int index = -1;
  if (have && style.font == 1 && g_fontTable.count > 0 && g_fontTable.entries[0].faceName) {
    // Font number 1 is shown as the row of the font whose name entry 0 carries: if the name is
    // found at table index 5, row 4 is chosen.
    index = winport::FindFontByName(g_fontTable.entries[0].faceName) - 1;
  } else if (have && style.font > 1) {
    index = style.font - 2;
  }
  // A font number beyond the list selects nothing.
  fontCombo_->setCurrentIndex(index < fontCombo_->count() ? index : -1);
  fontCombo_->setEnabled(enabled);
  sizeCombo_->setEnabled(enabled);
  if (have && style.size > 0) {
    const QString text = QString::number(style.size);
    const int item = sizeCombo_->findText(text, Qt::MatchExactly);
    if (item >= 0) {
      sizeCombo_->setCurrentIndex(item);
    } else {
      // A size that is not among the rows is shown as free text; the row is cleared first so that
      // no other size stays selected behind it.
      sizeCombo_->setCurrentIndex(-1);
      sizeCombo_->setEditText(text);
    }
    // lastSize_ is kept in twentieths of a point: 12 points are stored as 240. Without a size the
    // earlier value stays.
    lastSize_ = style.size * 20;
  } else {
    sizeCombo_->setCurrentIndex(-1);
    sizeCombo_->clearEditText();
  }
  lastShownText_ = sizeCombo_->currentText();
  colorButton_->setEnabled(enabled);
  swatch_->setEnabled(enabled);
  swatch_->update();
  enabled_ = enabled;
}

int32_t CTextPaletteBar::ReadSizeField() const {
  // The result is in twentieths of a point, or a special value: kSizeFieldEmpty for an empty
  // field, or one that SizeMessageOf turns into a message.
  return sizeCombo_ ? ReadSizeText(sizeCombo_->currentText().toStdString()) : kSizeFieldEmpty;
}

void CTextPaletteBar::ShowSize(int32_t twentieths) {
  if (!sizeCombo_) return;
  // A field that already reads as this size keeps its text as typed.
  if (ReadSizeField() != twentieths) {
    const QString text = QString::fromStdString(FormatHalfPoints(twentieths));
    const int item = sizeCombo_->findText(text, Qt::MatchExactly);
    if (item >= 0) {
      sizeCombo_->setCurrentIndex(item);
    } else {
      sizeCombo_->setCurrentIndex(-1);
      sizeCombo_->setEditText(text);
    }
  }
  if (twentieths >= 0) lastSize_ = twentieths;
  lastShownText_ = sizeCombo_->currentText();
}

// Runs each time the size list is about to open. A refused entry brings up its message, and the
// list then opens with lastSize_ in place of the entry.
void CTextPaletteBar::FillSizeList() {
  if (!sizeCombo_) return;
  int32_t size = ReadSizeField();
  if (const SizeFieldMessage message = SizeMessageOf(size)) {
    messageShowing_ = true;
    ShowSizeMessage(message);
    messageShowing_ = false;
    size = lastSize_;
  }
  // Keeps the combo silent until the end of the method, while its rows are taken out and put back.
  const QSignalBlocker quiet(sizeCombo_);
  // This empties the text as well, which is why the size was read first; ShowSize at the end
  // writes it back.
  sizeCombo_->clear();
  for (int32_t points : kOfferedFontSizes) sizeCombo_->addItem(QString::number(points));
  // Adding the first row to an empty combo makes it current, which would leave its size in the
  // field.
  sizeCombo_->setCurrentIndex(-1);
  ShowSize(size);
}

void CTextPaletteBar::ApplyFontSize(int32_t keepDefaults) {
  const int32_t size = ReadSizeField();
  if (const SizeFieldMessage message = SizeMessageOf(size)) {
    messageShowing_ = true;
    ShowSizeMessage(message);
    messageShowing_ = false;
    // Nothing is applied and the refused text stays in the field for the user to correct.
    return;
  }
  if (size == kSizeFieldEmpty) return;
  TextStyle change{};
  // For example 210, ten and a half points, gives 10.
  change.size = static_cast<int16_t>(size / 20);  // whole points: a half point is dropped
  entries::ApplyTextStyle(&change, keepDefaults);
}

void CTextPaletteBar::ApplyFontName(int32_t keepDefaults) {
  if (!fontCombo_) return;
  QString text = fontCombo_->currentText();
  // Case counts here, so a typed name selects a row only if it is spelled exactly like the listed
  // one.
  const int listed = fontCombo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (listed >= 0) {
    fontCombo_->setCurrentIndex(listed);
  } else {
    fontCombo_->setEditText(text);
  }
  text = fontCombo_->currentText();
  if (text.isEmpty()) return;
  TextStyle change{};
  // The reverse of the step in UpdateFromSelection: row 2 gives font number 4. A name that is not
  // listed gives -1 + 2 = 1, the number shown there through table entry 0.
  change.font = static_cast<int16_t>(fontCombo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) + 2);
  entries::ApplyTextStyle(&change, keepDefaults);
}

void CTextPaletteBar::RunColorMenu(bool anyState) {
  Sketch* page = FrontPage();
  QMenu* popup = winport::GetColorPopupMenu();
  // Leaves before the menu's mark is touched, so there is nothing to put back.
  if (!page || !popup) return;
  ScopedCurrentPage current(page);
  ColorRef savedMark = kNoColour;
  // The menu is not this bar's own, so its mark is saved here and put back at the end, whether or
  // not a colour was chosen.
  const bool wasMarked = winport::ColorMenuMark(&savedMark);
  FlushCommandState();
  if (enabled_ || anyState) {
    TextStyle style{};
    ColorRef colour = kNoColour;
    if (entries::GetCurrentTextStyle(&style)) TripleToColor(&style, &colour);
    const bool marked = colour != kNoColour;
    // Without a colour in the style the dialog starts from the contrast colour, but the menu is
    // shown without a mark.
    if (!marked) colour = winport::FrontContrastColour();
    winport::SetColorMenuMark(marked ? &colour : nullptr);
    // The menu opens below the colour button, or below the bar itself while the button is not
    // visible.
    QWidget* anchor = colorButton_ && colorButton_->isVisible() ? colorButton_ : static_cast<QWidget*>(this);
    QAction* chosen = RunPopupMenu(popup, anchor->mapToGlobal(QPoint(0, anchor->height())));
    ColorRef custom = kNoColour;
    // An item that stands for a custom colour applies it directly; any other chosen item opens the
    // dialog, which starts from colour and returns the choice in it. A closed menu or a cancelled
    // dialog applies nothing.
    if (chosen && winport::CustomColorForMenuId(chosen->data().toInt(), &custom)) {
      ApplyColor(custom);
    } else if (chosen && winport::ChooseColorDialog(&colour)) {
      ApplyColor(colour);
    }
  }
  winport::SetColorMenuMark(wasMarked ? &savedMark : nullptr);
}

void CTextPaletteBar::ChooseSwatchColor() {
  TextStyle style{};
  const bool have = entries::GetCurrentTextStyle(&style);
  ColorRef colour = kNoColour;
  // A null style tells the chooser that there is no current one; if the user cancels, the text
  // stays as it is.
  if (winport::ChooseTextColor(have ? &style : nullptr, &colour)) ApplyColor(colour);
}

/* A style carrying only the colour, Shift asking for the other scope. */
void CTextPaletteBar::ApplyColor(ColorRef colour) {
  TextStyle only{};
  ColorToTriple(colour, &only);
  entries::ApplyTextStyle(&only, ShiftHeld() ? 1 : 0);
  // Makes the swatch read the style again and show the new colour.
  if (swatch_) swatch_->update();
}

QWidget* CTextPaletteBar::ColorButton() const { return colorButton_; }

void CTextPaletteBar::NotifyComboParent(const QComboBox* combo, int32_t code) {
  // Listeners get the control id and not the combo's pointer.
  emit comboNotified(ControlId(combo), code);
}

/*
** The user hid the bar (its window is hidden while the main window is up,
** once the main frame is made): the engine is told, with the palette
** guard set so that it only records the palette as not wanted.
*/
void CTextPaletteBar::OnVisibilityChanged(bool visible) {
  // visibilityChanged also comes when the bar merely disappears along with its window; isHidden()
  // is true only if the bar itself was hidden, so those cases are left out here.
  if (visible || !isHidden() || !winport::ShellMainWindow() || !EngineStarted()) return;
  g_paletteGuard = true;
  SetTextPaletteShown(0);
  g_paletteGuard = false;
}
