// CDVLPropSheet: the base of the program's two property sheets (object
// properties, preferences): a tabbed dialog of DVLPropPages over the
// engine's field block with its change callback, with OK, Cancel and Help
// (no Apply) laid out Help, Cancel, OK. Leaving a page or pressing OK saves
// the page shown and keeps it when an entry is refused. A picking sheet
// lets the user pick in the sketch: the pages are taken down around the
// engine's pick and built again (SuspendPages).
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "core/services/field_record.h"
#include "shell/controls/control_host.h"
#include "shell/dialogs/dialog_input.h"
#include "shell/dialogs/dialog_position.h"

class DVLPropPage;
class QPushButton;
class QTabWidget;

class CDVLPropSheet : public QDialog, public ControlHost, public DialogInputTarget {
  Q_OBJECT

 public:
  CDVLPropSheet(const QString& caption, bool pick, void* fieldBlock, bool hasCallback, FieldChangeCallback onChange,
                QWidget* parent = nullptr, int32_t initialPage = 0);
  /* The caption as a window string. */
  CDVLPropSheet(int32_t captionId, bool pick, void* fieldBlock, bool hasCallback, FieldChangeCallback onChange,
                QWidget* parent = nullptr, int32_t initialPage = 0);
  ~CDVLPropSheet() override;

  void* FieldBlock() const { return fieldBlock_; }
  bool HasCallback() const { return hasCallback_ && onChange_; }
  FieldChangeCallback ChangeCallback() const { return onChange_; }

  // --- Pages ---------------------------------------------------------------------------------
  void AddPage(DVLPropPage* page);
  void AddPageWithHelp(DVLPropPage* page, int32_t helpTopic);
  /* Takes the page out and deletes it. */
  void RemovePage(DVLPropPage* page);
  int PageCount() const;
  DVLPropPage* Page(int index) const;
  int ActiveIndex() const;
  DVLPropPage* ActivePage() const { return Page(ActiveIndex()); }
  /* Brings the page to the front after the page shown was left; false when that page kept the front. */
  bool SetActivePage(int index);
  QTabWidget* Tabs() const { return tabs_; }

  // --- What subclasses give ------------------------------------------------------------------
  virtual void SavePositionOnDestroy();
  /* Takes the pages down (true) or builds them again (false); empty here. */
  virtual void SuspendPages(bool suspend) {}
  /* The page shown exchanged, guarded; after a save that refused nothing the callback, and a reload when it changed the block. */
  virtual bool UpdateFields(bool save);
  virtual bool RememberPosition(bool save, QPoint* point);

  bool Leaving() const { return leaving_; }

  int DoModal();
  int exec() override { return DoModal(); }
  /* OK: the page shown is saved; a refused entry keeps the sheet open. */
  void accept() override;
  void reject() override;

  // ControlHost.
  bool LeavingDialog() const override { return leaving_; }
  int32_t OnFieldsChanged() override;

  // DialogInputTarget.
  QDialog* InputDialog() override { return this; }
  bool HookFlag() const override { return pick_; }
  void SetLeavingFlag(bool leaving) override { leaving_ = leaving; }
  bool LeavesOn(int32_t id) const override;
  void OnSketchMouse(QEvent* event, QWidget* widget) override;

 protected:
  virtual bool OnInitDialog();
  virtual RememberedPosition& PositionPair();
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnCurrentChanged(int index);
  void ShowPageHelp();
  void EnsureInitialised();

  bool pick_;
  void* fieldBlock_;
  bool hasCallback_;
  FieldChangeCallback onChange_;
  int32_t initialPage_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_ = nullptr;
  int shown_ = -1;          // the page whose controls are loaded
  bool switching_ = false;  // a refused page is being brought back
  bool updating_ = false;
  bool leaving_ = false;
  bool initialised_ = false;
  bool positionSaved_ = false;
};
