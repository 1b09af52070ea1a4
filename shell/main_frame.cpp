#include "shell/main_frame.h"

#include <QCloseEvent>

#include "core/base/random_numbers.h"
#include "core/commands/engine_startup.h"
#include "core/services/ui_services.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Dravelin"));
  resize(800, 600);
  SetRandomSeed(GetTickCount());
}

CMainFrame::~CMainFrame() { EngineShutdown(); }

void CMainFrame::CloseForExit() {
  closingForExit_ = true;
  close();
}

/*
** The close box goes through the engine's Quit command, so that shut-down
** writes the preferences; only the idle handler's close (at the exit request)
** closes the window. With no engine running the window simply closes.
*/
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closingForExit_ || !EngineStarted()) {
    event->accept();
    return;
  }
  event->ignore();
  QuitCommand(0);
  emit quitRequested();
}
