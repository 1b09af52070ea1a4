// CTextPaletteBar: the text palette, the tool bar with which the user sets
// the font, the size and the colour of the selected text (the open text
// editor's selection, or the selected objects' texts) and switches bold,
// italic, underline and the notation bar. The main frame gives it its
// command buttons (Bold, Italic, Underline, the notation toggle) with a
// place for each control; the bar puts its own controls in those places:
// a font name combo, a font size combo, a colour pop-up button and a colour
// swatch. The engine's command-state refresh keeps it in step with the
// selection (UpdateFromSelection); every change goes to the engine as a
// text style with only that field set.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QToolBar>
#include <cstdint>
#include <string>
#include <vector>

#include "core/services/colour_values.h"

class CPopupMenuButton;
class QStyledItemDelegate;
struct TextStyle;

// The palette's control ids, and the command its colour button sends.
inline constexpr int32_t kPaletteSizeCombo = 1246;
inline constexpr int32_t kPaletteFontCombo = 1247;
inline constexpr int32_t kPaletteColorButton = 1248;
inline constexpr int32_t kPaletteSwatch = 1249;
inline constexpr int32_t kPaletteColorCommand = 3248;

// The notifications a combo sends its owner.
enum PaletteComboCode : int32_t {
  kComboReturn = -4,
  kComboSetFocus = -7,
  kComboKillFocus = -8,
};

// An item of the font combo: the font-table entry it shows.
inline constexpr uint32_t kFontItemTrueType = 0x200;
struct FontComboItem {
  std::string faceName;
  std::string second;      // always empty
  uint8_t charSet;
  uint8_t pitchAndFamily;  // as the font table keeps them
  uint32_t flags;          // kFontItemTrueType for a scalable font
};

/*
** The palette's combos: the bars' font, no inserting of typed entries,
** and the key rules of both: Tab and Enter close the list and hand the
** focus to the main window; Escape does so too (the size combo first puts
** its last shown size back); Up and Down open a closed list; a letter or
** digit typed while the list is open starts a new entry.
*/
class CPaletteCombo : public QComboBox {
  Q_OBJECT

 public:
  CPaletteCombo(int32_t id, int maxCharacters, QWidget* parent);

  void showPopup() override;
  void hidePopup() override;

 signals:
  /* The list is about to open. */
  void droppingDown();
  /* The list closed (its choice, if any, taken), with whether Shift was held as it closed. */
  void closedUp(bool shift);
  void focusGained();
  void focusLost();

 protected:
  /* Whether a typed character may go into the text; all may here. */
  virtual bool AcceptsTyped(QChar c) const { return true; }
  /* Escape was pressed, before the focus leaves. */
  virtual void OnEscape() {}

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

/* The font combo: one owner-drawn item per font-table entry but the first, with the TrueType glyph. */
class CFontNameCombo : public CPaletteCombo {
  Q_OBJECT

 public:
  explicit CFontNameCombo(QWidget* parent);

  /* Adds an item for the entry. */
  void AddFont(const FontComboItem& item);
  const FontComboItem* ItemAt(int index) const;
  void ClearFonts();

 private:
  std::vector<FontComboItem> items_;
};

/* The size combo: four characters, of which only digits can be typed (Backspace and Delete still edit). */
class CFontSizeCombo : public CPaletteCombo {
  Q_OBJECT

 public:
  explicit CFontSizeCombo(QWidget* parent);
  /* The size put back by Escape, in twentieths. */
  void SetLastShown(const QString* text) { lastShown_ = text; }

 protected:
  bool AcceptsTyped(QChar c) const override;
  void OnEscape() override;

 private:
  const QString* lastShown_ = nullptr;
};

/* The swatch: the face of a pop-up button without text, filled with the current text style's colour. */
class CColorSwatch : public QPushButton {
  Q_OBJECT

 public:
  explicit CColorSwatch(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CTextPaletteBar : public QToolBar {
  Q_OBJECT

 public:
  explicit CTextPaletteBar(const QString& title, QWidget* parent = nullptr);

  /*
  ** The bar's own controls, made only when the bar's id is the palette's
  ** (0xE804): the font combo (186 pixels wide), the size combo (10
  ** character widths), the colour button and the swatch (14 by 23 pixels,
  ** 21 by 31 with large fonts). False when they cannot be made.
  */
  bool OnCreate();
  /* The font combo lists the font table's entries 1 .. n - 1. */
  void FillFontList();
  /*
  ** The controls take the places at positions 0, 2, 7 and 8 of the
  ** buttons the main frame gave (a separator each), the font combo's text
  ** the size combo's height.
  */
  void LayoutTextPalette();

  /*
  ** The selection changed (the command-state refresh): the combos show the
  ** current style's font and size, and the controls are enabled when the
  ** palette applies to something.
  */
  void UpdateFromSelection(bool enabled);
  bool PaletteEnabled() const { return enabled_; }

  /* The size field in twentieths of a point, kSizeFieldEmpty or kSizeFieldInvalid. */
  int32_t ReadSizeField() const;
  /* The size field shows the size (FormatHalfPoints) when it reads differently; the last size becomes it. */
  void ShowSize(int32_t twentieths);
  /* The list opens: an invalid entry gets its message and falls back to the last size; the sizes are listed. */
  void FillSizeList();
  /* The size field's size applied (a whole number of points); 214 or 215 for a refused entry. */
  void ApplyFontSize(int32_t keepDefaults);
  /* The font field's font applied: item i is font number i + 2, a name not listed the default slot 1. */
  void ApplyFontName(int32_t keepDefaults);

  /*
  ** The shared colour pop-up below the colour button, the current style's
  ** colour marked (else the view's contrast colour, unmarked): a colour
  ** item applies that custom colour, the other item the chooser's colour,
  ** Shift asking for the other scope. Nothing while the palette is
  ** disabled, unless anyState.
  */
  void RunColorMenu(bool anyState = false);
  /* The swatch: the colour chooser on the current style's colour; OK applies it. */
  void ChooseSwatchColor();

  CFontNameCombo* FontCombo() const { return fontCombo_; }
  CFontSizeCombo* SizeCombo() const { return sizeCombo_; }
  QWidget* ColorButton() const;
  CColorSwatch* Swatch() const { return swatch_; }

  /*
  ** Set while the bar tells the engine that the user hid it: the palette
  ** service then only records the palette as not wanted and leaves the
  ** window alone.
  */
  static bool PaletteGuard();

 signals:
  /* A combo's notification to the bar's owner: its control id and a PaletteComboCode. */
  void comboNotified(int32_t id, int32_t code);

 private:
  void NotifyComboParent(const QComboBox* combo, int32_t code);
  void OnVisibilityChanged(bool visible);
  void ApplyColor(ColorRef colour);

  int32_t charWidth_ = 0;
  int32_t charHeight_ = 0;
  CFontNameCombo* fontCombo_ = nullptr;
  CFontSizeCombo* sizeCombo_ = nullptr;
  int32_t lastSize_ = 0;  // twentieths: the last size shown from the selection
  QString lastShownText_;
  QWidget* colorButton_ = nullptr;
  CColorSwatch* swatch_ = nullptr;
  bool enabled_ = false;
  bool messageShowing_ = false;  // a refused size's message is up: focus changes apply nothing
};
