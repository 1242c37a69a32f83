#pragma once
// The shooting information of one photo as the photo information dialog
// shows it: file name and size, camera, date, resolution, shutter speed,
// aperture, ISO speed, focal length and flash. Every field that the file
// does not tell (or tells with a zero denominator) holds text 186.
#include <QString>

namespace ac {

struct PhotoInfo {
  QString fileName;
  QString fileSize;    // "4 MB", "512 KB", "980 バイト" (FormatByteSize)
  QString camera;
  QString date;        // "YYYY.MM.DD hh:mm:ss"
  QString resolution;  // "w x h"
  QString shutter;     // "n/d Sec"
  QString fNumber;     // "f/%0.1f"
  QString iso;
  QString focal;       // "%0.2f mm"
  QString flash;       // "ON" / "OFF"
};

// Reads the information of the file at path; name is the display name.
PhotoInfo ReadPhotoInfo(const QString& path, const QString& name);

}  // namespace ac
