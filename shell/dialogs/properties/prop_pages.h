// The thirteen pages of the Properties sheet, each built in code over its
// template's places (212 x 93 dialog units) and bound to its records by
// PropFieldControlId. PropPage holds what they share: the object, the
// template's size, the controls made at dialog-unit places, and saving the
// page through the sheet so that the engine sees every change.
#pragma once

#include <QRadioButton>
#include <QSize>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/control_ids_qt.h"
#include "shell/dialogs/dvl_prop_page.h"

struct SketchObject;
class CPopupMenuButton;
class CPropDlg;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class SmartEdit;

// A radio button of a group of its own (the controls of a page share one
// parent): a click only checks it, and checking it unchecks the others of
// its group.
class ChoiceButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit ChoiceButton(const QString& text, QWidget* parent);
  void SetGroup(const std::vector<ChoiceButton*>& group) { group_ = group; }

 protected:
  void nextCheckState() override;

 private:
  std::vector<ChoiceButton*> group_;
};

class PropPage : public DVLPropPage {
  Q_OBJECT

 public:
  PropPage(int32_t templateId, const char* title, FieldRecord* fields, SketchObject* object, int32_t kind);

  SketchObject* Object() const { return static_cast<SketchObject*>(Context()); }
  CPropDlg* PropSheet() const;
  QSize sizeHint() const override { return templateSize_; }
  QSize minimumSizeHint() const override { return templateSize_; }

  /* The page saved and the sheet's exchange with the engine run (UpdateFields with save). */
  void SaveAndUpdate();

 protected:
  // Controls at template places (x, y, width, height in dialog units).
  QRect Units(int x, int y, int w, int h) const;
  QLabel* Static(int32_t id, const char* text, int x, int y, int w, int h);
  QGroupBox* Group(int32_t id, const char* text, int x, int y, int w, int h);
  QCheckBox* Check(int32_t id, const char* text, int x, int y, int w, int h);
  QPushButton* Button(int32_t id, const char* text, int x, int y, int w, int h);
  CPopupMenuButton* Popup(int32_t id, const char* text, int x, int y, int w, int h);
  QLineEdit* Edit(int32_t id, int x, int y, int w, int h);
  SmartEdit* Number(int32_t id, int x, int y, int w, int h, const char* allowed = nullptr);
  QComboBox* Combo(int32_t id, int x, int y, int w, int h);
  QListWidget* List(int32_t id, int x, int y, int w, int h);
  // A radio group: buttons with the ids first, first + 1, ...
  struct Choice {
    const char* text;
    int x, y, w, h;
  };
  std::vector<ChoiceButton*> Choices(int32_t first, std::initializer_list<Choice> choices);

  /* The control of the id on this page. */
  template <class T>
  T* Control(int32_t id) const {
    return FindControl<T>(this, id);
  }

  FieldRecord& Field(int32_t item) const { return Fields()[item]; }

 public:
  /* A control placed after a static with a mnemonic becomes that static's buddy, so "&" marks its key. */
  void Placing(QWidget* control);

 private:
  QSize templateSize_;
  QLabel* pendingBuddy_ = nullptr;
};

class PropObjectPage : public PropPage {
  Q_OBJECT

 public:
  PropObjectPage(FieldRecord* fields, SketchObject* object);
  bool ExchangeFields(DataExchange* exchange) override;

 private:
  void OnCommand(int32_t id);
  /* The parents (1015) or children (1016) menu, with the hover highlighting each entry's object. */
  void RelativesMenu(int32_t button, int32_t item);
};

class PropLabelPage : public PropPage {
  Q_OBJECT

 public:
  PropLabelPage(FieldRecord* fields, SketchObject* object);
  void DoDataExchange(DataExchange* exchange) override;

 private:
  void ChooseStyle();
};

class PropLocusPage : public PropPage {
  Q_OBJECT

 public:
  PropLocusPage(FieldRecord* fields, SketchObject* object, bool plot);
  void DoDataExchange(DataExchange* exchange) override;

 private:
  bool plot_;
};

class PropMeasurePage : public PropPage {
  Q_OBJECT

 public:
  PropMeasurePage(FieldRecord* fields, SketchObject* object);
  /* The three name buttons stand for the styles 0, 1 and 3; style 2 shows none checked. */
  bool ExchangeFields(DataExchange* exchange) override;
  void DoDataExchange(DataExchange* exchange) override;
};

class PropAnimationPage : public PropPage {
  Q_OBJECT

 public:
  PropAnimationPage(FieldRecord* fields, SketchObject* object);
  void DoDataExchange(DataExchange* exchange) override;
  bool OnSetActive() override;
  bool OnKillActive() override;

  /* The target list, the pop-up buttons' captions and which controls show (the visibility word). */
  void Refresh();

 private:
  void OnCommand(int32_t id);
  /* A change: the page saved, the entry exchanged once more and the page loaded or its list rebuilt. */
  void Changed();

  QSize grown_;  // what the sheet grew by while the page is in front
  bool refreshing_ = false;
};

class PropHideShowButtonPage : public PropPage {
  Q_OBJECT

 public:
  PropHideShowButtonPage(FieldRecord* fields, SketchObject* object);
  bool OnSetActive() override;

 private:
  void EnableSelect();
};

class PropMoveButtonPage : public PropPage {
  Q_OBJECT

 public:
  PropMoveButtonPage(FieldRecord* fields, SketchObject* object);
  bool OnSetActive() override;

 private:
  void EnableDestinations();
};

class PropButtonPage : public PropPage {
  Q_OBJECT

 public:
  PropButtonPage(FieldRecord* fields, SketchObject* object);
};

class PropLinkButtonPage : public PropPage {
  Q_OBJECT

 public:
  PropLinkButtonPage(FieldRecord* fields, SketchObject* object);
  void DoDataExchange(DataExchange* exchange) override;

 private:
  void OnCommand(int32_t id);
  void PageMenu();
  void ButtonMenu();
  void ApplyRadio();
  QString PageCaption() const;
  QString ButtonCaption() const;

  int32_t page_ = 0;    // the target page chosen: index + 1, 0 none
  int32_t button_ = 0;  // the button chosen: its place among the pressable ones, 0 none
};

class PropPresentButtonPage : public PropPage {
  Q_OBJECT

 public:
  PropPresentButtonPage(FieldRecord* fields, SketchObject* object);
  void DoDataExchange(DataExchange* exchange) override;

 private:
  void ShowGroups();
};

class PropIterationPage : public PropPage {
  Q_OBJECT

 public:
  PropIterationPage(FieldRecord* fields, SketchObject* object);
  void DoDataExchange(DataExchange* exchange) override;

 private:
  void AfterLoad();
};

class PropParameterPage : public PropPage {
  Q_OBJECT

 public:
  PropParameterPage(FieldRecord* fields, SketchObject* object);
  bool OnSetActive() override;

 private:
  void ShowUnitsWord(bool discrete);
};

class PropTablePage : public PropPage {
  Q_OBJECT

 public:
  PropTablePage(FieldRecord* fields, SketchObject* object);
};

/* The page of a page kind over its records (the Locus page takes the plot's template when item 2 is usable). */
PropPage* MakePropertyPage(int32_t kind, FieldRecord* fields, SketchObject* object);

// The help topics of the pages (items of string list 21), by page kind.
inline constexpr int32_t kPropertyPageHelpTopics[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
