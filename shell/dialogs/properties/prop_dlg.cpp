/*
 * Builds the tabbed sheet that shows an object's property records, together with the
 * control-making helpers its pages share. A PropertyPageSet supplies one record array for each
 * page kind; BuildPages turns the arrays that are present into pages, and PropFieldControlId ties
 * record items to control ids. The set's openKind carries the front page across a rebuild: it is
 * stored when the sheet is suspended or destroyed and read when pages are built. A change of
 * object needs SuspendPages(true), which saves and removes pages, before SuspendPages(false),
 * which builds them from the records the set then holds.
 */
#include "shell/dialogs/properties/prop_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <iterator>

#include "core/base/message_argument.h"
#include "core/base/string_lists.h"
#include "core/services/ui_dialogs.h"
#include "interact/properties/property_pages.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_units.h"
#include "shell/dialogs/properties/prop_pages.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"
#include "winport/ui_dialogs_qt.h"

namespace {

constexpr int kCaptionList = 3;
constexpr int kCaptionItem = 18;  // "^A 的属性"
constexpr int32_t kHelpTextStyle = 28;
constexpr int kTemplateWidth = 212;  // every page's template, in dialog units
constexpr int kTemplateHeight = 93;

// The order in which the pages after the Object page are added.
constexpr int32_t kPageOrder[] = {kPageLabel,     kPageLocus,     kPageValue,     kPageAnimation,
                                  kPageHideShow,  kPageMove,      kPagePresentation, kPageScroll,
                                  kPageLink,      kPageIteration, kPageParameter, kPageTable};
// Only the counts are compared, so raising kPropertyPageCount without a place in the order stops
// the build, while listing each kind exactly once is up to the editor.
static_assert(std::size(kPageOrder) == kPropertyPageCount - 1, "every page but the Object page");

// The control of each item, by page kind (0: no control).
//   page           items 0 ...
constexpr int32_t kObjectControls[kObjectItemCount] = {0, 0, 1066, 0, 1015, 1016, 1159, 1071};
constexpr int32_t kLabelControls[kLabelItemCount] = {1064, 1065, 1067, 1100, 0};
constexpr int32_t kLocusControls[kLocusItemCount] = {1075, 1073, 1125, 1126, 1127, 0};
// For a radio group the id is that of its first button: item 1 here names 1266, and the Value
// page's other two buttons are 1267 and 1268.
constexpr int32_t kValueControls[kValueItemCount] = {1078, 1266, 1252, 0};
constexpr int32_t kAnimationControls[kAnimationItemCount] = {0, 0, 0, 0, 0, 1330, 1322, 1323, 1133, 1310,
                                                             1313, 1315, 1317, 1319};
constexpr int32_t kHideShowControls[kHideShowItemCount] = {1266, 1129, 1159};
constexpr int32_t kMoveControls[kMoveItemCount] = {1130, 1266};
constexpr int32_t kScrollControls[kScrollItemCount] = {1145};
constexpr int32_t kLinkControls[kLinkItemCount] = {1203, 1213, 1214, 1153};
constexpr int32_t kPresentationControls[kPresentItemCount] = {1305, 1160, 1159, 1161, 1266, 1252, 1253};
constexpr int32_t kIterationControls[kIterationItemCount] = {1281, 1266, 1294, 0};
constexpr int32_t kParameterControls[kParameterItemCount] = {1253, 1254, 1307, 1257, 1258, 1266};
// 1159 also appears in the Object, Hide/show and Presentation rows; an id need only be unique
// within its page, because pages look controls up among their own.
constexpr int32_t kTableControls[kTableItemCount] = {1159};

struct ControlRow {
  const int32_t* ids;
  int32_t count;
};
// PropFieldControlId indexes these rows by page kind, so they don't follow the tab order:
// Presentation stands after Link here, but before Scroll in kPageOrder.
constexpr ControlRow kControls[kPropertyPageCount] = {
    {kObjectControls, kObjectItemCount},       {kLabelControls, kLabelItemCount},
    {kLocusControls, kLocusItemCount},         {kValueControls, kValueItemCount},
    {kAnimationControls, kAnimationItemCount}, {kHideShowControls, kHideShowItemCount},
    {kMoveControls, kMoveItemCount},           {kScrollControls, kScrollItemCount},
    {kLinkControls, kLinkItemCount},           {kPresentationControls, kPresentItemCount},
    {kIterationControls, kIterationItemCount}, {kParameterControls, kParameterItemCount},
    {kTableControls, kTableItemCount},
};

QDialog* MakePropertiesSheet(void* data, FieldChangeCallback onChange, int32_t flag, QWidget*) {
  auto* set = static_cast<PropertyPageSet*>(data);
  // The cast from void* is unchecked, so the caller must pass a PropertyPageSet. A set without
  // Object page records gets no sheet, since the object shown is read from them.
  if (!set || !set->pages[kPageObject]) return nullptr;
  return new CPropDlg(set, flag != 0, onChange != nullptr, onChange);
}

/* The place of the page of the kind among the pages the set holds: after the Object page in the order; 0 when absent. */
int FrontIndex(const PropertyPageSet* set, int32_t kind) {
  // Counting starts at 1 because the Object page is page 0. With records for Label, Value and
  // Table, asking for Value passes Label (1), skips the absent Locus and returns 2. The Object
  // kind is not in the order and so ends at 0, its own place.
  int index = 1;
  for (int32_t k : kPageOrder) {
    if (!set->pages[k]) continue;
    if (k == kind) return index;
    ++index;
  }
  return 0;
}

/* The caption template expanded with one argument. */
QString Expanded(std::string_view pattern, const MessageArgument& argument) {
  char buffer[1024];
  ExpandMessageTemplate(pattern, buffer, {&argument, 1}, sizeof buffer);
  return QString::fromUtf8(buffer);
}

}  // namespace

// --- The binding -------------------------------------------------------------------------------

int32_t PropFieldControlId(int32_t pageKind, int32_t item) {
  if (pageKind < 0 || pageKind >= kPropertyPageCount) return 0;
  const ControlRow& row = kControls[pageKind];
  // An item out of range gets the same 0 as an item without a control, so callers need one test
  // for both.
  return item >= 0 && item < row.count ? row.ids[item] : 0;
}

bool RunTextStyleDialog(FieldRecord* block) {
  return RunModalDialog(kDialogTextStyle, block, nullptr, kHelpTextStyle, 0) != 0;
}

QString PropertiesCaption(SketchObject* object) {
  const std::string_view pattern = ListString(kCaptionList, kCaptionItem);
  QString caption = Expanded(pattern, {kArgumentTypeAndLabel, object, 0, 0});
  // toUcs4 counts code points; QString::size would count a character outside the basic plane as
  // two. A caption of exactly 45 is kept, one of 46 falls back to the next shorter form, and the
  // bare label at the end has no limit.
  if (caption.toUcs4().size() > kPropertiesCaptionCharacters) caption = Expanded(pattern, {kArgumentLabel, object, 0, 0});
  if (caption.toUcs4().size() > kPropertiesCaptionCharacters) {
    const std::string_view label = LabelText(object);
    caption = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
  }
  return caption;
}

void InstallPropertiesSheet(bool install) {
  winport::RegisterDialogFactory(kDialogProperties, install ? MakePropertiesSheet : nullptr);
}

// --- The sheet ---------------------------------------------------------------------------------

CPropDlg::CPropDlg(PropertyPageSet* set, bool pick, bool hasCallback, FieldChangeCallback onChange)
    : CDVLPropSheet(QString(), pick, set, hasCallback, onChange, nullptr, FrontIndex(set, set->openKind)) {
  // The id is set before any page is added, so a page can already find the tabs by id while it is
  // being put in front.
  SetControlId(Tabs(), kIdSheetTabs);
  BuildPages(set->openKind);
}

CPropDlg::~CPropDlg() {
  // The kind must be read before the pages go. Removing them here, not in the base destructor,
  // means the sheet is still a CPropDlg while they are taken out, so PropSheet still works.
  if (DVLPropPage* page = ActivePage()) Set()->openKind = page->PageKind();
  while (PageCount() > 0) RemovePage(Page(PageCount() - 1));
}

PropertyPageSet* CPropDlg::Set() const { return static_cast<PropertyPageSet*>(FieldBlock()); }

// The object is read from the set at each call, not cached, so the result follows the set when its
// records are replaced.
SketchObject* CPropDlg::Object() const {
  const FieldRecord* page = Set()->pages[kPageObject];
  return page ? static_cast<SketchObject*>(page[kObjectItemObject].value.pointer) : nullptr;
}

// Expects no pages or the Object page alone: the loop below adds pages without checking for ones
// already there, so a rebuild must come after RemovePages.
void CPropDlg::BuildPages(int32_t kind) {
  PropertyPageSet* set = Set();
  if (!set->pages[kPageObject]) {
    // The pages could not be built for the object picked: nothing is left to show.
    while (PageCount() > 0) RemovePage(Page(PageCount() - 1));
    reject();
    return;
  }
  if (PageCount() > 0) {
    // The Object page survives a change of object and only reloads its controls from the records.
    Page(0)->UpdateData(false);
  } else {
    AddPageWithHelp(MakePropertyPage(kPageObject, set->pages[kPageObject], Object()),
                    kPropertyPageHelpTopics[kPageObject]);
  }
  for (int32_t k : kPageOrder) {
    if (set->pages[k]) AddPageWithHelp(MakePropertyPage(k, set->pages[k], Object()), kPropertyPageHelpTopics[k]);
  }
  // FrontIndex walks the same order with the same null test as the loop above, which is what makes
  // its result a valid page index. A kind the new object lacks gives 0, the Object page.
  SetActivePage(FrontIndex(set, kind));
  UpdateCaption();
}

void CPropDlg::RemovePages() {
  // Edits still in the controls of the front page would be lost with it, so they are saved before
  // the removal. The Object page is left out here because it stays and is saved last.
  if (DVLPropPage* page = ActivePage(); page && page != Page(0)) page->UpdateData(true);
  while (PageCount() > 1) RemovePage(Page(PageCount() - 1));
  if (DVLPropPage* object = Page(0)) object->UpdateData(true);
}

void CPropDlg::SuspendPages(bool suspend) {
  if (suspend) {
    // Stored before RemovePages, since afterwards the page the user was on no longer exists and
    // the rebuild could not return to it.
    if (DVLPropPage* page = ActivePage()) Set()->openKind = page->PageKind();
    RemovePages();
  } else {
    BuildPages(Set()->openKind);
  }
}

void CPropDlg::Grow(QSize delta) {
  if (!isVisible()) {
    pendingGrowth_ += delta;
    return;
  }
  resize(size() + delta);
}

/* The base sizes the sheet to its pages when first shown; a growth asked for by the page in front comes after. */
void CPropDlg::showEvent(QShowEvent* event) {
  CDVLPropSheet::showEvent(event);
  if (pendingGrowth_.isNull()) return;
  resize(size() + pendingGrowth_);
  pendingGrowth_ = QSize();
}

void CPropDlg::UpdateCaption() {
  if (SketchObject* object = Object()) setWindowTitle(PropertiesCaption(object));
}

// --- What the pages share ----------------------------------------------------------------------

ChoiceButton::ChoiceButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  // Qt makes radio buttons with one parent exclusive by default. The Iteration page puts two pairs
  // on one parent, and without this only one of the four buttons could be checked.
  setAutoExclusive(false);
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    // Unchecking the others makes each of them emit toggled(false), which stops here, so the
    // buttons do not call one another in a loop.
    if (!on) return;
    for (ChoiceButton* other : group_) {
      if (other != this) other->setChecked(false);
    }
  });
}

void ChoiceButton::nextCheckState() {
  // With auto exclusion off, the inherited behaviour would let a click on the checked button clear
  // it. A group can still have nothing checked, but only when code sets it so.
  if (!isChecked()) setChecked(true);
}

// The kind must match the records in fields, because it selects both the row of control ids and
// the number of items exchanged.
PropPage::PropPage(int32_t templateId, const char* title, FieldRecord* fields, SketchObject* object, int32_t kind)
    : DVLPropPage(templateId, fields, object, PropFieldControlId, kind, PropertyPageItemCount(kind)) {
  setWindowTitle(QString::fromUtf8(title));
  // Measured once from the font in use at construction; both size hints return it, so the pages
  // ask for equal room whatever they contain.
  templateSize_ = Units(0, 0, kTemplateWidth, kTemplateHeight).size();
}

CPropDlg* PropPage::PropSheet() const { return qobject_cast<CPropDlg*>(Sheet()); }

void PropPage::SaveAndUpdate() {
  // Only the front page goes through the sheet's exchange; a page behind it, or one outside a
  // CPropDlg, just saves its own records.
  if (CPropDlg* sheet = PropSheet(); sheet && sheet->ActivePage() == this) {
    sheet->UpdateFields(true);
  } else {
    UpdateData(true);
  }
}

QRect PropPage::Units(int x, int y, int w, int h) const { return DialogUnitsRect(fontMetrics(), x, y, w, h); }

// Finishes a control that the caller has just created with the page as parent, and hands it back
// with its own type. An id of 0 leaves the control without one. As a free function it can reach
// only public members, which is why Placing is public.
template <class T>
T* Placed(PropPage* page, T* control, int32_t id, const QRect& rect) {
  page->Placing(control);
  if (id) SetControlId(control, id);
  control->setGeometry(rect);
  return control;
}

void PropPage::Placing(QWidget* control) {
  // Labels and boxes do not take the input a mnemonic leads to, so the label waits past them for
  // the next real control. Clearing the pointer then keeps later controls from taking the label
  // over.
  if (pendingBuddy_ && !qobject_cast<QLabel*>(control) && !qobject_cast<QGroupBox*>(control)) {
    pendingBuddy_->setBuddy(control);
    pendingBuddy_ = nullptr;
  }
}

QLabel* PropPage::Static(int32_t id, const char* text, int x, int y, int w, int h) {
  QLabel* label = Placed(this, new QLabel(QString::fromUtf8(text), this), id, Units(x, y, w, h));
  // A QLabel without a buddy shows "&" as plain text, so a label with a mnemonic must be followed
  // by its control in the order of creation. A second such label made first would replace this
  // one.
  if (label->text().contains(QLatin1Char('&'))) pendingBuddy_ = label;
  return label;
}

QGroupBox* PropPage::Group(int32_t id, const char* text, int x, int y, int w, int h) {
  QGroupBox* group = Placed(this, new QGroupBox(QString::fromUtf8(text), this), id, Units(x, y, w, h));
  group->lower();  // behind the controls placed over it
  return group;
}

QCheckBox* PropPage::Check(int32_t id, const char* text, int x, int y, int w, int h) {
  return Placed(this, new QCheckBox(QString::fromUtf8(text), this), id, Units(x, y, w, h));
}

QPushButton* PropPage::Button(int32_t id, const char* text, int x, int y, int w, int h) {
  return Placed(this, new QPushButton(QString::fromUtf8(text), this), id, Units(x, y, w, h));
}

CPopupMenuButton* PropPage::Popup(int32_t id, const char* text, int x, int y, int w, int h) {
  CPopupMenuButton* button = Placed(this, new CPopupMenuButton(this), id, Units(x, y, w, h));
  button->setText(QString::fromUtf8(text));
  return button;
}

QLineEdit* PropPage::Edit(int32_t id, int x, int y, int w, int h) {
  return Placed(this, new QLineEdit(this), id, Units(x, y, w, h));
}

SmartEdit* PropPage::Number(int32_t id, int x, int y, int w, int h, const char* allowed) {
  return Placed(this, new SmartEdit(this, allowed), id, Units(x, y, w, h));
}

QComboBox* PropPage::Combo(int32_t id, int x, int y, int w, int h) {
  return Placed(this, new QComboBox(this), id, Units(x, y, w, h));
}

QListWidget* PropPage::List(int32_t id, int x, int y, int w, int h) {
  return Placed(this, new QListWidget(this), id, Units(x, y, w, h));
}

std::vector<ChoiceButton*> PropPage::Choices(int32_t first, std::initializer_list<Choice> choices) {
  std::vector<ChoiceButton*> group;
  int32_t id = first;
  for (const Choice& c : choices) {
    // Ids run on from the first: three choices from 1266 take 1266, 1267 and 1268, so the page
    // must not use those for anything else.
    group.push_back(Placed(this, new ChoiceButton(QString::fromUtf8(c.text), this), id++, Units(c.x, c.y, c.w, c.h)));
  }
  // SetGroup copies the list, so it must wait until every button has been made; a button given a
  // partial list would leave the later ones checked.
  for (ChoiceButton* button : group) button->SetGroup(group);
  return group;
}
