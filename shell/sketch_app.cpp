#include "shell/sketch_app.h"

#include <QApplication>
#include <QTimer>
#include <cstring>

#include "shell/main_frame.h"
#include "winport/install_renderers.h"
#include "winport/ui_services_qt.h"

CSketchApp::CSketchApp(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quit-after-start") == 0) quitAfterStart_ = true;
  }
  app_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dravelin"));
}

CSketchApp::~CSketchApp() {
  frame_.reset();
  app_.reset();
}

bool CSketchApp::InitInstance() {
  InstallPlatformUiServices();
  winport::InstallRenderers();
  frame_ = std::make_unique<CMainFrame>();
  frame_->show();
  if (quitAfterStart_) QTimer::singleShot(0, app_.get(), &QApplication::quit);
  return true;
}

int CSketchApp::Run() { return app_->exec(); }
