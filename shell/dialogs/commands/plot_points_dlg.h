// The Plot Points dialog (template 185 "绘制点", dialog kind 7) over the
// engine's Plot Points records (kinds/graphs/plot_points.h): the form
// (rectangular or polar) and two coordinates. Plot hands the coordinates to
// the engine's callback, which plots the point (or moves the plotted point
// being edited), and empties the fields for the next point; Done ends the
// command. Plot is usable, and Enter's button, only while both fields hold
// text; otherwise Enter chooses Done.
#pragma once

#include <cstdint>

#include "shell/dialogs/dvl_dialog.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class SmartEdit;

enum PlotPointsControlId : int32_t {
  kIdPlotButton = 10,
  kIdPlotRectangular = 1139,  // "直角坐标(&R) (x, y)"
  kIdPlotPolar = 1140,        // "极坐标(&P) (r, θ)"
  kIdPlotFirst = 1141,
  kIdPlotSecond = 1142,
  kIdPlotClose = 1143,        // the closing bracket, with the angle unit in the polar form
};

inline constexpr int32_t kPlotPointsTemplate = 185;

class CPlotPointsDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CPlotPointsDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);

  void DoDataExchange(DataExchange* exchange) override;

  /* The button Enter chooses: Plot (10) while both fields hold text, else Done (2). */
  int32_t DefaultButtonId() const;

 protected:
  bool OnInitDialog() override;
  RememberedPosition& PositionPair() override;

 private:
  /* Plot usable and the default button only while both fields hold text. */
  void UpdateButtons();
  /* Plot: the fields saved with the plot flag (the engine plots), loaded again, emptied for the next point. */
  void Plot();

  QButtonGroup* form_;
  SmartEdit* first_;
  SmartEdit* second_;
  QLabel* close_;
  QPushButton* plot_;
  QPushButton* done_;
};
