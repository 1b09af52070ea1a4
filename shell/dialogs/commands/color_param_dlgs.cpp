/*
 * Lets the user choose how parameter values become colours, over a block of four field records,
 * with one base class and two dialogs built on it. The base makes the range fields and the radio
 * groups and ties each edit to a save; the derived constructors then fill the groups with radios
 * and lay everything out. Data goes from the records to the controls in RefreshControls and back
 * in the saving half of DoDataExchange, and loading_ keeps the first from setting off the second.
 * The bars store no colours: each asks the dialog for the scheme as it paints and draws through
 * DrawColorBar.
 */
#include "shell/dialogs/commands/color_param_dlgs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/base/text_style.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "kinds/colour/param_colour.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/dialogs/dialog_units.h"
#include "shell/dialogs/field_exchange.h"
#include "winport/font_table_qt.h"

namespace {

// The values a bar shows: from -0.9 over 2.8, around the range 0 to 1.
constexpr double kBarLowest = -0.9;
// The bar ends at -0.9 + 2.8 = 1.9. DrawColorBar and BarBox::Place both divide this span by the
// width less the two frame columns, and must go on agreeing or the labels leave their marks.
constexpr double kBarSpan = 2.8;
constexpr int32_t kCoordinateLimit = 30000;

constexpr int kLabelFont = 1;   // the installed font of the range labels
constexpr int kLabelSize = 12;  // points
constexpr int32_t kOneParameterSelection = 2;    // the parameter and one object
constexpr int32_t kThreeParameterSelection = 4;  // the parameters and one object

// Sizes in dialog units.
constexpr int kBarWidth = 110;
constexpr int kBarHeight = 10;
constexpr int kFieldWidth = 40;

/* The column of a value on a bar: 1 + (value + 0.9) / step, rounded and kept within the coordinates. */
int32_t ColumnOf(double value, double step) {
  // For a bar 282 wide the step is 2.8 / 280 = 0.01, so 0 falls on column 1 + 90 = 91 and 1 on 1 +
  // 190 = 191; the leading 1 skips the frame's left column. Adding 0.5 before floor rounds to the
  // nearest column, below zero as well.
  const double column = std::floor(1 + (value - kBarLowest) / step + 0.5);
  // Clamped while still a double, because converting a double outside the range of int32_t is
  // undefined.
  return static_cast<int32_t>(std::clamp(column, -double{kCoordinateLimit}, double{kCoordinateLimit}));
}

// One repeat mode's row: the radio, its bar and the range's ends under the bar's marks.
struct BarRow {
  int32_t radio;
  int32_t bar;
  int32_t startLabel;
  int32_t endLabel;
  uint32_t repeat;
};
// Row i goes with text i of kRepeatTexts and the constructors index both together, so a change of
// order must be made in both. The radio ids must also stay consecutive from kIdRepeatNone, since
// RefreshControls adds the record's 0 to 2 to it.
constexpr BarRow kBarRows[] = {
    {kIdRepeatNone, kIdBarNone, kIdNoneStart, kIdNoneEnd, kCyclingNone},
    {kIdRepeatOneWay, kIdBarOneWay, kIdOneWayStart, kIdOneWayEnd, kCyclingOneWay},
    {kIdRepeatBothWays, kIdBarBothWays, kIdBothWaysStart, kIdBothWaysEnd, kCyclingTwoWay},
};

const char* const kRepeatTexts[] = {"不要循环(&D)", "单向循环(&O)", "双向循环(&B)"};

// A bar of the one-parameter dialog; a click on it clicks its radio.
class ColorBar : public QWidget {
 public:
  ColorBar(CColorParamDlg* dialog, QWidget* parent, const BarRow& row, QAbstractButton* radio)
      : QWidget(parent), dialog_(dialog), repeat_(row.repeat), radio_(radio) {
    SetControlId(this, row.bar);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The scheme is read at each paint and not kept, so an update() is enough after it changes;
    // the repeat mode is fixed for the life of the bar.
    painter.drawImage(0, 0, DrawColorBar(width(), height(), repeat_, dialog_->Spectrum()));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // click() rather than setChecked(), because the save hangs on the group's idClicked, which a
    // change made by the program does not emit.
    if (event->button() == Qt::LeftButton) radio_->click();
  }

 private:
  CColorParamDlg* dialog_;
  uint32_t repeat_;
  QAbstractButton* radio_;
};

// A bar with the two labels of the range's ends centred under its marks of 0 and 1.
class BarBox : public QWidget {
 public:
  BarBox(CColorParamDlg* dialog, const BarRow& row, QAbstractButton* radio) : QWidget(dialog) {
    const QFontMetrics metrics(font());
    // The bar is a child of this box but gets the dialog too, to ask it for the scheme.
    bar_ = new ColorBar(dialog, this, row, radio);
    bar_->setFixedSize(DialogUnitsX(metrics, kBarWidth), DialogUnitsY(metrics, kBarHeight));
    start_ = MakeLabel(this, row.startLabel, Utf8("0.0"));
    end_ = MakeLabel(this, row.endLabel, Utf8("1.0"));
    for (QLabel* label : {start_, end_}) label->setAlignment(Qt::AlignCenter);
    // Set last: a change of size can bring resizeEvent, and Place uses the bar and both labels.
    setFixedSize(bar_->width(), bar_->height() + 2 * metrics.height());
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Place(); }

 private:
  void Place() {
    const int32_t w = bar_->width();
    // Without a column inside the frame the step would divide by zero or turn negative.
    if (w <= 2) return;
    const double step = kBarSpan / (w - 2);
    const int top = bar_->height() + 1;
    for (auto [label, value] : {std::pair<QLabel*, double>{start_, 0.0}, {end_, 1.0}}) {
      // The hint plus 8 pixels, but at most half the bar. A label 60 wide for column 91 starts at
      // 91 - 30 = 61, which puts its middle under the mark.
      const int labelWidth = std::min(w / 2, label->sizeHint().width() + 8);
      label->setGeometry(ColumnOf(value, step) - labelWidth / 2, top, labelWidth, height() - top);
    }
  }

  ColorBar* bar_;
  QLabel* start_;
  QLabel* end_;
};

/* The range's two fields in their group: "从(&F):" and "到(&T):". */
QGroupBox* RangeGroup(QWidget* dialog, SmartEdit* start, SmartEdit* end) {
  auto* group = new QGroupBox(Utf8("参数范围"), dialog);
  auto* row = new QHBoxLayout(group);
  auto* from = new QLabel(Utf8("从(&F):"), group);
  from->setBuddy(start);
  auto* to = new QLabel(Utf8("到(&T):"), group);
  to->setBuddy(end);
  row->addWidget(from);
  row->addWidget(start);
  row->addSpacing(12);
  row->addWidget(to);
  row->addWidget(end);
  row->addStretch(1);
  return group;
}

}  // namespace

QImage DrawColorBar(int32_t width, int32_t height, uint32_t repeat, bool spectrum) {
  // At least one pixel each way, since a QImage without a size is null and cannot be painted on.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  if (width > 2) {
    const double step = kBarSpan / (width - 2);
    const int32_t zero = ColumnOf(0, step), one = ColumnOf(1, step);
    // Columns 0 and width - 1 belong to the frame. At a width of 282, x = 1 shows -0.9, x = 91 is
    // the black mark of 0, and the last, x = 280, shows -0.9 + 279 * 0.01 = 1.89.
    for (int32_t x = 1; x <= width - 2; ++x) {
      QColor colour(Qt::black);
      if (x != zero && x != one) {
        uint8_t rgb[3] = {};
        // The range passed is 0 to 1 whatever the user has typed, so the fields change the labels
        // under a bar but not its colours.
        ValueToColor(kBarLowest + (x - 1) * step, 0, 1, repeat, spectrum, rgb);
        colour = QColor(rgb[0], rgb[1], rgb[2]);
      }
      painter.fillRect(x, 1, 1, height - 2, colour);
    }
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  // With a one-pixel pen the right and bottom edges are drawn at the full width and height given,
  // so the 1 taken off each keeps them inside the image.
  painter.drawRect(0, 0, width - 1, height - 1);
  return image;
}

// --- What both share ------------------------------------------------------------------------------

CColorParamBase::CColorParamBase(int32_t templateId, FieldRecord* fields, int32_t headingCount)
    : CDVLDialog(templateId, fields, nullptr, false), headingCount_(headingCount) {
  // The derived constructors take a change callback and a pick flag but pass neither on; the base
  // dialog gets nullptr and false.
  setWindowTitle(Utf8("颜色参数"));
  scheme_ = new QButtonGroup(this);
  repeat_ = new QButtonGroup(this);
  start_ = MakeNumberField(this, kIdRangeStart, kFieldWidth);
  end_ = MakeNumberField(this, kIdRangeEnd, kFieldWidth);
  // Qt calls slots in the order they were connected, so these saves run before the label and bar
  // updates that CColorParamDlg connects later.
  connect(start_, &QLineEdit::textChanged, this, &CColorParamBase::SaveQuietly);
  connect(end_, &QLineEdit::textChanged, this, &CColorParamBase::SaveQuietly);
  connect(repeat_, &QButtonGroup::idClicked, this, &CColorParamBase::SaveQuietly);
  connect(scheme_, &QButtonGroup::idClicked, this, &CColorParamBase::SaveQuietly);
}

void CColorParamBase::SaveQuietly() {
  // SetValue in RefreshControls changes the text and so lands here. Without this return, showing
  // the start would save the end field's old text over the end record before that record had been
  // shown.
  if (loading_) return;  // the fields are being shown, not edited
  start_->SetQuiet(true);
  end_->SetQuiet(true);
  UpdateFields(true);
  // Put back whatever the save gave, as its result is not looked at; a field left quiet would stay
  // so when OK checks it.
  start_->SetQuiet(false);
  end_->SetQuiet(false);
}

/* Saving stores the two radio groups and reads the range's ends, each checked; loading derives the controls. */
void CColorParamBase::DoDataExchange(DataExchange* exchange) {
  if (!exchange->Saving()) {
    RefreshControls();
    return;
  }
  FieldRecord* f = Fields();
  // The first radio's id stands for its group, and the first false sets the direction, from the
  // controls to the record.
  ExchangeFieldRecord(this, kIdSchemeFirst, &f[kColorScheme], false, false, exchange);
  ExchangeFieldRecord(this, kIdRepeatNone, &f[kColorRepeat], false, false, exchange);
  // The end is read only once the start is accepted, so a refused start leaves the end record as
  // it was.
  if (start_->GetValue(&f[kColorStart].value.real, exchange)) end_->GetValue(&f[kColorEnd].value.real, exchange);
}

/*
** The heading by the selection (the second when the parameters and one
** object are selected), the radios of the records, the fields' values.
*/
void CColorParamBase::RefreshControls() {
  loading_ = true;
  // The count includes the parameters themselves: 2 for one parameter, 4 for three. The two
  // headings lie in the same grid cell, so just one of them may be visible.
  const bool using_ = CurrentPage() && SelectionCount() == static_cast<uint32_t>(headingCount_);
  if (QWidget* heading = FindControl<QWidget>(this, kIdHeading)) heading->setVisible(!using_);
  if (QWidget* heading = FindControl<QWidget>(this, kIdHeadingUsing)) heading->setVisible(using_);
  FieldRecord* f = Fields();
  CheckRadio(scheme_, kIdSchemeFirst + std::clamp(f[kColorScheme].value.integer, 0, 1));
  // The clamp keeps the id within the group: a repeat of 5 checks 1171 + 2 = 1173 and a negative
  // one checks 1171. The record itself is left as it is.
  CheckRadio(repeat_, kIdRepeatNone + std::clamp(f[kColorRepeat].value.integer, 0, 2));
  start_->SetValue(f[kColorStart].value.real);
  end_->SetValue(f[kColorEnd].value.real);
  loading_ = false;
}

// --- One parameter --------------------------------------------------------------------------------

CColorParamDlg::CColorParamDlg(FieldRecord* fields, FieldChangeCallback, bool)
    : CColorParamBase(kColorParamTemplate, fields, kOneParameterSelection) {
  auto* headings = new QGridLayout;
  headings->addWidget(MakeLabel(this, kIdHeading, Utf8("显示对象:")), 0, 0);
  headings->addWidget(MakeLabel(this, kIdHeadingUsing, Utf8("显示对象时使用:")), 0, 0);
  auto* colours = new QGroupBox(Utf8("颜色范围"), this);
  auto* schemes = new QHBoxLayout;
  schemes->addWidget(MakeRadio(colours, kIdSchemeFirst, Utf8("彩色(&C)"), scheme_));
  schemes->addWidget(MakeRadio(colours, kIdSchemeSecond, Utf8("灰度(&G)"), scheme_));
  schemes->addStretch(1);
  auto* bars = new QGridLayout;
  for (size_t i = 0; i < std::size(kBarRows); ++i) {
    QRadioButton* radio = MakeRadio(colours, kBarRows[i].radio, Utf8(kRepeatTexts[i]), repeat_);
    bars->addWidget(radio, static_cast<int>(i), 0, Qt::AlignTop);
    bars->addWidget(new BarBox(this, kBarRows[i], radio), static_cast<int>(i), 1);
  }
  auto* inside = new QVBoxLayout(colours);
  inside->addLayout(schemes);
  inside->addLayout(bars);
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(headings);
  layout->addWidget(colours);
  layout->addWidget(RangeGroup(this, start_, end_));
  AddButtonRow(this, layout, "确定", "取消");
  // The scheme redraws the bars; each range field's text goes under the bars as it is typed.
  connect(scheme_, &QButtonGroup::idClicked, this, [this] {
    // The repeat radios need no such redraw, since each bar draws its own mode whichever radio is
    // checked.
    for (const BarRow& row : kBarRows) {
      if (QWidget* bar = FindControl<QWidget>(this, row.bar)) bar->update();
    }
  });
  // Unlike the save, these are not held back by loading_, so the labels follow a load as well.
  connect(start_, &QLineEdit::textChanged, this, [this] { CopyRangeText(true); });
  connect(end_, &QLineEdit::textChanged, this, [this] { CopyRangeText(false); });
}

// The dialog owns labelFont_, which is still null if no refresh has made a font.
CColorParamDlg::~CColorParamDlg() { winport::DeletePlatformFont(labelFont_); }

// True also while no scheme radio is checked, as checkedId() is then -1.
bool CColorParamDlg::Spectrum() const { return scheme_->checkedId() != kIdSchemeSecond; }

bool CColorParamDlg::OnInitDialog() {
  const bool result = CColorParamBase::OnInitDialog();
  // textChanged comes only when the text differs, so a field that loading left unchanged would
  // leave its labels at the 0.0 and 1.0 they were made with.
  CopyRangeText(true);
  CopyRangeText(false);
  return result;
}

void CColorParamDlg::CopyRangeText(bool start) {
  // The text as typed, not the number read from it, so a half-typed entry shows as it stands.
  const QString text = (start ? start_ : end_)->text();
  for (const BarRow& row : kBarRows) {
    if (auto* label = FindControl<QLabel>(this, start ? row.startLabel : row.endLabel)) label->setText(text);
  }
}

/* The base's refresh, then the range labels in a font of their own: installed font 1 at 12 points. */
void CColorParamDlg::RefreshControls() {
  CColorParamBase::RefreshControls();
  TextStyle style;
  FillTextStyle(&style, kStylePlain);
  style.font = kLabelFont;
  style.size = kLabelSize;
  style.nesting = 0;
  if (PlatformFont* font = winport::CreateFontFromSpec(&style, nullptr)) {
    // The old font goes only once the new one exists, so a failed creation leaves the labels and
    // labelFont_ as they were. setFont takes a copy, so the labels do not depend on the font
    // deleted here.
    winport::DeletePlatformFont(labelFont_);
    labelFont_ = font;
    for (const BarRow& row : kBarRows) {
      for (int32_t id : {row.startLabel, row.endLabel}) {
        if (auto* label = FindControl<QLabel>(this, id)) label->setFont(labelFont_->font);
      }
    }
  }
}

// --- Three parameters -----------------------------------------------------------------------------

CColorParamRgbDlg::CColorParamRgbDlg(FieldRecord* fields, FieldChangeCallback, bool)
    : CColorParamBase(kColorParamRgbTemplate, fields, kThreeParameterSelection) {
  auto* headings = new QGridLayout;
  headings->addWidget(MakeLabel(this, kIdHeading, Utf8("显示对象使用")), 0, 0);
  headings->addWidget(MakeLabel(this, kIdHeadingUsing, Utf8("显示对象使用")), 0, 0);
  auto* colours = new QGroupBox(Utf8("颜色范围"), this);
  auto* inside = new QVBoxLayout(colours);
  // The ids are those of the one-parameter dialog, which lets the base's exchange and refresh
  // serve both.
  inside->addWidget(MakeRadio(colours, kIdSchemeFirst, Utf8("红色，蓝色，绿色(&R)"), scheme_));
  inside->addWidget(MakeRadio(colours, kIdSchemeSecond, Utf8("色调，饱和度，亮度(&H)"), scheme_));
  // Only the radios are taken from the table; its bar and label ids have no widgets in this
  // dialog.
  for (size_t i = 0; i < std::size(kBarRows); ++i) {
    inside->addWidget(MakeRadio(colours, kBarRows[i].radio, Utf8(kRepeatTexts[i]), repeat_));
  }
  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addLayout(headings);
  layout->addWidget(colours);
  layout->addWidget(RangeGroup(this, start_, end_));
  AddButtonRow(this, layout, "确定", "取消");
}
