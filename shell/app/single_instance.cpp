#include "shell/app/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

// The protocol: the later copy sends "open <path>" lines and "end"; the
// first copy answers "ok" or "busy"; after "busy" the later copy may send
// "take-back".
constexpr char kOpen[] = "open ";
constexpr char kEnd[] = "end";
constexpr char kOk[] = "ok";
constexpr char kBusy[] = "busy";
constexpr char kTakeBack[] = "take-back";

void SendLine(QLocalSocket* socket, const QString& line) {
  socket->write((line + QLatin1Char('\n')).toUtf8());
  socket->flush();
}

}  // namespace

QString RunningCopySocketName(const QString& preferencesFile) {
  QString name = QStringLiteral("dravelin-%1").arg(getuid());
  if (preferencesFile.isEmpty()) return name;
  QByteArray hash = QCryptographicHash::hash(preferencesFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return name + QLatin1Char('-') + QString::fromLatin1(hash);
}

RunningCopyRequest::RunningCopyRequest(const QString& name) : socket_(std::make_unique<QLocalSocket>()) {
  socket_->connectToServer(name);
}

RunningCopyRequest::~RunningCopyRequest() = default;

RunningCopyAnswer RunningCopyRequest::Send(const QStringList& paths, int timeoutMs) {
  if (!socket_->waitForConnected(timeoutMs)) return RunningCopyAnswer::kNone;
  for (const QString& p : paths) SendLine(socket_.get(), QLatin1String(kOpen) + p);
  SendLine(socket_.get(), QLatin1String(kEnd));
  while (!socket_->canReadLine()) {
    if (!socket_->waitForReadyRead(timeoutMs)) return RunningCopyAnswer::kNone;
  }
  QString answer = QString::fromUtf8(socket_->readLine()).trimmed();
  return answer == QLatin1String(kBusy) ? RunningCopyAnswer::kBusy : RunningCopyAnswer::kOpened;
}

void RunningCopyRequest::TakeBack() {
  SendLine(socket_.get(), QLatin1String(kTakeBack));
  socket_->waitForBytesWritten(1000);
}

RunningCopyServer::RunningCopyServer(const QString& name, Handlers handlers)
    : name_(name), handlers_(std::move(handlers)), server_(std::make_unique<QLocalServer>()) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_.get(), &QLocalServer::newConnection, this, &RunningCopyServer::OnConnection);
}

RunningCopyServer::~RunningCopyServer() {
  server_->close();
}

bool RunningCopyServer::Listen() {
  if (server_->listen(name_)) return true;
  QLocalServer::removeServer(name_);  // left behind by a copy that ended without closing it
  return server_->listen(name_);
}

void RunningCopyServer::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequest(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      // A later copy that went away without taking back leaves its documents waiting.
      for (Waiting& w : waiting_) {
        if (w.from == socket) w.from = nullptr;
      }
      socket->deleteLater();
    });
  }
}

/*
** The request's lines: paths to open, then its end, answered at once; a
** busy copy keeps the paths until no dialog is up, unless the later copy
** takes them back.
*/
void RunningCopyServer::OnRequest(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    QString line = QString::fromUtf8(socket->readLine()).chopped(1);
    if (line.startsWith(QLatin1String(kOpen))) {
      waiting_.push_back({socket, line.mid(static_cast<qsizetype>(sizeof kOpen) - 1)});
    } else if (line == QLatin1String(kTakeBack)) {
      std::erase_if(waiting_, [socket](const Waiting& w) { return w.from == socket; });
    } else if (line == QLatin1String(kEnd)) {
      bool busy = handlers_.busy && handlers_.busy();
      if (handlers_.activate) handlers_.activate();
      SendLine(socket, QLatin1String(busy ? kBusy : kOk));
      if (!busy) OpenWaitingDocuments();
    }
  }
}

void RunningCopyServer::OpenWaitingDocuments() {
  std::vector<Waiting> documents;
  documents.swap(waiting_);
  for (const Waiting& w : documents) {
    if (handlers_.open) handlers_.open(w.path);
  }
}
