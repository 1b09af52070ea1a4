/*
 * Moves an array of field records to and from a page's controls, loading them when the page is
 * activated and saving them when it is left. The sheet is looked up among the parents and supplies
 * the leaving flag, the field block and the callback run after an accepted save.
 */
#include "shell/dialogs/dvl_prop_page.h"

#include "shell/controls/data_exchange.h"
#include "shell/dialogs/dvl_prop_sheet.h"
#include "shell/dialogs/field_exchange.h"
#include "winport/link_opening.h"

namespace {

int32_t g_currentPageKind = 0;

}  // namespace

int32_t CurrentPageKind() { return g_currentPageKind; }

DVLPropPage::DVLPropPage(int32_t templateId, QWidget* parent) : QWidget(parent), templateId_(templateId) {}

DVLPropPage::DVLPropPage(int32_t templateId, FieldRecord* fields, void* context, BindingCallback bind,
                         int32_t pageKind, int32_t fieldCount, QWidget* parent)
    : QWidget(parent),
      templateId_(templateId),
      fields_(fields),
      context_(context),
      bind_(bind),
      pageKind_(pageKind),
      fieldCount_(fieldCount) {}

void DVLPropPage::ShowHelp() {
  if (int32_t topic = GetHelpTopic()) winport::ShowHelpTopic(topic);
}

CDVLPropSheet* DVLPropPage::Sheet() const {
  // QTabWidget keeps its pages in an inner stacked widget, so the sheet is an ancestor and not the
  // direct parent.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* sheet = qobject_cast<CDVLPropSheet*>(w)) return sheet;
  }
  return nullptr;
}

bool DVLPropPage::LeavingDialog() const {
  CDVLPropSheet* sheet = Sheet();
  return sheet && sheet->Leaving();
}

bool DVLPropPage::ExchangeFields(DataExchange* exchange) {
  g_currentPageKind = pageKind_;
  bool ok = true;
  // Without records or a binding the loop does not run, and the exchange counts as accepted.
  for (int32_t i = 0; fields_ && bind_ && i < fieldCount_; ++i) {
    int32_t id = bind_(pageKind_, i);
    if (id != 0 && !ExchangeFieldRecord(this, id, &fields_[i], !exchange->Saving(), true, exchange)) ok = false;
  }
  return ok;
}

void DVLPropPage::DoDataExchange(DataExchange* exchange) {
  if (!ExchangeFields(exchange)) {
    exchange->Fail();
    return;
  }
  CDVLPropSheet* sheet = Sheet();
  if (exchange->Saving() && sheet && sheet->HasCallback() && sheet->ChangeCallback()(sheet->FieldBlock())) {
    // The caller's exchange is a saving one, so reading the changed block back takes a second one;
    // its result does not alter the save's.
    DataExchange reload(this, false);
    ExchangeFields(&reload);
  }
}

bool DVLPropPage::UpdateData(bool save) {
  DataExchange exchange(this, save);
  DoDataExchange(&exchange);
  return !exchange.Failed();
}

bool DVLPropPage::OnSetActive() { return UpdateData(false); }

bool DVLPropPage::OnKillActive() { return UpdateData(true); }
