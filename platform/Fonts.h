#pragma once
// Fonts: Windows face names that stored texts and clip art name ("MS UI Gothic",
// "ＭＳ Ｐゴシック", "MS Shell Dlg", ...) are mapped to installed families, and
// downloaded service fonts are joined to their Japanese and English names.
// Everything here may be called from any thread once InstallFontSubstitutions
// has run on the GUI thread at start-up.
#include <QFont>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace ac {

// The family that stands in for the Windows Japanese gothic faces.
inline constexpr char16_t kJapaneseSansFamily[] = u"Noto Sans CJK JP";
inline constexpr char16_t kJapaneseSerifFamily[] = u"Noto Serif CJK JP";

// Registers the Windows face names as Qt font substitutions. Call once at
// start-up (the program's main and the tests' main); repeated calls are harmless.
void InstallFontSubstitutions();

// A face of the font database: a family, and the style name that picks one of
// its files when the family's regular face is another file (empty: the family
// picks its face by weight and slant).
struct FontFace {
  QString family;
  QString style;
  bool operator==(const FontFace&) const = default;
};

// Joins a face name (local or English) to an installed or registered family.
// Later registrations of the same name replace earlier ones.
void RegisterFontAlias(const QString& faceName, const QString& family);
// Adds a downloaded font file and joins both of its names to the file's own
// face; returns the face's family, or an empty string when the file is no font.
// The face is the family that draws the file, else the family and style name
// that do (a weight or width of a larger family: "DejaVu Sans" "ExtraLight").
// A name that already draws a face of this machine (an installed family, a
// Windows face) is not joined: registering a file never changes how another
// face is drawn, and a text of that name keeps the installed face.
// Telling a file's face among the faces of a larger family asks the font
// engine for each candidate (milliseconds a file). With faceMemory (a file
// of the caller's, a cache) the registration's outcome is remembered by the
// font file's path, size and time and the names, and a later run's
// registration of the unchanged file takes it from there; a damaged line is
// ignored, and a remembered face that the font database no longer draws from
// this very file (another style of its family, told by the file's header
// table), or a name joined then that is now an installed family, is decided
// again. What the font engine found is remembered with the face (the file's
// header table and its family's styles, summed): while both are as they
// were, the remembered face asks no engine; a file changed (even of the same
// size and time) or a style of its family installed or gone is checked again.
// The memory is read only when it is a regular file of at most 8 MB
// (platform/BoundedRead.h) and written once the event loop is free; a memory
// of the version before the checks is read, its faces checked again.
QString RegisterFontFile(const QString& path, const QString& localName, const QString& englishName,
                         const QString& faceMemory = QString());
// How many times the registrations of this process asked a font engine
// whether it draws a face from a file (tests).
int FontEngineQuestions();
// Takes back what RegisterFontFile added for the file: the font and the names
// joined to it. Texts that name the face are then drawn as before its
// registration (the program's next run, until it registers the file again).
void UnregisterFontFile(const QString& path);
// The face to ask Qt for (and its family): the face without the
// vertical-writing "@", through the alias map; the Japanese stand-in for the Windows Japanese faces and for
// Japanese names no font answers to; other names as they are (Qt's
// substitution table and the system's font aliases then apply).
FontFace ResolveFontFace(const QString& faceName);
QString ResolveFontFamily(const QString& faceName);
// The font that draws a stored text's face: the face above, the Japanese
// stand-in behind it for the characters it lacks. The one road from a face
// name to its drawing, for the page, the in-place editor and the font box.
QFont FaceFont(const QString& faceName);
// True for faces drawn by a stand-in whose line metrics are taken from the
// Windows face instead, so that text keeps its height: the Windows Japanese
// and common Latin faces, and missing Japanese faces (one em per line).
bool WindowsFaceMetrics(const QString& faceName, double* ascentEm, double* descentEm);

// Face-name conversion between a font's English name and its local (Japanese)
// name: the known Windows faces, then the alias pairs of downloaded fonts, then
// the program's font table (set by its owner); otherwise the name unchanged.
QString ConvertFaceName(const QString& faceName, bool toEnglish);
// The font table as (facename, facenameEng) pairs, read by ConvertFaceName.
using FontTableSource = std::function<std::vector<std::pair<QString, QString>>()>;
void SetFontTableSource(FontTableSource source);

}  // namespace ac
