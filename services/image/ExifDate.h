#pragma once
// The shooting dates of a JPEG from its EXIF block, read straight from the
// APP1 segment's TIFF structure in the head of the file: the first IFD and
// its EXIF IFD only, no metadata library. A folder of camera photos is
// listed with their dates at the cost of reading a few entries each.
#include <QByteArray>
#include <QString>

#include <map>

namespace ac {

// The raw values of the date tags (kExifDateTimeOriginal and
// kExifDateTimeDigitized of the EXIF IFD, kExifDateTime of the first IFD)
// as CPicture::Property gives them: ASCII values up to their first zero,
// other types as their bytes with each number in little-endian order.
// Tags without a readable value are left out; broken or missing EXIF, and
// data that is no JPEG, give an empty map. Never throws.
std::map<int, QByteArray> ReadExifDates(const QByteArray& jpegHead);
// The same from a JPEG file whose segments before the scan reach past any
// head: the file is walked segment by segment, only its EXIF block read.
std::map<int, QByteArray> ReadExifDatesFromFile(const QString& path);

}  // namespace ac
