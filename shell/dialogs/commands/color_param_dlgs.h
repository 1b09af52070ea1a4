// The colour-by-parameter dialogs: one parameter (template 199 "颜色参数",
// dialog kind 10) and three parameters (template 200, kind 11). Both edit
// the same four records: the scheme (colour or grey; red, green and blue or
// hue, saturation and brightness), how values outside the range repeat
// (not, one way, both ways), and the parameter values mapped to the start
// and the end of the colour range. Every click and keystroke saves the
// fields quietly (a half-typed number is no refusal); OK checks them. The
// one-parameter dialog shows, beside each repeat mode, a bar of the colours
// the values from -0.9 to 1.9 get, with black marks at 0 and 1, and the
// range's ends under the marks.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>

#include "shell/dialogs/dvl_dialog.h"

class QButtonGroup;
class QLabel;
class SmartEdit;
struct PlatformFont;

enum ColorParamRecord : int32_t {
  kColorScheme = 0,  // one parameter: 0 colour, 1 grey; three: 0 red-green-blue, 1 hue-saturation-brightness
  kColorRepeat = 1,  // 0 none, 1 one way, 2 both ways
  kColorStart = 2,
  kColorEnd = 3,
  kColorRecordCount = 4,
};

enum ColorParamControlId : int32_t {
  kIdRangeStart = 1154,   // "从(&F):"
  kIdSchemeFirst = 1168,  // colour; red, green and blue
  kIdSchemeSecond = 1169, // grey; hue, saturation and brightness
  kIdRangeEnd = 1170,     // "到(&T):"
  kIdRepeatNone = 1171,
  kIdRepeatOneWay = 1172,
  kIdRepeatBothWays = 1173,
  kIdBarBothWays = 1216,
  kIdBarOneWay = 1217,
  kIdBarNone = 1218,
  kIdBothWaysStart = 1219,  // the labels under the bars: start and end of the range
  kIdBothWaysEnd = 1220,
  kIdOneWayStart = 1221,
  kIdOneWayEnd = 1222,
  kIdHeading = 1223,      // shown unless two objects are selected (four for three parameters)
  kIdHeadingUsing = 1224,
  kIdNoneStart = 1225,
  kIdNoneEnd = 1226,
};

inline constexpr int32_t kColorParamTemplate = 199;
inline constexpr int32_t kColorParamRgbTemplate = 200;

/*
** A bar's picture for a width and height: each column x from 1 to w - 2
** in the colour of the value -0.9 + (x - 1) * 2.8 / (w - 2) over the range
** 0 to 1 with the repeat mode (ValueToColor, grey unless spectrum), the
** columns of 0 and 1 black, and a black frame. A bar of width 2 or less is
** only its frame.
*/
QImage DrawColorBar(int32_t width, int32_t height, uint32_t repeat, bool spectrum);

// What both dialogs share: the radios, the two range fields and their
// exchange, the heading by the selection, saving quietly.
class CColorParamBase : public CDVLDialog {
  Q_OBJECT

 public:
  CColorParamBase(int32_t templateId, FieldRecord* fields, int32_t headingCount);

  void DoDataExchange(DataExchange* exchange) override;
  void RefreshControls() override;

  /* Saves with both number fields quiet: a value that is no number is left for OK to refuse. */
  void SaveQuietly();

 protected:
  FieldRecord* Fields() const { return static_cast<FieldRecord*>(FieldBlock()); }

  QButtonGroup* scheme_;
  QButtonGroup* repeat_;
  SmartEdit* start_;
  SmartEdit* end_;

 private:
  int32_t headingCount_;  // the selection count that shows the second heading
  bool loading_ = false;
};

class CColorParamDlg : public CColorParamBase {
  Q_OBJECT

 public:
  CColorParamDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);
  ~CColorParamDlg() override;

  void RefreshControls() override;

  /* Whether the bars draw the colour spectrum (the colour scheme is checked). */
  bool Spectrum() const;

 protected:
  bool OnInitDialog() override;

 private:
  /* The range's ends copied from the fields into the labels under the bars. */
  void CopyRangeText(bool start);

  PlatformFont* labelFont_ = nullptr;
};

class CColorParamRgbDlg : public CColorParamBase {
  Q_OBJECT

 public:
  CColorParamRgbDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);
};
