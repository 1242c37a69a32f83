#pragma once
// The link with the browser plug-in of a start from the service's page.
// The plug-in (a peer process of the same user) connects to a local socket
// in $XDG_RUNTIME_DIR and sends the two messages "Send ActiveX Handle" and
// "Send ActiveX Close"; the program sends it "Process FireEvent" and waits
// for its acknowledgement. The order's identifiers go through the shared
// block "ALLDoneMemoryMap" (140 bytes, written while the plug-in handles
// event 6), a message for the user through "albumcraftMessageMap" (516
// bytes, written by the plug-in). Blocks are POSIX shared memory of mode
// 0600; a peer of another user is never accepted, a block of another user
// never read.
#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace ac {

inline constexpr int kOrderBlockSize = 140;
inline constexpr int kMessageBlockSize = 516;
inline constexpr char kOrderBlockName[] = "ALLDoneMemoryMap";
inline constexpr char kMessageBlockName[] = "albumcraftMessageMap";
inline constexpr char kPluginSocketName[] = "albumcraft-plugin";
// The message names on the socket (one line each: name, blank, value).
inline constexpr char kMsgHandle[] = "Send ActiveX Handle";
inline constexpr char kMsgClose[] = "Send ActiveX Close";
inline constexpr char kMsgFireEvent[] = "Process FireEvent";
inline constexpr char kMsgAck[] = "Acknowledge FireEvent";

// The member number of the order block: the whole text as a decimal number
// in 32 bits, else 0.
std::int32_t MemberNumber(const QString& memberId);
// The order block: cover id and session id as UTF-16LE (at most 31
// characters, zero-padded to 64 bytes), book type, member number, cover code.
QByteArray BuildOrderBlock(const QString& coverId, const QString& sessionId, std::uint32_t bookType,
                           const QString& memberId, QChar coverCode);
struct MessageBlock {
  QString message;  // at most 255 characters
  std::int32_t stop = 0;
};
// Reads a message block; nullopt when it is shorter than 516 bytes.
std::optional<MessageBlock> ParseMessageBlock(const QByteArray& bytes);

// POSIX shared memory of the current user: the block name gets its leading
// "/". Write creates (or replaces) the block, mode 0600; Read opens one that
// exists, belongs to this user and holds at least size bytes.
bool WriteSharedBlock(const char* name, const QByteArray& bytes, QString* error = nullptr);
std::optional<QByteArray> ReadSharedBlock(const char* name, int size, QString* error = nullptr);
void RemoveSharedBlock(const char* name);

// Where the link listens: $XDG_RUNTIME_DIR/albumcraft-plugin; empty without a runtime folder.
QString PluginSocketPath();

class PluginLink : public QObject {
public:
  explicit PluginLink(QObject* parent = nullptr);
  ~PluginLink() override;

  // Listens at path (PluginSocketPath() when empty); false when it cannot.
  bool Listen(const QString& path = QString());
  QString ServerPath() const;

  // The start's run type (bit value 2: a start with run parameters).
  std::uint32_t m_dwRunType = 0;
  // The order block's values.
  QString m_strCID, m_strMID;
  // The plug-in's window as it announced it (0 until then).
  std::uint64_t m_hActiveX = 0;
  bool m_bCloseRequest = false;
  // How long the plug-in may take to acknowledge an event.
  int m_nAckTimeoutMs = 10000;

  // Posts the close of the main window.
  std::function<void()> m_closeProgram;
  // A stop request: closing skips the editor's save prompt.
  std::function<void()> m_clearDataInitialised;

  // Sends an event to the plug-in; without a plug-in window only events
  // 0, 1 and 2 (the program ends anyway) close the program.
  void SendFireEvent(int id, const QString& sessionId = QString(), std::uint32_t bookType = 0,
                     QChar coverCode = QChar());
  // Writes the order block and sends event 6; 1 when the plug-in acknowledged it.
  int CreateMappingData(const QString& sessionId, std::uint32_t bookType, QChar coverCode);
  // Reads the plug-in's message block: shows the message, closes on a stop flag.
  int ReadMessageMap();
  // 1 while the plug-in's process runs.
  int GetProcessStatus() const;

  // The peer's process id (0 before a peer connected).
  qint64 PeerPid() const { return m_peerPid; }

private:
  void OnNewConnection();
  void OnReadyRead();
  void HandleLine(const QByteArray& line);
  bool SendAndWait(int id);

  std::unique_ptr<QLocalServer> m_server;
  QLocalSocket* m_peer = nullptr;
  qint64 m_peerPid = 0;
  QByteArray m_buffer;
  int m_awaitingAck = -1;
  bool m_acked = false;
};

}  // namespace ac
