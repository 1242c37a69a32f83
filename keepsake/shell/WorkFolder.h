#pragma once
// The work folder (data folder 2) at start-up: is there work left by an
// abnormal end, and how a folder without usable work is set aside.
#include <QString>

namespace ac {

// True when the folder holds "Parameter.xml" and an "albumcraft*.xml" album.
bool LoadLocalWorkData(const QString& folder);

// The work folder existed without usable work: it becomes the backup folder
// (data folder 3) and is created again empty. A backup that still holds
// earlier work is never deleted: it is set aside as "<backup>.old" first.
// True when the work folder exists empty afterwards.
bool SetWorkFolderAside(const QString& work, const QString& backup);

// Work left by an abnormal end that could not be opened: the work folder is
// kept whole beside it as "<work>_Damaged" (an earlier one there becomes
// ".old", never deleted) and is created again empty, so that no later start
// offers it again. The folder it is kept in; empty (logged) when it could not
// be moved.
QString SetDamagedWorkAside(const QString& work);

// The user declined to recover: the work folder is deleted and created again.
bool RenewWorkFolder(const QString& work);

}  // namespace ac
