#pragma once
// Files of one folder that belong together and are replaced together (the
// work folder's Parameter.xml and album XML: recovery opens the album with
// the book type of the parameters, so the two must always be of one book).
//
// Each new file is first written complete under its staged name beside the
// final one ("<name>.next", through the atomic writer). Then a commit note
// naming the files is written: the moment the change takes place. Then each
// staged file is renamed over its final name and the note removed. A process
// killed at any point leaves either the old files with staged ones beside
// them (no note: the change never took place) or a note (it did): the next
// SettleStagedFiles removes the first and finishes the second.
#include <QString>
#include <QStringList>

namespace ac {

// The staged name of a file: path + ".next".
QString StagedPath(const QString& path);

// Replaces the named files of folder (leaf names) by their staged copies,
// which must all exist and be complete. False when the change did not take
// place (the old files stay; the staged ones are removed) or was not
// finished (then SettleStagedFiles finishes it); reason tells why.
bool CommitStagedFiles(const QString& folder, const QStringList& names, QString* reason = nullptr);

// Finishes a change whose commit note exists and removes staged files left
// without one. True when the folder holds no unfinished change afterwards.
bool SettleStagedFiles(const QString& folder);

// The commit note's name in the folder.
QString StagedCommitNote(const QString& folder);

}  // namespace ac
