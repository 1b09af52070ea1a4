// CMainFrame: the program's main window. Its close box runs the engine's
// Quit command (which sets the exit request); the application's idle handler
// then closes the frame for real. Destroying the frame shuts the engine down.
#pragma once

#include <QMainWindow>

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  /* Closes the frame at the exit request (the idle handler's close). */
  void CloseForExit();

 signals:
  /* The close box was pressed and the Quit command posted its request. */
  void quitRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closingForExit_ = false;
};
