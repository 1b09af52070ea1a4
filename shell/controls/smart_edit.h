// SmartEdit: the edit field for numbers and typed expressions ("2*3",
// "p/2"). Characters outside its allowed set are dropped one by one as they
// are typed or pasted, with one beep; every change tells the dialog
// (ControlHost::OnFieldsChanged) and emits fieldChanged. SetValue shows a
// value as the number formatter writes it (a fraction of pi where it is
// one); GetValue evaluates what the user typed and, when it is no number,
// says so ("Value Needed") unless asked quietly or the user is leaving the
// dialog. Enter after an expression shows its value first; leaving the
// field checks it.
#pragma once

#include <QLineEdit>
#include <QString>

class DataExchange;
class QFont;

class SmartEdit : public QLineEdit {
  Q_OBJECT

 public:
  // allowed null: the decimal separator and "01234567890.+-*/^()p". With
  // escapeLeaves, Escape hands the keyboard focus to the main window.
  explicit SmartEdit(QWidget* parent = nullptr, const char* allowed = nullptr, bool escapeLeaves = false);

  /*
  ** Takes the place of an edit control built beforehand: its id, geometry,
  ** place in its layout and text, and the font (the control's own for null).
  ** The control is deleted. False (nothing changed) without a control.
  */
  bool AttachEdit(QLineEdit* control, const QFont* font = nullptr);

  /* GetValue in single precision. */
  virtual bool GetFloat(float* out, DataExchange* exchange);

  /*
  ** The value: the last one set while the text is unchanged, else the typed
  ** text evaluated (with the front page current when none is). False when
  ** it is no number; then, with an exchange and unless this is quiet (no
  ** exchange, a notification under way, the user leaving the dialog), the
  ** message "Value Needed" / "Please enter a valid expression." with Help,
  ** an empty text gets the last value back, and the exchange fails here.
  */
  virtual bool GetValue(double* out, DataExchange* exchange);

  /* Shows the value (three decimals or a fraction of pi; an integer-only field cuts at the separator). */
  virtual void SetValue(double value);

  /* Clicks and arrow keys select the whole text. */
  void SetSelectAllOnClick(bool on) { selectAllOnClick_ = on; }

  const QString& AllowedCharacters() const { return allowed_; }
  double LastValue() const { return value_; }
  bool Edited() const { return edited_; }

  /* The edit whose invalid-entry message is showing, or null. */
  static SmartEdit* MessageOwner();

 signals:
  /* The text changed (after filtering). */
  void fieldChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void OnTextEdited(const QString& text);
  /* The check when the focus has left: an invalid entry shows its message at once. */
  void ValidateOnLeaving();
  void PostSelectAll();
  bool IntegerOnly() const;

  QString allowed_;
  double value_ = 0;
  bool edited_ = false;
  bool notifying_ = false;
  bool selectAllOnClick_ = false;
  bool escapeLeaves_ = false;
};
