// CDVLDialog: the base of the program's modal dialogs (the message dialog,
// the calculator, the command dialogs, document options). The engine hands
// a dialog its field block (FieldRecords, or the kind's own record), a
// change callback and whether the user may pick in the sketch while it is
// open; the dialog's DoDataExchange moves the values between the block and
// its controls (ExchangeFieldRecord), UpdateFields saves them, calls the
// callback and reloads when the engine changed the block, and OK runs the
// final exchange, staying open on a refused entry with the control focused.
//
// Every dialog remembers where it was left (per class, for the run), opens
// on the desktop, has a help topic (Help and F1), a leaving flag that keeps
// number fields from complaining while the user cancels or asks for help,
// and runs through DoModal, which the modal runner reaches through exec().
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/services/field_record.h"
#include "shell/controls/control_host.h"
#include "shell/dialogs/dialog_input.h"
#include "shell/dialogs/dialog_position.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/layout_table.h"

class DataExchange;
class QPushButton;

class CDVLDialog : public QDialog, public ControlHost, public DialogInputTarget {
  Q_OBJECT

 public:
  /* A dialog over nothing of the engine's, owned by the parent (the main window for null). */
  explicit CDVLDialog(int32_t templateId, QWidget* parent = nullptr);
  /*
  ** A dialog over the engine's field block with its change callback (null
  ** for none); pick lets the user pick in the sketch while it is open.
  */
  CDVLDialog(int32_t templateId, void* fieldBlock, FieldChangeCallback onChange, bool pick);
  ~CDVLDialog() override;

  int32_t TemplateId() const { return templateId_; }
  void* FieldBlock() const { return fieldBlock_; }
  bool HasCallback() const { return onChange_ != nullptr; }

  // --- What subclasses give -------------------------------------------------------------
  /* Re-derives dependent controls from the field block; empty here. */
  virtual void RefreshControls() {}
  /* Opens the help topic, when there is one. */
  virtual void ShowHelp();
  virtual int32_t GetHelpTopic() const;
  /* A pick in the sketch: the fields saved, the function run on the block, the fields reloaded when it changed it. */
  virtual void ApplyPick(FieldChangeCallback function);
  /*
  ** The exchange in one direction, guarded against re-entry (true at once
  ** inside another). After a save that refused nothing the change callback
  ** runs; when it changed the block the controls are loaded again. Answers
  ** the exchange's result.
  */
  virtual bool UpdateFields(bool save);
  /* Remembers the position when the dialog goes. */
  virtual void SavePositionOnDestroy();
  /* The class's remembered position: saving stores it, loading answers whether one is stored. */
  virtual bool RememberPosition(bool save, QPoint* point);
  /* Moves the values between the controls and the block; empty here. */
  virtual void DoDataExchange(DataExchange* exchange) {}

  // --- Settings --------------------------------------------------------------------------
  void SetHelpTopic(int32_t topic);
  /* Picking on or off; off clears the pick hover highlight. */
  void SetPickMode(bool pick);
  bool PickMode() const { return pick_; }
  /* The window title set when the dialog opens (none: the dialog's own). */
  void SetCaption(const QString& caption) { caption_ = caption; }
  /* A resizable layout by table (copied up to its end row); grip shows the size grip. */
  void SetLayoutTable(const LayoutEntry* table, bool grip);
  /* A dialog laid out by Qt that the user may resize, never below its opening size, with the size grip. */
  void SetResizable(bool resizable);
  /* The controls (a zero-ended list, copied) that set the leaving flag when pressed, besides Cancel and Help. */
  void SetValidationSkipIds(const int32_t* ids);
  void EnableDlgItem(int32_t id, bool enable);

  // --- Number fields ---------------------------------------------------------------------
  /*
  ** Reads at most 40 characters of the control and evaluates them; on
  ** failure with an exchange, "You must enter a valid number." and the
  ** exchange fails at the control, whose id is kept as the rejected one.
  */
  bool ReadRealField(int32_t id, float* out, DataExchange* exchange);
  /* True when ok; else the message (a window string) and the exchange fails. */
  bool CheckOrFail(bool ok, int32_t messageId, DataExchange* exchange);
  int32_t RejectedControl() const { return rejected_; }

  // --- The leaving flag ------------------------------------------------------------------
  bool Leaving() const { return leaving_; }
  void SetLeaving(bool leaving) { leaving_ = leaving; }

  /* The exchange of the whole dialog in one direction (DoDataExchange); false when an entry was refused. */
  bool UpdateData(bool save);

  /* The field-change notification of the controls: UpdateFields (save) when there is a callback; answers 1. */
  int32_t OnFieldsChanged() override;

  /* Runs the dialog: RunDialogLoop after the first initialisation. */
  int DoModal();
  int exec() override { return DoModal(); }
  /* OK: the final exchange; a refused entry keeps the dialog open. */
  void accept() override;
  /* Cancel: the leaving flag, then the dialog ends with Cancel. */
  void reject() override;

  // ControlHost.
  bool LeavingDialog() const override { return leaving_; }
  int32_t HostHelpTopic() const override { return GetHelpTopic(); }

  // DialogInputTarget.
  QDialog* InputDialog() override { return this; }
  bool HookFlag() const override { return hook_; }
  void SetLeavingFlag(bool leaving) override { leaving_ = leaving; }
  bool LeavesOn(int32_t id) const override;
  void OnSketchMouse(QEvent* event, QWidget* widget) override;

  /* A push button of the dialog with its id. */
  static QPushButton* MakeButton(QWidget* parent, int32_t id, const QString& text);

 protected:
  /*
  ** The first showing: the standard buttons connected, the caption, the
  ** first exchange into the controls, the opening size (the minimum), the
  ** picking registration, and the remembered or default position kept on
  ** the desktop. Run once.
  */
  virtual bool OnInitDialog();
  /* The class's remembered pair; a class without one shares this base's. */
  virtual RememberedPosition& PositionPair();
  /* A word of the dialog's own, 1 at construction. */
  int32_t& Status() { return status_; }

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void EnsureInitialised();
  void ApplyLayoutTable();

  int32_t templateId_;
  void* fieldBlock_ = nullptr;
  FieldChangeCallback onChange_ = nullptr;
  bool pick_ = false;
  bool hook_ = false;
  QString caption_;
  std::vector<LayoutEntry> layoutTable_;
  bool grip_ = false;
  bool resizable_ = false;
  int32_t referenceWidth_ = 0;
  int32_t referenceHeight_ = 0;
  QSize minimumTrack_{10, 10};
  int32_t status_ = 1;  // free for subclasses
  int32_t rejected_ = 0;
  bool updating_ = false;
  bool leaving_ = false;
  std::vector<int32_t> skipIds_;
  bool initialised_ = false;
  bool positionSaved_ = false;
};
