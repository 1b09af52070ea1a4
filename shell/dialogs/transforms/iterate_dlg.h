// The Iterate dialog (template 251 "迭代", dialog kind 13): the table that
// maps each pre-image to its first images, map by map, with the structure
// and display options of the iteration. The engine's iteration model
// (kinds/iteration/iterate_command.h) keeps the table and every option: the
// dialog draws the table through it, hands it clicks, keys and the choices
// of its two menus as numbered commands, and saves the fields after each,
// which lets the engine rebuild its preview. The objects that fill the
// cells are picked in the sketch.
#pragma once

#include <QString>
#include <cstdint>

#include "shell/dialogs/dvl_dialog.h"

class CPopupMenuButton;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
struct Sketch;

enum IterateControlId : int32_t {
  kIdIterateStatus = 1298,
  kIdStructureMenu = 1299,  // "结构(&S)": its command 3299
  kIdDisplayMenu = 1300,    // "显示(&D)": its command 3300
  kIdMappingTable = 1302,
  kIdIterateFrame = 1304,
};

inline constexpr int32_t kIterateTemplate = 251;
// The grid's text: the installed font 1 at 13 points, 10 where a cell does not fit.
inline constexpr int32_t kMappingFont = 1;
inline constexpr int32_t kMappingSize = 13;
inline constexpr int32_t kMappingSmallerSize = 10;
// The menus' choices are commands 1000 on, the model's command numbers 0 on.
inline constexpr int32_t kIterateMenuCommandBase = 1000;

class MappingTable;

class CIterateDlg : public CDVLDialog {
  Q_OBJECT

 public:
  CIterateDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick);

  void DoDataExchange(DataExchange* exchange) override;

  /* The model's command n on the fields, then the fields saved (the engine's callback rebuilds the preview). */
  void SendCommand(int32_t command);

  /*
  ** The dialog grows by what the table control lacks of the laid-out
  ** table's size, never shrinking; whether it grew.
  */
  bool FitToTable(int32_t tableWidth, int32_t tableHeight);

  /* The two menus as built now (the caller owns them): the Structure menu and the Display menu. */
  QMenu* BuildStructureMenu();
  QMenu* BuildDisplayMenu();

  FieldRecord* Fields() const { return static_cast<FieldRecord*>(FieldBlock()); }
  Sketch* Page() const { return page_; }

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  RememberedPosition& PositionPair() override;

 private:
  /* A key of the dialog's own, before any control sees it: the model's command, or -1. */
  int32_t CommandOfKey(const QKeyEvent* event) const;
  /* Runs the popup of the menu at the button's top-left corner and sends the chosen command. */
  void RunMenu(QMenu* menu, QWidget* button);

  Sketch* page_;
  MappingTable* table_;
  QLabel* status_;
  CPopupMenuButton* structure_;
  CPopupMenuButton* display_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
