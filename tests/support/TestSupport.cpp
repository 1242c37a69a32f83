#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

namespace ac::test {

QString FixturePath(const QString& rel) { return QStringLiteral(ALBUMCRAFT_FIXTURES) + u'/' + rel; }

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/albumcraft-test-XXXXXX")) {}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QByteArray PngBytes(const QColor& colour, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

int MaxChannelDiff(const QImage& a0, const QImage& b0) {
  if (a0.size() != b0.size()) return 256;
  const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
  const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                        std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
  }
  return worst;
}

double DiffRatio(const QImage& a0, const QImage& b0, int tolerance) {
  if (a0.size() != b0.size()) return 1.0;
  const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
  const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
  long bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
      if (d > tolerance) ++bad;
    }
  }
  const long total = long(a.width()) * a.height();
  return total ? double(bad) / double(total) : 0.0;
}

}  // namespace ac::test
