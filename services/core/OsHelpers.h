#pragma once
// Operating-system helpers: error texts, working set, browser launch, file
// versions and name order. The cursor helpers live with the widgets
// (ui/dialogs/Cursors.h).
#include <QString>
#include <cstddef>
#include <optional>

// Opens a web page in the user's browser. A URL that starts with neither
// "http://" nor "https://" gets "http://" in front; only http and https
// addresses with a host are opened, through the desktop's URL handler, never
// through a command line. 0 on success; otherwise message 123 (or the address
// no browser opened) is reported (services/core/Notices.h) and a non-zero
// code returned. The browser key the service names (a Windows
// registry key) has no meaning on this system and is only logged.
int GotoURL(const QString& url, const QString* browserKey = nullptr);

// The "FileVersion" of a file: the program's own build version for the
// program's executable; false for any other file (no version resources here).
bool GetFileVersion(const QString& path, QString& version);

// "<system message>(Win32Err:<code>)" for an errno value; 0 takes the calling
// thread's errno.
QString FormatWin32Error(int code = 0);
// "<system message>(WinSockErr:<code>)" for an errno or getaddrinfo code.
QString FormatWinSockError(int code);

// The process's resident set in MiB; SIZE_MAX when it cannot be read at all,
// 0 when the reading fails.
std::size_t GetWorkingSetSize();

// Names in the shell's logical order: digit runs by value, case ignored. <0, 0, >0.
int CompareLogical(const QString& a, const QString& b);
