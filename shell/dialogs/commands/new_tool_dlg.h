// The New Tool dialog (template 152 "新建工具"): the name of the custom tool
// being made, and whether the Script View shows, which its check box
// changes at once (Cancel does not take it back). A plain dialog rather
// than a CDVLDialog; RunNewToolDialog (winport/ui_dialogs_qt.h) runs it and
// copies the name it shows back to the engine when it closes, OK or not.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "winport/ui_dialogs_qt.h"

class QCheckBox;
class QLineEdit;

enum NewToolControlId : int32_t {
  kIdToolName = 1059,
  kIdToolNameLabel = 1060,
  kIdShowScriptView = 1362,
};

inline constexpr int32_t kNewToolTemplate = 152;
inline constexpr int kToolNameCharacters = 255;  // the edit takes no more

class CNewToolDlg : public QDialog, public winport::NewToolNameSource {
  Q_OBJECT

 public:
  /* Over the proposed name; the check box shows whether the Script View is visible now. */
  explicit CNewToolDlg(const QString& name, QWidget* parent = nullptr);

  /* The name the edit holds. */
  QString ToolName() const override;

 private:
  QLineEdit* name_;
  QCheckBox* showScript_;
};
