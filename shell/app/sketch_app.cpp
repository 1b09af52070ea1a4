#include "shell/app/sketch_app.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputEvent>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QDockWidget>
#include <cstdio>

#include "core/base/idle_tasks.h"
#include "core/commands/engine_startup.h"
#include "core/document/document_commands.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/host_settings.h"
#include "core/services/number_format.h"
#include "core/services/ui_services.h"
#include "interact/buttons/buttons.h"
#include "interact/editing/edit_commands.h"
#include "interact/keys/key_commands.h"
#include "interact/install_interact.h"
#include "interact/keys/key_commands.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/toolbox/toolbox.h"
#include "interact/toolfolder/tool_menus.h"
#include "interact/tools/construction.h"
#include "interact/tools/custom_tools.h"
#include "kinds/install_kinds.h"
#include "platform/fpu_environment.h"
#include "platform/idle_pump.h"
#include "platform/input_events_qt.h"
#include "platform/input_state.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "shell/app/single_instance.h"
#include "shell/documents/document_exporters.h"
#include "shell/documents/document_host.h"
#include "shell/documents/program_message_box.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/doc_template.h"
#include "shell/bars/splash_wnd.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "shell/views/idle_step.h"
#include "text/editor/markup_editor.h"
#include "text/install_text.h"
#include "text/sketch/caption_edit.h"
#include "text/sketch/text_styles.h"
#include "winport/engine_entries.h"
#include "winport/font_table.h"
#include "winport/font_table_qt.h"
#include "winport/idle_update.h"
#include "winport/output/picture_export.h"
#include "winport/output/print_layout.h"
#include "winport/input_polling.h"
#include "winport/install_renderers.h"
#include "winport/render_framework.h"
#include "winport/resource_strings.h"
#include "winport/text_services.h"
#include "winport/ui_services_qt.h"

namespace {

// The custom-tool menu from its building to its choice.
CustomToolMenuList* g_toolMenu = nullptr;

/* The Toolbox's custom-tool menu (mode 0) on the popup, with the front page current; the entries appended. */
int32_t AppendCustomToolMenu(void* menu, int32_t firstId) {
  FreeCustomToolMenuList(g_toolMenu);
  g_toolMenu = NewCustomToolMenuList(kToolMenuToolbox);
  ScopedCurrentPage front(FrontPage());
  int32_t next = firstId;
  if (!BuildCustomToolMenu(menu, &g_toolMenu, &next)) return 0;
  return g_toolMenu->count;
}

/* The choice of that menu (0: none) acts on the front document; the menu's list goes. */
void ChooseFromCustomToolMenu(int32_t id, int32_t shift) {
  {
    ScopedCurrentPage front(FrontPage());
    ChooseCustomToolMenuItem(id, g_toolMenu, g_currentSketch.frontDocument, shift != 0);
  }
  FreeCustomToolMenuList(g_toolMenu);
  g_toolMenu = nullptr;
}

/* The engine entries the window side calls, as far as the engine provides them. */
void InstallProgramEngineEntries() {
  EngineEntries entries = {};
  entries.CanvasMouseDown = CanvasMouseDown;
  entries.CanvasMouseMove = CanvasMouseMove;
  entries.CanvasMouseUp = CanvasMouseUp;
  entries.CanvasDoubleClick = CanvasDoubleClick;
  entries.RefreshConstructionFeedback = RefreshConstructionFeedback;
  entries.ForgetLastPointer = ForgetLastPointer;
  entries.SketchKeyCommand = SketchKeyCommand;
  entries.SketchKeyChar = SketchKeyChar;
  entries.PointerCursorState = GetPointerCursor;
  entries.IdleUpdate = [](int32_t idleCount) -> int32_t { return winport::IdleUpdate(idleCount) ? 1 : 0; };
  entries.MapKeyToCommand = [](int32_t key) -> int32_t { return winport::MapKeyToCommand(key) ? 1 : 0; };
  entries.NewDefaultToolboxLayout = []() -> void* { return NewDefaultToolboxLayout(); };
  entries.SelectToolboxItem = [](int32_t group, int32_t item) { SelectToolboxItem(group, item); };
  entries.InstallToolboxLayout = [](void* layout, void** previous) -> int32_t {
    ToolboxLayout* handedBack = nullptr;
    ResultCode result = InstallToolboxLayout(static_cast<ToolboxLayout*>(layout), &handedBack);
    if (previous) *previous = handedBack;
    return result;
  };
  entries.FindToolboxTool = [](int32_t toolId, int32_t* group, int32_t* item) {
    ToolboxPosition at = FindToolboxTool(toolId);
    *group = at.group;
    *item = at.item;
    return at.group >= 0;
  };
  entries.GetToolboxSelection = [](int32_t* group, int32_t* item) {
    ToolboxPosition at = GetToolboxSelection();
    *group = at.group;
    *item = at.item;
  };
  entries.CancelToolUse = CancelToolUse;
  entries.CustomToolMenuList = AppendCustomToolMenu;
  entries.ChooseCustomToolMenuItem = ChooseFromCustomToolMenu;
  entries.HasCurrentCustomTool = [] { return GetCurrentCustomTool(nullptr, nullptr); };
  entries.SelectCustomTool = [] {
    ToolList* list = nullptr;
    int32_t index = -1;
    ScopedCurrentPage front(FrontPage());
    return GetCurrentCustomTool(&list, &index) && SelectCustomTool(list, index);
  };
  entries.StopAllDocumentsMotion = StopAllDocumentsMotion;
  // The keyboard and the text editor.
  entries.SketchKeyCommand = SketchKeyCommand;
  entries.SketchKeyChar = SketchKeyChar;
  entries.SketchTypedText = SketchTypedText;
  entries.EditorKey = [](MarkupEditor* editor, int32_t code, int32_t shift) -> int32_t {
    ScopedCurrentPage front(FrontPage());
    const bool used = EditorKey(editor, code, shift != 0);
    ScrollCaretIntoView();
    RefreshView(1);
    return used ? 1 : 0;
  };
  entries.ToggleTextStyleField = [](MarkupEditor*, int32_t field, int32_t value, int32_t shift) {
    ToggleTextStyleField(field, static_cast<int16_t>(value), shift);
  };
  entries.EditorHasSelection = [](const MarkupEditor* editor) {
    return editor && editor->selectionStart != editor->selectionEnd;
  };
  entries.EditorOverbar = [](const MarkupEditor* editor) -> int32_t {
    return editor ? editor->currentStyle.overbar : 0;
  };
  entries.GetCurrentTextStyle = GetCurrentTextStyle;
  entries.ApplyTextStyle = [](const TextStyle* style, int32_t keepDefaults) {
    if (style) ApplyTextStyle(*style, 0, keepDefaults);
  };
  entries.ChooseTextStyleCommand = ChooseTextStyleCommand;
  entries.PressButtonsOnOpen = [] { PressButtonsOnOpen(); };
  entries.UpdateClipboardFlags = UpdateClipboardFlags;
  entries.ApplyTextColor = ApplyTextColor;
  entries.ComputePrintBounds = winport::ComputePrintBounds;
  entries.BeginPrintOutput = winport::BeginPrintOutput;
  entries.PrintPageCount = [](Sketch* page, const PrintSettings* s) { return winport::PageCount(page, s); };
  entries.PrintPage = [](DrawPort* port, Sketch* page, PrintSettings* settings) {
    winport::PrintPage(page, port, settings);
  };
  entries.EndPrintOutput = winport::EndPrintOutput;
  InstallEngineEntries(entries);
}

/* The picture writers of the save dialog's picture types. */
void InstallPictureExporters() {
  DocumentExporters exporters = InstalledDocumentExporters();
  exporters.writePlaceableMetafile = [](const Rect16* rect, const char* path) -> ResultCode {
    return rect ? winport::WritePlaceableMetafile(*rect, path) : kResultDataMissing;
  };
  exporters.writeEnhancedMetafile = [](const Rect16* rect, const char* path) {
    return rect && winport::WriteEnhancedMetafile(*rect, path, nullptr);
  };
  InstallDocumentExporters(exporters);
}

CSketchApp* g_app = nullptr;

constexpr char kProfileOrganisation[] = "Valtorin";
constexpr char kProfileApplication[] = "Dravelin";
constexpr char kSeriousProblem[] = "Serious problem";
constexpr char kInitializationFailed[] = "Initialization failed.";
constexpr int kRunningCopyTimeoutMs = 2000;
constexpr int kLargeFontsDpi = 120;
constexpr int32_t kConstructionState = 9;
constexpr int32_t kStopConstruction = 1;

void WakeIdleHook() { WakeIdlePump(); }

QString Res(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

/* The sketch view a widget belongs to, or null. */
CDVLView* ViewOf(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* view = qobject_cast<CDVLView*>(w)) return view;
  }
  return nullptr;
}

/* Whether a widget is a control bar or lies inside one. */
bool InsideControlBar(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<QToolBar*>(w) || qobject_cast<QDockWidget*>(w) || qobject_cast<QStatusBar*>(w)) return true;
  }
  return false;
}

}  // namespace

CSketchApp::CSketchApp(int& argc, char** argv) {
  commandLine_.ParseArguments(argc, argv);
  quitAfterStart_ = commandLine_.GetOption("quit-after-start");
  app_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QLatin1String(kProfileApplication));
  QApplication::setOrganizationName(QLatin1String(kProfileOrganisation));
  if (QScreen* screen = QGuiApplication::primaryScreen()) largeFonts_ = screen->logicalDotsPerInchX() >= kLargeFontsDpi;
  g_app = this;
  shell::SetApplication(this);
  InstallAppDocumentHost();
}

CSketchApp::~CSketchApp() {
  StopIdlePump();
  SetIdleWakeHook(nullptr);
  QApplication::instance()->removeEventFilter(this);
  frame_.reset();  // destroying the frame shuts the engine down
  winport::FreeFontTable();
  runningCopy_.reset();
  printer_.reset();
  shell::SetApplication(nullptr);
  g_app = nullptr;
  app_.reset();
}

CSketchApp* CSketchApp::Instance() { return g_app; }

/* The documents' recent files are the running application's list. */
void InstallAppDocumentHost() {
  DocumentHost* host = MutableDocumentHost();
  host->AddToRecentFiles = [](const QString& path) {
    if (CSketchApp* app = CSketchApp::Instance()) app->AddToRecentFiles(path);
  };
}

int32_t CSketchApp::SetPreviewOpen(int32_t open) {
  int32_t old = previewOpen_;
  previewOpen_ = open;
  return old;
}

/*
** The preferences file in the user's configuration folder, or the "pref"
** file made absolute; the Tool Folder "工具文件夹" in the user's data
** folder, then in the system's data folders in their order (the engine
** scans the first that can be opened), or only the "t" folder made absolute
** with a separator added. A path flag without its value is refused with a
** message and the default path stays.
*/
void CSketchApp::ReadPaths() {
  for (const std::string& flag : commandLine_.FlagsWithoutValue()) {
    std::fprintf(stderr, "dravelin: -%s needs a value; it is ignored\n", flag.c_str());
  }
  QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  preferencesPath_ = QDir(config).filePath(Res(winport::kStringPreferencesFileName)).toStdString();
  QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QString folderName = Res(winport::kStringToolFolderName);
  toolFolderPath_ = (QDir(data).path() + QLatin1Char('/') + folderName).toStdString();
  toolFolderPaths_ = {toolFolderPath_};
  for (const QString& location : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
    std::string path = (QDir(location).path() + QLatin1Char('/') + folderName).toStdString();
    if (path != toolFolderPath_) toolFolderPaths_.push_back(path);
  }
  std::string value;
  if (commandLine_.GetValue("t", &value)) {
    toolFolderPath_ = value.empty() ? value : QFileInfo(QString::fromStdString(value)).absoluteFilePath().toStdString();
    if (toolFolderPath_.empty() || toolFolderPath_.back() != '/') toolFolderPath_ += '/';
    toolFolderPaths_ = {toolFolderPath_};
  }
  if (commandLine_.GetValue("pref", &value)) {
    preferencesPath_ = QFileInfo(QString::fromStdString(value)).absoluteFilePath().toStdString();
  } else {
    QDir().mkpath(config);
  }
  maximiseDocuments_ = commandLine_.GetOption("md");
}

bool CSketchApp::InitInstance() {
  ReadPaths();
  if (!SecondCopyCheck()) return false;
  SetPreferencesPath(preferencesPath_);
  SetToolFolderPaths(toolFolderPaths_);  // before the engine queues the scan
  InstallPlatformUiServices();
  InstallConstructionKinds();
  InstallTextEngine();
  InstallInteraction();
  InstallProgramEngineEntries();
  InstallPictureExporters();
  winport::InstallRenderers();
  winport::InstallTextPorts();
  InstallDocumentCommandStates();
  InstallWebPageExporter();
  if (!winport::BuildFontTable() || !EngineInit() || !InitNumberLocale()) {
    EngineShutdown();
    PlatformMessageBox(kSeriousProblem, kInitializationFailed, kButtonsOk);
    return false;
  }
  ChooseSymbolFont();
  menusBuilt_ = screenSaverRunning_ = false;
  previewOpen_ = 0;
  QSettings profile;
  recentFiles_.Load(profile);

  CSplashWnd::EnableSplashScreen(!commandLine_.GetOption("nologo"));
  frame_ = std::make_unique<CMainFrame>();
  if (!frame_->OnCreate()) {
    frame_.reset();
    EngineShutdown();
    return false;
  }
  connect(frame_.get(), &CMainFrame::quitRequested, this, [] { WakeIdlePump(); });
  QApplication::instance()->installEventFilter(this);
  WatchWidgetLayout();
  SetIdleWakeHook(WakeIdleHook);
  StartIdlePump([this](int32_t count) { return OnIdle(count); });
  StartRunningCopyServer();

  if (!ProcessShellCommand()) return false;
  if (commandLine_.GetOption("ma")) {
    frame_->showMaximized();
  } else {
    frame_->show();
  }
  started_ = true;
  if (quitAfterStart_) {
    QTimer::singleShot(0, this, [] {
      QuitCommand(0);
      WakeIdlePump();
    });
  }
  return true;
}

/* A new untitled document, or the document named on the command line. */
bool CSketchApp::ProcessShellCommand() {
  if (!commandLine_.FileName().empty()) return OpenDocumentFile(commandLine_.FileName()) != nullptr;
  return DocManager().OnFileNew() != nullptr;
}

int CSketchApp::Run() {
  int code = app_->exec();
  return ExitInstance() == 0 ? code : 1;
}

int CSketchApp::ExitInstance() {
  StopIdlePump();
  QSettings profile;
  recentFiles_.Save(profile);
  return 0;
}

// --- The one running copy -------------------------------------------------------------------

/*
** Another copy that answers takes this copy's documents and comes forward:
** this copy ends. One that is busy with a modal dialog leaves the choice to
** the user: No ends this copy (the documents open there later), Yes takes
** them back and runs a second copy.
*/
bool CSketchApp::SecondCopyCheck() {
  QStringList paths;
  if (!commandLine_.FileName().empty()) {
    paths << QFileInfo(QString::fromStdString(commandLine_.FileName())).absoluteFilePath();
  }
  RunningCopyRequest request(RunningCopyName());
  switch (request.Send(paths, kRunningCopyTimeoutMs)) {
    case RunningCopyAnswer::kNone:
      return true;
    case RunningCopyAnswer::kOpened:
      return false;
    case RunningCopyAnswer::kBusy:
      break;
  }
  QString question = Res(winport::kStringSecondCopyQuestion);
  if (PlatformMessageBoxAnswer(winport::ResourceString(winport::kStringApplicationTitle),
                               question.toUtf8().constData(), kButtonsYesNo) != kAnswerYes) {
    return false;
  }
  request.TakeBack();
  return true;
}

QString CSketchApp::RunningCopyName() const {
  std::string value;
  bool own = commandLine_.GetValue("pref", &value);
  return RunningCopySocketName(own ? QString::fromStdString(preferencesPath_) : QString());
}

void CSketchApp::StartRunningCopyServer() {
  RunningCopyServer::Handlers handlers;
  handlers.busy = [] { return QApplication::activeModalWidget() != nullptr || ModalDepth() > 0; };
  handlers.activate = [this] {
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = frame_.get();
    if (!target) return;
    if (target->isMinimized()) target->showNormal();
    target->raise();
    target->activateWindow();
  };
  handlers.open = [this](const QString& path) { OpenDocumentFile(path.toStdString()); };
  runningCopy_ = std::make_unique<RunningCopyServer>(RunningCopyName(), std::move(handlers));
  runningCopy_->Listen();
}

// --- Idle and input ----------------------------------------------------------------------------

/*
** An idle pass: an exit request closes the main frame; with a front page a
** pointer event goes to the view under the cursor; the engine's idle step
** runs unless a print preview is open or the screen saver runs.
*/
bool CSketchApp::OnIdle(int32_t idleCount) {
  int32_t code = 0, value = 0;
  if (TakeExitRequest(&code, &value)) {
    if (frame_) frame_->CloseForExit();
    ClearExitRequest();
    return false;
  }
  if (runningCopy_ && runningCopy_->WaitingDocuments() > 0 && !QApplication::activeModalWidget() &&
      ModalDepth() == 0) {
    runningCopy_->OpenWaitingDocuments();
  }
  // Inside a dialog's or a menu's loop the pointer belongs to it, as the
  // application's own idle work runs only in the main loop.
  if (FrontPage() && ModalDepth() == 0) DeliverPointerEventAtCursor();
  if (frame_) {
    frame_->UpdateNotationCommands();
    frame_->UpdateDocumentCommandUI();
  }
  if (screenSaverRunning_ || previewOpen_) return false;
  bool more = EngineIdleStep(idleCount);
  // An exit asked for by the step's own work is taken by the next pass, at once.
  if (TakeExitRequest(nullptr, nullptr)) return true;
  if (!more) return false;
  // Work that waits for a time (the tick's next frame) lets the pump sleep
  // until then; tasks that are all suspended let it sleep until woken.
  int32_t due = IdleNextPassDelay(GetTickCount());
  if (due == kIdleNothingDue) return false;
  IdleWorkDueIn(due);
  return true;
}

void CSketchApp::WakeIdle() { WakeIdlePump(); }

/*
** The view under the cursor gets the move when it shows the front page; a
** view holding the mouse with its button down keeps it. Without one, a
** construction under way gets its feedback refreshed (ended first when the
** button is down outside a bar), or a new motion frame a move while a view
** holds the mouse.
*/
void CSketchApp::DeliverPointerEventAtCursor() {
  if (!frame_ || !FrontPage()) return;
  QWidget* under = WidgetUnderPointer();
  CDVLView* candidate = ViewOf(under);
  if (candidate && candidate->GetViewPage() != FrontPage()) candidate = nullptr;
  CDVLView* holder = ViewOf(QWidget::mouseGrabber());
  if (candidate) {
    CDVLView* chosen = candidate;
    if (holder && holder != candidate) {
      if (holder->ButtonHeld()) {
        chosen = holder;
      } else {
        holder->releaseMouse();
      }
    }
    DeliverPointerEvent(chosen, false);
    return;
  }
  CDVLView* active = frame_->ActiveView();
  int32_t buttonDown = 0;
  if (GetPointerState(&buttonDown) == kConstructionState && !holder) {
    bool move = false;
    if (PrimaryButtonDown() && !InsideControlBar(under)) {
      StopMode(kStopConstruction);
      move = true;
    }
    if (active) DeliverPointerEvent(active, !move);
    return;
  }
  int32_t frame = FrontPage()->motion.frameCounter;
  if (frame != lastMotionFrame_) {
    lastMotionFrame_ = frame;
    if (holder && active) DeliverPointerEvent(active, false);
  }
}

void CSketchApp::DeliverPointerEvent(CDVLView* view, bool refresh) {
  if (!view) return;
  uint32_t keys = KeysDown();
  int32_t modifier = ((keys & kKeyShift) ? kModifierShift : 0) + ((keys & kKeyAlt) ? kModifierAlt : 0);
  PointerScreenPos s = CursorPosition();
  QPoint client = MapFromScreen(view->viewport(), QPoint(s.x, s.y));
  ScopedCurrentPage current(FrontPage());
  PointerPoint point = view->ClientToSketch(client.x(), client.y());
  if (refresh) {
    entries::RefreshConstructionFeedback(modifier, point);
  } else {
    entries::CanvasMouseMove(modifier, point);
    view->SetViewCursor();
  }
}

/*
** Before a key reaches Qt's handling, with the front page current, the
** pending command state is brought up to date; then the main frame routes
** it. User input starts the idle count again.
*/
bool CSketchApp::PreTranslateMessage(QObject* receiver, QEvent* event) {
  // The window's pass of an event keeps the input state the idle passes
  // read; a pass follows every input, pointer moves included.
  if (!receiver->isWidgetType() && RecordInputEvent(receiver, event) && IsUserInputEvent(event->type(), true)) {
    WakeIdlePump();
  }
  auto* input = event->isInputEvent() ? static_cast<QInputEvent*>(event) : nullptr;
  // Qt gives an input event to the widget's window first and then the same
  // event to the widget; only the widget's pass is filtered, or the window's
  // would take the event's one turn and the frame would never see its keys.
  if (input && !receiver->isWidgetType()) return false;
  if (input && event == lastFiltered_ && input->timestamp() == lastFilteredTime_) return false;
  if (input) {
    lastFiltered_ = event;
    lastFilteredTime_ = input->timestamp();
  }
  if (IsUserInputEvent(event->type())) NoteUserInput();
  bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
  if (key && menusBuilt_ && FrontPage()) {
    ScopedCurrentPage current(FrontPage());
    FlushCommandState();
  }
  if (event->type() == QEvent::ShortcutOverride) return false;
  return frame_ && frame_->PreTranslateMessage(receiver, event);
}

bool CSketchApp::eventFilter(QObject* receiver, QEvent* event) { return PreTranslateMessage(receiver, event); }

// --- Documents and commands --------------------------------------------------------------------

int CSketchApp::DoMessageBox(const QString& prompt, int buttons) { return ProgramMessageBox(prompt, buttons); }

void CSketchApp::OnFileNew() { DocManager().OnFileNew(); }

void CSketchApp::OnFileOpen() { DocManager().OnFileOpen(); }

/* Through the document manager, which opens a document already open a second time, as a copy. */
CScribbleDoc* CSketchApp::OpenDocumentFile(const std::string& path) {
  return DocManager().OpenDocumentFile(QString::fromStdString(path));
}

void CSketchApp::AddToRecentFiles(const QString& path) {
  recentFiles_.Add(path);
  if (frame_) frame_->RefreshRecentFiles();
}

void CSketchApp::AppendRecentFiles(QMenu* menu, QAction* before) {
  const QStringList& paths = recentFiles_.Paths();
  for (int i = 0; i < paths.size(); ++i) {
    QString path = paths.at(i);
    auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(RecentFileList::DisplayName(path)), menu);
    item->setProperty(kRecentFileItem, true);
    connect(item, &QAction::triggered, this, [this, path] { OpenDocumentFile(path.toStdString()); });
    menu->insertAction(before, item);
  }
  if (!paths.isEmpty()) menu->insertSeparator(before)->setProperty(kRecentFileItem, true);
}

void CSketchApp::RunPrintSetup() {
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  {
    ScopedFpuEnvironment fpu;
    QPageSetupDialog dialog(printer_.get(), frame_.get());
    RunModal(&dialog);
  }
  winport::ResetFpuControlWord();
}

/* The About window over the main frame (shown whether or not the start-up splash is). */
void CSketchApp::OnAppAbout() { CSplashWnd::ShowSplashScreen(frame_.get(), true); }
