#include "shell/documents/file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "shell/documents/document_type.h"
#include "shell/documents/program_message_box.h"
#include "shell/documents/scribble_doc.h"
#include "winport/resource_strings.h"

namespace {

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

/*
** A type's text as Qt's filter list reads it: the patterns inside the
** parentheses separated by blanks rather than ";".
*/
QString FilterText(const DocumentFileType& type) {
  QString text = type.textId ? Res(type.textId) : DocumentTypeString(DocStringField::kFilterName);
  int open = text.lastIndexOf(QLatin1Char('('));
  if (open >= 0) text = text.left(open) + text.mid(open).replace(QLatin1Char(';'), QLatin1Char(' '));
  return text;
}

/* A pattern's extension (the pattern without its leading "*"); empty for one with a "*" after its first character. */
QString ExtensionOf(const QString& pattern) {
  if (pattern.indexOf(QLatin1Char('*'), 1) >= 0) return QString();
  return pattern.mid(1);
}

QString FirstPattern(const DocumentFileType& type) {
  return QString::fromLatin1(type.patterns).section(QLatin1Char(';'), 0, 0);
}

}  // namespace

int32_t SaveTypeOfName(const QString& name) {
  QString suffix = QFileInfo(name).suffix().toLower();
  if (suffix.isEmpty()) return -1;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSaveFileTypes)); ++i) {
    if (QLatin1String("*.") + suffix == QLatin1String(kSaveFileTypes[i].patterns)) return i;
  }
  return -1;
}

/*
** The open dialog (several files may be chosen) or the save dialog,
** starting on the handheld type for a handheld document; the save
** dialog's name decides the saving document's save kind by its own
** extension before the type chosen.
*/
bool PromptFileName(QStringList* names, int32_t titleId, uint32_t flags, bool open, CScribbleDoc* saving,
                    QWidget* parent) {
  CDvlFileDialog dialog(open, Res(titleId), flags | kFileHideReadOnly | (open ? 0u : uint32_t{kFileOverwritePrompt}),
                        parent);
  if (!open && saving && saving->handheld) dialog.SelectType(1);
  if (!names->isEmpty()) {
    QFileInfo start(names->first());
    if (!start.path().isEmpty() && start.path() != QLatin1String(".")) dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
  if (dialog.DoModal() != QDialog::Accepted || dialog.ChosenFiles().isEmpty()) return false;
  *names = dialog.ChosenFiles();
  if (!open && saving) {
    int32_t type = SaveTypeOfName(names->first());
    if (type < 0) type = dialog.SelectedType();
    saving->saveKind = kSaveFileTypes[static_cast<size_t>(type)].saveKind;
    if (saving->saveKind == kSaveNative) saving->handheld = false;
  }
  return true;
}

CDvlFileDialog::CDvlFileDialog(bool open, const QString& title, uint32_t flags, QWidget* parent)
    : QFileDialog(parent, title), open_(open), flags_(flags) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setOption(QFileDialog::DontConfirmOverwrite, true);  // asked in OnSaveNameOK, through the modal runner
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
  QStringList filters;
  for (const DocumentFileType& type : Types()) filters << FilterText(type);
  setNameFilters(filters);
  connect(this, &QFileDialog::filterSelected, this, &CDvlFileDialog::OnTypeChange);
  SelectType(0);
}

std::span<const DocumentFileType> CDvlFileDialog::Types() const {
  return open_ ? std::span<const DocumentFileType>(kOpenFileTypes) : std::span<const DocumentFileType>(kSaveFileTypes);
}

void CDvlFileDialog::SelectType(int32_t index) {
  std::span<const DocumentFileType> types = Types();
  if (index < 0 || index >= static_cast<int32_t>(types.size())) return;
  selectNameFilter(FilterText(types[static_cast<size_t>(index)]));
  if (!open_) setDefaultSuffix(ExtensionOf(FirstPattern(types[static_cast<size_t>(index)])).mid(1));
}

int32_t CDvlFileDialog::SelectedType() const {
  std::span<const DocumentFileType> types = Types();
  QString chosen = selectedNameFilter();
  for (size_t i = 0; i < types.size(); ++i) {
    if (FilterText(types[i]) == chosen) return static_cast<int32_t>(i);
  }
  return 0;
}

QLineEdit* CDvlFileDialog::NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

/* The save dialog's typed name as a full path, as the dialog resolves it, with the type's extension added. */
QString CDvlFileDialog::TypedPath() const {
  QLineEdit* field = NameField();
  if (!field || field->text().trimmed().isEmpty()) return QString();
  QStringList files = selectedFiles();
  return files.size() == 1 ? files.first() : QString();
}

int CDvlFileDialog::DoModal() {
  if (open_ && (flags_ & kFileMustExist)) {
    flags_ &= ~kFileMustExist;
    mustExistRequested_ = true;
  }
  return RunModal(this);
}

/*
** The open dialog ends itself with the files its check chose (in the
** order typed); a folder and the save dialog go on to the dialog's own
** handling.
*/
void CDvlFileDialog::accept() {
  chosen_.clear();
  if (open_ ? !OnFileNameOK() : !OnSaveNameOK()) return;
  if (!chosen_.isEmpty()) {
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

QStringList CDvlFileDialog::ChosenFiles() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }

/* The names typed, several when quoted ("a" "b"), each as a full path in the dialog's folder. */
QStringList CDvlFileDialog::TypedNames() const {
  QLineEdit* field = NameField();
  QString text = field ? field->text().trimmed() : QString();
  QStringList names;
  if (!text.contains(QLatin1Char('"'))) {
    if (!text.isEmpty()) names << text;
  } else {
    QStringList tokens = text.split(QLatin1Char('"'));
    for (int i = 1; i < tokens.size(); i += 2) {
      if (!tokens[i].isEmpty()) names << tokens[i];
    }
  }
  // A name the dialog found in another folder than its own is selected there with its full path.
  QStringList selected = selectedFiles();
  QDir folder(directory().absolutePath());
  for (QString& name : names) {
    auto found = std::find_if(selected.begin(), selected.end(),
                              [&name](const QString& s) { return QFileInfo(s).fileName() == name; });
    name = QFileInfo(name).isAbsolute() || found == selected.end() ? folder.absoluteFilePath(name) : *found;
  }
  return names;
}

bool CDvlFileDialog::OnFileNameOK() {
  QStringList names = TypedNames();
  if (names.isEmpty() || (names.size() == 1 && QFileInfo(names.first()).isDir())) return true;
  if (names.size() > 1) {
    for (const QString& name : names) {
      if (QFileInfo(name).isFile()) continue;
      ProgramMessageBox(Res(winport::kStringFileMustExist).arg(QFileInfo(name).fileName()), kButtonsOk);
      return false;
    }
    chosen_ = names;
    return true;
  }
  QString path = names.first();
  if (QFileInfo::exists(path)) {
    chosen_ = names;
    return true;
  }
  if (!QFileInfo(path).suffix().isEmpty()) return false;
  const DocumentFileType& type = Types()[static_cast<size_t>(SelectedType())];
  for (const QString& pattern : QString::fromLatin1(type.patterns).split(QLatin1Char(';'))) {
    QString extension = ExtensionOf(pattern);
    if (extension.isEmpty() || !QFileInfo::exists(path + extension)) continue;
    chosen_ = {path + extension};
    return true;
  }
  if (!mustExistRequested_) {
    chosen_ = names;
    return true;
  }
  ProgramMessageBox(Res(winport::kStringFileMustExist).arg(QFileInfo(path).fileName()), kButtonsOk);
  return false;
}

bool CDvlFileDialog::OnSaveNameOK() {
  QString path = TypedPath();
  if (path.isEmpty()) return true;
  QFileInfo info(path);
  if (info.isDir()) return true;
  if ((flags_ & kFilePathMustExist) && !info.absoluteDir().exists()) {
    ProgramMessageBox(Res(winport::kStringPathMustExist).arg(info.absolutePath()), kButtonsOk);
    return false;
  }
  if (!info.exists()) return true;
  if ((flags_ & kFileNoReadOnlyReturn) && !info.isWritable()) {
    ProgramMessageBox(Res(winport::kStringFileReadOnly).arg(info.fileName()), kButtonsOk);
    return false;
  }
  if (!(flags_ & kFileOverwritePrompt)) return true;
  return ProgramMessageBox(Res(winport::kStringConfirmReplace).arg(info.fileName()), kButtonsYesNo) == kAnswerYes;
}

/* The typed name, without its extension, followed by the new type's extension. */
void CDvlFileDialog::OnTypeChange(const QString& filter) {
  if (open_) return;
  std::span<const DocumentFileType> types = Types();
  for (const DocumentFileType& type : types) {
    if (FilterText(type) != filter) continue;
    QString extension = ExtensionOf(FirstPattern(type));
    if (extension.isEmpty()) return;
    setDefaultSuffix(extension.mid(1));
    QLineEdit* field = NameField();
    if (!field || field->text().trimmed().isEmpty() || field->text().contains(QLatin1Char('"'))) return;
    QString typed = field->text().trimmed();
    QFileInfo info(typed);
    QString title = info.completeBaseName();
    if (title.isEmpty()) return;
    QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    field->setText(folder + title + extension);
    return;
  }
}
