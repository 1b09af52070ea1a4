#include "shell/dialogs/text_style_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "core/base/string_lists.h"
#include "core/base/text_style.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/field_record.h"
#include "core/services/font_table.h"
#include "kinds/calc/calc_evaluate.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/font_size_field.h"
#include "shell/controls/popup_button_face.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/dialogs/dialog_position.h"
#include "winport/color_chooser.h"
#include "winport/color_model.h"
#include "winport/font_table.h"
#include "winport/font_table_qt.h"
#include "winport/menu_builder_qt.h"
#include "winport/page_access.h"
#include "winport/resource_strings.h"

namespace {

constexpr char kDefaultCaption[] = "文本样式";
constexpr int kSampleList = 3;
constexpr int kSampleItem = 27;  // "例子"
constexpr int kSizeCharacters = 40;
constexpr int kSwatchInset = 3;
constexpr int kSampleHeight = 48;
constexpr int kFontListWidth = 180;
constexpr int kColorButtonWidth = 72;
constexpr int kSwatchWidth = 40;

static_assert(kStyleColorCommand == kStyleColorButton + kPopupButtonCommandOffset, "the colour button's own command");

RememberedPosition g_textStylePosition;

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

QColor QColorOf(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

/* The front page's background, white without one. */
ColorRef PageWindowColour() { return FrontPage() ? winport::PageBackground(FrontPage()) : kWhite; }

// A control drawn by the dialog: the swatch and the sample.
class DrawnControl : public QWidget {
 public:
  DrawnControl(int32_t id, std::function<void(QPainter*, const QRect&)> draw, QWidget* parent)
      : QWidget(parent), draw_(std::move(draw)) {
    SetControlId(this, id);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    draw_(&painter, rect());
  }

 private:
  std::function<void(QPainter*, const QRect&)> draw_;
};

// The swatch: a drawn control that opens the chooser when clicked.
class SwatchButton : public QPushButton {
 public:
  SwatchButton(const TextStyle* const* style, QWidget* parent) : QPushButton(parent), style_(style) {
    SetControlId(this, kStyleSwatch);
  }

 protected:
  /* The face of a pop-up button without text, the style's colour inset 3 pixels at the top, right and bottom. */
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    DrawPopupButtonFace(&painter, palette(), rect(), hasFocus(), isEnabled(), QString());
    ColorRef colour = kNoColour;
    if (*style_) TripleToColor(*style_, &colour);
    if (colour == kNoColour) return;
    painter.fillRect(QRect(rect().left(), rect().top() + kSwatchInset, rect().width() - kSwatchInset,
                           rect().height() - 2 * kSwatchInset),
                     QColorOf(colour));
  }

 private:
  const TextStyle* const* style_;
};

}  // namespace

// --- The three-state boxes ---------------------------------------------------------------------------

int32_t NextStyleBoxState(int32_t field, int32_t shown) {
  if (field == kStylePlain || field == kStyleOn) return shown == kStyleOn ? kStylePlain : kStyleOn;
  switch (shown) {
    case kStylePlain: return kStyleOn;
    case kStyleOn: return 0;
    default: return kStylePlain;
  }
}

namespace {

int32_t FieldOfState(Qt::CheckState state) {
  switch (state) {
    case Qt::Unchecked: return kStylePlain;
    case Qt::Checked: return kStyleOn;
    default: return 0;
  }
}

Qt::CheckState StateOfField(int32_t field) {
  switch (field) {
    case kStylePlain: return Qt::Unchecked;
    case kStyleOn: return Qt::Checked;
    default: return Qt::PartiallyChecked;
  }
}

}  // namespace

CStyleCheckBox::CStyleCheckBox(const QString& text, const int16_t* field, QWidget* parent)
    : QCheckBox(text, parent), field_(field) {
  setTristate(true);
}

void CStyleCheckBox::nextCheckState() {
  setCheckState(StateOfField(NextStyleBoxState(field_ ? *field_ : 0, FieldOfState(checkState()))));
}

// --- The dialog ---------------------------------------------------------------------------------------

CTextStyleDlg::CTextStyleDlg(void* fieldBlock, QWidget* parent) : CDVLDialog(kTextStyleTemplate, fieldBlock, nullptr, false) {
  if (parent) setParent(parent, windowFlags());
  auto* fields = static_cast<FieldRecord*>(fieldBlock);
  style_ = fields ? static_cast<TextStyle*>(fields[0].value.pointer) : nullptr;
  const char* caption = fields ? static_cast<const char*>(fields[1].value.pointer) : nullptr;
  SetCaption(QString::fromUtf8(caption && *caption ? caption : kDefaultCaption));
  BuildControls();
}

CTextStyleDlg::~CTextStyleDlg() = default;

RememberedPosition& CTextStyleDlg::PositionPair() { return g_textStylePosition; }

/*
** Font and size on the first row, the three boxes on the second, the
** colour button and swatch on the third, the sample below, then Help,
** Cancel and OK.
*/
void CTextStyleDlg::BuildControls() {
  static const int16_t kNoField = 0;
  fonts_ = new QComboBox(this);
  SetControlId(fonts_, kStyleFontList);
  fonts_->setMinimumWidth(kFontListWidth);
  sizes_ = new QComboBox(this);
  SetControlId(sizes_, kStyleSizeBox);
  sizes_->setEditable(true);
  sizes_->setInsertPolicy(QComboBox::NoInsert);
  sizes_->lineEdit()->setMaxLength(kSizeCharacters);
  connect(sizes_->lineEdit(), &QLineEdit::textEdited, this, &CTextStyleDlg::FilterSizeText);
  const char* texts[] = {"粗体(&B)", "斜体(&I)", "下划线(&U)"};
  const int16_t* fields[] = {style_ ? &style_->bold : &kNoField, style_ ? &style_->italic : &kNoField,
                             style_ ? &style_->underline : &kNoField};
  const int32_t ids[] = {kStyleBoldBox, kStyleItalicBox, kStyleUnderlineBox};
  for (int i = 0; i < 3; ++i) {
    boxes_[i] = new CStyleCheckBox(QString::fromUtf8(texts[i]), fields[i], this);
    SetControlId(boxes_[i], ids[i]);
    connect(boxes_[i], &QCheckBox::clicked, this, [this] { sample_->update(); });
  }
  colorButton_ = new CPopupMenuButton(this);
  SetControlId(colorButton_, kStyleColorButton);
  colorButton_->setText(QString::fromUtf8("颜色(&C)"));
  colorButton_->setMinimumWidth(kColorButtonWidth);
  connect(colorButton_, &CPopupMenuButton::commandIssued, this, [this](int32_t id) {
    if (id == kStyleColorCommand) RunColorMenu();
  });
  auto* swatch = new SwatchButton(&style_, this);
  swatch->setFixedWidth(kSwatchWidth);
  connect(swatch, &QPushButton::clicked, this, &CTextStyleDlg::ChooseSwatchColor);
  swatch_ = swatch;
  sample_ = new DrawnControl(kStyleSample, [this](QPainter* painter, const QRect& r) {
    // The controls go into the style first, quietly; then "例子" in its font and colour on the page's background.
    ReadBackSilently();
    painter->fillRect(r, QColorOf(PageWindowColour()));
    if (!style_) return;
    FontRequest request{};
    PlatformFont* font = winport::CreateFontFromSpec(style_, &request);
    if (font) painter->setFont(font->font);
    ColorRef colour = kNoColour;
    TripleToColor(style_, &colour);
    painter->setPen(QColorOf(colour == kNoColour ? kBlack : colour));
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                      QString::fromUtf8(ListString(kSampleList, kSampleItem).data()));
    winport::DeletePlatformFont(font);
  }, this);
  sample_->setMinimumHeight(kSampleHeight);
  connect(fonts_, &QComboBox::currentIndexChanged, sample_, [this] { sample_->update(); });
  connect(sizes_, &QComboBox::currentIndexChanged, sample_, [this] { sample_->update(); });
  connect(sizes_->lineEdit(), &QLineEdit::textChanged, sample_, [this] { sample_->update(); });

  auto* grid = new QGridLayout;
  auto* fontLabel = new QLabel(QString::fromUtf8("字体(&F):"), this);
  fontLabel->setBuddy(fonts_);
  auto* sizeLabel = new QLabel(QString::fromUtf8("大小(&S):"), this);
  sizeLabel->setBuddy(sizes_);
  grid->addWidget(fontLabel, 0, 0);
  grid->addWidget(fonts_, 0, 1);
  grid->addWidget(sizeLabel, 0, 2);
  grid->addWidget(sizes_, 0, 3);
  auto* boxes = new QHBoxLayout;
  for (CStyleCheckBox* b : boxes_) boxes->addWidget(b);
  boxes->addStretch(1);
  auto* colours = new QHBoxLayout;
  colours->setSpacing(0);
  colours->addWidget(colorButton_);
  colours->addWidget(swatch_);
  colours->addStretch(1);
  auto* buttons = new QHBoxLayout;
  QPushButton* help = MakeButton(this, kIdHelp, Res(winport::kStringButtonHelp));
  QPushButton* cancel = MakeButton(this, kIdCancel, Res(winport::kStringButtonCancel));
  QPushButton* ok = MakeButton(this, kIdOk, Res(winport::kStringButtonOk));
  ok->setDefault(true);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(boxes);
  layout->addLayout(colours);
  layout->addWidget(sample_);
  layout->addLayout(buttons);
}

bool CTextStyleDlg::OnInitDialog() {
  const bool result = CDVLDialog::OnInitDialog();
  if (style_) sizes_->setFocus();
  return result;
}

/*
** The fonts of the table but its first entry, the style's selected by its
** name; the nine sizes with the style's own inserted in its place; each box
** from its field.
*/
void CTextStyleDlg::FillControls() {
  const QSignalBlocker fontsQuiet(fonts_);
  const QSignalBlocker sizesQuiet(sizes_);
  fonts_->clear();
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    if (g_fontTable.entries[i].faceName) fonts_->addItem(QString::fromUtf8(g_fontTable.entries[i].faceName));
  }
  fonts_->setCurrentIndex(-1);
  if (style_->font > 0 && style_->font <= g_fontTable.count) {
    const FontEntry& entry = g_fontTable.entries[style_->font - 1];
    if (entry.faceName) fonts_->setCurrentIndex(fonts_->findText(QString::fromUtf8(entry.faceName), Qt::MatchExactly));
  }
  sizes_->clear();
  for (int32_t size : SizeListWith(style_->size)) sizes_->addItem(QString::asprintf("%i", size));
  sizes_->setCurrentIndex(style_->size > 0 ? sizes_->findText(QString::asprintf("%i", style_->size)) : -1);
  if (style_->size <= 0) sizes_->clearEditText();
  const int16_t fields[] = {style_->bold, style_->italic, style_->underline};
  for (int i = 0; i < 3; ++i) {
    if (fields[i] >= 0 && fields[i] <= kStyleOn) boxes_[i]->setCheckState(StateOfField(fields[i]));
  }
}

bool CTextStyleDlg::ReadSize(int16_t* size, int32_t* message) const {
  double value = 0;
  const std::string text = sizes_->currentText().left(kSizeCharacters).toStdString();
  if (!EvaluateTypedNumber(text, &value)) {
    *message = winport::kStringValidNumber;
    return false;
  }
  // Truncated toward zero, and only within the sizes a text may take: no conversion out of range.
  if (!(value >= kMinFontPoints && value < kMaxFontPoints + 1)) {
    *message = winport::kStringSizeOutOfRange;
    return false;
  }
  *size = static_cast<int16_t>(value);
  return true;
}

/*
** Reading back: a selected font as its table index (by name, any case) +
** 1; each box 1 unchecked, 2 checked, an indeterminate one leaving its
** field; a size box that is not empty as its number, refused on OK with
** its message (the dialog stays open at the box), left alone otherwise.
*/
void CTextStyleDlg::DoDataExchange(DataExchange* exchange) {
  if (!style_) return;
  if (!exchange->Saving()) {
    FillControls();
    return;
  }
  if (fonts_->currentIndex() >= 0) {
    if (const int32_t index = winport::FindFontByName(fonts_->currentText().toUtf8().constData())) {
      style_->font = static_cast<int16_t>(index + 1);
    }
  }
  int16_t* fields[] = {&style_->bold, &style_->italic, &style_->underline};
  for (int i = 0; i < 3; ++i) {
    if (boxes_[i]->checkState() != Qt::PartiallyChecked) *fields[i] = static_cast<int16_t>(FieldOfState(boxes_[i]->checkState()));
  }
  if (sizes_->currentText().isEmpty()) return;
  int16_t size = 0;
  int32_t message = 0;
  if (ReadSize(&size, &message)) {
    style_->size = size;
  } else if (!silent_) {
    exchange->PrepareControl(sizes_);
    CheckOrFail(false, message, exchange);
  }
}

void CTextStyleDlg::ReadBackSilently() {
  DataExchange quiet(this, true);
  silent_ = true;
  DoDataExchange(&quiet);
  silent_ = false;
}

/* Only unsigned whole numbers can be typed: the text is cut at its first other character. */
void CTextStyleDlg::FilterSizeText(const QString& text) {
  if (filtering_) return;
  const std::string utf8 = text.toStdString();
  const std::string_view digits = DigitsPrefix(utf8);
  if (digits.size() == utf8.size()) return;
  filtering_ = true;
  sizes_->lineEdit()->setText(QString::fromStdString(std::string(digits)));
  filtering_ = false;
}

/*
** The shared colour pop-up below the button, the style's colour marked
** (else the front view's contrast colour, unmarked); the menu's mark is
** put back afterwards. A colour item gives its custom colour, the item for
** other colours the chooser's.
*/
void CTextStyleDlg::RunColorMenu() {
  QMenu* popup = winport::GetColorPopupMenu();
  if (!popup || !style_) return;
  ColorRef savedMark = kNoColour;
  const bool wasMarked = winport::ColorMenuMark(&savedMark);
  ColorRef colour = kNoColour;
  TripleToColor(style_, &colour);
  const bool marked = colour != kNoColour;
  if (!marked) colour = winport::FrontContrastColour();
  winport::SetColorMenuMark(marked ? &colour : nullptr);
  QAction* chosen = RunPopupMenu(popup, colorButton_->mapToGlobal(QPoint(0, colorButton_->height())));
  winport::SetColorMenuMark(wasMarked ? &savedMark : nullptr);
  const int32_t k = chosen ? chosen->data().toInt() - winport::kColourItemFirstId : -1;
  if (chosen && k >= 0 && k < winport::kColourItemCount) {
    ApplyColor(ChooserCustomColors()[k]);
  } else if (chosen && winport::ChooseColorDialog(&colour)) {
    ApplyColor(colour);
  }
}

void CTextStyleDlg::ChooseSwatchColor() {
  ColorRef colour = kNoColour;
  if (style_ && winport::ChooseTextColor(style_, &colour)) ApplyColor(colour);
}

/* The colour laid over the style (only its colour fields); the sample and the swatch follow. */
void CTextStyleDlg::ApplyColor(ColorRef colour) {
  TextStyle only{};
  ColorToTriple(colour, &only);
  OverlayTextStyle(style_, only);
  sample_->update();
  swatch_->update();
}

QDialog* MakeTextStyleDialog(void* data, FieldChangeCallback, int32_t, QWidget* parent) {
  auto* fields = static_cast<FieldRecord*>(data);
  if (!fields || !fields[0].value.pointer) return nullptr;
  return new CTextStyleDlg(data, parent);
}
