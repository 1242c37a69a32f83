#pragma once
// One line of an art list (resources/art/*.tsv):
//   key<TAB>width<TAB>height[<TAB>#rrggbb or -[<TAB>caption or -[<TAB>icon or -<TAB>style]]]
// Lines starting with '#' and blank lines are skipped. Header-only, so that
// the build-time art generator reads the lists exactly as the program does.
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

namespace ac::art {

struct ListLine {
  QString key;     // resource name, or the bitmap number in decimal
  QSize size;      // size in pixels, as the windows lay it out
  QColor colour;   // invalid: none given
  QString label;   // caption; empty: none
  QString icon;    // icon theme name; empty: none
  QString style;   // how the generator draws it; empty: a captioned plate
};

enum class LineKind { Skip, Entry, Bad };

inline LineKind ParseListLine(const QString& line, ListLine* out) {
  const QString l = line.trimmed();
  if (l.isEmpty() || l.startsWith(u'#')) return LineKind::Skip;
  const QStringList cols = l.split(u'\t');
  auto column = [&cols](int i) {
    const QString v = cols.value(i).trimmed();
    return v == u"-" ? QString() : v;
  };
  bool okW = false, okH = false;
  ListLine e;
  e.key = cols.value(0).trimmed();
  e.size = QSize(cols.value(1).toInt(&okW), cols.value(2).toInt(&okH));
  if (e.key.isEmpty() || !okW || !okH || e.size.isEmpty()) return LineKind::Bad;
  if (const QString colour = column(3); !colour.isEmpty()) e.colour = QColor::fromString(colour);
  e.label = column(4);
  e.icon = column(5);
  e.style = column(6);
  *out = e;
  return LineKind::Entry;
}

}  // namespace ac::art
