/*
 * Builds the main window around a document area and routes command ids from buttons, menus and the
 * shell services through OnCommand to the application, the active view or the engine entries. The
 * constructor publishes the frame in g_frame, through which the plain function pointers of the
 * service table reach it. OnCreate then builds the bars, installs the services and the Toolbox
 * layout and shows the frame's menus. OnDestroy takes these down in a fixed order. A close is
 * refused while the engine runs unless closingForExit_ is set.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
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
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/bar_images.h"
#include "shell/dvl_view.h"
#include "shell/scribble_doc.h"
#include "shell/sketch_app.h"
#include "winport/display_setup.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"

namespace {

// Set by the constructor and cleared at the end of the destructor. The service entries test it, so
// a call without a frame does nothing or reports false or null.
CMainFrame* g_frame = nullptr;

constexpr int kStatusList = 4;
constexpr int kHelpStatusList = 23;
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
constexpr int32_t kMotionBarCommands[] = {0, 0, 1189, 1190, 0, 1192, 1191, 0, 0, 0, 0};
constexpr int32_t kNotationCommands[] = {32800, 32801, 32802, 32803, 0,     32804, 32805, 32806, 32807, 0,
                                         32808, 32809, 32810, 32811, 0,     32812, 32813, 32814, kCmdSymbol};

// The glyphs drawn on the buttons of the text palette, motion and notation bars.
struct Glyph {
  int32_t command;
  const char* glyph;
};
constexpr Glyph kGlyphs[] = {
    {32882, "B"},      {32884, "I"},     {32883, "U"},     {kCmdSymbolicNotation, "√x"},
    {1189, "▶"},       {1190, "❚❚"},     {1191, "◀"},      {1192, "■"},
    {32800, "AB̅"},     {32801, "→"},     {32802, "↔"},     {32803, "⌒"},
    {32804, "a/b"},    {32805, "√"},     {32806, "x²"},    {32807, "x₁"},
    {32808, "( )"},    {32809, "[ ]"},   {32810, "{ }"},   {32811, "| |"},
    {32812, "∠"},      {32813, "π"},     {32814, "°"},     {kCmdSymbol, "Ω"},
};

// A command without a glyph shows its number instead, so a button added to a bar but not to
// kGlyphs still gets a label: 32815 would read "32815".
QString GlyphOf(int32_t command) {
  for (const Glyph& g : kGlyphs) {
    if (g.command == command) return QString::fromUtf8(g.glyph);
  }
  return QString::number(command);
}

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

// The id is stored twice: as the action's data, which OnMenuHovered reads for the status text, and
// as its control id.
QAction* CommandAction(const QIcon& icon, const QString& text, int32_t id, QObject* parent) {
  auto* action = new QAction(icon, text, parent);
  action->setData(id);
  SetControlId(action, id);
  return action;
}

// The shell's services for the window side's table.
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
  CSketchApp* app = CSketchApp::Instance();
  // With an application object, its flag decides, which ShowDocumentMenus sets after a successful
  // build; without one, the frame's existence is enough.
  return app ? app->MenusBuilt() : g_frame != nullptr;
}
void ForEachDocumentEntry(void (*visit)(const winport::ShellDocumentInfo& info, void* data), void* data) {
  if (g_frame) g_frame->VisitDocuments(visit, data);
}
bool FrameCommandEntry(int32_t id) { return g_frame && g_frame->OnCommand(id); }
void ShowToolboxToolEntry(int32_t button, int32_t image) {
  if (g_frame) g_frame->ShowToolboxTool(button, image);
}

}  // namespace

CMainFrame* MainFrame() { return g_frame; }

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("DVL4MainWin"));
  setWindowTitle(Res(winport::kStringApplicationTitle));
  resize(900, 650);
  SetRandomSeed(GetTickCount());
  setAcceptDrops(true);
  g_frame = this;
  SetDialogOwner(this);
}

CMainFrame::~CMainFrame() {
  OnDestroy();
  // Cleared after OnDestroy, because the teardown may still call entries that look for the frame,
  // and left alone if another frame has taken the place.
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
    // Qt also sends this signal with a null window when no subwindow is active any more.
    if (!window) return;
    if (auto* view = qobject_cast<CDVLView*>(window->widget())) view->OnActivateView();
  });
  CreateToolbox();
  statusBar()->setObjectName(ControlName(kStatusBarId));
  statusBar()->addWidget(new QLabel(statusBar()), 1);
  CreateBars();

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
  timer_->start(kScreenSaverPollMs);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [] { entries::UpdatePasteAvailability(); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });

  // The entries are matched to the table by position, so their order must follow the structure's.
  // The lambdas capture nothing, as they must turn into plain function pointers, and therefore go
  // through g_frame.
  shellServices_ = {BarVisible,
                    ShowBarEntry,
                    StatusTextEntry,
                    [](int32_t enabled) {
                      if (g_frame) g_frame->textSizeBoxEnabled_ = enabled != 0;
                    },
                    MenusReadyEntry,
                    ForEachDocumentEntry,
                    FrameCommandEntry,
                    ShowToolboxToolEntry,
                    BarWidgetEntry,
                    BarTitleEntry,
                    MainWindowEntry};
  // The address of a member is handed over, so the table lives as long as the frame; OnDestroy
  // installs null before that ends.
  winport::InstallShellServices(&shellServices_);
  winport::SetMenuCommandHandler([](int32_t id) {
    if (g_frame) g_frame->OnCommand(id);
  });

  toolboxLayout_ = entries::NewDefaultToolboxLayout();
  void* previous = nullptr;
  int32_t installed = entries::InstallToolboxLayout(toolboxLayout_, &previous);
  if (installed == kLayoutEmpty || installed == kLayoutOtherVersion) {
    ShowEngineAlert(installed);
    // The quit waits for the event loop, since a quit asked for before the loop runs has no
    // effect. Creation meanwhile goes on to its end and still returns true.
    if (CSketchApp::Instance()) QTimer::singleShot(0, qApp, &QApplication::quit);  // the program ends
  }
  toolboxTools_[0] = toolboxTools_[1] = 0;
  toolboxTools_[2] = 5;
  ShowFrameMenu();
  statusReady_ = true;
  return true;
}

void CMainFrame::CreateToolbox() {
  toolbox_ = new QToolBar(QStringLiteral("工具箱"), this);
  SetControlId(toolbox_, kToolboxBarId);
  toolbox_->setIconSize(QSize(20, 20));
  toolbox_->setAllowedAreas(Qt::AllToolBarAreas);
  // The table's order is the order of the actions, and SelectToolboxButton and ShowToolboxTool
  // both work by that position. An action or separator put in between would shift the buttons
  // after it.
  for (const ToolboxButton& b : kToolboxButtons) {
    QAction* action = CommandAction(ToolboxIcon(b.image), Res(b.command), b.command, toolbox_);
    action->setToolTip(Res(b.command));
    action->setStatusTip(QString::fromStdString(GetMessageString(b.command)));
    connect(action, &QAction::triggered, this, [this, id = b.command] { OnCommand(id); });
    toolbox_->addAction(action);
    // The bar makes the button when the action is added, so this lookup has to follow addAction.
    auto* button = qobject_cast<QToolButton*>(toolbox_->widgetForAction(action));
    if (b.dropDown && button) {
      auto* menu = new QMenu(button);
      if (b.command == kCmdCustomTool) {
        // The list is emptied and filled again each time the menu opens, so it follows the tools
        // present at that moment and old entries do not pile up.
        connect(menu, &QMenu::aboutToShow, menu, [menu] {
          menu->clear();
          entries::CustomToolMenuList(menu, kFirstCustomToolId);
        });
      }
      button->setMenu(menu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (b.command == kCmdCustomTool && button) button->setMinimumWidth(kCustomToolButtonWidth);
  }
  connect(toolbox_, &QToolBar::visibilityChanged, this, [] { MarkCommandStateStale(kToolboxStateGroup); });
  addToolBar(Qt::LeftToolBarArea, toolbox_);
}

// Makes a hidden bar from a list of command ids, where 0 becomes a separator: the text palette's
// list starts with four zeros, so four separators come before the "B" of 32882. The glyph serves
// as both icon and text, and each button sends its id to OnCommand. The caller places the bar.
QToolBar* CMainFrame::NewBar(const QString& title, int32_t barId, const int32_t* commands, int count, int side) {
  auto* bar = new QToolBar(title, this);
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
  return bar;
}

/*
** The text palette (top or bottom), the motion controller bar (top or
** bottom), the notation bar (any side) and the script view (floating
** only), all hidden.
*/
void CMainFrame::CreateBars() {
  textPalette_ = NewBar(Res(winport::kStringTextPaletteTitle), kTextPaletteBarId, kTextPaletteCommands,
                        static_cast<int>(std::size(kTextPaletteCommands)), 16);
  textPalette_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  addToolBar(Qt::BottomToolBarArea, textPalette_);
  motionBar_ = NewBar(Res(winport::kStringMotionBarTitle), 0, kMotionBarCommands,
                      static_cast<int>(std::size(kMotionBarCommands)), 16);
  motionBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  addToolBar(Qt::BottomToolBarArea, motionBar_);
  notationBar_ = NewBar(Res(winport::kStringNotationBarTitle), kNotationBarId, kNotationCommands,
                        static_cast<int>(std::size(kNotationCommands)), 16);
  notationBar_->setAllowedAreas(Qt::AllToolBarAreas);
  notationBar_->resize(200, 40);
  addToolBar(Qt::BottomToolBarArea, notationBar_);
  connect(notationBar_, &QToolBar::topLevelChanged, this, [this] { notationMovedByUser_ = true; });
  scriptView_ = new QDockWidget(Res(winport::kStringScriptViewTitle), this);
  scriptView_->setAllowedAreas(Qt::NoDockWidgetArea);
  scriptView_->setFloating(true);
  scriptView_->hide();
}

// --- Documents ------------------------------------------------------------------------------------

CDVLView* CMainFrame::AddDocument(std::unique_ptr<CScribbleDoc> document, bool maximised) {
  // The plain pointer is taken before the move, which leaves the parameter empty. The list owns
  // the document from then on, and the view is given the plain pointer.
  CScribbleDoc* doc = document.get();
  documents_.push_back(std::move(document));
  auto* view = new CDVLView(doc);
  QMdiSubWindow* window = documentArea_->addSubWindow(view);
  window->setWindowTitle(doc->Title());
  // addSubWindow sets this attribute on the window it makes around the view, so it is turned off
  // afterwards; otherwise closing the window would delete it together with its view.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->resize(640, 460);
  if (maximised) {
    window->showMaximized();
  } else {
    window->show();
  }
  // Runs once the window is shown, so the view already has its window and size when it does its
  // first update.
  view->OnInitialUpdate();
  documentArea_->setActiveSubWindow(window);
  view->OnActivateView();
  view->setFocus();
  return view;
}

CScribbleDoc* CMainFrame::ActiveDocument() const {
  CDVLView* view = ActiveView();
  // Without a view the first document in the list stands in; with an empty list the result is
  // null, which callers must expect.
  return view ? view->Doc() : (documents_.empty() ? nullptr : documents_.front().get());
}

CDVLView* CMainFrame::ActiveView() const {
  QMdiSubWindow* window = documentArea_ ? documentArea_->activeSubWindow() : nullptr;
  // The area can have windows without an active one. The first in its list is then used, so
  // commands and services still find a view.
  if (!window && documentArea_ && !documentArea_->subWindowList().isEmpty()) {
    window = documentArea_->subWindowList().first();
  }
  return window ? qobject_cast<CDVLView*>(window->widget()) : nullptr;
}

/* Takes every menu off the bar: what the builder inserted first, then the menus left. */
void CMainFrame::ClearMenuBar() {
  winport::SetMenuBarHost(nullptr);
  // Clearing the bar removes its actions but does not delete the menus it owns, so they are
  // deleted here. The search is limited to direct children because a submenu goes with its parent
  // menu, and a deeper list would hold pointers already deleted by the time the loop reached them.
  for (QMenu* m : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete m;
  menuBar()->clear();
}

// Replaces the bar's menus with those of the built-in description. The bar must be made the
// builder's host before BuildMenuBar runs. A result up to kMenuBuiltIncomplete counts as success;
// a higher one returns false before the menus are wired, and the application's flag is not set.
bool CMainFrame::ShowDocumentMenus() {
  ClearMenuBar();
  winport::SetMenuBarHost(menuBar());
  auto d = BuiltInMenuDescription();
  int32_t result = BuildMenuBar(d.data(), static_cast<int32_t>(d.size()));
  if (result > kMenuBuiltIncomplete) return false;
  WireMenus();
  if (CSketchApp* app = CSketchApp::Instance()) app->SetMenusBuilt(true);
  return true;
}

// The short menus shown before a document's menus are built: File and Help, filled from fixed
// lists in which id 0 stands for a separator. OnCreate calls this near its end.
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
  QMenu* fileMenu = menuBar()->addMenu(QString::fromUtf8(ListString(2, 0).data()));
  fill(fileMenu, file, std::size(file));
  // Action 3 is the separator before Exit: New, Open and Print Setup are 0 to 2. It is handed over
  // as the place for the recent files, so a change to the file list must keep this index in step.
  if (CSketchApp* app = CSketchApp::Instance()) app->AppendRecentFiles(fileMenu, fileMenu->actions().at(3));
  fill(menuBar()->addMenu(Res(winport::kStringMenuHelp)), help, std::size(help));
  WireMenus();
}

/* Every menu of the bar tells the frame when it opens and closes. */
void CMainFrame::WireMenus() {
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
    // Keeps Qt from replaying the mouse press that closes the menu to the widget beneath it.
    menu->setAttribute(Qt::WA_NoMouseReplay);
    // The unique connection lets this function run again over the same menus without the slots
    // being called twice. Qt supports it for member functions but not for lambdas, which is why
    // the slots find their menu through sender().
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::OnMenuAboutToShow, Qt::UniqueConnection);
    connect(menu, &QMenu::aboutToHide, this, &CMainFrame::OnMenuAboutToHide, Qt::UniqueConnection);
    connect(menu, &QMenu::hovered, this, &CMainFrame::OnMenuHovered, Qt::UniqueConnection);
  }
}

void CMainFrame::OnMenuAboutToShow() {
  if (auto* menu = qobject_cast<QMenu*>(sender())) OnInitMenu(menu);
}

void CMainFrame::OnMenuHovered(QAction* action) {
  // An action without data gives id 0, and the lookup then falls through to the resource string of
  // that number.
  SetStatusText(QString::fromStdString(GetMessageString(action->data().toInt())));
}

void CMainFrame::OnMenuAboutToHide() {
  auto* menu = qobject_cast<QMenu*>(sender());
  // Submenus send this signal too. The menu loop ends when the menu hidden is one that stands on
  // the bar itself.
  if (menu && menu->menuAction() && menuBar()->actions().contains(menu->menuAction())) OnMenuLoopEnd();
}

// --- Commands --------------------------------------------------------------------------------------

bool CMainFrame::OnCommand(int32_t id) {
  if (id >= kFirstMenuCommandId && id <= kLastMenuCommandId) {
    // Adding 0x7000 and keeping 16 bits equals taking away 0x9000: 0x9005 becomes 0x10005 and then
    // 5. The result is a menu entry number, the same kind of value that closeEvent passes.
    winport::RunMenuModelCommand((id + 0x7000) & 0xFFFF);
    return true;
  }
  if (id >= winport::kColourItemFirstId && id < winport::kColourItemFirstId + winport::kColourItemCount) {
    // The range check above keeps the index between 0 and kColourItemCount - 1.
    entries::ApplyTextColor(ChooserCustomColors()[id - winport::kColourItemFirstId]);
    return true;
  }
  if ((id >= 32800 && id <= 32814) || id == kCmdSymbol) {
    RunNotationCommand(id);
    return true;
  }
  CSketchApp* app = CSketchApp::Instance();
  switch (id) {
    case kCmdTextColour:
      ShowTextColorPopup();
      return true;
    case kCmdSymbolicNotation:
      ToggleNotationBar();
      return true;
    case kCmdArrowTool:
    case kCmdPointTool:
    case kCmdCompassTool:
    case kCmdStraightedgeTool:
    case kCmdTextTool:
    case kCmdCustomTool:
      SelectToolboxButton(id);
      return true;
    case kCmdNew:
      if (app) app->OnFileNew();
      return true;
    case kCmdClose:
      // Asks the area for its active window and not ActiveView, whose fallback to the first window
      // could close one that is not active.
      if (documentArea_ && documentArea_->activeSubWindow()) documentArea_->activeSubWindow()->close();
      return true;
    case kCmdOpen:
      if (app) app->OnFileOpen();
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
      // Set before close(), because closeEvent runs inside that call and would otherwise refuse it
      // and run the Quit command.
      closingForExit_ = true;  // the class library's Exit: no exit request
      close();
      return true;
    case kCmdContextHelp:
      QWhatsThis::enterWhatsThisMode();
      return true;
    case kCmdWindowArrange:
    case kCmdWindowCascade:
    case kCmdWindowTile:
      WindowCommand(id);
      return true;
    default:
      // False means that no branch knows the id. A known id returns true even if there was no
      // application, view or window to carry it out.
      return false;
  }
}

/* A Toolbox button selects its root entry of the Toolbox model (a group its current tool). */
void CMainFrame::SelectToolboxButton(int32_t id) {
  for (size_t i = 0; i < std::size(kToolboxButtons); ++i) {
    if (kToolboxButtons[i].command != id) continue;
    // The front page is made current for the length of this scope, so the selection acts on that
    // page.
    ScopedCurrentPage front(FrontPage());
    // The model's root entries count from 1 and the table from 0: the arrow at index 0 selects
    // entry 1, Custom Tool at index 5 selects entry 6.
    entries::SelectToolboxItem(0, static_cast<int32_t>(i) + 1);
  }
}

/* The button of a root entry shows its tool's picture and is the checked one. */
void CMainFrame::ShowToolboxTool(int32_t button, int32_t image) {
  // Here the button counts from 0, unlike the entry number in SelectToolboxButton. Positions 0 to
  // 5 are accepted and others are ignored.
  if (!toolbox_ || button < 0 || button >= static_cast<int32_t>(std::size(kToolboxButtons))) return;
  QList<QAction*> actions = toolbox_->actions();
  for (int32_t i = 0; i < actions.size() && i < static_cast<int32_t>(std::size(kToolboxButtons)); ++i) {
    // An action must be checkable to show a checked state, and CreateToolbox does not make it so.
    actions[i]->setCheckable(true);
    actions[i]->setChecked(i == button);
    // A negative image moves the check mark and keeps the picture the button has.
    if (i == button && image >= 0) actions[i]->setIcon(ToolboxIcon(image));
  }
  toolbox_->repaint();
}

/* Each open document with its page, title and file, in the order they were opened. */
void CMainFrame::VisitDocuments(void (*visit)(const winport::ShellDocumentInfo& info, void* data), void* data) const {
  for (const auto& document : documents_) {
    // The local string keeps the title's bytes alive for the one call. A visitor that needs the
    // title later must copy it.
    std::string title = document->Title().toStdString();
    winport::ShellDocumentInfo info{nullptr, document->CurrentPage(), title.c_str(), ""};
    visit(info, data);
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
    // The id less the first menu id is the entry number, which is mapped to a row of the status
    // list. An entry without a row gives an empty text.
    int32_t row = MenuEntryRow(id - kFirstMenuCommandId);
    return row >= 0 ? std::string(ListString(kStatusList, row)) : std::string();
  }
  if (id >= kFirstHelpMenuId && id <= kLastHelpMenuId) return std::string(ListString(kHelpStatusList, 1));
  if (id >= kFirstCustomToolId && id <= kLastCustomToolId) {
    // The first three custom tool ids have a text each and those after them share the fourth:
    // offset 0 gives 0, offset 2 gives 2, and offset 7 is cut to 3.
    int32_t item = std::min(id - kFirstCustomToolId, 3);
    return winport::ResourceString(winport::kStringNewCustomToolStatus + item);
  }
  return winport::ResourceString(id);
}

void CMainFrame::SetStatusText(const QString& text) {
  // Text sent while OnCreate is still building the window is dropped.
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

// Returns whether the bar was visible before the call, not whether the call worked, so a caller
// can put the old state back. A bar that does not exist also gives false.
bool CMainFrame::ShowBar(winport::ShellBar bar, bool show) {
  QWidget* widget = BarWidget(bar);
  if (!widget) return false;
  bool was = widget->isVisible();
  if (was != show) {
    // Lets a bar that floats as its own window appear without taking the activation from the
    // window in use.
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget->setVisible(show);
  }
  return was;
}

// --- Activation, timer, close ------------------------------------------------------------------------

void CMainFrame::OnTimer() {
  // No portable question answers whether a screen saver runs: it does not.
  if (CSketchApp* app = CSketchApp::Instance()) app->SetScreenSaverRunning(false);
}

void CMainFrame::CloseForExit() {
  // This flag is what makes closeEvent accept; without it the close would turn into another Quit
  // command.
  closingForExit_ = true;
  close();
}

/*
** The close box runs the command at position 15 (Quit) through its menu
** entry; when the position has no row or the row no entry, nothing
** happens. Only the idle handler's close and the class library's Exit
** close the frame.
*/
void CMainFrame::closeEvent(QCloseEvent* event) {
  // Before the engine has started or after it has shut down there is no Quit command to run, so
  // the window may simply close.
  if (closingForExit_ || !EngineStarted()) {
    event->accept();
    return;
  }
  event->ignore();
  int32_t row, entry;
  // The second lookup needs the row found by the first, and the short-circuit keeps it from using
  // an unset one.
  if (!CommandRowAtPosition(kQuitCommandPosition, &row) || !FindMenuEntry(row, &entry)) return;
  winport::RunMenuModelCommand(entry);
  emit quitRequested();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers no drop for a drag that is not accepted here, so dropEvent sees drags that carry
  // URLs.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  CSketchApp* app = CSketchApp::Instance();
  for (const QUrl& url : event->mimeData()->urls()) {
    // URLs that do not name a local file are passed over, and each local one is opened in turn.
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
  // The destructor calls this as well, so a second call must do nothing; otherwise the layout and
  // the engine would be released twice.
  if (destroyed_) return;
  destroyed_ = true;
  if (timer_) timer_->stop();
  if (documentArea_) {
    // The windows take their views with them. The views were built on plain document pointers, so
    // they have to go before the list frees the documents.
    for (QMdiSubWindow* w : documentArea_->subWindowList()) delete w;
  }
  documents_.clear();
  delete toolbox_;
  // The null makes IsBarVisible, BarWidget and ShowToolboxTool treat the Toolbox as absent if they
  // are called during the rest of the teardown.
  toolbox_ = nullptr;
  void* previous = nullptr;
  // Installing null hands the current layout back through previous, and it is then freed here,
  // before the engine shuts down.
  entries::InstallToolboxLayout(nullptr, &previous);
  if (previous) EngineFree(previous);
  winport::ReleaseDisplayResources();
  // The services, menu host and command handler are withdrawn while the frame still exists, so
  // none of them is left pointing at it.
  winport::InstallShellServices(nullptr);
  winport::SetMenuBarHost(nullptr);
  winport::SetMenuCommandHandler(nullptr);
  winport::FreeMenuBuilder();
  EngineShutdown();
  // The clipboard outlives the frame. Until the connection is cut, a change of its contents would
  // still call the paste entry after the engine has shut down.
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
  SetDialogOwner(nullptr);
}
