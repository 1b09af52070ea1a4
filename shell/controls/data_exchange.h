// DataExchange: one exchange between a dialog's controls and the values they
// stand for, in one direction (loading the controls, or saving and checking
// what the user typed). A control that refuses an entry points the exchange
// at itself and fails it; the dialog then stays open with that control
// focused. Failing is a flag rather than an exception, so every exchange
// function returns and the caller reads the outcome.
#pragma once

class QWidget;

class DataExchange {
 public:
  /* An exchange for the dialog (or page) whose controls take part; save reads them. */
  DataExchange(QWidget* dialog, bool save) : dialog_(dialog), save_(save) {}

  QWidget* Dialog() const { return dialog_; }
  bool Saving() const { return save_; }

  /* The control that the next refusal concerns. */
  void PrepareControl(QWidget* control) { prepared_ = control; }
  QWidget* PreparedControl() const { return prepared_; }

  /*
  ** Fails the exchange. The first failure's prepared control gets the
  ** keyboard focus, and an edit has its whole text selected.
  */
  void Fail();
  bool Failed() const { return failed_ != nullptr || failedWithout_; }
  QWidget* FailedControl() const { return failed_; }

 private:
  QWidget* dialog_;
  bool save_;
  QWidget* prepared_ = nullptr;
  QWidget* failed_ = nullptr;
  bool failedWithout_ = false;  // failed with no control prepared
};
