/*
 * Registers the functions that make the two option dialogs under their kinds, and on removal
 * registers nullptr for the same two kinds in their place.
 */
#include "shell/options/install_options.h"

#include "core/services/field_record.h"
#include "shell/options/doc_options_dlg.h"
#include "shell/options/pref_dlg.h"
#include "winport/ui_dialogs_qt.h"

namespace shell {

void InstallOptionDialogs() {
  winport::RegisterDialogFactory(kDialogPreferences, MakePreferencesDialog);
  winport::RegisterDialogFactory(kDialogDocumentOptions, MakeDocumentOptionsDialog);
}

void RemoveOptionDialogs() {
  winport::RegisterDialogFactory(kDialogPreferences, nullptr);
  winport::RegisterDialogFactory(kDialogDocumentOptions, nullptr);
}

}  // namespace shell
