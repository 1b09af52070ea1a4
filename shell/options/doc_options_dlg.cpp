/*
 * Builds the dialog and keeps its list, name edit and buttons in step with either the document's
 * pages or the tool snapshot, as pagesView_ selects. User actions commit a pending name where
 * needed, call the model, then come back through FillList, which rebuilds the rows from the model,
 * selects one and ends in UpdateControls. currentRow_ is the row that a typed name belongs to, so
 * CommitName has to run before that row, the view or the order of rows changes. updating_ keeps
 * the signals raised by the dialog's own changes from being taken for the user's.
 */
#include "shell/options/doc_options_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/document/sketch_document.h"
#include "core/services/ui_dialogs.h"
#include "core/services/ui_menus.h"
#include "core/services/ui_shell.h"
#include "interact/docoptions/document_options.h"
#include "interact/toolfolder/tool_menus.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/options/doc_opt_list_box.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"

namespace {

// The id that the add button's commandIssued signal must carry to open the menu: control id 1177
// plus an offset of 2000.
constexpr int32_t kAddCommand = kIdAddButton + kPopupButtonCommandOffset;  // 3177
constexpr int kMenuTitleCharacters = 79;
// Items of string list 3 in the add menu.
constexpr int kMenuList = 3;
constexpr int kOtherDocumentsItem = 22;  // "-- 其他打开的文档 --"
constexpr int kAllPagesItem = 23;        // "所有页面"
constexpr int kBlankPageItem = 24;       // "空白页面(&B)"
constexpr int kCopyPageItem = 25;        // "复制页面(&D)"
constexpr int kThisDocumentItem = 26;    // "-- 这篇文档 --"
constexpr int kCopyingItem = 3;          // of list 19: "Copying..."
// Command 0 is left free to mean that nothing was chosen. Copy commands count up from 2, so the
// command less 2 is the index into the entries of RunPageMenu.
constexpr int32_t kBlankPageCommand = 1;
constexpr int32_t kFirstCopyCommand = 2;
constexpr int kBrokenLinkMargin = 12;
constexpr int kArrowRoom = 36;  // the button's margins and its drop arrow

constexpr char kNoToolsText[] =
    "这个文档不包含工具。\n\n 若要添加工具:\n\n-选择一个完整的结构，然后从自定义工具菜单中选择“建立新工具”，或者\n\n"
    "-从另外一个已经包含了工具的文档中复制。";

QString Resource(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

QString ListText(int list, int item) {
  const std::string_view text = ListString(list, item);
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/* The text cut to a number of characters (UTF-8 on a character boundary). */
std::string CutToCharacters(const QString& text, int characters) {
  return text.left(characters).toStdString();
}

/* A greyed item of the menu, its text as it is. */
void AddGreyedText(QMenu* menu, const QString& text) {
  QString shown = text;
  // Qt reads a single ampersand as a mnemonic mark, so each is doubled to show as itself.
  shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  menu->addAction(shown)->setEnabled(false);
}

/* An item with a mnemonic and a command. */
void AddCommand(QMenu* menu, const QString& text, int32_t command) {
  QAction* action = menu->addAction(text);
  action->setData(command);
}

// A copy command of the page menu: one page, or every page of a document.
struct CopyEntry {
  SketchDocument* document;
  int32_t page;  // -1: all its pages
};

std::string PageName(SketchDocument* document, int32_t index) {
  // Starts as an empty string, so a call that writes nothing yields an empty name.
  char name[kOptionsNameBytes] = "";
  GetPageName(document, index, name, sizeof name);
  return name;
}

std::string DocumentTitle(SketchDocument* document) {
  char title[kOptionsNameBytes] = "";
  GetDocumentTitle(document, title, sizeof title);
  return title;
}

}  // namespace

CDocOptionsDlg::CDocOptionsDlg(FieldRecord* view, bool pick)
    : CDVLDialog(kDocOptionsTemplate, view, nullptr, pick), viewRecord_(view) {
  SetCaption(QString::fromUtf8("文档选项"));
  auto* viewGroup = new QGroupBox(QString::fromUtf8("视图(&V)"), this);
  pagesRadio_ = new QRadioButton(QString::fromUtf8("页面"), viewGroup);
  toolsRadio_ = new QRadioButton(QString::fromUtf8("工具"), viewGroup);
  SetControlId(pagesRadio_, kIdPagesView);
  SetControlId(toolsRadio_, kIdToolsView);
  auto* viewLayout = new QHBoxLayout(viewGroup);
  viewLayout->addWidget(pagesRadio_);
  viewLayout->addWidget(toolsRadio_);
  viewLayout->addStretch(1);

  nameLabel_ = new QLabel(this);
  SetControlId(nameLabel_, kIdNameLabel);
  nameEdit_ = new QLineEdit(this);
  SetControlId(nameEdit_, kIdNameEdit);
  nameEdit_->setMaxLength(kOptionsNameCharacters);
  nameLabel_->setBuddy(nameEdit_);
  list_ = new CDocOptListBox(this);
  SetControlId(list_, kIdOptionsList);
  list_->setMinimumSize(220, 160);
  noTools_ = new QLabel(QString::fromUtf8(kNoToolsText), this);
  SetControlId(noTools_, kIdNoToolsText);
  noTools_->setWordWrap(true);
  noTools_->setMinimumWidth(220);
  noTools_->setMinimumHeight(220);  // the list, the name edit and its label, whose place it takes
  noTools_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  addButton_ = new CPopupMenuButton(this);
  SetControlId(addButton_, kIdAddButton);
  removeButton_ = MakeButton(this, kIdRemoveButton, QString());
  showCheck_ = new QCheckBox(this);
  SetControlId(showCheck_, kIdShowCheck);

  brokenLinks_ = new QGroupBox(QString::fromUtf8("损坏的链接"), this);
  SetControlId(brokenLinks_, kIdBrokenLinkGroup);
  auto* brokenText = new QLabel(QString::fromUtf8("这个页面包含了丢失链接的按钮"), brokenLinks_);
  SetControlId(brokenText, kIdBrokenLinkText);
  QPushButton* selectButtons = MakeButton(brokenLinks_, kIdSelectButtons, QString::fromUtf8("选择按钮(&B)"));
  auto* brokenLayout = new QHBoxLayout(brokenLinks_);
  brokenLayout->addWidget(brokenText, 1);
  brokenLayout->addWidget(selectButtons);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addButton_);
  buttons->addWidget(removeButton_);
  buttons->addStretch(1);
  auto* endButtons = new QVBoxLayout;
  endButtons->addWidget(MakeButton(this, kIdOk, Resource(winport::kStringButtonOk)));
  endButtons->addWidget(MakeButton(this, kIdCancel, Resource(winport::kStringButtonCancel)));
  endButtons->addWidget(MakeButton(this, kIdHelp, Resource(winport::kStringButtonHelp)));
  endButtons->addStretch(1);

  auto* left = new QVBoxLayout;
  left->addWidget(viewGroup);
  left->addWidget(nameLabel_);
  left->addWidget(nameEdit_);
  // The list and the no-tools text have the same stretch and share one place in the column;
  // UpdateControls shows one and hides the other.
  left->addWidget(list_, 1);
  left->addWidget(noTools_, 1);
  left->addLayout(buttons);
  left->addWidget(showCheck_);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(endButtons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addSpacing(0);
  layout->addWidget(brokenLinks_);
  layout->setContentsMargins(11, 11, 11, kBrokenLinkMargin);

  // clicked is raised by the user but not by setChecked, so the setChecked calls in OnInitDialog
  // and SwitchView do not lead back into SwitchView.
  connect(pagesRadio_, &QRadioButton::clicked, this, [this] { SwitchView(true); });
  connect(toolsRadio_, &QRadioButton::clicked, this, [this] { SwitchView(false); });
  connect(list_, &QListWidget::currentRowChanged, this, &CDocOptionsDlg::OnSelectionChanged);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (pagesView_) accept();
  });
  connect(list_, &CDocOptListBox::rowMoved, this, &CDocOptionsDlg::OnRowMoved);
  // textEdited ignores setText, so filling the edit from FillList renames nothing. editingFinished
  // comes with Enter or the loss of focus and commits what was typed.
  connect(nameEdit_, &QLineEdit::textEdited, this, &CDocOptionsDlg::OnNameEdited);
  connect(nameEdit_, &QLineEdit::editingFinished, this, &CDocOptionsDlg::CommitName);
  connect(addButton_, &CPopupMenuButton::commandIssued, this, [this](int32_t id) {
    if (id == kAddCommand) RunAddMenu();
  });
  connect(removeButton_, &QPushButton::clicked, this, &CDocOptionsDlg::OnRemove);
  connect(showCheck_, &QCheckBox::clicked, this, &CDocOptionsDlg::OnShowToggled);
  connect(selectButtons, &QPushButton::clicked, this, &CDocOptionsDlg::OnSelectButtons);
}

// Asked of the model at each call and not kept; the result can be null, which RowCount turns into
// zero rows.
SketchDocument* CDocOptionsDlg::Document() const { return DocumentOptionsDocument(); }

int CDocOptionsDlg::RowCount() const {
  if (!pagesView_) return ToolSnapshotCount();
  SketchDocument* document = Document();
  return document ? document->pageCount : 0;
}

QString CDocOptionsDlg::RowText(int row) const {
  // A row out of range gives an empty text, which is how FillList blanks the name edit when it
  // ends up with row -1.
  if (row < 0 || row >= RowCount()) return {};
  if (pagesView_) return QString::fromStdString(PageName(Document(), row));
  char name[kOptionsNameBytes] = "";
  GetToolSnapshotName(row, name, sizeof name);
  return QString::fromUtf8(name);
}

/* The view radio of the record, the view's texts, the list on the current page, the controls. */
bool CDocOptionsDlg::OnInitDialog() {
  // Pages are the default: a missing record, or a value other than the tools view's, selects them.
  pagesView_ = !viewRecord_ || viewRecord_->value.integer != kOptionsToolsView;
  (pagesView_ ? pagesRadio_ : toolsRadio_)->setChecked(true);
  SetViewTexts();
  const int current = pagesView_ ? GetCurrentPageIndex(Document()) : 0;
  FillList(current >= 0 ? current : 0);
  return CDVLDialog::OnInitDialog();
}

void CDocOptionsDlg::SetViewTexts() {
  nameLabel_->setText(Resource(pagesView_ ? winport::kStringPageNameLabel : winport::kStringToolNameLabel));
  addButton_->setText(Resource(pagesView_ ? winport::kStringAddPage : winport::kStringCopyTool));
  removeButton_->setText(Resource(pagesView_ ? winport::kStringRemovePage : winport::kStringRemoveTool));
  showCheck_->setText(Resource(pagesView_ ? winport::kStringShowPageTabs : winport::kStringShowScriptView));
  // Room for the caption and the drop arrow at its right.
  addButton_->setMinimumWidth(addButton_->fontMetrics().horizontalAdvance(addButton_->text()) + kArrowRoom);
}

void CDocOptionsDlg::FillList(int wanted) {
  // The earlier value is put back at the end instead of false, because RunToolMenu calls in with
  // the flag already set.
  const bool wasUpdating = updating_;
  updating_ = true;
  const int count = RowCount();
  // A negative row means keep the selection, and the clamp then fits it to the new count. With an
  // empty list the clamp gives -1, so nothing is selected and no page is visited.
  if (wanted < 0) wanted = currentRow_ >= 0 ? currentRow_ : 0;
  if (wanted > count - 1) wanted = count - 1;
  list_->clear();
  for (int row = 0; row < count; ++row) list_->addItem(RowText(row));
  // setText also clears the edit's modified flag, so typing not yet committed is dropped here.
  // That is why OnRemove, OnRowMoved, SwitchView and RunAddMenu call CommitName first.
  nameEdit_->setText(RowText(wanted));
  // This changes the list's current row, but OnSelectionChanged returns at once while updating_ is
  // set; currentRow_ and the page are therefore set by hand below.
  list_->setCurrentRow(wanted);
  currentRow_ = wanted;
  if (pagesView_ && wanted >= 0) GoToPage(Document(), wanted);
  updating_ = wasUpdating;
  UpdateControls();
}

void CDocOptionsDlg::UpdateControls() {
  SketchDocument* document = Document();
  const int count = RowCount();
  const int pages = document ? document->pageCount : 0;
  // A page can be added at any time, while copying a tool needs at least one custom tool to be
  // available.
  addButton_->setEnabled(pagesView_ || AnyCustomToolsAvailable(true));
  const bool empty = !pagesView_ && count == 0;
  noTools_->setVisible(empty);
  list_->setVisible(!empty);
  nameEdit_->setVisible(!empty);
  nameLabel_->setVisible(!empty);
  // The last page of a document cannot be removed, so pages need a count above 1; the tool list
  // may be emptied down to none.
  removeButton_->setEnabled(count > 0 && (!pagesView_ || (currentRow_ >= 0 && pages > 1)));
  if (pagesView_) {
    showCheck_->setChecked(document && document->showPageTabs);
    showCheck_->setEnabled(pages > 1);
  } else {
    showCheck_->setChecked(IsScriptViewVisible());
    showCheck_->setEnabled(true);
  }
  nameEdit_->setEnabled(currentRow_ >= 0);
  // The false argument only counts the broken buttons; OnSelectButtons makes the same call with
  // true to select them.
  const bool broken = pagesView_ && document && document->currentPage &&
                      CountBrokenLinkButtons(document, document->currentPage, false) > 0;
  brokenLinks_->setVisible(broken);
  brokenLinks_->setEnabled(broken);
}

void CDocOptionsDlg::SwitchView(bool pages) {
  if (pages == pagesView_) return;
  // Must come before pagesView_ changes, or a page's typed name would be given to a tool, or the
  // reverse.
  CommitName();
  // The tools view returns to the row it was left on, whereas the pages view takes its row from
  // the document's current page.
  if (!pagesView_) rememberedToolRow_ = currentRow_;
  pagesView_ = pages;
  (pages ? pagesRadio_ : toolsRadio_)->setChecked(true);
  SetViewTexts();
  int wanted = rememberedToolRow_;
  if (pages) wanted = GetCurrentPageIndex(Document());
  currentRow_ = -1;
  FillList(wanted >= 0 ? wanted : 0);
  update();
}

void CDocOptionsDlg::OnSelectionChanged(int row) {
  if (updating_) return;
  // currentRow_ still holds the old row at this point, and CommitName writes to currentRow_, so
  // the order of these two lines matters.
  if (nameEdit_->isModified()) CommitName();  // the name typed belongs to the row left
  currentRow_ = row;
  if (pagesView_ && row >= 0) GoToPage(Document(), row);
  nameEdit_->setText(RowText(row));
  UpdateControls();
}

/* Every keystroke of a tool's name renames the snapshot's row, so the Script View's title follows. */
void CDocOptionsDlg::OnNameEdited(const QString& text) {
  // Page names are not changed while typing; they wait for CommitName.
  if (pagesView_ || currentRow_ < 0) return;
  RenameToolSnapshotEntry(currentRow_, CutToCharacters(text, kOptionsNameCharacters).c_str());
}

/*
** The name committed to the selected row (the pages view names the page,
** the tools view the snapshot's row) and the row's text replaced in place,
** under the updating flag so that the list is not rebuilt under itself.
*/
void CDocOptionsDlg::CommitName() {
  // The modified flag is set by typing and cleared by setText, so a name that was merely displayed
  // is never written back. The range test covers a row that no longer exists.
  if (updating_ || !nameEdit_->isModified() || currentRow_ < 0 || currentRow_ >= RowCount()) return;
  updating_ = true;
  const std::string text = CutToCharacters(nameEdit_->text(), kOptionsNameCharacters);
  if (pagesView_) {
    SetPageName(Document(), currentRow_, text.c_str());
  } else {
    RenameToolSnapshotEntry(currentRow_, text.c_str());
  }
  nameEdit_->setModified(false);
  // The text is read back from the model, so the row shows the name as it was stored there.
  if (QListWidgetItem* item = list_->item(currentRow_)) item->setText(RowText(currentRow_));
  updating_ = false;
}

void CDocOptionsDlg::OnRemove() {
  if (currentRow_ < 0) return;
  CommitName();
  if (pagesView_) {
    RemovePageFromDocument(Document(), currentRow_);
  } else {
    RemoveToolSnapshotEntry(currentRow_);
  }
  // The same index stays selected, which is now the following row. Removing row 2 of three leaves
  // two rows, and the clamp moves the selection to row 1.
  FillList(-1);
}

void CDocOptionsDlg::OnShowToggled(bool checked) {
  if (pagesView_) {
    if (SketchDocument* document = Document()) {
      document->showPageTabs = checked ? 1 : 0;
      RebuildPageTabs(document);
    }
  } else {
    ShowScriptView(checked ? 1 : 0);
  }
  // Reads the state back, so the check box shows what is in force and not just what was clicked.
  UpdateControls();
}

void CDocOptionsDlg::OnSelectButtons() {
  SketchDocument* document = Document();
  if (!document || !document->currentPage) return;
  CountBrokenLinkButtons(document, document->currentPage, true);
  FillList(-1);
}

void CDocOptionsDlg::OnRowMoved(int from, int to) {
  // The pending name goes to currentRow_, an index in the old order, so it is written before the
  // rows shift.
  CommitName();
  if (pagesView_) {
    MovePage(Document(), from, to);
  } else {
    MoveToolSnapshotEntry(from, to);
  }
  // The list box already reduced the target for a move down, so it is the moved row's final index
  // and the selection follows that row.
  FillList(to);
  update();
}

void CDocOptionsDlg::accept() {
  // A name still being typed is stored before the base class finishes the dialog.
  CommitName();
  CDVLDialog::accept();
}

void CDocOptionsDlg::RunAddMenu() {
  // Committed first so that the page menu, which reads names from the document, lists the new
  // name.
  CommitName();
  if (pagesView_) {
    RunPageMenu();
  } else {
    RunToolMenu();
  }
}

/*
** The pages' add menu: a blank page, or a copy of a page of this document,
** of a page of another open document or of all its pages. The copies are
** made with progress feedback, those from other documents named after
** their source, and the last page is selected.
*/
void CDocOptionsDlg::RunPageMenu() {
  SketchDocument* document = Document();
  if (!document) return;
  QMenu menu(this);
  // A disabled title line that repeats the button's text; it carries no command.
  menu.addAction(addButton_->text().left(kMenuTitleCharacters))->setEnabled(false);
  menu.addSeparator();
  AddCommand(&menu, ListText(kMenuList, kBlankPageItem), kBlankPageCommand);
  QMenu* copies = menu.addMenu(ListText(kMenuList, kCopyPageItem));
  std::vector<CopyEntry> entries;
  auto addPage = [&](QMenu* into, SketchDocument* from, int32_t page, const std::string& text) {
    // The command is taken from the size before the entry is pushed. Three pages of this document
    // get commands 2, 3 and 4, and the next entry gets 5 with index 3.
    winport::AppendMenuTextLiteral(into, 0, text)->setData(kFirstCopyCommand + static_cast<int32_t>(entries.size()));
    entries.push_back({from, page});
  };
  AddGreyedText(copies, ListText(kMenuList, kThisDocumentItem));
  for (int32_t i = 0; i < document->pageCount; ++i) addPage(copies, document, i, PageName(document, i));
  std::vector<SketchDocument*> others;
  // The callback gets its vector through the data pointer, as a lambda with a capture could not be
  // passed as a plain function pointer.
  ForEachDocument(
      [](SketchDocument* d, Sketch*, void* data) { static_cast<std::vector<SketchDocument*>*>(data)->push_back(d); },
      &others);
  bool headed = false;
  for (SketchDocument* other : others) {
    // This document's pages are already listed above, and a document with no pages has nothing to
    // copy. The heading waits for the first document that passes, so it does not appear over an
    // empty section.
    if (other == document || other->pageCount <= 0) continue;
    if (!headed) {
      copies->addSeparator();
      AddGreyedText(copies, ListText(kMenuList, kOtherDocumentsItem));
      headed = true;
    }
    const std::string title = DocumentTitle(other);
    // A document with a single page is one item under its own title; one with more gets a submenu
    // of its pages, closed by an entry with page -1 for all of them.
    if (other->pageCount == 1) {
      addPage(copies, other, 0, title);
      continue;
    }
    QString shown = QString::fromStdString(title);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    QMenu* sub = copies->addMenu(shown);
    for (int32_t i = 0; i < other->pageCount; ++i) addPage(sub, other, i, PageName(other, i));
    sub->addSeparator();
    addPage(sub, other, -1, std::string(ListString(kMenuList, kAllPagesItem)));
  }
  QAction* chosen = RunPopupMenu(&menu, addButton_->mapToGlobal(QPoint(0, 0)));
  // A dismissed menu gives 0, which becomes index -2 below and returns without a change.
  const int32_t command = chosen ? chosen->data().toInt() : 0;
  if (command == kBlankPageCommand) {
    Sketch* page = nullptr;
    if (AddPage(document, &page, kDocumentPages) == kResultOk) RebuildPageTabs(document);
    FillList(document->pageCount - 1);
    return;
  }
  const int32_t index = command - kFirstCopyCommand;
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  const CopyEntry entry = entries[static_cast<size_t>(index)];
  // An entry for page 2 runs from 2 to 2, and an all-pages entry of a four-page document from 0 to
  // 3. Both ends are fixed before the copying starts.
  const int32_t first = entry.page >= 0 ? entry.page : 0;
  const int32_t last = entry.page >= 0 ? entry.page : entry.document->pageCount - 1;
  ProgressRecord* progress = nullptr;
  BeginProgress(kCopyingItem, 0, 0, &progress);
  for (int32_t i = first; i <= last; ++i) {
    Sketch* source = GetDocumentPage(entry.document, i);
    // A page that cannot be found or copied is skipped and the loop goes on, so EndProgress and
    // the rebuild of the tabs are still reached.
    if (!source || IsFatalError(DuplicatePage(document, source, progress))) continue;
    if (entry.document != document) NameCopiedPage(document, entry.document, i);
  }
  EndProgress(progress);
  RebuildPageTabs(document);
  FillList(document->pageCount - 1);
}

/* The tools' add menu: the custom tools of other documents and the Tool Folder; a tool copied in gets a row. */
void CDocOptionsDlg::RunToolMenu() {
  SketchDocument* document = Document();
  CustomToolMenuList* tools = NewCustomToolMenuList(kToolMenuCopy);
  if (!document || !tools) {
    FreeCustomToolMenuList(tools);
    return;
  }
  QMenu menu(this);
  menu.addAction(addButton_->text().left(kMenuTitleCharacters))->setEnabled(false);
  menu.addSeparator();
  // Item ids start at 1, which leaves 0 for a menu closed without a choice.
  int32_t next = 1;
  if (!BuildCustomToolMenu(&menu, &tools, &next)) return;
  QAction* chosen = RunPopupMenu(&menu, addButton_->mapToGlobal(QPoint(0, 0)));
  const int32_t id = chosen ? chosen->data().toInt() : 0;
  // The snapshot gains a row only when the chosen tool was really copied in, which keeps its rows
  // in step with the document's tools.
  if (id > 0 && ChooseCustomToolMenuItem(id, tools, document, false)) AppendToolSnapshotEntry();
  FreeCustomToolMenuList(tools);
  const bool wasUpdating = updating_;
  updating_ = true;
  // Selects the last row, where a copied tool was appended. With no tools the argument is -1, and
  // FillList ends with nothing selected.
  FillList(ToolSnapshotCount() - 1);
  updating_ = wasUpdating;
}

QDialog* MakeDocumentOptionsDialog(void* data, FieldChangeCallback, int32_t flag, QWidget*) {
  // No dialog is made without a view record or a document to work on; the callback and the parent
  // are not used.
  if (!data || !DocumentOptionsDocument()) return nullptr;
  return new CDocOptionsDlg(static_cast<FieldRecord*>(data), flag != 0);
}
