#pragma once
// The two exchanges with the print service before the editor opens: the
// service notice (may show a page, may ask the program to stop, may let the
// order road skip its login) and the version check with the hand-off to the
// outside updater.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ac {

// Shows the notice page (url, width, height) and returns when the user closed it.
using NoticeWindow = std::function<void(const QString& url, int width, int height)>;

struct NoticeResult {
  int result = 0;     // non-zero: the reply was fetched (and was no "9999")
  int stop = 0;       // 1: the notice asks the program to stop
  int loginPass = 0;  // 1: the order road may skip its login
};

// Fetches the notice into "NoticeInfo.xml" of the work folder and acts on it.
// Offline, a failed fetch and an unreadable reply are silent. The reply's
// login pass counts only when it came over https from the configured service
// host (redirects are not followed).
NoticeResult CheckNotice(const NoticeWindow& showNotice);

// The four fields of the version file.
struct ServiceVersion {
  QString version;     // field 0: the current program version
  QString updaterArg1; // field 1
  QString updaterArg2; // field 2
  QString paramURL;    // field 3: where new default parameters come from
};

// The four fields of the version file's first line (ANSI code page, at most
// 258 characters kept). True when all four are there.
bool ParseServiceVersion(const QByteArray& body, ServiceVersion* out);

// Reads the first line of the service's version file. 1 when all four fields
// were read; 0 offline or on failure (texts 112/106 for an unreachable
// service; with tellUser false only logged: the step that asked says in its
// own words what the failure means for the customer).
int GetServiceVersion(ServiceVersion* out, bool tellUser = true);

// The parameter address of the version file, taken only when it lies on the
// configured service host; a bare path ("/photobook/...") is joined to the
// service base. Anything else gives an empty text (logged).
QString AcceptParamURL(const QString& field);

// How a start of the updater went.
enum class UpdaterStart {
  Started,            // the updater runs with the arguments
  Failed,             // missing, not copied or not started
  FolderNotWritable,  // the program folder takes no files (installed for all users): the new
                      // version must be installed with the rights to do so
};

// Starts the outside updater with an argument list; never through a shell.
class IUpdaterLauncher {
public:
  virtual ~IUpdaterLauncher() = default;
  virtual UpdaterStart Launch(const QStringList& arguments) = 0;
};

// The updater program of this installation: "albumcraftUpdate" in the
// program folder, copied to "Update" beside it and started from the copy.
// A missing program or a failed copy is a failure (no older copy is started).
class ProgramUpdaterLauncher : public IUpdaterLauncher {
public:
  explicit ProgramUpdaterLauncher(QString programFolder);
  UpdaterStart Launch(const QStringList& arguments) override;

private:
  QString m_strFolder;
};

// The updater arguments of the version file's fields 1 and 2: each field is
// one argument, passed as it stands; empty fields are left out.
QStringList UpdaterArguments(const ServiceVersion& version);

// Outcome of the version step of the start-up chain.
enum class VersionStep {
  Continue,         // same version (or offline): start the editor
  NoOwnVersion,     // the program's own version is unreadable: end without a message
  Unreadable,       // text 108 shown: end
  HandedOver,       // the updater was started: end
  UpdaterFailed,    // text 109 shown and the new-book page opened: end
};

struct VersionCheck {
  VersionStep step = VersionStep::Continue;
  QString paramURL;  // field 3 as accepted (AcceptParamURL)
};

// The version step. launcher may be null (no updater installed): a differing
// version then shows text 109 and opens the new-book page with openPage. A
// program folder that takes no files shows what to do instead (install the
// new version with the rights to) and opens the same page.
VersionCheck RunVersionStep(const QString& ownVersion, IUpdaterLauncher* launcher,
                            const std::function<void(const QString&)>& openPage);

}  // namespace ac
