/*
 * Builds the pages of the Preferences sheet and moves values between their controls and the record
 * arrays passed in. The factory picks a page class by kind; each constructor creates controls
 * under numeric ids, and PrefFieldControlId tells the base page which id belongs to which record.
 * ExchangeFields runs in both directions: the unit, precision and export lists are filled before
 * the base class exchanges the records, while the font list and the apply-to scope are handled
 * after it. Some edits skip that exchange and change the data at once: the swatches, the typed
 * locus maximum, the colour menu table and Reset.
 */
#include "shell/options/pref_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "core/base/string_lists.h"
#include "core/services/colour_values.h"
#include "core/services/font_table.h"
#include "interact/preferences/preference_pages.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/dialogs/dvl_prop_sheet.h"
#include "winport/color_chooser.h"
#include "winport/font_table.h"
#include "winport/resource_strings.h"

namespace {

// The page templates.
enum PrefTemplate : int32_t {
  kUnitsTemplate = 175,
  kColourTemplate = 191,
  kTextTemplate = 174,
  kExportTemplate = 239,
  kSamplingTemplate = 238,
  kSystemTemplate = 225,
};

// The control of each record, by page kind (0: the record has none).
//   page       records 0 ..
constexpr int32_t kFieldControls[kPrefPageCount][kColourRecordCount] = {
    /* units    */ {1110, 1108, 1111, 1112, 1115},
    /* colour   */ {1159, 1166, 1261},
    /* text     */ {1105, 1106, 1159},
    /* export   */ {1159, 1279, 1280},
    /* sampling */ {1256, 1257, 1258, 1259},
    /* system   */ {1252, 1254, 1253, 1255, 1280},
};

constexpr int kUnitList = 7;
constexpr int kDistanceUnitItem = 3;  // 3-5: "pixels", "厘米", "英寸"
constexpr int kAngleUnitItem = 6;     // 6-8: "弧度", "度", "directed degrees"
constexpr int kUnitItems = 3;
constexpr int kPrecisionCount = 6;
constexpr int kQualityCount = 3;
constexpr int kScaleCount = 4;
constexpr char kSymbolFaceName[] = "Symbol";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
QString Resource(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }
// The list string comes as pointer and length, so the length is passed on rather than relying on a
// terminating zero.
QString ListText(int list, int item) {
  const std::string_view text = ListString(list, item);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Creates a control under its number. Numbers need to be unique within one page only: 1280 is the
// scale list on the export page and the font list on the system page. Combo boxes follow their
// contents in width because they are still empty here and get their items in ExchangeFields.
template <class T>
T* Make(QWidget* parent, int32_t id) {
  T* control = new T(parent);
  SetControlId(control, id);
  if constexpr (std::is_same_v<T, QComboBox>) control->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return control;
}

QCheckBox* MakeCheck(QWidget* parent, int32_t id, const char* text) {
  auto* box = Make<QCheckBox>(parent, id);
  box->setText(Text(text));
  return box;
}

// With a buddy, the letter after & in the text becomes a shortcut that moves the focus to that
// control: Alt+D in "距离(&D):" goes to the distance unit list.
QLabel* MakeLabel(QWidget* parent, const char* text, QWidget* buddy = nullptr) {
  auto* label = new QLabel(Text(text), parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

/* Fills a combo box that is still empty with the texts. */
template <class TextOf>
void FillOnce(QWidget* page, int32_t id, int count, TextOf text) {
  auto* combo = FindControl<QComboBox>(page, id);
  // ExchangeFields runs on every load and save, so a list that already has items is left alone;
  // adding them again would double the entries.
  if (!combo || combo->count() > 0) return;
  for (int i = 0; i < count; ++i) combo->addItem(text(i));
}

/* The sheet's change callback on its block (the model's apply callback); what it answered. */
int RunSheetCallback(DVLPropPage* page) {
  // Answers 0 when the page has no sheet or the sheet has no callback, so a caller can't tell that
  // apart from a callback that answered 0.
  CDVLPropSheet* sheet = page->Sheet();
  return sheet && sheet->HasCallback() ? sheet->ChangeCallback()(sheet->FieldBlock()) : 0;
}

// --- Units ----------------------------------------------------------------------------------------

class PrefUnitPage : public PrefScopePage {
 public:
  PrefUnitPage(FieldRecord* records) : PrefScopePage(kUnitsTemplate, records, kPrefPageUnits) {
    setWindowTitle(Text("单位"));
    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, "单位"), 0, 1);
    grid->addWidget(MakeLabel(this, "精确度"), 0, 2);
    const struct {
      const char* label;
      int32_t unit;  // 0: none
      int32_t precision;
    } rows[] = {{"距离(&D):", 1110, 1108}, {"角度(&A):", 1111, 1112}, {"其他 (斜率, 比例, ...)", 0, 1115}};
    int row = 1;
    // The third row has no unit list: its unit id is 0, column 1 stays empty and the label's buddy
    // is the precision list instead.
    for (const auto& r : rows) {
      auto* precision = Make<QComboBox>(this, r.precision);
      QComboBox* unit = r.unit ? Make<QComboBox>(this, r.unit) : nullptr;
      grid->addWidget(MakeLabel(this, r.label, unit ? unit : precision), row, 0);
      if (unit) grid->addWidget(unit, row, 1);
      grid->addWidget(precision, row, 2);
      ++row;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(MakeScopeBoxes());
  }

  bool ExchangeFields(DataExchange* exchange) override {
    // The lists must have their items before the base class exchanges the records, because an
    // empty combo box can't take a selection. The row in the box is the offset from the first
    // item: row 2 of the angle list is item 8 of list 7.
    FillOnce(this, 1110, kUnitItems, [](int i) { return ListText(kUnitList, kDistanceUnitItem + i); });
    FillOnce(this, 1111, kUnitItems, [](int i) { return ListText(kUnitList, kAngleUnitItem + i); });
    for (int32_t id : {1108, 1112, 1115}) {
      FillOnce(this, id, kPrecisionCount, [](int i) { return Resource(winport::kStringPrecisionFirst + i); });
    }
    return PrefScopePage::ExchangeFields(exchange);
  }
};

// --- Colour ---------------------------------------------------------------------------------------

class PrefColorPage : public PrefScopePage {
 public:
  PrefColorPage(FieldRecord* records) : PrefScopePage(kColourTemplate, records, kPrefPageColour) {
    setWindowTitle(Text("颜色"));
    // The swatches in the template's order; the swatch with id n shows record n - 1005.
    const struct {
      int32_t id;
      const char* label;
    } swatches[] = {{1008, "点:"},    {1009, "直线:"},   {1010, "园:"},       {1011, "内部:"},
                    {1013, "轨迹:"},  {1012, "绘图:"},   {1014, "选中对象:"}, {1015, "背景:"}};
    auto* grid = new QGridLayout;
    int i = 0;
    for (const auto& s : swatches) {
      // Each swatch is tied to its record directly and not through kFieldControls, whose entries
      // for these records are 0. Id 1008 takes record 3, id 1013 record 8 and id 1015 record 10.
      // The swatch keeps the pointer, so the array has to outlive the page.
      auto* swatch = new PrefColourSwatch(&records[s.id - 1005], this);
      SetControlId(swatch, s.id);
      // Fills two columns of four, top to bottom, each entry taking a label cell and a swatch
      // cell. The sixth entry (i = 5, id 1012) lands in row 1 with its label in column 2 and its
      // swatch in column 3.
      grid->addWidget(MakeLabel(this, s.label, swatch), i % 4, 2 * (i / 4));
      grid->addWidget(swatch, i % 4, 2 * (i / 4) + 1);
      ++i;
    }
    auto* fade = new QHBoxLayout;
    fade->addWidget(MakeCheck(this, 1159, "淡入淡出效果时间"));
    fade->addWidget(MakeLabel(this, "快"));
    auto* slider = Make<QSlider>(this, 1166);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, kFadeSliderMax);
    fade->addWidget(slider, 1);
    fade->addWidget(MakeLabel(this, "慢"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(fade);
    layout->addWidget(MakeCheck(this, 1261, "当使用新颜色时自动更新"));
    layout->addStretch(1);
    layout->addWidget(MakeScopeBoxes());
  }
};

// --- Text -----------------------------------------------------------------------------------------

class PrefTextPage : public PrefScopePage {
 public:
  // The page needs no ExchangeFields of its own: check boxes have no lists to fill, so the one
  // inherited from PrefScopePage handles both the records and the apply-to boxes.
  PrefTextPage(FieldRecord* records) : PrefScopePage(kTextTemplate, records, kPrefPageText) {
    setWindowTitle(Text("文本"));
    auto* labels = new QGroupBox(Text("应用自动显示标签于:"), this);
    auto* inner = new QVBoxLayout(labels);
    inner->addWidget(MakeCheck(labels, 1105, "被测量过的对象"));
    inner->addWidget(MakeCheck(labels, 1106, "所有新建的点"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labels);
    layout->addWidget(MakeCheck(this, 1159, "当编辑说明时显示文本栏"));
    layout->addStretch(1);
    layout->addWidget(MakeScopeBoxes());
  }
};

// --- Export ---------------------------------------------------------------------------------------

class PrefExportPage : public DVLPropPage {
 public:
  // Derives from DVLPropPage directly, not from PrefScopePage, so this page has no apply-to boxes
  // and leaves the scope untouched when it is saved.
  PrefExportPage(FieldRecord* records)
      : DVLPropPage(kExportTemplate, records, nullptr, PrefFieldControlId, kPrefPageExport, kExportRecordCount) {
    setWindowTitle(Text("导出"));
    auto* grid = new QGridLayout;
    auto* quality = Make<QComboBox>(this, 1279);
    auto* scale = Make<QComboBox>(this, 1280);
    grid->addWidget(MakeLabel(this, "输出轨迹质量:", quality), 0, 0);
    grid->addWidget(quality, 0, 1);
    grid->addWidget(MakeLabel(this, "剪贴版图像比例:", scale), 1, 0);
    grid->addWidget(scale, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeCheck(this, 1159, "包含直线和射线等上的箭头"));
    layout->addLayout(grid);
    layout->addStretch(1);
  }

  bool ExchangeFields(DataExchange* exchange) override {
    // Filled before the base class runs, for the same reason as the unit lists: the records'
    // values need items to select.
    FillOnce(this, 1279, kQualityCount, [](int i) { return Resource(winport::kStringQualityFirst + i); });
    FillOnce(this, 1280, kScaleCount, [](int i) { return Resource(winport::kStringScaleFirst + i); });
    return DVLPropPage::ExchangeFields(exchange);
  }
};

// --- Sampling -------------------------------------------------------------------------------------

class PrefSamplePage : public DVLPropPage {
 public:
  PrefSamplePage(FieldRecord* records)
      : DVLPropPage(kSamplingTemplate, records, nullptr, PrefFieldControlId, kPrefPageSampling, kSampleRecordCount) {
    setWindowTitle(Text("采样"));
    const char* labels[] = {"新轨迹的样本数量:", "新函数图像的样本数量:", "最大轨迹样本数量:", "最大迭代样本数量:"};
    auto* grid = new QGridLayout;
    // The edit boxes take their ids from the control table in record order, so labels must have an
    // entry for each record; a larger kSampleRecordCount would read past its end.
    for (int i = 0; i < kSampleRecordCount; ++i) {
      auto* edit = Make<QLineEdit>(this, PrefFieldControlId(kPrefPageSampling, i));
      grid->addWidget(MakeLabel(this, labels[i], edit), i, 0);
      grid->addWidget(edit, i, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    // textEdited reports the user's typing only, not setText, so loading the page does not run the
    // callback. The look-up relies on the loop above having created control 1258, the third
    // record's edit box.
    connect(FindControl<QLineEdit>(this, kIdMaxLocusSamples), &QLineEdit::textEdited, this,
            [this](const QString& text) { StoreMaximumQuietly(text); });
  }

 private:
  /*
  ** The maximum of locus samples while it is typed: a number within its
  ** range is stored at once and the model's callback gives it to the two
  ** counts above as their maximum. Nothing is refused here (a first digit
  ** is rarely a valid maximum); the range is checked when the page is left
  ** or the sheet closed.
  */
  void StoreMaximumQuietly(const QString& text) {
    FieldRecord& maximum = Fields()[kSampleRecordMaxLocus];
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Unfinished or unusable text is ignored and the record keeps its last good value. With a
    // range of 50 to 5000, typing "2000" would store nothing at "2" and "20", then 200 and then
    // 2000.
    if (!ok || value < maximum.min || value > maximum.max) return;
    maximum.value.integer = value;
    // The answer is dropped: the call is made only for its effect on the other records, and typing
    // goes on whatever it says.
    RunSheetCallback(this);
  }
};

// --- System ---------------------------------------------------------------------------------------

/* The face name of a font number of the table, whether it is a symbol font and whether the built-in one. */
std::string FontName(int32_t number, bool* symbol, bool* builtIn) {
  FontId font;
  // For a number without an entry the name is empty and the two flags are not written, so the
  // caller has to set them beforehand.
  if (!winport::GetFontEntry(&font, number)) return {};
  const FontEntry* entry = FontEntryOfNumber(number);
  *symbol = (font.styleWord & kFontSymbolSet) != 0;
  *builtIn = entry && entry->origin == kFontSymbol;
  // The length is bounded by the array because a name that fills it completely has no terminating
  // zero.
  return std::string(font.faceName, strnlen(font.faceName, sizeof font.faceName));
}

// The page with the speed, the screen resolution and the symbol font. It keeps the whole page
// block beside its own records, since Reset reaches the preferences of the other pages too.
class PrefSystemPage : public DVLPropPage {
 public:
  PrefSystemPage(FieldRecord* records, PreferencePageBlock* block)
      : DVLPropPage(kSystemTemplate, records, nullptr, PrefFieldControlId, kPrefPageSystem, kSystemRecordCount),
        block_(block) {
    setWindowTitle(Text("系统"));
    auto* grid = new QGridLayout;
    auto* speed = Make<QLineEdit>(this, 1252);
    auto* resolution = Make<QLineEdit>(this, 1253);
    auto* font = Make<QComboBox>(this, kIdSymbolFont);
    grid->addWidget(MakeLabel(this, "正常速度(1.0):", speed), 0, 0);
    grid->addWidget(speed, 0, 1);
    // A label, yet it has a record: 1254 and 1255 are records 1 and 3 of this page, between the
    // two edit boxes (records 0 and 2) and the font list (record 4).
    grid->addWidget(Make<QLabel>(this, 1254), 0, 2);
    grid->addWidget(MakeLabel(this, "屏幕分辨率:", resolution), 1, 0);
    grid->addWidget(resolution, 1, 1);
    grid->addWidget(Make<QLabel>(this, 1255), 1, 2);
    grid->addWidget(MakeLabel(this, "数学符号字体:", font), 2, 0);
    grid->addWidget(font, 2, 1, 1, 2);
    auto* reset = Make<QPushButton>(this, kIdResetAll);
    reset->setText(Text("重置所有参数"));
    auto* colours = Make<QPushButton>(this, kIdEditColourMenu);
    colours->setText(Text("编辑颜色菜单..."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addWidget(colours);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, [this] { ResetAll(); });
    connect(colours, &QPushButton::clicked, this, [this] { EditColourMenu(); });
  }

  bool ExchangeFields(DataExchange* exchange) override {
    auto* list = FindControl<QComboBox>(this, kIdSymbolFont);
    FieldRecord& font = Fields()[kSystemRecordSymbolFont];
    // Copied before the base class runs, because saving can overwrite the record's text and both
    // branches below need the name as it was.
    const std::string before(FieldText(&font));
    bool ok = DVLPropPage::ExchangeFields(exchange);
    if (!exchange->Saving()) {
      // Unlike the fixed lists, this one is rebuilt on each load, with the selection worked out
      // again from the stored name.
      FillFonts(list, before);
    } else if (list->currentIndex() < 0) {
      StoreFieldText(&font, before);  // no list to choose from: the name stays
    }
    return ok;
  }

 private:
  /*
  ** Every entry of the font table but the first, selecting a symbol font
  ** named "Symbol", else the stored name, else the first symbol font, else
  ** the first entry. The built-in symbol font has two names ("符号" and
  ** "Symbol"): stored under the other one, it keeps that name, so that OK
  ** does not ask for a restart for the font in use.
  */
  static void FillFonts(QComboBox* list, const std::string& stored) {
    list->clear();
    int symbolNamed = -1, storedAt = -1, firstSymbol = -1;
    bool symbolNamedBuiltIn = false, storedBuiltIn = false;
    // Font numbers count from 1, so starting at 2 leaves out the first entry; font number n stands
    // in row n - 2.
    for (int32_t number = 2; number <= winport::FontEntryCount(); ++number) {
      bool symbol = false, builtIn = false;
      const std::string name = FontName(number, &symbol, &builtIn);
      const int row = list->count();
      list->addItem(QString::fromStdString(name));
      // Only the first match counts for each of the three candidates; later fonts of the same name
      // are listed but not chosen.
      if (symbol && symbolNamed < 0 && name == kSymbolFaceName) {
        symbolNamed = row;
        symbolNamedBuiltIn = builtIn;
      }
      if (storedAt < 0 && name == stored) {
        storedAt = row;
        storedBuiltIn = builtIn;
      }
      if (symbol && firstSymbol < 0) firstSymbol = row;
    }
    // Example: the built-in font stands in row 1 as "符号" and in row 3 as "Symbol". With "符号"
    // stored, symbolNamed is 3 and storedAt is 1, both built in, so row 1 is selected and the name
    // stays as stored. If the stored name belongs to some other font, "Symbol" in row 3 still
    // wins.
    if (symbolNamed >= 0 && symbolNamedBuiltIn && storedAt >= 0 && storedBuiltIn) symbolNamed = storedAt;
    int chosen = symbolNamed >= 0 ? symbolNamed : storedAt >= 0 ? storedAt : firstSymbol >= 0 ? firstSymbol : 0;
    // An empty list gets index -1, the state ExchangeFields tests on saving to put the old name
    // back.
    list->setCurrentIndex(list->count() > 0 ? chosen : -1);
  }

  /* Every preference back to the factory's; this page shows them at once, the others when next shown. */
  void ResetAll() {
    // Works on the block and not on Fields(), which holds this page's records only.
    ResetAllPreferences(block_);
    UpdateData(false);
    update();
  }

  /* The colour menu's 16 colours, a copy the model installs on OK of the sheet. */
  void EditColourMenu() {
    auto* table = static_cast<CustomColorTable*>(Fields()[kSystemRecordColours].value.pointer);
    if (!table) return;
    // The chooser edits a local copy, so cancelling it leaves the table as it was.
    ColorRef colours[kCustomColourCount];
    CopyCustomColors(table->colours, colours, kCustomColourCount);
    // The chooser needs a starting colour, but the one picked is not used afterwards; only the
    // edited set of custom colours is kept.
    ColorRef first = colours[0];
    if (!winport::ChooseColorDialogOver(&first, colours, kColourMenuTopic)) return;
    // The count goes to the full number, so that it agrees with the colours copied in below,
    // whatever it was before.
    table->count = kCustomColourCount;
    CopyCustomColors(colours, table->colours, kCustomColourCount);
  }

  PreferencePageBlock* block_;
};

}  // namespace

// The base page gets this function as its record-to-control map. Units record 1 gives 1108; colour
// record 3 gives 0, as its swatch handles it. The index is checked against the page's own record
// count, which keeps the table from being read outside its bounds.
int32_t PrefFieldControlId(int32_t pageKind, int32_t index) {
  if (pageKind < 0 || pageKind >= kPrefPageCount || index < 0 || index >= PreferencePageItemCount(pageKind)) return 0;
  return kFieldControls[pageKind][index];
}

DVLPropPage* MakePreferencePage(int32_t kind, FieldRecord* records, PreferencePageBlock* block) {
  // A null array means the page is not shown; CPrefDlg::SuspendPages relies on the null answer to
  // skip it.
  if (!records) return nullptr;
  DVLPropPage* page = nullptr;
  switch (kind) {
    case kPrefPageUnits: page = new PrefUnitPage(records); break;
    case kPrefPageColour: page = new PrefColorPage(records); break;
    case kPrefPageText: page = new PrefTextPage(records); break;
    case kPrefPageExport: page = new PrefExportPage(records); break;
    case kPrefPageSampling: page = new PrefSamplePage(records); break;
    case kPrefPageSystem: page = new PrefSystemPage(records, block); break;
    default: return nullptr;
  }
  // The topics follow the page kinds without gaps: kind 0 gets topic 21, kind 5 topic 26.
  page->SetHelpTopic(kFirstPrefPageTopic + kind);
  return page;
}

// --- The swatches ---------------------------------------------------------------------------------

PrefColourSwatch::PrefColourSwatch(FieldRecord* record, QWidget* parent) : QPushButton(parent), record_(record) {
  setMinimumSize(36, 18);
  connect(this, &QPushButton::clicked, this, &PrefColourSwatch::ChooseColour);
}

void PrefColourSwatch::ChooseColour() {
  // The chosen colour goes into the record at once, without waiting for the page's exchange. A
  // cancelled chooser changes nothing.
  ColorRef colour = static_cast<ColorRef>(record_->value.integer);
  if (!winport::ChooseColorDialog(&colour)) return;
  record_->value.integer = static_cast<int32_t>(colour);
  update();
}

// Replaces the button's own drawing entirely, so the focus has to be shown here as well. The
// colour is read from the record at each paint, which is why update() is enough after a change.
void PrefColourSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorRef c = static_cast<ColorRef>(record_->value.integer);
  painter.setPen(Qt::black);
  painter.setBrush(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence -3
  // against 2. In a 36 by 18 swatch it covers columns 2 to 33 and rows 2 to 15, leaving two pixels
  // free on every side for the focus frame.
  painter.drawRect(rect().adjusted(2, 2, -3, -3));
  if (hasFocus()) {
    // Without clearing the brush the focus rectangle would be filled and cover the colour.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::DotLine);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// --- The apply-to boxes ---------------------------------------------------------------------------

PrefScopePage::PrefScopePage(int32_t templateId, FieldRecord* records, int32_t kind, QWidget* parent)
    : DVLPropPage(templateId, records, nullptr, PrefFieldControlId, kind, PreferencePageItemCount(kind), parent) {}

// Creates the boxes and remembers them for ExchangeFields; the caller has to place the returned
// group in its layout.
QWidget* PrefScopePage::MakeScopeBoxes() {
  auto* group = new QGroupBox(Text("应用于"), this);
  current_ = MakeCheck(group, kIdApplyCurrentPage, "当前画板");
  newPages_ = MakeCheck(group, kIdApplyNewPages, "所有新建画板");
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(current_);
  layout->addWidget(newPages_);
  layout->addStretch(1);
  // clicked comes from the user's action and not from setChecked, so neither loading the scope nor
  // checking the other box starts these handlers again.
  connect(current_, &QCheckBox::clicked, this, [this] { KeepOneChecked(current_, newPages_); });
  connect(newPages_, &QCheckBox::clicked, this, [this] { KeepOneChecked(newPages_, current_); });
  return group;
}

void PrefScopePage::KeepOneChecked(QCheckBox* clicked, QCheckBox* other) {
  // Example: with only "当前画板" checked, clicking it off checks "所有新建画板". With both checked,
  // clicking one off leaves the other as it is.
  if (!clicked->isChecked() && !other->isChecked()) other->setChecked(true);
}

bool PrefScopePage::ExchangeFields(DataExchange* exchange) {
  bool ok = DVLPropPage::ExchangeFields(exchange);
  // A page that never called MakeScopeBoxes has no boxes, and the scope is left alone.
  if (!current_ || !newPages_) return ok;
  if (exchange->Saving()) {
    const bool current = current_->isChecked(), newPages = newPages_->isChecked();
    // Stored whatever the base class answered. The last case also takes in "neither checked",
    // which KeepOneChecked prevents for clicks.
    SetPrefsApplyScope(current && newPages ? kApplyBoth : current ? kApplyCurrentPage : kApplyNewPages);
  } else {
    const int32_t scope = GetPrefsApplyScope();
    // Each box is cleared only by the scope that names the other one, so kApplyBoth checks both.
    current_->setChecked(scope != kApplyNewPages);
    newPages_->setChecked(scope != kApplyCurrentPage);
  }
  return ok;
}
