// CTextStyleDlg: the text style dialog (dialog kind 6), in which the user
// chooses the font, size, bold, italic, underline and colour of a text
// style in one go. Its field block is two records: the first points to the
// working TextStyle, which the dialog edits in place, the second to a
// caption (null keeps "文本样式"). The style may come partly unset, where
// the selected texts disagree; what the user leaves undecided stays unset,
// so the caller, applying the style after OK, changes only what was
// decided. The sample reads the controls back into the style before it is
// drawn, also when the dialog is later cancelled: callers hand it a copy.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

#include "core/services/colour_values.h"
#include "shell/dialogs/dvl_dialog.h"

class CPopupMenuButton;
class QComboBox;
struct TextStyle;

// The template and its controls.
inline constexpr int32_t kTextStyleTemplate = 180;
enum TextStyleControlId : int32_t {
  kStyleFontList = 1121,
  kStyleSizeBox = 1122,
  kStyleBoldBox = 1123,
  kStyleItalicBox = 1124,
  kStyleUnderlineBox = 1125,
  kStyleColorButton = 1248,
  kStyleSwatch = 1249,
  kStyleSample = 1265,
};
inline constexpr int32_t kStyleColorCommand = 3248;

/*
** The state a click gives a three-state box (0 indeterminate, 1 unchecked,
** 2 checked, as the style's fields): while the style's field holds a value
** (1 or 2) the box toggles between checked and unchecked; while it holds 0
** it cycles unchecked, checked, indeterminate.
*/
int32_t NextStyleBoxState(int32_t field, int32_t shown);

// A three-state box whose clicks follow NextStyleBoxState over its field of the working style.
class CStyleCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  CStyleCheckBox(const QString& text, const int16_t* field, QWidget* parent);

 protected:
  void nextCheckState() override;

 private:
  const int16_t* field_;
};

class CTextStyleDlg : public CDVLDialog {
  Q_OBJECT

 public:
  /* Over the two-record field block. */
  explicit CTextStyleDlg(void* fieldBlock, QWidget* parent = nullptr);
  ~CTextStyleDlg() override;

  TextStyle* Style() const { return style_; }

  /* Fills the controls from the style, or reads them back into it (OK: refusing a size that is no valid number or out of range). */
  void DoDataExchange(DataExchange* exchange) override;
  /* The controls read into the style without complaint (before the sample is drawn). */
  void ReadBackSilently();

  /* The shared colour pop-up at the colour button: a colour item's colour laid over the style. */
  void RunColorMenu();
  /* The swatch: the colour chooser on the style's colour. */
  void ChooseSwatchColor();

  QComboBox* FontList() const { return fonts_; }
  QComboBox* SizeBox() const { return sizes_; }

 protected:
  bool OnInitDialog() override;
  RememberedPosition& PositionPair() override;

 private:
  void BuildControls();
  void FillControls();
  /* The size box's text as a size: true with it when it is a number of 1 to 1638 points; *message the refusal's string. */
  bool ReadSize(int16_t* size, int32_t* message) const;
  void FilterSizeText(const QString& text);
  void ApplyColor(ColorRef colour);

  TextStyle* style_ = nullptr;
  QComboBox* fonts_ = nullptr;
  QComboBox* sizes_ = nullptr;
  CStyleCheckBox* boxes_[3] = {};
  CPopupMenuButton* colorButton_ = nullptr;
  QWidget* swatch_ = nullptr;
  QWidget* sample_ = nullptr;
  bool filtering_ = false;  // the size box's text is being written back
  bool silent_ = false;     // reading back for the sample: a refused size is only left alone
};

/* The dialog for RunModalDialog's kind 6. */
QDialog* MakeTextStyleDialog(void* data, FieldChangeCallback onChange, int32_t flag, QWidget* parent);
