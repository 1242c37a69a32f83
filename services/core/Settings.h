#pragma once
// The program's settings file (albumcraft.ini in the program data folder,
// UTF-16LE with the FF FE mark). Values read back at most 254 characters;
// integers are stored as decimal text. The file is read and decoded once and
// kept until it changes on disk; writers from several threads take turns. A
// file that cannot be decoded is set aside ("<file>.unreadable") at the next
// write, the settings start anew and the user is told.
#include <QString>

namespace ac::ini {
// Sections and keys in use, with their defaults where the program has one.
inline const QString kPhotoSelect = QStringLiteral("PhotoSelect");
inline const QString kLastDir = QStringLiteral("LastDIR");
inline const QString kPathLabel = QStringLiteral("PathLabel");
inline const QString kSelectedFileName = QStringLiteral("SelectedFileName");
inline const QString kFolderName = QStringLiteral("FolderName");
inline const QString kSort = QStringLiteral("Sort");
inline constexpr int kSortDefault = 2;
inline const QString kIDEvent = QStringLiteral("IDEvent");
inline constexpr int kIDEventDefault = 2;

inline const QString kSnapTool = QStringLiteral("CSnapToolDlg");
inline const QString kSnapValue = QStringLiteral("SnapValue");
inline constexpr int kSnapValueDefault = 10;
inline const QString kGrid = QStringLiteral("Grid");
inline constexpr int kGridDefault = 0;
inline const QString kSnapDot = QStringLiteral("SnapDot");
inline constexpr int kSnapDotDefault = 0;
inline const QString kSnapObject = QStringLiteral("SnapObject");
inline constexpr int kSnapObjectDefault = 1;
inline const QString kSnapGuideLine = QStringLiteral("SnapGuideLine");
inline constexpr int kSnapGuideLineDefault = 1;

inline const QString kBalloonMsg = QStringLiteral("BalloonMsg");  // keys: BalloonKey(text), default 1
inline constexpr int kBalloonDefault = 1;

inline const QString kLogin = QStringLiteral("Login");
inline const QString kLoginID = QStringLiteral("ID");

inline const QString kSave = QStringLiteral("Save");
inline const QString kSavePath = QStringLiteral("SavePath");  // default: the documents base

// Longest value a read returns.
inline constexpr int kMaxValue = 254;

// The "BalloonMsg" key of a balloon text: its first 30 characters.
QString BalloonKey(const QString& text);
}  // namespace ac::ini

// Full path of the settings file.
QString GetINIPath();

// The value, or the default when the key or the file is missing; cut to 254 characters.
QString GetINIString(const QString& section, const QString& key, const QString& defaultValue = QString());
// The decimal value (leading sign allowed, reading stops at the first
// non-digit; no digits gives 0), or the default when the key is missing.
int GetINIInt(const QString& section, const QString& key, int defaultValue);
// Makes sure the file exists with its mark, then writes the value. 0 when
// nothing could be written.
int SetINIString(const QString& section, const QString& key, const QString& value);
int SetINIInt(const QString& section, const QString& key, int value);
// Creates the file (FF FE) when it is missing or empty. 0 on success, else errno.
int CreateINIFile(const QString& path);
