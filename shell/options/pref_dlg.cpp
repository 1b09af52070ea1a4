#include "shell/options/pref_dlg.h"

#include <QTabWidget>

#include "interact/preferences/preference_pages.h"
#include "shell/options/pref_pages.h"
#include "winport/resource_strings.h"

namespace {

/* The tab of the block's active page: the pages with data before it (the first tab when it has none). */
int TabOfActivePage(const PreferencePageBlock* block) {
  if (!block || block->activePage < 0 || block->activePage >= kPrefPageCount || !block->pages[block->activePage]) {
    return 0;
  }
  int tab = 0;
  for (int32_t kind = 0; kind < block->activePage; ++kind) tab += block->pages[kind] ? 1 : 0;
  return tab;
}

}  // namespace

CPrefDlg::CPrefDlg(PreferencePageBlock* block, FieldChangeCallback onChange, QWidget* parent)
    : CDVLPropSheet(winport::kStringPreferencesCaption, false, block, true, onChange, parent, TabOfActivePage(block)),
      block_(block) {
  Tabs()->setUsesScrollButtons(false);  // every page's tab in view: the sheet is as wide as they need
  SuspendPages(false);
}

CPrefDlg::~CPrefDlg() { SuspendPages(true); }

void CPrefDlg::SuspendPages(bool suspend) {
  if (!block_) return;
  if (suspend) {
    if (DVLPropPage* shown = ActivePage()) block_->activePage = shown->PageKind();
    while (PageCount() > 0) RemovePage(Page(PageCount() - 1));
    return;
  }
  for (int32_t kind = 0; kind < kPrefPageCount; ++kind) {
    if (DVLPropPage* page = MakePreferencePage(kind, block_->pages[kind], block_)) AddPage(page);
  }
}

QDialog* MakePreferencesDialog(void* data, FieldChangeCallback onChange, int32_t, QWidget* parent) {
  if (!data) return nullptr;
  return new CPrefDlg(static_cast<PreferencePageBlock*>(data), onChange, parent);
}
