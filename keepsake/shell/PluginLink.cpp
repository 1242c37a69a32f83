/*
 * Links the program to a plug-in process over a local socket that carries short text lines, with
 * shared memory for the larger order and message blocks. Listen opens the socket, OnNewConnection
 * keeps one peer of the same user, and OnReadyRead cuts the bytes into lines for HandleLine. In
 * the other direction SendFireEvent writes an event and SendAndWait blocks until its
 * acknowledgement arrives, the time runs out or the peer is gone. The plug-in's handle must have
 * arrived by message first: while it is 0, no event is sent.
 */
#include "keepsake/shell/PluginLink.h"

#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {
namespace {

// Writes each UTF-16 unit low byte first and adds no terminator: the block must be zero-filled
// beforehand and long enough for the text.
void PutUtf16(QByteArray& block, int offset, const QString& text, int maxChars) {
  const QString cut = text.left(maxChars);
  for (qsizetype i = 0; i < cut.size(); ++i) {
    const char16_t u = cut[i].unicode();
    block[offset + int(2 * i)] = char(u & 0xFF);
    block[offset + int(2 * i) + 1] = char(u >> 8);
  }
}

void PutU32(QByteArray& block, int offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) block[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// POSIX shared memory names begin with a slash for portable use.
QByteArray ShmName(const char* name) { return QByteArray("/") + name; }

}  // namespace

// Gives 0 for text that is no decimal number or does not fit 32 signed bits: " 42 " gives 42,
// "3000000000" gives 0.
std::int32_t MemberNumber(const QString& memberId) {
  bool ok = false;
  const qlonglong v = memberId.trimmed().toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return 0;
  return std::int32_t(v);
}

QByteArray BuildOrderBlock(const QString& coverId, const QString& sessionId, std::uint32_t bookType,
                           const QString& memberId, QChar coverCode) {
  // The zero fill ends both texts: 31 characters from offset 0 fill bytes 0 to 61 and leave 62 and
  // 63 as the terminator. The offsets are shared with the reader in the other process, so they
  // cannot move on one side alone.
  QByteArray block(kOrderBlockSize, '\0');
  PutUtf16(block, 0, coverId, 31);
  PutUtf16(block, 64, sessionId, 31);
  PutU32(block, 128, bookType);
  PutU32(block, 132, std::uint32_t(MemberNumber(memberId)));
  block[136] = char(coverCode.unicode() & 0xFF);
  block[137] = char(coverCode.unicode() >> 8);
  return block;
}

std::optional<MessageBlock> ParseMessageBlock(const QByteArray& bytes) {
  if (bytes.size() < kMessageBlockSize) return std::nullopt;
  MessageBlock m;
  // The text ends at the first zero unit or after 255 units (bytes 0 to 509); the stop value
  // starts at byte 512.
  for (int i = 0; i < 255; ++i) {
    const char16_t u = char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
    if (u == 0) break;
    m.message += QChar(u);
  }
  std::uint32_t stop = 0;
  for (int i = 0; i < 4; ++i) stop |= std::uint32_t(std::uint8_t(bytes[512 + i])) << (8 * i);
  // Put together unsigned and converted last, so four bytes of 0xFF come out as -1.
  m.stop = std::int32_t(stop);
  return m;
}

bool WriteSharedBlock(const char* name, const QByteArray& bytes, QString* error) {
  const QByteArray shm = ShmName(name);
  // Without this, O_EXCL below would fail on a name that still exists.
  shm_unlink(shm.constData());  // a stale block of an earlier run
  const int fd = shm_open(shm.constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
  if (fd < 0) {
    if (error) *error = FormatWin32Error(errno);
    return false;
  }
  // A new shared memory object has length 0; it needs its size before the copy, since touching a
  // page past its end raises SIGBUS.
  bool ok = ftruncate(fd, bytes.size()) == 0;
  if (ok) {
    void* view = mmap(nullptr, size_t(bytes.size()), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ok = view != MAP_FAILED;
    if (ok) {
      std::memcpy(view, bytes.constData(), size_t(bytes.size()));
      munmap(view, size_t(bytes.size()));
    }
  }
  if (!ok) {
    // errno is read before shm_unlink and close, which could change it.
    if (error) *error = FormatWin32Error(errno);
    shm_unlink(shm.constData());
  }
  // Closing the descriptor does not remove the block: it stays under its name until
  // RemoveSharedBlock.
  close(fd);
  return ok;
}

std::optional<QByteArray> ReadSharedBlock(const char* name, int size, QString* error) {
  const QByteArray shm = ShmName(name);
  const int fd = shm_open(shm.constData(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) {
    if (error) *error = FormatWin32Error(errno);
    return std::nullopt;
  }
  struct stat st{};
  std::optional<QByteArray> out;
  // The size is checked before mapping, since reading pages past the object's end would raise
  // SIGBUS. A larger block is accepted and only its first size bytes are read.
  if (fstat(fd, &st) != 0 || st.st_uid != getuid() || st.st_size < size) {
    if (error) *error = QStringLiteral("not a block of this user or too small");
  } else {
    void* view = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
      if (error) *error = FormatWin32Error(errno);
    } else {
      // This constructor makes a deep copy, so the bytes stay valid after munmap.
      out = QByteArray(static_cast<const char*>(view), size);
      munmap(view, size_t(size));
    }
  }
  close(fd);
  return out;
}

void RemoveSharedBlock(const char* name) { shm_unlink(ShmName(name).constData()); }

QString PluginSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QDir(runtime).exists()) return {};
  return QDir(runtime).filePath(QString::fromLatin1(kPluginSocketName));
}

PluginLink::PluginLink(QObject* parent) : QObject(parent) {}
PluginLink::~PluginLink() = default;

bool PluginLink::Listen(const QString& path) {
  const QString where = path.isEmpty() ? PluginSocketPath() : path;
  if (where.isEmpty()) {
    AC_LOG("no runtime folder: the plug-in link is off");
    return false;
  }
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a run that crashed would make listen fail because the address is in use.
  QLocalServer::removeServer(where);
  if (!m_server->listen(where)) {
    AC_LOG("plug-in link not listening: %s", m_server->errorString());
    m_server.reset();
    return false;
  }
  connect(m_server.get(), &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
  return true;
}

QString PluginLink::ServerPath() const { return m_server ? m_server->fullServerName() : QString(); }

void PluginLink::OnNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    ucred cred{};
    socklen_t len = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    // SO_PEERCRED gives the user and process at the other end as the kernel recorded them at
    // connection, not as the peer states them.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
      AC_LOG("plug-in peer of another user refused");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The latest connection replaces the one before. The buffer is emptied with it, so that half a
    // line of the old peer does not run into the first line of the new one.
    if (m_peer) m_peer->deleteLater();
    m_peer = socket;
    m_peerPid = cred.pid;
    m_buffer.clear();
    connect(socket, &QLocalSocket::readyRead, this, [this] { OnReadyRead(); });
    // Bytes may have arrived before the signal was connected, so they are read at once.
    OnReadyRead();
  }
}

void PluginLink::OnReadyRead() {
  if (!m_peer) return;
  m_buffer += m_peer->readAll();
  if (m_buffer.size() > 4096) m_buffer.clear();  // no line of ours is that long
  // Only lines ended by a newline are handled; a rest without one stays in the buffer until more
  // bytes arrive.
  for (qsizetype nl; (nl = m_buffer.indexOf('\n')) >= 0;) {
    const QByteArray line = m_buffer.left(nl).trimmed();
    m_buffer.remove(0, nl + 1);
    HandleLine(line);
  }
}

void PluginLink::HandleLine(const QByteArray& line) {
  // The space belongs to the prefix, so a longer message name that merely begins with this one
  // does not match.
  auto value = [&](const char* name) -> std::optional<QByteArray> {
    const QByteArray prefix = QByteArray(name) + ' ';
    if (!line.startsWith(prefix)) return std::nullopt;
    return line.mid(prefix.size());
  };
  if (auto v = value(kMsgHandle)) {
    m_hActiveX = v->toULongLong();
    AC_LOG("ActiveX : 0x%08x", qulonglong(m_hActiveX));
  } else if (auto c = value(kMsgClose)) {
    m_bCloseRequest = true;
    // A number other than 0 means a message block is waiting, and its stop value decides whether
    // the program closes; 0 closes at once.
    if (c->toLongLong() != 0) ReadMessageMap();
    else if (m_closeProgram) m_closeProgram();
  } else if (auto a = value(kMsgAck)) {
    // An acknowledgement of another event, such as a late one after its wait ran out, does not end
    // the current wait.
    if (a->toInt() == m_awaitingAck) m_acked = true;
  } else {
    AC_LOG("unknown plug-in message ignored");
  }
}

bool PluginLink::SendAndWait(int id) {
  if (!m_peer || m_peer->state() != QLocalSocket::ConnectedState) return false;
  m_peer->write(QByteArray(kMsgFireEvent) + ' ' + QByteArray::number(id) + '\n');
  m_peer->flush();
  m_awaitingAck = id;
  m_acked = false;
  QElapsedTimer clock;
  clock.start();
  while (!m_acked && clock.elapsed() < m_nAckTimeoutMs && m_peer && m_peer->state() == QLocalSocket::ConnectedState) {
    // The time can run out between the loop's test and this call. At least 1 ms is asked for,
    // because waitForReadyRead takes -1 as no time limit.
    if (m_peer->bytesAvailable() == 0) m_peer->waitForReadyRead(int(std::max<qint64>(1, m_nAckTimeoutMs - clock.elapsed())));
    // Other lines that arrive during the wait are handled here too, so a close request can take
    // effect before the acknowledgement.
    OnReadyRead();
  }
  m_awaitingAck = -1;
  if (!m_acked) AC_LOG("FireEvent %d not acknowledged", id);
  return m_acked;
}

void PluginLink::SendFireEvent(int id, const QString& sessionId, std::uint32_t bookType, QChar coverCode) {
  AC_LOG("RunType : %d / EventID : %d / ActiveX Handle : 0x%08x", int(m_dwRunType), id, qulonglong(m_hActiveX));
  if (!(m_dwRunType & 2)) return;
  if (m_hActiveX == 0) {
    // Without a plug-in only the events of the program's end close it.
    if (id <= 2 && m_closeProgram) m_closeProgram();
    return;
  }
  // Event 6 needs the order block in shared memory before the plug-in hears of it, so
  // CreateMappingData sends it.
  if (id == 6) {
    CreateMappingData(sessionId, bookType, coverCode);
    return;
  }
  SendAndWait(id);
}

// Writes the block, sends event 6 and removes the block once the wait ends, acknowledged or not.
// The plug-in must therefore have opened the block before it acknowledges. The result is 1 only
// when the acknowledgement came.
int PluginLink::CreateMappingData(const QString& sessionId, std::uint32_t bookType, QChar coverCode) {
  if (m_hActiveX == 0) return 0;
  const QByteArray block = BuildOrderBlock(m_strCID, sessionId, bookType, m_strMID, coverCode);
  QString error;
  if (!WriteSharedBlock(kOrderBlockName, block, &error)) {
    AC_LOG("%s", error);
    ShowMessage(LoadFormatString(135), MB_OK | MB_TOPMOST);
    return 0;
  }
  AC_LOG("BookType : %d, MainCode : %s", int(bookType), QString(coverCode));
  const bool acked = SendAndWait(6);
  RemoveSharedBlock(kOrderBlockName);
  return acked ? 1 : 0;
}

int PluginLink::ReadMessageMap() {
  QString error;
  const std::optional<QByteArray> bytes = ReadSharedBlock(kMessageBlockName, kMessageBlockSize, &error);
  const std::optional<MessageBlock> block = bytes ? ParseMessageBlock(*bytes) : std::nullopt;
  if (!block) {
    ShowMessage(LoadFormatString(139, error), MB_OK | MB_TOPMOST);
    return 0;
  }
  if (!block->message.isEmpty()) ShowMessage(block->message, MB_OK | MB_TOPMOST);
  if (block->stop != 0) {
    if (m_clearDataInitialised) m_clearDataInitialised();
    if (m_closeProgram) m_closeProgram();
  } else {
    // With stop at 0 the block was only a message, so the close request that HandleLine noted is
    // withdrawn.
    m_bCloseRequest = false;
  }
  return 1;
}

int PluginLink::GetProcessStatus() const {
  AC_LOG("RunType : %d / ActiveX Handle : 0x%08x", int(m_dwRunType), qulonglong(m_hActiveX));
  // A process number of 0 or less must not reach kill, which would take it as a group of
  // processes.
  if (!(m_dwRunType & 2) || m_hActiveX == 0 || m_peerPid <= 0) return 0;
  // Signal 0 delivers nothing and only tests whether the process can be signalled; any error
  // counts as not running.
  if (kill(pid_t(m_peerPid), 0) != 0) {
    AC_LOG("OpenProcess is Failed / GetLastError() : %d", errno);
    return 0;
  }
  return 1;
}

}  // namespace ac
