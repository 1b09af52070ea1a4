// The parameter dialog (template 244 "参数", dialog kind 9): a new
// parameter's value, name and unit, or an existing one's value and name.
// The engine's block holds four records: the value (real), the name (text),
// the unit (a radio group of none, angle and distance, whose enabled flag
// says whether a unit may be chosen at all) and the window title (text).
// Without a choice of unit the unit group is hidden and the dialog shorter,
// the value field focused with its text selected.
#pragma once

#include <cstdint>

#include "shell/dialogs/dvl_dialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class SmartEdit;

enum ParameterRecord : int32_t {
  kParameterValue = 0,
  kParameterName = 1,
  kParameterUnit = 2,   // 0 none, 1 angle, 2 distance
  kParameterTitle = 3,
  kParameterRecordCount = 4,
};

enum ParameterControlId : int32_t {
  kIdParameterValue = 1252,
  kIdParameterName = 1255,
  kIdUnitNone = 1266,
  kIdUnitAngle = 1267,
  kIdUnitDistance = 1268,
  kIdUnitGroup = 1305,
  kIdUnitDisplay = 1306,
};

inline constexpr int32_t kParameterTemplate = 244;

class CNewParameterDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CNewParameterDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);

  void DoDataExchange(DataExchange* exchange) override;

 protected:
  bool OnInitDialog() override;
  RememberedPosition& PositionPair() override;

 private:
  /* The unit display shows the text of the radio chosen (nothing for none). */
  void ShowUnit(int32_t radioId);

  SmartEdit* value_;
  QLabel* unit_;
  QGroupBox* group_;
  QButtonGroup* units_;
};
