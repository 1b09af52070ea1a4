// The Translate, Rotate and Dilate dialogs (templates 140, 141 and 142,
// dialog kinds 0, 1 and 2) over the page's transformation record
// (core/model/transform_dialog_record.h). Each parameter is either fixed, a
// number typed into a SmartEdit (which takes expressions too), or marked:
// an object marked in the sketch beforehand or picked while the dialog is
// open, whose description a display shows (TransformMarksText). A radio
// click saves the fields, which hands them to the engine's callback (the
// preview), and derives the controls again; OK saves them for good. The
// three dialogs share one remembered position.
#pragma once

#include <cstdint>

#include "core/model/transform_dialog_record.h"
#include "shell/dialogs/dvl_dialog.h"

class CExpressionDisplay;
class QButtonGroup;
class QLabel;
class SmartEdit;
struct Sketch;

// The control ids of the templates.
enum TransformControlId : int32_t {
  // Translate (140)
  kIdTranslatePolar = 1016,         // form radios: polar, rectangular, marked vector (record 1)
  kIdTranslateRectangular = 1017,
  kIdTranslateMarkedVector = 1018,
  kIdTranslateDistance = 1019,      // distance or horizontal distance (record 6)
  kIdTranslateMarkedDistance = 1023,
  kIdTranslateVectorEnd = 1028,     // the marked vector's head ("到:")
  kIdTranslateVectorStart = 1029,   // its tail ("从:")
  kIdTranslateVertical = 1030,      // vertical distance (record 7)
  kIdTranslateMarkedVertical = 1031,
  kIdTranslateAngle = 1032,         // direction (record 3)
  kIdTranslateMarkedAngle = 1033,
  kIdDistanceFixed = 1041,          // radios of record 4
  kIdDistanceMarked = 1042,
  kIdVerticalFixed = 1043,          // radios of record 5
  kIdVerticalMarked = 1044,
  kIdDistanceUnit = 1045,
  kIdVerticalUnit = 1046,
  kIdAngleUnit = 1047,
  kIdAngleFixed = 1048,             // radios of record 2
  kIdAngleMarked = 1049,
  kIdVerticalLabel = 1050,          // "垂直"
  kIdDirectionLabel = 1051,         // "方向"
  kIdFromLabel = 1053,              // "从:"
  kIdToLabel = 1054,                // "到:"
  kIdHorizontalLabel = 1055,        // "水平"
  kIdDistanceLabel = 1056,          // "距离"
  // Rotate (141)
  kIdRotateFixed = 1030,            // radios of record 8
  kIdRotateMarked = 1031,
  kIdRotateAngle = 1032,            // record 9
  kIdRotateUnit = 1033,
  kIdRotateMarkedAngle = 1034,
  kIdMarkedCentre = 1035,           // Rotate and Dilate
  // Dilate (142)
  kIdDilateFixed = 1036,            // radios of record 10
  kIdDilateMarked = 1037,
  kIdDilateNumerator = 1038,        // record 11
  kIdDilateMarkedRatio = 1039,
  kIdDilateDenominator = 1042,      // record 12
  kIdFractionBar = 1283,
};

inline constexpr int32_t kTranslateTemplate = 140;
inline constexpr int32_t kRotateTemplate = 141;
inline constexpr int32_t kDilateTemplate = 142;

// What the three dialogs share: the page whose record and marks they show,
// the marks' displays, the saving with its result, the shared position.
class CTransformDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CTransformDlg(int32_t templateId, TransformDialogRecord* record, FieldChangeCallback onChange, bool pick);

  /* Whether the last save of the fields refused nothing. */
  bool LastSaveSucceeded() const { return saved_; }

  /* Loading derives the controls from the record (RefreshControls); saving runs SaveFields. */
  void DoDataExchange(DataExchange* exchange) override;

 protected:
  FieldRecord* Items() const;
  Sketch* Page() const { return page_; }
  /* Reads the controls into the record in the dialog's order; a refused entry fails the exchange or answers false. */
  virtual bool SaveFields(DataExchange* exchange) = 0;
  /* The display shows the engine's text of one mark (a TransformMarksText selector); whether the mark is set. */
  bool ShowMark(CExpressionDisplay* display, int32_t selector);
  /* Rotate's and Dilate's first check: a marked centre, else "You must mark a center before clicking OK." */
  bool CentreMarked(DataExchange* exchange);
  /* A radio click: the fields saved (the engine's callback runs) and the controls derived again. */
  void RadioClicked();
  RememberedPosition& PositionPair() override;

 private:
  Sketch* page_;
  bool saved_ = false;
};

class CTranslateDlg : public CTransformDlg {
  Q_OBJECT

 public:
  CTranslateDlg(TransformDialogRecord* record, FieldChangeCallback onChange, bool pick);
  void RefreshControls() override;

 protected:
  bool SaveFields(DataExchange* exchange) override;

 private:
  QButtonGroup* form_;
  QButtonGroup* distanceChoice_;
  QButtonGroup* verticalChoice_;
  QButtonGroup* angleChoice_;
  SmartEdit* distance_;
  SmartEdit* vertical_;
  SmartEdit* angle_;
  QLabel* distanceUnit_;
  QLabel* verticalUnit_;
  QLabel* angleUnit_;
  CExpressionDisplay* markedDistance_;
  CExpressionDisplay* markedVertical_;
  CExpressionDisplay* markedAngle_;
  CExpressionDisplay* vectorEnd_;
  CExpressionDisplay* vectorStart_;
};

class CRotateDlg : public CTransformDlg {
  Q_OBJECT

 public:
  CRotateDlg(TransformDialogRecord* record, FieldChangeCallback onChange, bool pick);
  void RefreshControls() override;

 protected:
  bool SaveFields(DataExchange* exchange) override;

 private:
  QButtonGroup* choice_;
  SmartEdit* angle_;
  QLabel* unit_;
  CExpressionDisplay* markedAngle_;
  CExpressionDisplay* centre_;
};

class CDilateDlg : public CTransformDlg {
  Q_OBJECT

 public:
  CDilateDlg(TransformDialogRecord* record, FieldChangeCallback onChange, bool pick);
  void RefreshControls() override;
  /* OK: the final save, which also refuses a denominator of 0. */
  void accept() override;

 protected:
  bool SaveFields(DataExchange* exchange) override;

 private:
  QButtonGroup* choice_;
  SmartEdit* numerator_;
  SmartEdit* denominator_;
  QWidget* bar_;
  CExpressionDisplay* markedRatio_;
  CExpressionDisplay* centre_;
  bool closing_ = false;
};
