#pragma once
// Service font files for the benchmarks, made from the DejaVu faces of
// fonts-dejavu-core: most are faces of a family of their own (the file's
// name table written anew: "Bench Service NNN", as a service's fonts are
// families this machine does not have), some a second weight of the font
// before them (the same family, "Bold"), and some plain copies of installed
// weights (a family of this machine, whose regular face is another file).
// Written once into the build folder (bench-fonts/) and reused; a font
// catalogue (Fonts.xml) listing them under Japanese and English names.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace ac::bench {

// One service font: its file and the catalogue's names for it.
struct ServiceFont {
  QString file;  // full path in bench-fonts/
  QString local, english;
};

namespace detail {

inline void Put16(QByteArray& b, int at, quint16 v) { qToBigEndian(v, b.data() + at); }
inline void Put32(QByteArray& b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }
inline quint32 Get32(const QByteArray& b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }
inline quint16 Get16(const QByteArray& b, qsizetype at) { return qFromBigEndian<quint16>(b.constData() + at); }

inline quint32 TableSum(const QByteArray& table) {
  QByteArray padded = table;
  while (padded.size() % 4) padded.append('\0');
  quint32 sum = 0;
  for (qsizetype i = 0; i < padded.size(); i += 4) sum += Get32(padded, i);
  return sum;
}

// A name table (format 0) with the family, style, full and PostScript names
// in Windows Unicode (English) records.
inline QByteArray NameTable(const QString& family, const QString& style) {
  const QString full = family + u' ' + style;
  QString postScript = full;
  postScript.remove(u' ');
  const std::pair<int, QString> names[] = {{1, family}, {2, style}, {4, full}, {6, postScript}};
  const int count = 4, header = 6 + 12 * count;
  QByteArray table(header, '\0'), strings;
  Put16(table, 0, 0);
  Put16(table, 2, count);
  Put16(table, 4, header);
  for (int i = 0; i < count; ++i) {
    QByteArray utf16;
    for (QChar c : names[i].second) {
      utf16.append(char(c.unicode() >> 8));
      utf16.append(char(c.unicode() & 0xff));
    }
    const int at = 6 + 12 * i;
    Put16(table, at, 3);           // Windows
    Put16(table, at + 2, 1);       // Unicode BMP
    Put16(table, at + 4, 0x409);   // English (US)
    Put16(table, at + 6, quint16(names[i].first));
    Put16(table, at + 8, quint16(utf16.size()));
    Put16(table, at + 10, quint16(strings.size()));
    strings += utf16;
  }
  return table + strings;
}

// The font file with its name table replaced (appended at the end, its
// directory entry moved there); empty when the file is not a TrueType font.
inline QByteArray Renamed(const QByteArray& font, const QString& family, const QString& style) {
  if (font.size() < 12 || Get32(font, 0) != 0x00010000u) return {};
  const int tables = Get16(font, 4);
  if (font.size() < 12 + 16 * tables) return {};
  QByteArray out = font;
  while (out.size() % 4) out.append('\0');
  for (int i = 0; i < tables; ++i) {
    const int entry = 12 + 16 * i;
    if (Get32(font, entry) != 0x6e616d65u) continue;  // 'name'
    const QByteArray name = NameTable(family, style);
    Put32(out, entry + 4, TableSum(name));
    Put32(out, entry + 8, quint32(out.size()));
    Put32(out, entry + 12, quint32(name.size()));
    out += name;
    while (out.size() % 4) out.append('\0');
    return out;
  }
  return {};
}

}  // namespace detail

// The first `count` service fonts (their files made once): of every ten, six
// families of their own, two second weights (of the family before them, Bold),
// two plain copies of installed weights (ExtraLight, Condensed). Empty when
// the DejaVu files are missing or a file cannot be written.
inline std::optional<std::vector<ServiceFont>> ServiceFonts(int count) {
  const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
  const QString folder = QStringLiteral(ALBUMCRAFT_BINARY_DIR "/bench-fonts");
  QDir().mkpath(folder);
  const char* const regular[] = {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"};
  const char* const bold[] = {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono-Bold.ttf"};
  const char* const installed[] = {"DejaVuSans-ExtraLight.ttf", "DejaVuSansCondensed.ttf"};
  std::vector<ServiceFont> fonts;
  for (int i = 0; i < count; ++i) {
    const int kind = i % 10;
    ServiceFont font;
    font.file = QDir(folder).filePath(QStringLiteral("service%1.ttf").arg(i, 3, 10, QLatin1Char('0')));
    font.local = QString::fromUtf8("サービス書体%1").arg(i, 3, 10, QLatin1Char('0'));
    font.english = QStringLiteral("Service Face %1").arg(i, 3, 10, QLatin1Char('0'));
    QString source;
    QString family, style;
    if (kind < 5 || kind == 6) {
      source = dejavu + QLatin1String(regular[i % 3]);
      family = QStringLiteral("Bench Service %1").arg(i, 3, 10, QLatin1Char('0'));
      style = QStringLiteral("Regular");
    } else if (kind == 5 || kind == 7) {  // the family of the font before it, Bold
      source = dejavu + QLatin1String(bold[(i - 1) % 3]);
      family = QStringLiteral("Bench Service %1").arg(i - 1, 3, 10, QLatin1Char('0'));
      style = QStringLiteral("Bold");
    } else {
      source = dejavu + QLatin1String(installed[kind - 8]);
    }
    fonts.push_back(font);
    if (QFileInfo(font.file).size() > 0) continue;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = in.readAll();
    if (!family.isEmpty()) bytes = detail::Renamed(bytes, family, style);
    const QString temp = font.file + QStringLiteral(".part");
    QFile out(temp);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return std::nullopt;
    out.close();
    if (!QFile::rename(temp, font.file)) return std::nullopt;
  }
  return fonts;
}

// The service's font catalogue (Fonts.xml) listing the fonts under file
// names of the fonts folder.
inline QByteArray FontCatalogueXml(const std::vector<ServiceFont>& fonts) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Fonts>\n";
  for (const ServiceFont& f : fonts)
    xml += QStringLiteral("  <Font act=\"1\" facename=\"%1\" facenameEng=\"%2\" filename=\"%3\" fonttype=\"truetype\" "
                          "lastupdate=\"2026-01-01 00:00:00\"/>\n")
               .arg(f.local, f.english, QFileInfo(f.file).fileName())
               .toUtf8();
  return xml + "</Fonts>\n";
}

}  // namespace ac::bench
