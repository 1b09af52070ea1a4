#include "shell/main_frame.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Dravelin"));
  resize(800, 600);
}
