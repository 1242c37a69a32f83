#pragma once
// Joining outside names to folders.
//
// Every name that comes from outside the program (service replies,
// catalogues, album and archive files, the command line) reaches the file
// system only through safeChildPath. Stored names keep Windows backslashes;
// they are turned into '/' here, once.
#include <QString>
#include <optional>

namespace ac {

// Joins a relative name below folder. Refuses (returns nullopt) an empty name,
// "." or ".." components, empty components ("a//b"), absolute paths, drive
// letters ("C:"), control characters (NUL included) and names whose result
// would not stay inside folder. Backslashes are taken as separators. The
// result uses '/' and has no trailing separator.
std::optional<QString> safeChildPath(const QString& folder, const QString& name);

// The name with '\' turned into '/', for comparisons of stored paths.
QString toSlashes(const QString& name);
// The name with '/' turned into '\', as stored files keep it.
QString toBackslashes(const QString& name);

// Looks for an existing entry of folder whose name equals name ignoring case
// (files made on Windows may differ in case). Only for the program's own
// work folders. Returns the full path of the match or nullopt.
std::optional<QString> findCaseInsensitive(const QString& folder, const QString& name);

}  // namespace ac
