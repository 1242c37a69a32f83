#pragma once
// Per-user folders and the program's own paths.
//
// Two per-user bases: the documents base (<Documents>/Corvela/albumcraft) and
// the working base (<local data>/Corvela/albumcraft, XDG's data home here).
// Nothing here creates a folder.
#include <QString>

namespace ac {
enum class ShellFolder { Documents, LocalAppData };
}

// Index table:
//  0 working base, 1 documents base, 2 Temp, 3 Temp_Backup, 4 ClipArts, 5 fonts,
//  6 images (images_src), 7 images/fgimage, 8 images/bgimage, 9 images/cover,
//  10 Theme, 11 Log, 12 Xml, 13 Book, 14 Book/files; any other: working base.
// The source-tree flag switches 6..9 to the images_src tree.
// When the user's home (or documents) folder cannot be found the result is
// empty (and logged), never a path at the file-system root.
QString GetDataPath(int index, bool sourceTree = false);

// The full path of the shell folder, or an empty string.
QString GetShellFolderPath(ac::ShellFolder which);

// The running executable's full path, or with folderOnly its folder (no
// trailing separator). Empty when it cannot be read.
QString GetProgramPath(bool folderOnly);

// Where files "beside the executable" live (settings file, log): the program
// folder when it is writable, else $XDG_CONFIG_HOME/Corvela/albumcraft.
// ALBUMCRAFT_PROGRAM_DATA overrides both (tests, portable runs).
QString GetProgramDataFolder();
