#pragma once
// One running program per user. The first start holds a lock file in the
// user's runtime folder and listens on a local socket beside it; a second
// start finds the lock taken, asks the first over the socket to bring its
// window forward, and ends. A lock left by a crashed run is taken over.
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace ac {

class CSingleInstance : public QObject {
public:
  // name: the instance name (platform/Constants.h kInstanceName); tests pass their own.
  explicit CSingleInstance(const QString& name);
  ~CSingleInstance() override;

  // True when this process is the first: it holds the lock and listens.
  // False when another process runs; it was asked to come forward (when it
  // could be reached).
  bool Acquire();
  // Called on the GUI thread when a later start asks this one to come forward.
  void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }
  // True when the running instance was reached by the last failed Acquire.
  bool Notified() const { return m_bNotified; }

  // "<runtime folder>/<name with ':' replaced>" (lock file ".lock", socket ".sock").
  static QString BasePath(const QString& name);

private:
  void OnConnection();

  QString m_strBase;
  std::unique_ptr<QLockFile> m_lock;
  std::unique_ptr<QLocalServer> m_server;
  std::function<void()> m_onActivate;
  bool m_bNotified = false;
};

}  // namespace ac
