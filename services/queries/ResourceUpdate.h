#pragma once
// The resource update at start-up: the print service lists its resource files
// (ResourceUpdate.xml) with their versions; files whose installed version
// differs are downloaded.
//
// Only data files are installed (pictures, XML, fonts, metafiles), and only
// into the per-user resource folder, which the program searches before its
// built-in resources; never into the program folder, never a program or
// library, and never an older version over a newer one. The installed
// versions are kept in ResourceVersions.xml in that folder.
#include "services/net/DownloadQueue.h"

#include <QString>

// <working base>/Resources; empty when the home folder is unknown.
QString GetResourceFolder();

// UpdateResource() itself runs with the downloader window (ui/dialogs/DownLoadDlg.h).

namespace ac {
// 1 when the resources are current or were brought up to date (also when
// offline), 0 when the list could not be loaded, an entry could not be served
// or the downloads failed. Downloads go through the given queue.
int UpdateResourceWith(IDownloadQueue& download);
// Compares dotted version texts ("1.2.10" > "1.2.9"); <0, 0, >0.
int CompareVersions(const QString& a, const QString& b);
// True for the file kinds the resource update may install.
bool IsInstallableResource(const QString& name);
}  // namespace ac
