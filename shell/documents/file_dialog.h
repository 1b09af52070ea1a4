// CDvlFileDialog: the open and save dialog with the program's file types.
// In the open dialog a name typed without an extension opens the ".dvl" or
// ".dv4" file of that name when one exists, and the must-exist check is the
// dialog's own (a missing name keeps the dialog open); in the save dialog
// choosing another type gives the typed name that type's extension, and
// overwriting or read-only files are asked about through the modal runner.
// PromptFileName runs it for the document commands.
#pragma once

#include <QFileDialog>
#include <QString>
#include <cstdint>
#include <span>

class CScribbleDoc;
class QLineEdit;

// Options of the dialog, as the callers pass them.
enum FileDialogFlag : uint32_t {
  kFileOverwritePrompt = 0x2,
  kFileHideReadOnly = 0x4,
  kFileAllowMultiSelect = 0x200,
  kFilePathMustExist = 0x800,
  kFileMustExist = 0x1000,
  kFileNoReadOnlyReturn = 0x8000,
};

// One file type: its text, its patterns (separated by ";") and the save kind it writes.
struct DocumentFileType {
  int32_t textId;        // a resource string; 0: the template's filter name
  const char* patterns;
  int32_t saveKind;      // -1 in the open dialog
};

// text id  patterns          save kind
inline constexpr DocumentFileType kOpenFileTypes[] = {
    {1361, "*.dvl;*.dv4", -1},
    {1362, "*.*", -1},
};
inline constexpr DocumentFileType kSaveFileTypes[] = {
    {0, "*.dvl", 0},
    {1363, "*.dv4", 1},
    {1364, "*.htm", 2},
    {1388, "*.emf", 3},
    {1389, "*.wmf", 4},
};

/* The type of a name by its own extension (the file name's last suffix, any case); -1 when none matches. */
int32_t SaveTypeOfName(const QString& name);

/*
** Runs the open or save dialog titled with the string id over parent,
** starting on the first of names. The save dialog starts on the handheld
** type for a handheld saving document and sets its save kind from the
** chosen name's own extension, else from the type chosen (the native type
** clears the handheld flag). The names chosen; false for Cancel.
*/
bool PromptFileName(QStringList* names, int32_t titleId, uint32_t flags, bool open, CScribbleDoc* saving,
                    QWidget* parent);

class CDvlFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  CDvlFileDialog(bool open, const QString& title, uint32_t flags, QWidget* parent);

  /* Runs the dialog through the modal runner, the must-exist option taken over by the dialog's own check. */
  int DoModal();
  /* Starts on the type at index (0-based). */
  void SelectType(int32_t index);
  /* The index of the type chosen now. */
  int32_t SelectedType() const;
  /* The name field. */
  QLineEdit* NameField() const;
  /* The files chosen: those the open dialog's check took, in the order typed, else the dialog's own. */
  QStringList ChosenFiles() const;

  /*
  ** The open dialog's check of the typed names: an existing file is
  ** taken; a missing one with an extension keeps the dialog open; one
  ** without is completed by the patterns of the current type (".dvl",
  ** ".dv4") to the first file that exists; otherwise the must-exist
  ** message (so too for any of several names that is missing). True when
  ** the dialog may close.
  */
  bool OnFileNameOK();
  /* The save dialog's check: the folder must exist; a read-only file is refused, another asked about. */
  bool OnSaveNameOK();
  /* Another type was picked: the typed name takes the type's extension. */
  void OnTypeChange(const QString& filter);

  /* OK: the dialog's own checks first; the dialog stays open when they refuse the name. */
  void accept() override;

 private:
  std::span<const DocumentFileType> Types() const;
  QString TypedPath() const;
  QStringList TypedNames() const;

  bool open_;
  uint32_t flags_;
  bool mustExistRequested_ = false;
  QStringList chosen_;
};
