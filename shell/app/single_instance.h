// The one running copy of the program per user. The first copy listens on
// a local socket named for the user; a later copy sends it its documents
// instead of running: the first copy comes forward and opens them, or, while
// it shows a modal dialog, answers that it is busy and opens them once the
// dialog is gone. A busy answer lets the later copy ask whether to run a
// second copy after all; it then takes its documents back.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

/*
** The socket name of the current user's copy; a copy started with a
** preferences file of its own is a copy of its own, named for that file too.
*/
QString RunningCopySocketName(const QString& preferencesFile = QString());

enum class RunningCopyAnswer {
  kNone,    // no copy runs (or it does not answer)
  kOpened,  // it came forward and took the documents
  kBusy,    // it shows a modal dialog; the documents wait there
};

// The later copy's side: one request and its answer, over one connection.
class RunningCopyRequest {
 public:
  explicit RunningCopyRequest(const QString& name);
  ~RunningCopyRequest();

  /* Sends the documents (absolute paths) and waits up to timeoutMs for the answer. */
  RunningCopyAnswer Send(const QStringList& paths, int timeoutMs);
  /* After a busy answer: the running copy forgets the documents (this copy opens them). */
  void TakeBack();

 private:
  std::unique_ptr<QLocalSocket> socket_;
};

// The first copy's side.
class RunningCopyServer : public QObject {
  Q_OBJECT

 public:
  // busy: whether a modal dialog is up; activate: brings the main window forward; open: opens a document.
  struct Handlers {
    std::function<bool()> busy;
    std::function<void()> activate;
    std::function<void(const QString& path)> open;
  };

  RunningCopyServer(const QString& name, Handlers handlers);
  ~RunningCopyServer() override;

  /* Starts listening (a stale socket of a crashed copy is removed first); false when it cannot. */
  bool Listen();
  /* Opens the documents that waited for a modal dialog to go; call when none is up. */
  void OpenWaitingDocuments();
  int WaitingDocuments() const { return static_cast<int>(waiting_.size()); }

 private:
  void OnConnection();
  void OnRequest(QLocalSocket* socket);

  QString name_;
  Handlers handlers_;
  std::unique_ptr<QLocalServer> server_;
  struct Waiting {
    QLocalSocket* from;
    QString path;
  };
  std::vector<Waiting> waiting_;
};
