/*
 * Collects what one photo file tells about itself as ready-made display strings. The size comes
 * from the file system, the resolution and shooting data from the loaded picture. The helpers
 * return no value for data that is too short or has a zero denominator, and the field then stays
 * empty. A last pass fills the empty fields with the no-information text, so a new field has to be
 * added to that list too.
 */
#include "photos/PhotoInfo.h"

#include "services/core/StringTable.h"
#include "services/files/FolderSize.h"
#include "services/image/ImageFile.h"
#include "services/image/Picture.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <cstdint>
#include <optional>

namespace ac {

namespace {

constexpr int kTextNoInformation = 186;

enum : int {
  kTagModel = 0x0110,
  kTagExposureTime = 0x829A,
  kTagFNumber = 0x829D,
  kTagIsoSpeed = 0x8827,
  kTagFlash = 0x9209,
  kTagFocalLength = 0x920A,
};

// Property values come little-endian.
uint32_t le32(const QByteArray& raw, int at) {
  // Goes from the highest byte down: 0A 00 00 00 gives 10. The caller must have checked that four
  // bytes follow at. The cast keeps bytes above 0x7F from being sign-extended.
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(raw[at + i]);
  return v;
}

std::optional<uint16_t> shortValue(const QByteArray& raw) {
  if (raw.size() < 2) return std::nullopt;
  return uint16_t(static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8));
}

struct Rational {
  uint32_t numerator;
  uint32_t denominator;
};

// The first rational of a value; none when it is missing or its
// denominator is zero (no value to divide by).
std::optional<Rational> rationalValue(const QByteArray& raw) {
  if (raw.size() < 8) return std::nullopt;
  const Rational r{le32(raw, 0), le32(raw, 4)};
  if (r.denominator == 0) return std::nullopt;
  return r;
}

// Text that is no number gives 0, so the date is checked before it is cut up.
int field(const QString& text, int pos, int len) { return text.mid(pos, len).toInt(); }

}  // namespace

PhotoInfo ReadPhotoInfo(const QString& path, const QString& name) {
  PhotoInfo info;
  info.fileName = name;
  const QFileInfo file(path);
  // in the words of every other size the customer reads ("4 MB")
  if (file.exists() && file.isFile()) info.fileSize = FormatByteSize(uint64_t(file.size()));

  const CPicture picture = CPicture::FromFile(path, false);
  const QSize size = picture.IsOk() ? picture.Size() : QSize(0, 0);
  info.resolution = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
  if (picture.IsOk() && picture.HasProperties()) {
    const QByteArray model = picture.Property(kTagModel);
    if (!model.isEmpty()) info.camera = FromCodePage(model.left(20)).left(40);
    if (const auto r = rationalValue(picture.Property(kTagExposureTime))) {
      // The fraction is shown as stored, not reduced: 10 over 1250 reads "10/1250 Sec".
      info.shutter = QStringLiteral("%1/%2 Sec").arg(r->numerator).arg(r->denominator);
    }
    if (const auto r = rationalValue(picture.Property(kTagFNumber))) {
      // The cast avoids an integer division: 28 over 10 gives "f/2.8", not "f/2.0".
      info.fNumber = QString::asprintf("f/%0.1f", double(r->numerator) / r->denominator);
    }
    if (const auto iso = shortValue(picture.Property(kTagIsoSpeed))) info.iso = QString::number(*iso);
    if (const auto flash = shortValue(picture.Property(kTagFlash))) {
      // In EXIF the lowest bit says whether the flash fired; the others hold details such as its
      // mode. 0x19 gives ON, 0x10 gives OFF.
      info.flash = (*flash & 1) ? QStringLiteral("ON") : QStringLiteral("OFF");
    }
    if (const auto r = rationalValue(picture.Property(kTagFocalLength))) {
      info.focal = QString::asprintf("%0.2f mm", double(r->numerator) / r->denominator);
    }
    const QString date = GetDateTime(&picture);
    if (!date.isEmpty() && CheckDateTime(date)) {
      info.date = QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", field(date, 0, 4), field(date, 5, 2),
                                    field(date, 8, 2), field(date, 11, 2), field(date, 14, 2), field(date, 17, 2));
    }
  }
  const QString none = LoadFormatString(kTextNoInformation);
  // The file name is not in the list: it is the caller's text and stays as given.
  for (QString* f : {&info.fileSize, &info.camera, &info.date, &info.resolution, &info.shutter, &info.fNumber,
                     &info.iso, &info.focal, &info.flash}) {
    if (f->isEmpty()) *f = none;
  }
  return info;
}

}  // namespace ac
