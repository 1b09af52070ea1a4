// The three dialogs of the Table commands (kinds/tables/table_commands.h):
// Plot Table Data (template 273 "绘制表格数据图像", dialog kind 16), the
// two columns to plot and their coordinate form; Add Table Data (269
// "添加表中数据", kind 14), one entry now or entries as the values change,
// how many and how often; Remove Table Data (270 "删除表中数据", kind 15),
// the last entry or all of them. None has a change callback.
#pragma once

#include <cstdint>

#include "shell/dialogs/dvl_dialog.h"

class CExpressionDisplay;
class CPopupMenuButton;
class CMarkupMenu;
class QButtonGroup;
class SmartEdit;

enum TableDataControlId : int32_t {
  kIdTableChoiceFirst = 1266,   // Add Table Data: one entry now; Plot Table Data: rectangular
  kIdTableChoiceSecond = 1267,  // entries as the data changes; polar
  kIdTableCount = 1252,         // entries to add, digits only
  kIdTableSeconds = 1253,       // seconds between entries
  kIdRemoveLast = 1366,
  kIdRemoveAll = 1367,
  kIdPairSample = 1368,
  kIdColumnX = 1369,            // the x (or r) column's pop-up: its command 3369
  kIdColumnY = 1370,            // the y (or theta) column's: 3370
};

inline constexpr int32_t kPlotTableTemplate = 273;
inline constexpr int32_t kAddTableTemplate = 269;
inline constexpr int32_t kRemoveTableTemplate = 270;

class CPlotTableDataDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CPlotTableDataDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);

  void DoDataExchange(DataExchange* exchange) override;

  /*
  ** The column menu of a pop-up button (1369 for record 0, 1370 for record
  ** 1): its caption greyed, then each column choice of the table the engine
  ** names, greyed when it cannot be plotted, the record's checked. The
  ** caller owns the menu, the menu the trees of its items (freed with it).
  */
  CMarkupMenu* BuildColumnMenu(int32_t buttonId);

  /* A choice of the column menu: a column other than the record's becomes its value and the sample is rebuilt. */
  void ChooseColumn(int32_t buttonId, int32_t choice);

  /* How often the pair's sample was built (the sample follows only a changed choice). */
  int32_t SampleBuilds() const { return sampleBuilds_; }

 protected:
  RememberedPosition& PositionPair() override;

 private:
  void ShowSample();
  /* The buttons' captions for the form: "x" and "y", or "r" and "theta". */
  void ShowCaptions(bool polar);

  QButtonGroup* form_;
  CPopupMenuButton* x_;
  CPopupMenuButton* y_;
  CExpressionDisplay* sample_;
  int32_t sampleBuilds_ = 0;
};

class CAddTableDataDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CAddTableDataDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);

  void DoDataExchange(DataExchange* exchange) override;

  /* A radio of the choice: checked, then the fields saved (which enables or greys the count and interval). */
  virtual void RadioChoice(int32_t id);

 protected:
  RememberedPosition& PositionPair() override;

 private:
  QButtonGroup* choice_;
  SmartEdit* count_;
  SmartEdit* seconds_;
};

class CRemoveTableDataDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CRemoveTableDataDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);

  void DoDataExchange(DataExchange* exchange) override;

  /* A radio of the choice: checked, then the fields saved. */
  virtual void RadioChoice(int32_t id);

 protected:
  RememberedPosition& PositionPair() override;

 private:
  QButtonGroup* choice_;
};
