#include "shell/dialogs/install_dialogs.h"

#include <QString>

#include "core/services/field_record.h"
#include "shell/dialogs/calc_dialog.h"
#include "shell/dialogs/commands/color_param_dlgs.h"
#include "shell/dialogs/transforms/iterate_dlg.h"
#include "shell/dialogs/message_dlg.h"
#include "shell/dialogs/commands/new_tool_dlg.h"
#include "shell/dialogs/commands/parameter_dlg.h"
#include "shell/dialogs/commands/plot_points_dlg.h"
#include "shell/dialogs/progress_dlg.h"
#include "shell/dialogs/commands/table_data_dlgs.h"
#include "shell/dialogs/properties/prop_dlg.h"
#include "shell/dialogs/text_style_dlg.h"
#include "shell/dialogs/transforms/transform_dlgs.h"
#include "winport/progress_dialog_qt.h"
#include "winport/ui_dialogs_qt.h"

namespace shell {

namespace {

QDialog* MakeMessageDialog(const char* caption, const char* text, int32_t buttons, int32_t helpTopic, QWidget* owner) {
  return new CMessageDlg(owner, QString::fromUtf8(caption ? caption : ""), QString::fromUtf8(text ? text : ""),
                         buttons, helpTopic);
}

QDialog* MakeProgressDialog(const char* message, int32_t range, bool cancelAllowed, int32_t* goOn, QWidget* parent) {
  return new CProgressDlg(QString::fromUtf8(message ? message : ""), range, cancelAllowed, goOn, parent);
}

// The command dialogs, each over the engine's block of its kind; flag 1 lets the user pick in the sketch.
template <class Dialog, class Block>
QDialog* Make(void* data, FieldChangeCallback onChange, int32_t flag, QWidget*) {
  return new Dialog(static_cast<Block*>(data), onChange, flag != 0);
}

QDialog* MakeNewToolDialog(const char* name, QWidget* parent) {
  return new CNewToolDlg(QString::fromUtf8(name ? name : ""), parent);
}

// clang-format off
//   dialog kind                 factory
constexpr struct { int32_t kind; winport::DialogFactory factory; } kCommandDialogs[] = {
    {kDialogTranslate,          Make<CTranslateDlg, TransformDialogRecord>},
    {kDialogRotate,             Make<CRotateDlg, TransformDialogRecord>},
    {kDialogDilate,             Make<CDilateDlg, TransformDialogRecord>},
    {kDialogPlotPoints,         Make<CPlotPointsDlg, FieldRecord>},
    {kDialogParameter,          Make<CNewParameterDlg, FieldRecord>},
    {kDialogColourOneValue,     Make<CColorParamDlg, FieldRecord>},
    {kDialogColourThreeValues,  Make<CColorParamRgbDlg, FieldRecord>},
    {kDialogIterate,            Make<CIterateDlg, FieldRecord>},
    {kDialogAddTableData,       Make<CAddTableDataDlg, FieldRecord>},
    {kDialogRemoveTableData,    Make<CRemoveTableDataDlg, FieldRecord>},
    {kDialogPlotTableData,      Make<CPlotTableDataDlg, FieldRecord>},
};
// clang-format on

}  // namespace

void InstallShellDialogs() {
  winport::RegisterMessageDialogFactory(MakeMessageDialog);
  winport::RegisterProgressDialogFactory(MakeProgressDialog);
  winport::RegisterCalculatorFactory(MakeCalculatorDialog);
  winport::RegisterDialogFactory(kDialogTextStyle, MakeTextStyleDialog);
  InstallPropertiesSheet();
  for (const auto& row : kCommandDialogs) winport::RegisterDialogFactory(row.kind, row.factory);
  winport::RegisterNewToolFactory(MakeNewToolDialog);
}

void RemoveShellDialogs() {
  winport::RegisterMessageDialogFactory(nullptr);
  winport::RegisterProgressDialogFactory(nullptr);
  winport::RegisterCalculatorFactory(nullptr);
  winport::RegisterDialogFactory(kDialogTextStyle, nullptr);
  InstallPropertiesSheet(false);
  for (const auto& row : kCommandDialogs) winport::RegisterDialogFactory(row.kind, nullptr);
  winport::RegisterNewToolFactory(nullptr);
}

}  // namespace shell
