/*
 * Settles by a lock file which process is first, and carries one short line over a local socket
 * from a later process to that first one. Acquire goes one of two ways: the lock's holder starts
 * listening, the other writes its line and gives up. On the holder's side each connection passes
 * through OnConnection to the handler, which needs a running event loop.
 */
#include "keepsake/shell/SingleInstance.h"

#include "platform/Log.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace ac {

namespace {
constexpr char kActivate[] = "activate\n";
}

QString CSingleInstance::BasePath(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QString file = name;
  // The double colon goes first so that it leaves one dash, not two: "A::B/C" becomes "A-B-C". A
  // slash left in would name a subfolder.
  file.replace(QLatin1String("::"), QLatin1String("-")).replace(u'/', u'-').replace(u':', u'-');
  return folder + u'/' + file;
}

CSingleInstance::CSingleInstance(const QString& name) : m_strBase(BasePath(name)) {}

CSingleInstance::~CSingleInstance() {
  if (m_server) m_server->close();
}

bool CSingleInstance::Acquire() {
  m_lock = std::make_unique<QLockFile>(m_strBase + QStringLiteral(".lock"));
  m_lock->setStaleLockTime(0);  // only a dead owner's lock is stale
  if (!m_lock->tryLock(0)) {
    m_lock.reset();
    QLocalSocket socket;
    socket.connectToServer(m_strBase + QStringLiteral(".sock"));
    // The waits block, so no event loop is needed here; at worst they add about four seconds.
    if (socket.waitForConnected(2000)) {
      socket.write(kActivate);
      m_bNotified = socket.waitForBytesWritten(2000);
      socket.disconnectFromServer();
    }
    AC_LOG("another instance runs (told: %d)", int(m_bNotified));
    return false;
  }
  const QString socketPath = m_strBase + QStringLiteral(".sock");
  // Done only with the lock held, so the socket of a live holder is not removed.
  QLocalServer::removeServer(socketPath);  // a socket left by a crashed run
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(socketPath)) AC_LOG("instance socket not listening: %s", m_server->errorString());
  QObject::connect(m_server.get(), &QLocalServer::newConnection, this, [this] { OnConnection(); });
  return true;
}

void CSingleInstance::OnConnection() {
  // One signal may stand for several waiting connections, hence the loop.
  while (QLocalSocket* peer = m_server->nextPendingConnection()) {
    QObject::connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
      const QByteArray line = peer->readLine(64);
      if (line == kActivate && m_onActivate) m_onActivate();
      peer->disconnectFromServer();
    });
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
  }
}

}  // namespace ac
