// The pieces the command dialogs are built of, each carrying its control id
// (platform/control_ids_qt.h): labels, radio buttons in their groups,
// number fields, formatted-text displays, and the row of Help, Cancel and
// OK. Sizes are in the dialog units of the templates (dialogs/dialog_units.h).
#pragma once

#include <QString>
#include <cstdint>

class CDVLDialog;
class CExpressionDisplay;
class QBoxLayout;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class SmartEdit;

inline QString Utf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

/* A label (a static of the template) with its id. */
QLabel* MakeLabel(QWidget* parent, int32_t id, const QString& text);

/* A radio button with its id, in the group under the same id. */
QRadioButton* MakeRadio(QWidget* parent, int32_t id, const QString& text, QButtonGroup* group);

/* Checks the button of the group with the id (none when the group has no such button). */
void CheckRadio(QButtonGroup* group, int32_t id);

/* A number field with its id, widthUnits dialog units wide; allowed as SmartEdit's (null: numbers). */
SmartEdit* MakeNumberField(QWidget* parent, int32_t id, int widthUnits, const char* allowed = nullptr);

/* A display of formatted text with its id, of the size in dialog units. */
CExpressionDisplay* MakeDisplay(QWidget* parent, int32_t id, int widthUnits, int heightUnits);

/*
** The dialog's bottom row: Help (57670) at the left, then Cancel (2) and OK
** (1, the default button) at the right; okText null leaves OK out. Help is
** "帮助(&H)", Cancel the given text. Answers the row.
*/
QHBoxLayout* AddButtonRow(CDVLDialog* dialog, QBoxLayout* layout, const char* okText, const char* cancelText);

/* The template's margin (7 dialog units) around the layout. */
void SetDialogMargins(QWidget* dialog, QBoxLayout* layout);
