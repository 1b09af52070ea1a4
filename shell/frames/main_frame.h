// CMainFrame: the program's main window. It holds the Toolbox, the status
// bar, the text palette, the motion controller bar, the notation bar and
// the script view bar, and the documents' windows in its document area;
// hands every command of the engine's menu model to the engine; gives the
// status texts of commands; routes the keyboard (the menu model's
// shortcuts, the engine's key commands); brings the menus up to date when
// they open; carries out the notation commands on the open text editor;
// and routes its close box to the engine's Quit command, whose exit request
// the application's idle handler turns into closing the frame. Destroying
// the frame closes the documents and shuts the engine down.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/services/colour_values.h"
#include "shell/bars/notation_bar.h"
#include "shell/bars/text_palette_bar.h"
#include "winport/shell_services.h"

class CDVLView;
class CScribbleDoc;
struct SketchDocument;
class QAction;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QToolButton;
struct TextStyle;

// Bar ids of the class library's bars.
inline constexpr int32_t kToolboxBarId = 0xE800;
inline constexpr int32_t kStatusBarId = 0xE801;
inline constexpr int32_t kTextPaletteBarId = 0xE804;
inline constexpr int32_t kNotationBarId = 0xE805;

// Commands the frame handles itself.
enum FrameCommand : int32_t {
  kCmdArrowTool = 32782,
  kCmdPointTool = 32774,
  kCmdCompassTool = 32775,
  kCmdStraightedgeTool = 32783,
  kCmdTextTool = 32779,
  kCmdCustomTool = 32781,
  kCmdTextColour = 32792,
  kCmdSymbol = 32819,
  kCmdSymbolicNotation = 33910,
  kCmdNew = 57600,
  kCmdOpen = 57601,
  kCmdClose = 57602,
  kCmdSave = 57603,
  kCmdSaveAs = 57604,
  kCmdPrintSetup = 57606,
  kCmdPrint = 57607,
  kCmdPrintPreview = 57609,
  kCmdAbout = 57664,
  kCmdExit = 57665,
  kCmdHelpTopics = 57667,
  kCmdContextHelp = 57669,
  kCmdHelp = 57670,
  kCmdDefaultHelp = 57671,
  kCmdWindowArrange = 57649,
  kCmdWindowCascade = 57650,
  kCmdWindowTile = 57651,
  kCmdNextWindow = 57653,  // the Window menu's next window (Ctrl+F6)
  kCmdPreviousWindow = 57654,
  kCmdStopAllMotion = 32847,  // Ctrl+\, the active document's command
  kFirstHelpMenuId = 45056,
  kLastHelpMenuId = 45119,
  kFirstCustomToolId = 1280,
  kLastCustomToolId = 1379,
  kFirstMotionCommand = 1189,
  kLastMotionCommand = 1197,
  kFirstSymbolItem = 2000,
  kLastSymbolItem = 2299,
};

// The command position of the engine's Quit command, which the close box runs.
inline constexpr int32_t kQuitCommandPosition = 15;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  /* Makes the bars, places them and installs the Toolbox layout; false (the frame unusable) on failure. */
  bool OnCreate();

  // --- Documents (their windows in the document area) -----------------------------
  /* The document whose page is active (set by the document's activation), or null. */
  CScribbleDoc* ActiveDocument() const { return activeDocument_; }
  void SetActiveDocument(CScribbleDoc* document) { activeDocument_ = document; }
  /* The view of the active document window (the first window's when none is active), or null. */
  CDVLView* ActiveView() const;
  QMdiArea* DocumentArea() const { return documentArea_; }
  /*
  ** The engine's menus for a document (its own menu blocks, else the
  ** built-in description), rebuilt only when forced or when either shows
  ** a document's own menus; then the help entries and the recent files.
  ** The builder's result.
  */
  int32_t ShowDocumentMenus(SketchDocument* document, bool force);
  /* The menus of the active document, built anew; false when the build failed. */
  bool ShowDocumentMenus();
  /* The menu shown while no document is open: File, Window, Help of the class library. */
  void ShowFrameMenu();
  bool ShowsFrameMenu() const { return showsFrameMenu_; }
  /* The recent files in the File menu, before its Exit or Quit item, as the list stands now. */
  void RefreshRecentFiles();

  // --- Commands ----------------------------------------------------------------------
  /* Routes a command id: the menu model's to the engine, the rest to their handlers. True when handled. */
  bool OnCommand(int32_t id);
  /* The Toolbox button of a root entry shows its tool's picture (-1 keeps it) and is the checked one. */
  void ShowToolboxTool(int32_t button, int32_t image);
  /* The status text of a command id. */
  std::string GetMessageString(int32_t id) const;
  /* Pane 0 of the status bar, once creation has finished. */
  void SetStatusText(const QString& text);
  QString StatusText() const;

  /*
  ** Keyboard and mouse routing before Qt's: the middle button steps the
  ** Toolbox, Ctrl+letter and Alt+punctuation find the menu model's
  ** shortcuts, other keys the engine's key commands (Backspace and Delete
  ** stay with a text control that has the focus). True when eaten.
  */
  bool PreTranslateMessage(QObject* receiver, QEvent* event);

  /* A menu of the bar opens: construction ended, command state flushed, the Text submenu's state and checks. */
  void OnInitMenu(QMenu* menu);
  /* A menu loop ended: the active document's menu-just-left flag. */
  void OnMenuLoopEnd();
  /* The application was activated or deactivated. */
  void OnActivateApp(bool active);
  /* The one-second timer: the screen saver's state. */
  void OnTimer();

  // --- Text commands -------------------------------------------------------------------
  void ShowTextColorPopup();
  void RunNotationCommand(int32_t id);
  /* The symbol popup below the notation bar's Symbol button; the chosen code, or -1. */
  int32_t TrackSymbolPopup();
  void ToggleNotationBar();
  /* Updates the notation commands' enabled and checked states from the open editor. */
  void UpdateNotationCommands();
  /* The colour chooser on the style's colour (or the view's contrast colour); true with the colour on OK. */
  static bool ChooseTextColor(const TextStyle* style, ColorRef* colour);

  // --- Bars ----------------------------------------------------------------------------
  QToolBar* Toolbox() const { return toolbox_; }
  CTextPaletteBar* TextPalette() const { return textPalette_; }
  QToolBar* MotionBar() const { return motionBar_; }
  CNotationBar* NotationBar() const { return notationBar_; }
  QDockWidget* ScriptViewBar() const { return scriptView_; }
  bool IsBarVisible(winport::ShellBar bar) const;
  bool ShowBar(winport::ShellBar bar, bool show);
  /* With no document left the text palette has nothing to act on: hidden, the notation bar's wish kept. */
  void HideTextPaletteWithoutDocument();
  /* Moves the script view to where it first floats. */
  void PlaceScriptView();
  /* The bar's widget; null before it is made. */
  QWidget* BarWidget(winport::ShellBar bar) const;
  bool StatusReady() const { return statusReady_; }
  /* The current Toolbox tool, the arrow family's variant and the straightedge family's (tool numbers). */
  const int32_t* ToolboxTools() const { return toolboxTools_; }
  void SetToolboxTool(int32_t slot, int32_t number);
  /* The picture of a Toolbox button becomes the image of a tool number. */
  void SetToolboxButtonImage(int32_t command, int32_t image);
  /* The check marks and enabled states of the document commands on the bars, from the active document. */
  void UpdateDocumentCommandUI();
  bool TextSizeBoxEnabled() const { return textSizeBoxEnabled_; }

  /* Closes the frame at the exit request (the idle handler's close). */
  void CloseForExit();

 signals:
  /* The close box ran the Quit command. */
  void quitRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  /* The focus given to the frame goes on to its active document's view. */
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void OnMenuAboutToShow();
  void OnMenuAboutToHide();
  void OnMenuHovered(QAction* action);
  void WireMenus();
  void ClearMenuBar();
  void CreateToolbox();
  void CreateBars();
  QToolBar* NewBar(const QString& title, int32_t barId, const int32_t* commands, int count, int side);
  /* The bar's id and its command buttons (0 a separator, a place for another control); hidden. */
  void FillBar(QToolBar* bar, int32_t barId, const int32_t* commands, int count, int side);
  void OnDestroy();
  void WindowCommand(int32_t id);
  void UpdateWindowList(QMenu* menu);
  QAction* ToolboxAction(int32_t command) const;
  /* Sets an action's enabled, checkable and checked states, each only when it differs. */
  static void SetActionState(QAction* action, bool enabled, bool checkable, bool checked);
  /* The action of a notation row (the row after the last: the palette's Symbolic Notation), found by id once. */
  QAction* NotationAction(size_t row, int32_t id);
  /* Counts every later change of a kept action's state, and its end, in actionChanges_. */
  void WatchKeptAction(QAction* action) const;

  // The states an idle update last set on a group of kept actions (two bits
  // a row) and actionChanges_ right after it: while the states asked for are
  // the same and no kept action changed since, the actions still show them.
  struct SetStates {
    bool valid = false;
    uint64_t changes = 0;
    const void* bar = nullptr;
    std::bitset<64> states;
    bool Hold(const void* b, const std::bitset<64>& s, uint64_t now) const {
      return valid && changes == now && bar == b && states == s;
    }
  };

  QMdiArea* documentArea_ = nullptr;
  QToolBar* toolbox_ = nullptr;
  CTextPaletteBar* textPalette_ = nullptr;
  QToolBar* motionBar_ = nullptr;
  CNotationBar* notationBar_ = nullptr;
  std::vector<QPointer<QAction>> notationActions_;  // found by id at the first idle update, kept while they live
  // Each Toolbox button's place on the bar (its action, or the action holding its
  // drop-down button) and that button, found by command once and kept while they live.
  struct ToolboxPlace {
    QPointer<QToolBar> bar;
    QPointer<QAction> action;
    QPointer<QToolButton> dropDown;
  };
  mutable std::vector<ToolboxPlace> toolboxPlaces_;
  mutable uint64_t actionChanges_ = 0;  // changes and ends of the kept actions, counted by their signals
  // The context of those counting connections: it goes with the frame's
  // members, before the frame's children (the actions) are deleted.
  QObject keptActionWatch_;
  SetStates notationSet_;
  SetStates toolboxSet_;
  QDockWidget* scriptView_ = nullptr;
  bool scriptViewPlaced_ = false;  // moved to its first place when first shown
  QTimer* timer_ = nullptr;
  void* toolboxLayout_ = nullptr;
  bool statusReady_ = false;
  bool closingForExit_ = false;
  bool destroyed_ = false;
  bool notationShowRemembered_ = false;  // the Symbolic Notation command's last choice: the bar is wanted
  bool textSizeBoxEnabled_ = true;
  int32_t toolboxTools_[3] = {0, 0, 5};
  CScribbleDoc* activeDocument_ = nullptr;
  bool showsFrameMenu_ = true;
  winport::ShellServices shellServices_{};
};

/* The main frame while one exists, or null. */
CMainFrame* MainFrame();

/*
** Puts the help entries at the top of the bar's Help menu: entry k the
** text of list item 2k (a separator for "-") with command 45056 + k,
** stopping at an empty item, a single blank or after 64 entries. Entries
** put there before are taken out first.
*/
void InsertHelpEntries(QMenuBar* bar, const std::function<std::string(int item)>& listItem);
