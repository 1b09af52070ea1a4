#include "shell/frames/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <iterator>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/base/string_lists.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/engine_startup.h"
#include "core/commands/menu_description.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/bars/notation_bar.h"
#include "shell/bars/text_palette_bar.h"
#include "shell/dialogs/install_dialogs.h"
#include "shell/options/install_options.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/application_host.h"
#include "shell/frames/bar_images.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/bars/dvl_preview.h"
#include "shell/bars/motion_control_bar.h"
#include "shell/bars/script_view_bar.h"
#include "shell/bars/splash_wnd.h"
#include "shell/frames/document_services.h"
#include "shell/frames/toolbox_button.h"
#include "winport/clipboard/clipboard_formats.h"
#include "winport/progress/progress_feedback.h"
#include "shell/views/dvl_view.h"
#include "winport/color_model.h"
#include "winport/display_setup.h"
#include "winport/engine_entries.h"
#include "winport/link_opening.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"

namespace {

CMainFrame* g_frame = nullptr;

constexpr int kStatusList = 4;
constexpr int32_t kHelpTopicsTopic = 1;  // Help > Help Topics: the help's contents
constexpr int kHelpStatusList = 23;
constexpr int kHelpEntryList = 22;
constexpr int kHelpEntryCount = 64;
constexpr char kHelpEntryItem[] = "helpEntry";
constexpr int32_t kToolboxStateGroup = 9;
constexpr int32_t kScreenSaverPollMs = 1000;
constexpr int32_t kLayoutEmpty = 300;
constexpr int32_t kLayoutOtherVersion = 35;
constexpr int kCustomToolButtonWidth = 36;

// The Toolbox: position, command, drop-down, image.
struct ToolboxButton {
  int32_t command;
  bool dropDown;
  int image;
};
// command               drop-down  image
constexpr ToolboxButton kToolboxButtons[] = {
    {kCmdArrowTool, true, kImageArrow},
    {kCmdPointTool, false, kImagePoint},
    {kCmdCompassTool, false, kImageCompass},
    {kCmdStraightedgeTool, true, kImageStraightedge},
    {kCmdTextTool, false, kImageText},
    {kCmdCustomTool, true, kImageCustom},
};
static_assert(std::size(kToolboxButtons) == 6, "the Toolbox has six buttons");

// The other bars' commands; 0 is a place for another control (a separator here).
constexpr int32_t kTextPaletteCommands[] = {0, 0, 0, 0, 32882, 32884, 32883, 0, 0, 0, kCmdSymbolicNotation};
constexpr int32_t kNotationCommands[] = {32800, 32801, 32802, 32803, 0,     32804, 32805, 32806, 32807, 0,
                                         32808, 32809, 32810, 32811, 0,     32812, 32813, 32814, kCmdSymbol};

// The glyphs drawn on the buttons of the text palette and notation bars.
struct Glyph {
  int32_t command;
  const char* glyph;
};
constexpr Glyph kGlyphs[] = {
    {32882, "B"},      {32884, "I"},     {32883, "U"},     {kCmdSymbolicNotation, "√x"},
    {32800, "AB̅"},     {32801, "→"},     {32802, "↔"},     {32803, "⌒"},
    {32804, "a/b"},    {32805, "√"},     {32806, "x²"},    {32807, "x₁"},
    {32808, "( )"},    {32809, "[ ]"},   {32810, "{ }"},   {32811, "| |"},
    {32812, "∠"},      {32813, "π"},     {32814, "°"},     {kCmdSymbol, "Ω"},
};

QString GlyphOf(int32_t command) {
  for (const Glyph& g : kGlyphs) {
    if (g.command == command) return QString::fromUtf8(g.glyph);
  }
  return QString::number(command);
}

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

QAction* CommandAction(const QIcon& icon, const QString& text, int32_t id, QObject* parent) {
  auto* action = new QAction(icon, text, parent);
  action->setData(id);
  SetControlId(action, id);
  return action;
}

// The shell's services for the window side's table.
/*
** The print preview of the view over the frame, run as a dialog; with the
** application it sets the preview-open flag while it is open. Print in the
** preview starts the view's print command once the preview is closed.
*/
bool RunPrintPreview(CDVLView* view) {
  shell::ApplicationHost* app = shell::Application();
  bool print = false;
  {
    CDvlPreview preview(view, [app](int32_t open) { return app ? app->SetPreviewOpen(open) : 0; }, g_frame);
    RunModal(&preview);
    print = preview.PrintRequested();
  }
  if (print) view->OnFilePrint();
  return true;
}

bool BarVisible(winport::ShellBar bar) { return g_frame && g_frame->IsBarVisible(bar); }
bool ShowBarEntry(winport::ShellBar bar, bool show) { return g_frame && g_frame->ShowBar(bar, show); }
void* BarWidgetEntry(winport::ShellBar bar) { return g_frame ? g_frame->BarWidget(bar) : nullptr; }
void BarTitleEntry(winport::ShellBar bar, const char* text) {
  if (!g_frame) return;
  if (QWidget* widget = g_frame->BarWidget(bar)) widget->setWindowTitle(QString::fromUtf8(text));
}
void* MainWindowEntry() { return static_cast<QWidget*>(g_frame); }
void StatusTextEntry(const char* text) {
  if (g_frame) g_frame->SetStatusText(QString::fromUtf8(text));
}
bool MenusReadyEntry() {
  shell::ApplicationHost* app = shell::Application();
  return app ? app->MenusBuilt() : g_frame != nullptr;
}
bool FrameCommandEntry(int32_t id) { return g_frame && g_frame->OnCommand(id); }
void ShowToolboxToolEntry(int32_t button, int32_t image) {
  if (g_frame) g_frame->ShowToolboxTool(button, image);
}

}  // namespace

CMainFrame* MainFrame() { return g_frame; }

/*
** The frame is the main frame from now on, the owner of the dialogs; the
** documents reach their views and frames through the document host.
*/
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("DVL4MainWin"));
  setWindowTitle(Res(winport::kStringApplicationTitle));
  resize(900, 650);
  SetRandomSeed(GetTickCount());
  setAcceptDrops(true);
  g_frame = this;
  SetDialogOwner(this);
  shell::InstallShellDialogs();
  shell::InstallOptionDialogs();
  InstallViewDocumentHost();
  shell::InstallFrameDocumentHost();
}

CMainFrame::~CMainFrame() {
  OnDestroy();
  if (g_frame == this) g_frame = nullptr;
}

// --- Creation ----------------------------------------------------------------------------------

/*
** The Toolbox, the status bar, the hidden bars, their places, the timer,
** the clipboard, the Toolbox layout; the status bar is ready last. An
** unusable default layout (300 or 35) shows its alert and ends the program.
*/
bool CMainFrame::OnCreate() {
  documentArea_ = new QMdiArea(this);
  documentArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  documentArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(documentArea_);
  connect(documentArea_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
    if (auto* frame = qobject_cast<CChildFrame*>(window)) frame->OnMDIActivate();
  });
  for (int32_t id : {kCmdNextWindow, kCmdPreviousWindow}) {
    auto* cycle = new QAction(this);
    cycle->setShortcut(id == kCmdNextWindow ? QKeySequence(Qt::CTRL | Qt::Key_F6)
                                            : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    connect(cycle, &QAction::triggered, this, [this, id] { OnCommand(id); });
    addAction(cycle);
  }
  auto* stop = new QAction(this);
  stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backslash));
  connect(stop, &QAction::triggered, this, [this] { OnCommand(kCmdStopAllMotion); });
  addAction(stop);
  CreateToolbox();
  statusBar()->setObjectName(ControlName(kStatusBarId));
  statusBar()->addWidget(new QLabel(statusBar()), 1);
  CreateBars();

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
  timer_->start(kScreenSaverPollMs);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [] { winport::UpdatePasteAvailability(); });
  winport::UpdatePasteAvailability();  // what the clipboard held before the frame joined it
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });

  shellServices_ = {};
  shellServices_.isBarVisible = BarVisible;
  shellServices_.showBar = ShowBarEntry;
  shellServices_.setStatusText = StatusTextEntry;
  shellServices_.setTextSizeBoxState = [](int32_t enabled) {
    if (!g_frame) return;
    g_frame->textSizeBoxEnabled_ = enabled != 0;
    if (g_frame->textPalette_) g_frame->textPalette_->UpdateFromSelection(enabled != 0);
  };
  shellServices_.menusReady = MenusReadyEntry;
  shellServices_.runFrameCommand = FrameCommandEntry;
  shellServices_.showToolboxTool = ShowToolboxToolEntry;
  shellServices_.barWidget = BarWidgetEntry;
  shellServices_.setBarTitle = BarTitleEntry;
  shellServices_.mainWindow = MainWindowEntry;
  shellServices_.updateMotionBarItem = [](int32_t index) {
    if (g_frame && g_frame->MotionBar()) static_cast<CMotionControlBar*>(g_frame->MotionBar())->UpdateItem(index);
  };
  shell::FillDocumentServices(&shellServices_);
  winport::InstallShellServices(&shellServices_);
  winport::SetMenuCommandHandler([](int32_t id) {
    if (g_frame) g_frame->OnCommand(id);
  });

  toolboxLayout_ = entries::NewDefaultToolboxLayout();
  void* previous = nullptr;
  int32_t installed = entries::InstallToolboxLayout(toolboxLayout_, &previous);
  if (installed == kLayoutEmpty || installed == kLayoutOtherVersion) {
    ShowEngineAlert(installed);
    if (shell::Application()) QTimer::singleShot(0, qApp, &QApplication::quit);  // the program ends
  }
  toolboxTools_[0] = toolboxTools_[1] = 0;
  toolboxTools_[2] = 5;
  ShowFrameMenu();
  statusReady_ = true;
  CDVLView::SetPreviewRunner(RunPrintPreview);
  CSplashWnd::ShowSplashScreen(this, false);
  return true;
}

void CMainFrame::CreateToolbox() {
  toolbox_ = new QToolBar(QStringLiteral("工具箱"), this);
  SetControlId(toolbox_, kToolboxBarId);
  toolbox_->setIconSize(QSize(20, 20));
  toolbox_->setAllowedAreas(Qt::AllToolBarAreas);
  for (const ToolboxButton& b : kToolboxButtons) {
    QAction* action = CommandAction(ToolboxIcon(b.image), Res(b.command), b.command, toolbox_);
    action->setToolTip(Res(b.command));
    action->setStatusTip(QString::fromStdString(GetMessageString(b.command)));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id = b.command] { OnCommand(id); });
    if (b.dropDown) {
      auto* button = new ToolboxDropButton(action, toolbox_);
      button->setIconSize(toolbox_->iconSize());
      if (b.command == kCmdCustomTool) button->setMinimumWidth(kCustomToolButtonWidth);
      toolbox_->addWidget(button)->setData(b.command);
    } else {
      toolbox_->addAction(action);
    }
  }
  connect(toolbox_, &QToolBar::visibilityChanged, this, [] { MarkCommandStateStale(kToolboxStateGroup); });
  addToolBar(Qt::LeftToolBarArea, toolbox_);
}

QToolBar* CMainFrame::NewBar(const QString& title, int32_t barId, const int32_t* commands, int count, int side) {
  auto* bar = new QToolBar(title, this);
  FillBar(bar, barId, commands, count, side);
  return bar;
}

void CMainFrame::FillBar(QToolBar* bar, int32_t barId, const int32_t* commands, int count, int side) {
  SetControlId(bar, barId);
  bar->setIconSize(QSize(side, side));
  for (int i = 0; i < count; ++i) {
    if (commands[i] == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* a = CommandAction(GlyphIcon(GlyphOf(commands[i]), side), GlyphOf(commands[i]), commands[i], bar);
    connect(a, &QAction::triggered, this, [this, id = commands[i]] { OnCommand(id); });
    bar->addAction(a);
  }
  bar->hide();
}

/*
** The text palette (top or bottom) with its own controls, the motion
** controller bar (top or bottom), the notation bar (any side; its Symbol
** button acts on the press) and the script view (floating only), all
** hidden. The palette's controls take their places and list the fonts.
*/
void CMainFrame::CreateBars() {
  textPalette_ = new CTextPaletteBar(Res(winport::kStringTextPaletteTitle), this);
  FillBar(textPalette_, kTextPaletteBarId, kTextPaletteCommands, static_cast<int>(std::size(kTextPaletteCommands)), 16);
  textPalette_->OnCreate();
  textPalette_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  addToolBar(Qt::BottomToolBarArea, textPalette_);
  motionBar_ = new CMotionControlBar(Res(winport::kStringMotionBarTitle), this);
  motionBar_->hide();
  motionBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  addToolBar(Qt::BottomToolBarArea, motionBar_);
  notationBar_ = new CNotationBar(Res(winport::kStringNotationBarTitle), this);
  FillBar(notationBar_, kNotationBarId, kNotationCommands, static_cast<int>(std::size(kNotationCommands)), 16);
  notationBar_->setAllowedAreas(Qt::AllToolBarAreas);
  notationBar_->resize(200, 40);
  addToolBar(Qt::BottomToolBarArea, notationBar_);
  connect(notationBar_, &CNotationBar::symbolPressed, this, [this] { OnCommand(kCmdSymbol); });
  scriptView_ = new CScriptViewBar(this);
  scriptView_->setFloating(true);
  scriptView_->hide();
  textPalette_->FillFontList();
  textPalette_->LayoutTextPalette();
  textPalette_->UpdateFromSelection(false);
}

// --- Documents ------------------------------------------------------------------------------------

CDVLView* CMainFrame::ActiveView() const {
  QMdiSubWindow* window = documentArea_ ? documentArea_->activeSubWindow() : nullptr;
  if (!window && documentArea_ && !documentArea_->subWindowList().isEmpty()) {
    window = documentArea_->subWindowList().first();
  }
  auto* frame = qobject_cast<CChildFrame*>(window);
  return frame && frame->Document() ? frame->View() : nullptr;
}

/*
** Takes every menu off the bar: what the builder inserted first, then the
** menus left, deleted once control is back in the event loop (the bar may
** be swapped by a command of one of its own menus).
*/
void CMainFrame::ClearMenuBar() {
  winport::SetMenuBarHost(nullptr);
  for (QMenu* m : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    m->setParent(nullptr);
    m->deleteLater();
  }
  menuBar()->clear();
}

int32_t CMainFrame::ShowDocumentMenus(SketchDocument* document, bool force) {
  if (force) {
    ClearMenuBar();
    winport::SetMenuBarHost(menuBar());
    showsFrameMenu_ = false;
  }
  int32_t result = BuildDocumentMenus(document, force);
  if (result > kMenuBuiltIncomplete) return result;
  InsertHelpEntries(menuBar(), [](int item) { return std::string(ListString(kHelpEntryList, item)); });
  RefreshRecentFiles();
  WireMenus();
  if (shell::ApplicationHost* app = shell::Application()) app->SetMenusBuilt(true);
  return result;
}

bool CMainFrame::ShowDocumentMenus() {
  CScribbleDoc* document = ActiveDocument();
  return ShowDocumentMenus(document ? document->EngineDocument() : nullptr, true) <= kMenuBuiltIncomplete;
}

void CMainFrame::ShowFrameMenu() {
  ClearMenuBar();
  struct Item {
    int32_t text;
    int32_t id;
  };
  const Item file[] = {{winport::kStringMenuNew, kCmdNew},
                       {winport::kStringMenuOpen, kCmdOpen},
                       {winport::kStringMenuPrintSetup, kCmdPrintSetup},
                       {0, 0},
                       {winport::kStringMenuExit, kCmdExit}};
  const Item help[] = {
      {winport::kStringMenuHelpTopics, kCmdHelpTopics}, {0, 0}, {winport::kStringMenuAbout, kCmdAbout}};
  auto fill = [this](QMenu* menu, const Item* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (items[i].id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* a = CommandAction(QIcon(), Res(items[i].text), items[i].id, menu);
      connect(a, &QAction::triggered, this, [this, id = items[i].id] { OnCommand(id); });
      menu->addAction(a);
    }
  };
  fill(menuBar()->addMenu(QString::fromUtf8(ListString(2, 0).data())), file, std::size(file));
  fill(menuBar()->addMenu(Res(winport::kStringMenuHelp)), help, std::size(help));
  showsFrameMenu_ = true;
  RefreshRecentFiles();
  WireMenus();
}

/*
** The recent-file items stand before the File menu's Exit (the frame's
** menu) or Quit (the engine's); those of an earlier list are taken out.
*/
void CMainFrame::RefreshRecentFiles() {
  QList<QAction*> bar = menuBar()->actions();
  QMenu* file = bar.isEmpty() ? nullptr : bar.first()->menu();
  shell::ApplicationHost* app = shell::Application();
  if (!file || !app) return;
  for (QAction* a : file->actions()) {
    if (a->property(kRecentFileItem).toBool()) delete a;
  }
  QAction* before = nullptr;
  int32_t row = 0, entry = 0;
  if (showsFrameMenu_) {
    for (QAction* a : file->actions()) {
      if (a->data().toInt() == kCmdExit) before = a;
    }
  } else if (CommandRowAtPosition(kQuitCommandPosition, &row) && FindMenuEntry(row, &entry)) {
    before = winport::FindMenuCommand(kFirstMenuCommandId + entry);
  }
  if (before && file->actions().contains(before)) app->AppendRecentFiles(file, before);
}

void InsertHelpEntries(QMenuBar* bar, const std::function<std::string(int item)>& listItem) {
  QMenu* help = nullptr;
  QString title = QString::fromUtf8(ListString(kHelpStatusList, 0).data());
  for (QAction* a : bar->actions()) {
    if (a->menu() && a->text() == title) help = a->menu();
  }
  if (!help) return;
  for (QAction* a : help->actions()) {
    if (a->property(kHelpEntryItem).toBool()) delete a;
  }
  QAction* top = help->actions().isEmpty() ? nullptr : help->actions().first();
  for (int k = 0; k < kHelpEntryCount; ++k) {
    std::string text = listItem(2 * k);
    if (text.empty() || text == " ") break;
    QAction* a = text == "-" ? new QAction(help) : CommandAction(QIcon(), QString::fromStdString(text),
                                                                kFirstHelpMenuId + k, help);
    if (text == "-") a->setSeparator(true);
    a->setProperty(kHelpEntryItem, true);
    help->insertAction(top, a);
    if (!a->isSeparator()) {
      QObject::connect(a, &QAction::triggered, help, [id = kFirstHelpMenuId + k] {
        if (CMainFrame* frame = MainFrame()) frame->OnCommand(id);
      });
    }
  }
}

/* Every menu of the bar tells the frame when it opens and closes. */
void CMainFrame::WireMenus() {
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
    menu->setAttribute(Qt::WA_NoMouseReplay);
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::OnMenuAboutToShow, Qt::UniqueConnection);
    connect(menu, &QMenu::aboutToHide, this, &CMainFrame::OnMenuAboutToHide, Qt::UniqueConnection);
    connect(menu, &QMenu::hovered, this, &CMainFrame::OnMenuHovered, Qt::UniqueConnection);
  }
}

void CMainFrame::OnMenuAboutToShow() {
  if (auto* menu = qobject_cast<QMenu*>(sender())) OnInitMenu(menu);
}

void CMainFrame::OnMenuHovered(QAction* action) {
  SetStatusText(QString::fromStdString(GetMessageString(action->data().toInt())));
}

void CMainFrame::OnMenuAboutToHide() {
  auto* menu = qobject_cast<QMenu*>(sender());
  if (menu && menu->menuAction() && menuBar()->actions().contains(menu->menuAction())) OnMenuLoopEnd();
}

// --- Commands --------------------------------------------------------------------------------------

bool CMainFrame::OnCommand(int32_t id) {
  if (id >= kFirstMenuCommandId && id <= kLastMenuCommandId) {
    winport::RunMenuModelCommand((id + 0x7000) & 0xFFFF);
    return true;
  }
  if (ColorRef colour = 0; winport::CustomColorForMenuId(id, &colour)) {
    entries::ApplyTextColor(colour);
    return true;
  }
  if ((id >= 32800 && id <= 32814) || id == kCmdSymbol) {
    RunNotationCommand(id);
    return true;
  }
  shell::ApplicationHost* app = shell::Application();
  switch (id) {
    case kCmdTextColour:
      ShowTextColorPopup();
      return true;
    case kCmdSymbolicNotation:
      ToggleNotationBar();
      return true;
    case kCmdNew:
      DocManager().OnFileNew();
      return true;
    case kCmdOpen:
      DocManager().OnFileOpen();
      return true;
    case kCmdSave:
      if (CScribbleDoc* document = ActiveDocument()) document->DoFileSave();
      return true;
    case kCmdSaveAs:
      if (CScribbleDoc* document = ActiveDocument()) document->DoSave(QString(), true);
      return true;
    case kCmdClose:
      if (QMdiSubWindow* window = documentArea_ ? documentArea_->activeSubWindow() : nullptr) window->close();
      return true;
    case kCmdNextWindow:
    case kCmdPreviousWindow:
      CChildFrame::CycleWindows(documentArea_, id == kCmdPreviousWindow);
      return true;
    case kCmdPrintSetup:
      if (app) app->RunPrintSetup();
      return true;
    case kCmdPrint:
      if (CDVLView* view = ActiveView()) view->OnFilePrint();
      return true;
    case kCmdPrintPreview:
      if (CDVLView* view = ActiveView()) view->OnFilePrintPreview();
      return true;
    case kCmdAbout:
      if (app) app->OnAppAbout();
      return true;
    case kCmdExit:
      closingForExit_ = true;  // the class library's Exit: no exit request
      close();
      return true;
    case kCmdContextHelp:
      QWhatsThis::enterWhatsThisMode();
      return true;
    case kCmdHelpTopics:
      winport::ShowHelpTopic(kHelpTopicsTopic);
      return true;
    case kCmdWindowArrange:
    case kCmdWindowCascade:
    case kCmdWindowTile:
      WindowCommand(id);
      return true;
    default:
      return ActiveDocument() && ActiveDocument()->OnCommand(id);
  }
}

/*
** The button of a root entry shows its tool's picture and is the checked one.
** The engine calls this whenever its Toolbox position changes, also when it
** chose the tool itself (Escape, Shift with an arrow): a picture is numbered
** as its tool, so the tool it shows becomes the current one here too (and
** its family's variant), which is what the buttons are checked by.
*/
void CMainFrame::ShowToolboxTool(int32_t button, int32_t image) {
  if (!toolbox_ || button < 0 || button >= static_cast<int32_t>(std::size(kToolboxButtons))) return;
  if (image >= 0) {
    toolboxTools_[0] = image;
    if (kToolboxButtons[button].command == kCmdArrowTool) toolboxTools_[1] = image;
    if (kToolboxButtons[button].command == kCmdStraightedgeTool) toolboxTools_[2] = image;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kToolboxButtons)); ++i) {
    QAction* a = ToolboxAction(kToolboxButtons[i].command);
    if (!a) continue;
    a->setCheckable(true);
    a->setChecked(i == button);
    if (i == button && image >= 0) a->setIcon(ToolboxIcon(image));
  }
  toolbox_->repaint();
}

/*
** The Window menu ends with the open document windows, numbered in the
** order they were opened ("&1 title", up to nine with a mnemonic), the
** active one checked; choosing one activates it. The list is made anew
** each time the menu opens.
*/
void CMainFrame::UpdateWindowList(QMenu* menu) {
  static const char kListItem[] = "windowListItem";
  for (QAction* a : menu->actions()) {
    if (a->property(kListItem).toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  }
  if (!documentArea_) return;
  const QList<QMdiSubWindow*> windows = documentArea_->subWindowList(QMdiArea::CreationOrder);
  if (windows.isEmpty()) return;
  QAction* separator = menu->addSeparator();
  separator->setProperty(kListItem, true);
  QMdiSubWindow* active = documentArea_->activeSubWindow();
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    QString title = window->windowTitle();
    title.replace(QStringLiteral("&"), QStringLiteral("&&"));
    QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
    QAction* item = menu->addAction(number + title);
    item->setProperty(kListItem, true);
    item->setCheckable(true);
    item->setChecked(window == active);
    QPointer<QMdiSubWindow> target(window);
    connect(item, &QAction::triggered, this, [this, target] {
      if (target && documentArea_) documentArea_->setActiveSubWindow(target);
    });
  }
}

void CMainFrame::WindowCommand(int32_t id) {
  if (!documentArea_) return;
  if (id == kCmdWindowTile) {
    documentArea_->tileSubWindows();
  } else {
    documentArea_->cascadeSubWindows();
  }
}

std::string CMainFrame::GetMessageString(int32_t id) const {
  if (id >= kFirstMenuCommandId && id <= kLastMenuCommandId) {
    int32_t row = MenuEntryRow(id - kFirstMenuCommandId);
    return row >= 0 ? std::string(ListString(kStatusList, row)) : std::string();
  }
  if (id >= kFirstHelpMenuId && id <= kLastHelpMenuId) return std::string(ListString(kHelpStatusList, 1));
  if (id >= kFirstCustomToolId && id <= kLastCustomToolId) {
    int32_t item = std::min(id - kFirstCustomToolId, 3);
    return winport::ResourceString(winport::kStringNewCustomToolStatus + item);
  }
  return winport::ResourceString(id);
}

void CMainFrame::SetStatusText(const QString& text) {
  if (!statusReady_) return;
  statusBar()->showMessage(text);
}

QString CMainFrame::StatusText() const { return statusBar()->currentMessage(); }

// --- Bars ------------------------------------------------------------------------------------------

bool CMainFrame::IsBarVisible(winport::ShellBar bar) const {
  switch (bar) {
    case winport::kBarToolbox: return toolbox_ && toolbox_->isVisible();
    case winport::kBarTextPalette: return textPalette_ && textPalette_->isVisible();
    case winport::kBarNotation: return notationBar_ && notationBar_->isVisible();
    case winport::kBarMotionController: return motionBar_ && motionBar_->isVisible();
    case winport::kBarScriptView: return scriptView_ && scriptView_->isVisible();
  }
  return false;
}

QWidget* CMainFrame::BarWidget(winport::ShellBar bar) const {
  switch (bar) {
    case winport::kBarToolbox: return toolbox_;
    case winport::kBarTextPalette: return textPalette_;
    case winport::kBarNotation: return notationBar_;
    case winport::kBarMotionController: return motionBar_;
    case winport::kBarScriptView: return scriptView_;
  }
  return nullptr;
}

/*
** Shows or hides a bar without activating it. Hiding the text palette
** also forgets that the notation bar is wanted; while the palette tells
** the engine that the user hid it (its guard), nothing else happens. The
** notation bar is shown only while it is wanted (the Symbolic Notation
** command's choice), so a text edit that starts brings it back only then.
*/
bool CMainFrame::ShowBar(winport::ShellBar bar, bool show) {
  QWidget* widget = BarWidget(bar);
  if (!widget) return false;
  bool was = widget->isVisible();
  if (bar == winport::kBarTextPalette && !show) {
    notationShowRemembered_ = false;
    if (CTextPaletteBar::PaletteGuard()) return was;
  }
  if (bar == winport::kBarNotation && show && !notationShowRemembered_) return was;
  if (was != show) {
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (show && bar == winport::kBarScriptView && !scriptViewPlaced_) PlaceScriptView();
    widget->setVisible(show);
  }
  return was;
}

/*
** The last document closed: the palette styled its edits and its
** selection, and nothing is left for it. Its hiding goes to the engine as
** the user's would (the bar's own notice), which would also forget that
** the notation bar is wanted; that choice is the user's and stays for the
** next edit, which shows the palette again by its page's option.
*/
void CMainFrame::HideTextPaletteWithoutDocument() {
  if (!textPalette_ || textPalette_->isHidden()) return;
  const bool notationWanted = notationShowRemembered_;
  textPalette_->hide();
  notationShowRemembered_ = notationWanted;
}

/* The script view floats at the frame's top right: 27 pixels in from the right edge, 47 down from the top. */
void CMainFrame::PlaceScriptView() {
  const QRect frame = geometry();
  scriptView_->move(frame.right() - scriptView_->frameGeometry().width() - 27, frame.top() + 47);
  scriptViewPlaced_ = true;
}

void CMainFrame::SetToolboxTool(int32_t slot, int32_t number) {
  if (slot >= 0 && slot < static_cast<int32_t>(std::size(toolboxTools_))) toolboxTools_[slot] = number;
}

/*
** The action a Toolbox command's button shows: the plain button's own, or
** a drop-down button's default action, which is set once, when the
** button is made. The button's place on the bar is found by its command
** once and kept while it lives (the idle update asks on every pass).
*/
QAction* CMainFrame::ToolboxAction(int32_t command) const {
  if (!toolbox_) return nullptr;
  size_t index = 0;
  while (index < std::size(kToolboxButtons) && kToolboxButtons[index].command != command) ++index;
  if (toolboxPlaces_.size() <= index) toolboxPlaces_.resize(index + 1);
  ToolboxPlace& place = toolboxPlaces_[index];
  if (!place.action || place.bar != toolbox_) {
    place = ToolboxPlace{toolbox_, nullptr, nullptr};
    for (QAction* a : toolbox_->actions()) {
      if (a->data().toInt() != command) continue;
      place.action = a;
      place.dropDown = qobject_cast<ToolboxDropButton*>(toolbox_->widgetForAction(a));
      break;
    }
    if (!place.action) return nullptr;
    // The drop-down's default is its button's action, set when the button is made.
    WatchKeptAction(place.dropDown ? place.dropDown->defaultAction() : place.action.data());
    if (place.dropDown) connect(place.dropDown, &QObject::destroyed, &keptActionWatch_, [this] { ++actionChanges_; });
  }
  if (place.dropDown) return place.dropDown->defaultAction();
  return place.action;
}

void CMainFrame::SetActionState(QAction* action, bool enabled, bool checkable, bool checked) {
  if (action->isCheckable() != checkable) action->setCheckable(checkable);
  if (action->isEnabled() != enabled) action->setEnabled(enabled);
  if (action->isChecked() != checked) action->setChecked(checked);
}

void CMainFrame::SetToolboxButtonImage(int32_t command, int32_t image) {
  if (QAction* a = toolbox_ ? ToolboxAction(command) : nullptr) a->setIcon(ToolboxIcon(image));
}

/* Each change of the action's states (its own setters' too) and its end count as a change of the kept actions. */
void CMainFrame::WatchKeptAction(QAction* action) const {
  if (!action) return;
  connect(action, &QAction::changed, &keptActionWatch_, [this] { ++actionChanges_; });
  connect(action, &QObject::destroyed, &keptActionWatch_, [this] { ++actionChanges_; });
}

/*
** The Toolbox buttons are checked for the current tool; the text
** palette's style buttons, while it shows, by the current text style.
** The Toolbox buttons' states are asked of the document on every pass; a
** pass that gets the states the last pass set, on the same bar and with no
** kept action changed since, sets nothing: the buttons still show them.
*/
void CMainFrame::UpdateDocumentCommandUI() {
  CScribbleDoc* document = ActiveDocument();
  if (!document || !toolbox_) return;
  auto apply = [document](QAction* a, int32_t id) {
    bool enabled = true, checked = false;
    if (!a || !document->CommandState(id, &enabled, &checked)) return;
    SetActionState(a, enabled, true, checked);
  };
  static_assert(3 * std::size(kToolboxButtons) <= 64, "three bits a button of the kept states");
  std::bitset<64> states;
  for (size_t i = 0; i < std::size(kToolboxButtons); ++i) {
    bool enabled = true, checked = false;
    states[3 * i] = document->CommandState(kToolboxButtons[i].command, &enabled, &checked);
    states[3 * i + 1] = enabled;
    states[3 * i + 2] = checked;
  }
  if (!toolboxSet_.Hold(toolbox_, states, actionChanges_)) {
    bool allKept = true;
    for (size_t i = 0; i < std::size(kToolboxButtons); ++i) {
      QAction* a = ToolboxAction(kToolboxButtons[i].command);
      if (!a) allKept = false;
      if (a && states[3 * i]) SetActionState(a, states[3 * i + 1], true, states[3 * i + 2]);
    }
    toolboxSet_ = SetStates{allKept, actionChanges_, toolbox_, states};
  }
  if (!textPalette_ || !textPalette_->isVisible()) return;
  for (QAction* a : textPalette_->actions()) {
    if (!a->isSeparator()) apply(a, a->data().toInt());
  }
}

// --- Activation, timer, close ------------------------------------------------------------------------

void CMainFrame::OnTimer() {
  // No portable question answers whether a screen saver runs: it does not.
  if (shell::ApplicationHost* app = shell::Application()) app->SetScreenSaverRunning(false);
}

void CMainFrame::CloseForExit() {
  closingForExit_ = true;
  close();
}

/*
** The close box runs the command at position 15 (Quit) through its menu
** entry, or, while the frame shows its own menu and the row's item is gone,
** through an entry bound for the call (RunCommandRow); when the position
** has no row nothing happens. Only the idle handler's close and
** the class library's Exit close the frame.
*/
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closingForExit_ || !EngineStarted()) {
    closingForExit_ = false;
    if (EngineStarted() && !DocManager().SaveAllModified()) {
      event->ignore();  // a document the user kept: the program goes on
      return;
    }
    event->accept();
    return;
  }
  event->ignore();
  if (winport::ProgressRunning()) {
    winport::DeferCloseRequest();  // the engine is busy: asked again once its operation ends
    return;
  }
  int32_t row;
  if (!CommandRowAtPosition(kQuitCommandPosition, &row)) return;
  winport::RunCommandRow(row);  // with the frame's own menu too, as Quit's shortcut
  emit quitRequested();
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
  QMainWindow::focusInEvent(event);
  if (CDVLView* view = ActiveView()) view->setFocus(event->reason());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  shell::ApplicationHost* app = shell::Application();
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile() && app) app->OpenDocumentFile(url.toLocalFile().toStdString());
  }
}

/*
** In order: the timer stops, the documents close, the Toolbox goes, its
** layout is taken back and freed, the display resources are released, the
** engine shuts down (writing the preferences when asked to), the clipboard
** is left.
*/
void CMainFrame::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (timer_) timer_->stop();
  DocManager().CloseAllDocuments();
  delete toolbox_;
  toolbox_ = nullptr;
  void* previous = nullptr;
  entries::InstallToolboxLayout(nullptr, &previous);
  if (previous) EngineFree(previous);
  winport::ReleaseDisplayResources();
  winport::InstallShellServices(nullptr);
  winport::SetMenuBarHost(nullptr);
  winport::SetMenuCommandHandler(nullptr);
  winport::FreeMenuBuilder();
  EngineShutdown();
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
  shell::RemoveShellDialogs();
  shell::RemoveOptionDialogs();
  SetDialogOwner(nullptr);
}
