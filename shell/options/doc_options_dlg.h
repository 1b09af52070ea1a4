// CDocOptionsDlg: Document Options ("文档选项") over the document options
// model (interact/docoptions/document_options.h). Two views of one list:
// the document's pages, edited on the document at once (the window follows
// the selection), and the document's custom tools, edited on the model's
// snapshot. Rows are renamed in the name edit, reordered by dragging, added
// from the add button's menu (a blank page, copies of pages of any open
// document, tools of other documents and the Tool Folder) and removed; the
// check box shows the page tabs or the Script View; the broken-link box
// selects the link buttons of the front page whose targets are gone. What
// OK and Cancel mean for the document the model decides afterwards.
#pragma once

#include <QString>
#include <cstdint>

#include "shell/dialogs/dvl_dialog.h"

class CDocOptListBox;
class CPopupMenuButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct SketchDocument;

// The controls of template 201.
enum DocOptionsControl : int32_t {
  kIdPagesView = 1273,
  kIdToolsView = 1272,
  kIdNameLabel = 1274,
  kIdNameEdit = 1154,
  kIdOptionsList = 1181,
  kIdAddButton = 1177,
  kIdRemoveButton = 1178,
  kIdShowCheck = 1159,
  kIdNoToolsText = 1278,
  kIdBrokenLinkGroup = 1202,
  kIdBrokenLinkText = 1201,
  kIdSelectButtons = 1200,
};
inline constexpr int32_t kDocOptionsTemplate = 201;

class CDocOptionsDlg : public CDVLDialog {
  Q_OBJECT

 public:
  /* Over the one field record that chooses the first view (0 pages, 1 tools). */
  CDocOptionsDlg(FieldRecord* view, bool pick);

  bool PagesView() const { return pagesView_; }
  int CurrentRow() const { return currentRow_; }
  CDocOptListBox* List() const { return list_; }

  /* Rebuilds the list selecting a row (-1: the present selection, 0 when none); the pages view goes to that page. */
  void FillList(int wanted);
  /* The enabled, shown and checked states of the controls for the view and the selection. */
  void UpdateControls();
  /* Shows the pages (true) or the tools. */
  void SwitchView(bool pages);
  /* The name typed into the edit given to the selected row, when it changed. */
  void CommitName();
  /* The add button's menu and its choice. */
  void RunAddMenu();

  void accept() override;

 protected:
  bool OnInitDialog() override;

 private:
  SketchDocument* Document() const;
  int RowCount() const;
  QString RowText(int row) const;
  void SetViewTexts();
  void OnSelectionChanged(int row);
  void OnNameEdited(const QString& text);
  void OnRemove();
  void OnShowToggled(bool checked);
  void OnSelectButtons();
  void OnRowMoved(int from, int to);
  void RunPageMenu();
  void RunToolMenu();

  FieldRecord* viewRecord_;
  bool pagesView_ = true;
  int rememberedToolRow_ = 0;
  int currentRow_ = -1;
  bool updating_ = false;  // a name is being committed, or the list rebuilt
  QRadioButton* pagesRadio_ = nullptr;
  QRadioButton* toolsRadio_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  CDocOptListBox* list_ = nullptr;
  CPopupMenuButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QCheckBox* showCheck_ = nullptr;
  QLabel* noTools_ = nullptr;
  QGroupBox* brokenLinks_ = nullptr;
};

/* The window side's dialog of kind 12 over the model's view record. */
QDialog* MakeDocumentOptionsDialog(void* data, FieldChangeCallback onChange, int32_t flag, QWidget* parent);
