// CPrefDlg: the Preferences sheet ("参数选项") over the preferences model's
// page block (interact/preferences/preference_pages.h). The block names the
// pages shown (units, colours, text always; export, sampling and system in
// the advanced forms) and the page to open on; the sheet builds a page for
// each present array and, when it goes, writes the page shown last back
// into the block, so the next opening shows it again.
#pragma once

#include "core/services/field_record.h"
#include "shell/dialogs/dvl_prop_sheet.h"

struct PreferencePageBlock;

class CPrefDlg : public CDVLPropSheet {
  Q_OBJECT

 public:
  CPrefDlg(PreferencePageBlock* block, FieldChangeCallback onChange, QWidget* parent = nullptr);
  ~CPrefDlg() override;

  /* True: the page shown goes into the block and the pages are deleted; false: the pages are built. */
  void SuspendPages(bool suspend) override;

 private:
  PreferencePageBlock* block_;
};

/* The window side's dialog of kind 5 over the model's block. */
QDialog* MakePreferencesDialog(void* data, FieldChangeCallback onChange, int32_t flag, QWidget* parent);
