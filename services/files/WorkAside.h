#pragma once
// The work folder set aside while other work is opened. Opening other work
// renames the work folder (the only copy of unsaved edits) to the backup
// folder and unpacks the chosen work in its place. A mark inside the folder
// set aside says that it is the user's open work: it travels with the
// rename, so an open that dies half way (crash, kill, power) leaves a backup
// that carries the mark, and the next start puts it back as the work folder,
// where the recovery question offers it.
#include <QString>

namespace ac {

// The mark's path inside a folder.
QString OpeningMarkPath(const QString& folder);
// Writes the mark into the work folder before it is set aside.
bool MarkOpening(const QString& work);
// Removes the mark from a folder (no mark: true).
bool UnmarkOpening(const QString& folder);
// At start: a backup that carries the mark is the work that was open when an
// open of other work ended abnormally. It replaces what stands in the work
// folder (the other work, a copy of a saved file) and loses its mark; a mark
// left in the work folder itself (the open ended before setting it aside) is
// removed. True when the work folder was put back.
bool RestoreInterruptedOpen(const QString& work, const QString& backup);
// Once the other work is open: the folder set aside goes. It is first renamed
// to a temporary name of this process in one step (the open's point of no
// return: a backup with its mark is never half deleted), then removed; what a
// kill leaves of it is a temporary of an ended process, which the next start
// removes. True when it is gone or out of the way.
bool DiscardSetAside(const QString& backup);

}  // namespace ac
