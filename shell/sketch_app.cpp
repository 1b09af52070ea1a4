/*
 * Starts the program, drives the engine's idle work from the Qt event loop and takes everything
 * down again. InitInstance must succeed before Run, since it sets the paths, starts the engine and
 * creates the frame. Afterwards a zero-interval timer calls OnIdle while tasks are active, and
 * WakeIdle restarts it through the global instance pointer.
 */
#include "shell/sketch_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "core/base/idle_tasks.h"
#include "core/commands/engine_startup.h"
#include "core/services/host_settings.h"
#include "core/services/number_format.h"
#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "platform/message_box.h"
#include "shell/main_frame.h"
#include "text/install_text.h"
#include "winport/install_renderers.h"
#include "winport/ui_services_qt.h"

namespace {

CSketchApp* g_app = nullptr;

constexpr char kPreferencesFileName[] = "Dravelin Preferences.dat";
constexpr char kToolFolderName[] = "工具文件夹";

void WakeIdleHook() {
  if (g_app) g_app->WakeIdle();
}

}  // namespace

CSketchApp::CSketchApp(int& argc, char** argv) {
  // Parsed before QApplication exists, because that removes the arguments it recognises from argv.
  commandLine_.ParseArguments(argc, argv);
  quitAfterStart_ = commandLine_.GetOption("quit-after-start");
  // QApplication keeps references to argc and argv, so both must outlive this object.
  app_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dravelin"));
  idleTimer_ = std::make_unique<QTimer>();
  idleTimer_->setInterval(0);
  QObject::connect(idleTimer_.get(), &QTimer::timeout, [this] { OnIdle(); });
  g_app = this;
}

CSketchApp::~CSketchApp() {
  // The hook goes first, so the engine can't wake a deleted timer; QApplication goes last because
  // the frame's widgets need it.
  SetIdleWakeHook(nullptr);
  idleTimer_.reset();
  frame_.reset();  // destroying the frame shuts the engine down
  g_app = nullptr;
  app_.reset();
}

CSketchApp* CSketchApp::Instance() { return g_app; }

bool CSketchApp::InitInstance() {
  // Preferences: the program's configuration folder, or the "pref" file.
  std::string value;
  // An option whose value is "TRUE" falls back to the default folder.
  if (commandLine_.GetOption("pref", &value) && value != "TRUE") {
    preferencesPath_ = QFileInfo(QString::fromStdString(value)).absoluteFilePath().toStdString();
  } else {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    preferencesPath_ = QDir(folder).filePath(QString::fromUtf8(kPreferencesFileName)).toStdString();
  }
  SetPreferencesPath(preferencesPath_);
  // Tool Folder: beside the program, or the "t" folder.
  if (commandLine_.GetOption("t", &value) && value != "TRUE") {
    toolFolderPath_ = QDir(QString::fromStdString(value)).absolutePath().toStdString() + "/";
  } else {
    QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(kToolFolderName));
    toolFolderPath_ = dir.toStdString() + "/";
  }

  InstallPlatformUiServices();
  InstallConstructionKinds();
  InstallTextEngine();
  InstallInteraction();
  winport::InstallRenderers();
  // InitNumberLocale runs only if EngineInit succeeded; either failure shuts the engine down.
  if (!EngineInit() || !InitNumberLocale()) {
    EngineShutdown();
    PlatformMessageBox("Serious problem", "Initialization failed.", kButtonsOk);
    return false;
  }
  SetIdleWakeHook(WakeIdleHook);

  frame_ = std::make_unique<CMainFrame>();
  QObject::connect(frame_.get(), &CMainFrame::quitRequested, [this] { WakeIdle(); });
  if (commandLine_.GetOption("ma")) {
    frame_->showMaximized();
  } else {
    frame_->show();
  }
  if (quitAfterStart_) {
    // Delayed until the event loop runs, so the exit request takes the usual way through OnIdle.
    QTimer::singleShot(0, [this] {
      QuitCommand(0);
      WakeIdle();
    });
  }
  return true;
}

/*
** The idle handler: a pending exit request closes the main frame (the
** request's code stays for shut-down); then one pass of the engine's idle
** queue. The pass timer stops when no queued task is active.
*/
void CSketchApp::OnIdle() {
  int32_t code = 0, requestValue = 0;
  if (TakeExitRequest(&code, &requestValue)) {
    if (frame_) frame_->CloseForExit();
    ClearExitRequest();
  }
  IdleTick();
  // With interval 0 the timer would otherwise keep the processor busy.
  if (!IdleTasksActive()) idleTimer_->stop();
}

void CSketchApp::WakeIdle() {
  // The timer is null while the destructor deletes the frame, so a late call does nothing.
  if (idleTimer_ && !idleTimer_->isActive()) idleTimer_->start();
}

int CSketchApp::Run() { return app_->exec(); }
