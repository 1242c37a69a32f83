#pragma once
// Helpers shared by the tests.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

namespace ac::test {

// tests/fixtures/<rel>
QString FixturePath(const QString& rel);
// A fresh folder removed at the end of the test.
class TempFolder {
public:
  TempFolder();
  QString Path() const { return m_dir.path(); }
  QString File(const QString& rel) const { return m_dir.filePath(rel); }

private:
  QTemporaryDir m_dir;
};

// Writes bytes to a file, creating folders; true on success.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// A PNG file of one colour.
QByteArray PngBytes(const QColor& colour, const QSize& size);

// Largest difference of any channel over all pixels (images of one size), or
// 256 when the sizes differ.
int MaxChannelDiff(const QImage& a, const QImage& b);
// Share of pixels (0..1) whose channels differ by more than tolerance.
double DiffRatio(const QImage& a, const QImage& b, int tolerance);

}  // namespace ac::test

// GoogleTest prints QString values readably in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
