/*
 * Runs a modal dialog over a field block. The first DoModal or show initialises it once, loading
 * the controls and placing the window; edits then travel through UpdateFields to the change
 * callback and, when that changes the block, back to the controls. A DataExchange carries the
 * direction of a pass and whether an entry was refused. updating_ stops one field pass from
 * starting inside another, and leaving_ marks work done on the way out or during a pick. Hiding
 * stores the window's position, where the next dialog with the same pair opens.
 */
#include "shell/dialogs/dvl_dialog.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "core/services/ui_views.h"
#include "interact/tools/dialog_pick.h"
#include "kinds/calc/calc_evaluate.h"
#include "platform/control_ids_qt.h"
#include "platform/message_box.h"
#include "platform/message_box_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/dialogs/field_exchange.h"
#include "winport/link_opening.h"
#include "winport/resource_strings.h"
#include "winport/ui_dialogs_qt.h"

namespace {

constexpr int kRealFieldCharacters = 40;

RememberedPosition g_dialogPosition;  // CDVLDialog's own pair

void ShowWindowMessage(QWidget* owner, const char* text) {
  OwnedMessageBoxAnswer(owner, winport::ResourceString(winport::kStringApplicationTitle), text, kButtonsOk);
}

}  // namespace

CDVLDialog::CDVLDialog(int32_t templateId, QWidget* parent)
    : QDialog(parent ? parent : DialogOwner()), templateId_(templateId) {}

CDVLDialog::CDVLDialog(int32_t templateId, void* fieldBlock, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(templateId, nullptr) {
  fieldBlock_ = fieldBlock;
  onChange_ = onChange;
  pick_ = hook_ = pick;
}

CDVLDialog::~CDVLDialog() {
  // Once this destructor ends, QDialog's own hides the window without reaching this class's
  // hideEvent, so the position is stored now.
  if (isVisible()) SavePositionOnDestroy();
  UnregisterPickingDialog(this);
}

// --- Help, picking, settings ------------------------------------------------------------------

void CDVLDialog::ShowHelp() {
  if (int32_t topic = GetHelpTopic()) winport::ShowHelpTopic(topic);
}

// A topic that was never set reads as an invalid QVariant, whose toInt() is 0, the value ShowHelp
// takes for no topic.
int32_t CDVLDialog::GetHelpTopic() const { return property(winport::kHelpTopicProperty).toInt(); }

void CDVLDialog::SetHelpTopic(int32_t topic) { setProperty(winport::kHelpTopicProperty, topic); }

void CDVLDialog::SetPickMode(bool pick) {
  // hook_ stays as the constructor set it, so modality and registration do not change: a dialog
  // can stop and resume picking within one run.
  pick_ = pick;
  if (!pick) ClearDialogPickHover();
}

void CDVLDialog::SetLayoutTable(const LayoutEntry* table, bool grip) {
  layoutTable_.clear();
  // The end row, id 0, is copied too, and ApplyLayoutTable stops on it. A null table leaves the
  // copy empty, which turns the grip off below.
  for (const LayoutEntry* e = table; e; ++e) {
    layoutTable_.push_back(*e);
    if (e->id == 0) break;
  }
  grip_ = grip && !layoutTable_.empty();
  setSizeGripEnabled(grip_);
}

void CDVLDialog::SetResizable(bool resizable) {
  resizable_ = resizable;
  setSizeGripEnabled(resizable || grip_);
}

void CDVLDialog::SetValidationSkipIds(const int32_t* ids) {
  skipIds_.clear();
  for (const int32_t* id = ids; id && *id; ++id) skipIds_.push_back(*id);
}

void CDVLDialog::EnableDlgItem(int32_t id, bool enable) {
  if (QWidget* control = FindControl<QWidget>(this, id)) control->setEnabled(enable);
}

bool CDVLDialog::LeavesOn(int32_t id) const {
  return id == kIdCancel || id == kIdHelp || std::find(skipIds_.begin(), skipIds_.end(), id) != skipIds_.end();
}

QPushButton* CDVLDialog::MakeButton(QWidget* parent, int32_t id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  // Push buttons in a QDialog are auto-default otherwise, and Enter could press one that merely
  // has the focus.
  button->setAutoDefault(false);
  return button;
}

// --- Number fields ------------------------------------------------------------------------------

bool CDVLDialog::ReadRealField(int32_t id, float* out, DataExchange* exchange) {
  QWidget* control = FindControl<QWidget>(this, id);
  // Longer text is cut, not refused: the characters after the fortieth play no part in the value.
  const std::string text = ControlText(control).left(kRealFieldCharacters).toStdString();
  double value = 0;
  if (control && EvaluateTypedNumber(text, &value)) {
    *out = static_cast<float>(value);
    return true;
  }
  // With no exchange a failure is silent: false is answered, *out is untouched and rejected_ keeps
  // its earlier id.
  if (exchange) {
    exchange->PrepareControl(control);
    rejected_ = id;
    ShowWindowMessage(this, winport::ResourceString(winport::kStringValidNumber));
    exchange->Fail();
  }
  return false;
}

bool CDVLDialog::CheckOrFail(bool ok, int32_t messageId, DataExchange* exchange) {
  if (ok) return true;
  ShowWindowMessage(this, winport::ResourceString(messageId));
  if (exchange) exchange->Fail();
  return false;
}

// --- Exchanges ------------------------------------------------------------------------------------

bool CDVLDialog::UpdateData(bool save) {
  DataExchange exchange(this, save);
  DoDataExchange(&exchange);
  return !exchange.Failed();
}

bool CDVLDialog::UpdateFields(bool save) {
  // A field change raised while an exchange or the callback is still running ends here and answers
  // true without moving anything.
  if (updating_) return true;
  updating_ = true;
  bool ok = UpdateData(save);
  // A refused entry is not handed to the engine: it stays the dialog's until it is accepted.
  int changed = save && ok && onChange_ ? onChange_(fieldBlock_) : 0;
  // The flag must be down before the reload, or the nested call would return at the guard and
  // leave old values in the controls. The reload does not save, so it cannot run the callback
  // again and goes one level deep.
  updating_ = false;
  if (changed) UpdateFields(false);
  return ok;
}

int32_t CDVLDialog::OnFieldsChanged() {
  if (onChange_) UpdateFields(true);
  return 1;
}

void CDVLDialog::ApplyPick(FieldChangeCallback function) {
  // The answer is not looked at: the pick's function runs on the block even when an entry was
  // refused, and a nonzero answer from it loads the controls.
  UpdateFields(true);
  if (function && function(fieldBlock_)) UpdateFields(false);
}

/*
** The sketch under a picking dialog: the active view's moves hover over
** what the dialog takes (the pointer says whether something is there), its
** left presses pick, with the leaving flag set so that the fields saved on
** the way do not complain. Anywhere else the hover goes and a press beeps.
*/
void CDVLDialog::OnSketchMouse(QEvent* event, QWidget* widget) {
  if (!pick_) return;
  void* followUp = nullptr;
  if (RouteSketchMouse(event, widget, &followUp) != SketchMouse::kPicked) return;
  leaving_ = true;
  // The function comes back from RouteSketchMouse untyped. Null is allowed, and then ApplyPick
  // does no more than save the fields.
  ApplyPick(reinterpret_cast<FieldChangeCallback>(followUp));
  leaving_ = false;
  RefreshView(1);
}

// --- The run ------------------------------------------------------------------------------------

void CDVLDialog::EnsureInitialised() {
  if (initialised_) return;
  // Raised first, so that a call arriving while OnInitDialog is at work returns at once.
  initialised_ = true;
  OnInitDialog();
}

bool CDVLDialog::OnInitDialog() {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    switch (ControlId(button)) {
      case kIdOk:
        connect(button, &QPushButton::clicked, this, &CDVLDialog::accept);
        break;
      case kIdCancel:
        connect(button, &QPushButton::clicked, this, &CDVLDialog::reject);
        break;
      case kIdHelp:
        connect(button, &QPushButton::clicked, this, [this] { ShowHelp(); });
        break;
      default:
        break;
    }
  }
  updating_ = false;
  if (!caption_.isEmpty()) setWindowTitle(caption_);
  UpdateData(false);
  // Style and font have to be settled before the layout is measured, because the size taken below
  // becomes the minimum and the table's reference.
  ensurePolished();
  if (layout()) {
    // SetFixedSize holds the window at the layout's size hint; a dialog with a grip or marked
    // resizable must not get it.
    if (!resizable_ && !grip_) layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
  }
  adjustSize();
  minimumTrack_ = size();
  if (resizable_ || grip_) setMinimumSize(minimumTrack_);
  // The controls stand in their opening places at exactly this size, so ApplyLayoutTable measures
  // the first resize from it.
  referenceWidth_ = width();
  referenceHeight_ = height();
  // Off first, whether or not this dialog picks, and on again after it has registered.
  SetPickingActivation(false);
  if (hook_) {
    RegisterPickingDialog(this);
    SetPickingActivation(true);
  }
  QPoint at;
  // Nothing is stored for this pair yet, so the default position is worked out and stored at once.
  if (!RememberPosition(false, &at)) {
    at = DefaultDialogPosition(this);
    RememberPosition(true, &at);
  }
  PlaceDialogOnDesktop(this, at.x(), at.y());
  return true;
}

int CDVLDialog::DoModal() {
  // Tested before initialising, so a run that cannot show anything neither registers for picking
  // nor stores a position.
  if (!DialogOwner() || !DialogOwner()->isVisible()) return kEndCancel;
  EnsureInitialised();
  positionSaved_ = false;
  return RunDialogLoop(this, this, hook_);
}

void CDVLDialog::accept() {
  // This is UpdateData and not UpdateFields: OK writes the controls to the block without running
  // the change callback here.
  if (!UpdateData(true)) return;
  done(kEndOk);
}

void CDVLDialog::reject() {
  // The flag goes up before done(), so controls that react to the closing already see it.
  // QDialog's own reject() would end with 0, not kEndCancel, which is 2.
  leaving_ = true;
  done(kEndCancel);
}

// --- Position, size, surface ----------------------------------------------------------------------

RememberedPosition& CDVLDialog::PositionPair() { return g_dialogPosition; }

bool CDVLDialog::RememberPosition(bool save, QPoint* point) {
  return RememberDialogPosition(save, point, &PositionPair());
}

void CDVLDialog::SavePositionOnDestroy() {
  QPoint at = frameGeometry().topLeft();
  RememberPosition(true, &at);
  positionSaved_ = true;
}

/* Shown, the window's frame is known: it is kept on the desktop with it. */
void CDVLDialog::showEvent(QShowEvent* event) {
  EnsureInitialised();
  // The same dialog may be shown again, and the next hide must then store its position anew.
  positionSaved_ = false;
  if (!event->spontaneous()) PlaceDialogOnDesktop(this, x(), y());
  QDialog::showEvent(event);
}

void CDVLDialog::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, for instance on minimising, and is not the
  // end of the dialog.
  if (!event->spontaneous() && !positionSaved_) SavePositionOnDestroy();
  // The switch names no dialog, so one that is not registered must leave it alone.
  if (RegisteredPickingDialog() == this) SetPickingActivation(false);
  QDialog::hideEvent(event);
}

void CDVLDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Before initialisation the reference size is still 0 by 0, and there is nothing to measure a
  // change from.
  if (!layoutTable_.empty() && initialised_) ApplyLayoutTable();
}

/* The table's controls follow the new client size from the size they were last laid out for. */
void CDVLDialog::ApplyLayoutTable() {
  std::vector<LayoutRect> rects(layoutTable_.size());
  std::vector<QWidget*> controls(layoutTable_.size(), nullptr);
  // Row, control and rectangle share an index. A row whose control is not found keeps a null
  // pointer and is passed over when the results are applied.
  for (size_t i = 0; i < layoutTable_.size() && layoutTable_[i].id; ++i) {
    controls[i] = FindControl<QWidget>(this, layoutTable_[i].id);
    if (!controls[i]) continue;
    QRect g = controls[i]->geometry();
    // QRect::right() is one less than left plus width, so the far edges are worked out from the
    // size: a control at 10 that is 50 wide gets right 60, and 60 - 10 gives its width back below.
    rects[i] = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height(), true};
  }
  LayoutResizableDialog(layoutTable_, rects, &referenceWidth_, &referenceHeight_, width(), height());
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i]) {
      const LayoutRect& r = rects[i];
      controls[i]->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
  }
}

/* F1, which no control takes, asks for the dialog's help. */
void CDVLDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDVLDialog::mousePressEvent(QMouseEvent* event) {
  BeepOnButtonDown(event);
  QDialog::mousePressEvent(event);
}
