/*
 * Holds property pages in tabs and runs them as one modal dialog over a shared field block.
 * Turning to another tab saves the page being left and loads the new one, so OK has just the page
 * in front to save. shown_ is the page last brought up through that path and can differ for a
 * moment from the tab widget's current index. switching_ silences the tab signal while the sheet
 * moves tabs itself.
 */
#include "shell/dialogs/dvl_prop_sheet.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QPushButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/services/ui_views.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/dvl_prop_page.h"
#include "winport/resource_strings.h"

namespace {

RememberedPosition g_sheetPosition;  // CDVLPropSheet's own pair

}  // namespace

/*
** The buttons of a sheet without Apply, with OK and Help in each other's
** places: Help, Cancel, OK from the left, at the right of the button row.
*/
CDVLPropSheet::CDVLPropSheet(const QString& caption, bool pick, void* fieldBlock, bool hasCallback,
                             FieldChangeCallback onChange, QWidget* parent, int32_t initialPage)
    : QDialog(parent ? parent : DialogOwner()),
      pick_(pick),
      fieldBlock_(fieldBlock),
      hasCallback_(hasCallback),
      onChange_(onChange),
      initialPage_(initialPage) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  ok_ = new QPushButton(QString::fromUtf8(winport::ResourceString(winport::kStringButtonOk)), this);
  cancel_ = new QPushButton(QString::fromUtf8(winport::ResourceString(winport::kStringButtonCancel)), this);
  help_ = new QPushButton(QString::fromUtf8(winport::ResourceString(winport::kStringButtonHelp)), this);
  SetControlId(ok_, kIdOk);
  SetControlId(cancel_, kIdCancel);
  SetControlId(help_, kIdSheetHelp);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(help_);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &CDVLPropSheet::accept);
  connect(cancel_, &QPushButton::clicked, this, &CDVLPropSheet::reject);
  connect(help_, &QPushButton::clicked, this, &CDVLPropSheet::ShowPageHelp);
  connect(tabs_, &QTabWidget::currentChanged, this, &CDVLPropSheet::OnCurrentChanged);
}

CDVLPropSheet::CDVLPropSheet(int32_t captionId, bool pick, void* fieldBlock, bool hasCallback,
                             FieldChangeCallback onChange, QWidget* parent, int32_t initialPage)
    : CDVLPropSheet(QString::fromUtf8(winport::ResourceString(captionId)), pick, fieldBlock, hasCallback, onChange,
                    parent, initialPage) {}

CDVLPropSheet::~CDVLPropSheet() {
  // QDialog's destructor hides the window too late for this class's hideEvent, so a sheet
  // destroyed while visible stores its position here.
  if (isVisible()) SavePositionOnDestroy();
  UnregisterPickingDialog(this);
}

// --- Pages ----------------------------------------------------------------------------------------

void CDVLPropSheet::AddPage(DVLPropPage* page) {
  if (!page) return;
  switching_ = true;  // a first page becomes current without being left
  // The tab takes the page's window title as it is now; a title set later does not reach it.
  // Adding also reparents the page, which is how its Sheet() finds this sheet.
  tabs_->addTab(page, page->windowTitle());
  switching_ = false;
}

void CDVLPropSheet::AddPageWithHelp(DVLPropPage* page, int32_t helpTopic) {
  if (!page) return;
  page->SetHelpTopic(helpTopic);
  AddPage(page);
}

void CDVLPropSheet::RemovePage(DVLPropPage* page) {
  int index = tabs_->indexOf(page);
  if (index < 0) return;
  switching_ = true;
  tabs_->removeTab(index);
  switching_ = false;
  // Pages after the removed one move down by one: with shown_ at 3, removing page 1 makes it 2.
  // Removing page 3 itself makes it -1, which the next test leaves alone, since index is never
  // negative here.
  if (index == shown_) shown_ = -1;
  if (index < shown_) --shown_;
  // removeTab takes the page out of the tabs without deleting it. The caller's pointer is dead
  // after this.
  delete page;
}

int CDVLPropSheet::PageCount() const { return tabs_->count(); }

// An index outside the tabs, -1 included, gives null, and the callers here test for it.
DVLPropPage* CDVLPropSheet::Page(int index) const { return qobject_cast<DVLPropPage*>(tabs_->widget(index)); }

int CDVLPropSheet::ActiveIndex() const { return tabs_->currentIndex(); }

bool CDVLPropSheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  tabs_->setCurrentIndex(index);
  if (shown_ != index && initialised_) OnCurrentChanged(index);
  // A page that refuses an entry puts its own tab back in front, so the answer is read from the
  // tab widget.
  return ActiveIndex() == index;
}

/*
** Another page comes to the front: the page shown is saved first and, when
** it refuses an entry, comes back to the front with the control focused.
*/
void CDVLPropSheet::OnCurrentChanged(int index) {
  if (switching_ || !initialised_ || index == shown_) return;
  // shown_ is -1 on the first showing and after the shown page was removed; Page() is then null
  // and nothing is saved.
  if (DVLPropPage* left = Page(shown_); left && !left->OnKillActive()) {
    // The tab widget has already turned to the new page. Turning it back emits the signal again,
    // which must not count as another change of page.
    switching_ = true;
    tabs_->setCurrentIndex(shown_);
    switching_ = false;
    return;
  }
  shown_ = index;
  if (DVLPropPage* page = Page(index)) page->OnSetActive();
}

void CDVLPropSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowPageHelp();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDVLPropSheet::ShowPageHelp() {
  if (DVLPropPage* page = ActivePage()) page->ShowHelp();
}

// --- Exchanges ------------------------------------------------------------------------------------

bool CDVLPropSheet::UpdateFields(bool save) {
  if (updating_) return true;
  updating_ = true;
  DVLPropPage* page = ActivePage();
  DataExchange exchange(page, save);
  // The page's DoDataExchange would run the change callback itself; calling ExchangeFields
  // directly leaves that to the next line, so it runs once per save.
  bool ok = !page || page->ExchangeFields(&exchange);
  int changed = save && ok && HasCallback() ? onChange_(fieldBlock_) : 0;
  updating_ = false;
  // With updating_ down the reload passes the guard, and as it does not save it cannot reach the
  // callback again.
  if (changed) UpdateFields(false);
  return ok;
}

int32_t CDVLPropSheet::OnFieldsChanged() {
  if (HasCallback()) UpdateFields(true);
  return 1;
}

bool CDVLPropSheet::LeavesOn(int32_t id) const { return id == kIdCancel || id == kIdSheetHelp || id == kIdHelp; }

/*
** A pick in the sketch: the pages come down around the engine's function
** on the field block and go up again, so a pick that changes the object
** shown changes the pages.
*/
void CDVLPropSheet::OnSketchMouse(QEvent* event, QWidget* widget) {
  void* followUp = nullptr;
  if (RouteSketchMouse(event, widget, &followUp) != SketchMouse::kPicked) return;
  // A pick may bring no function; the pages then stay up and the view is merely refreshed.
  if (auto function = reinterpret_cast<FieldChangeCallback>(followUp)) {
    SuspendPages(true);
    function(fieldBlock_);
    SuspendPages(false);
  }
  RefreshView(1);
}

// --- The run --------------------------------------------------------------------------------------

void CDVLPropSheet::EnsureInitialised() {
  if (initialised_) return;
  // Raised before OnInitDialog because OnCurrentChanged ignores calls while it is down, and the
  // first page would not be loaded.
  initialised_ = true;
  OnInitDialog();
}

bool CDVLPropSheet::OnInitDialog() {
  SetPickingActivation(false);
  if (pick_) {
    RegisterPickingDialog(this);
    SetPickingActivation(true);
  }
  updating_ = false;
  // An initial page outside the tabs falls back to the first: with three pages, both 3 and -1 give
  // 0.
  int first = initialPage_ >= 0 && initialPage_ < PageCount() ? initialPage_ : 0;
  // The tab widget emits nothing when the wanted page is already current, so the tab is set
  // silently and OnCurrentChanged called by hand. With shown_ at -1 it loads the page without
  // saving another first.
  switching_ = true;
  tabs_->setCurrentIndex(first);
  switching_ = false;
  shown_ = -1;
  OnCurrentChanged(first);
  adjustSize();
  // The size fitted after the first page was loaded is also the smallest the user can make the
  // sheet.
  setMinimumSize(size());
  QPoint at;
  if (!RememberPosition(false, &at)) {
    at = DefaultDialogPosition(this);
    RememberPosition(true, &at);
  }
  PlaceDialogOnDesktop(this, at.x(), at.y());
  return true;
}

int CDVLPropSheet::DoModal() {
  // Checked ahead of initialisation, so a sheet that cannot be shown loads no page and registers
  // nothing.
  if (!DialogOwner() || !DialogOwner()->isVisible()) return kEndCancel;
  EnsureInitialised();
  positionSaved_ = false;
  return RunDialogLoop(this, this, pick_);
}

void CDVLPropSheet::accept() {
  // The page's OnKillActive saves it and, through DoDataExchange, runs the sheet's callback. A
  // refusal returns before done(), so the loop goes on; a sheet without pages ends with OK at
  // once.
  if (DVLPropPage* page = ActivePage(); page && !page->OnKillActive()) return;
  done(kEndOk);
}

void CDVLPropSheet::reject() {
  // Pages read this flag through LeavingDialog, so it has to be up before closing makes their
  // controls react.
  leaving_ = true;
  done(kEndCancel);
}

RememberedPosition& CDVLPropSheet::PositionPair() { return g_sheetPosition; }

bool CDVLPropSheet::RememberPosition(bool save, QPoint* point) {
  return RememberDialogPosition(save, point, &PositionPair());
}

void CDVLPropSheet::SavePositionOnDestroy() {
  QPoint at = frameGeometry().topLeft();
  RememberPosition(true, &at);
  // Keeps the hide that follows from storing the position a second time; the next showing lowers
  // it again.
  positionSaved_ = true;
}

void CDVLPropSheet::showEvent(QShowEvent* event) {
  EnsureInitialised();
  positionSaved_ = false;
  // A spontaneous show is the window system bringing the sheet back, and it stays where the user
  // left it.
  if (!event->spontaneous()) PlaceDialogOnDesktop(this, x(), y());
  QDialog::showEvent(event);
}

void CDVLPropSheet::hideEvent(QHideEvent* event) {
  if (!event->spontaneous() && !positionSaved_) SavePositionOnDestroy();
  // Picking activation is not tied to a sheet by its argument, so a sheet that is not the
  // registered one leaves it as it is.
  if (RegisteredPickingDialog() == this) SetPickingActivation(false);
  QDialog::hideEvent(event);
}
