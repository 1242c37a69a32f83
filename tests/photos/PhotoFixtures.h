#pragma once
// Camera-like JPEGs for the photo tests: EXIF values of any type and an
// optional embedded thumbnail.
#include "tests/support/JpegFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <exiv2/exiv2.hpp>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace ac::test {

// The EXIF block that fill builds, with a camera thumbnail when one is given.
inline QByteArray WithExifAndThumbnail(const QByteArray& jpeg, const std::function<void(Exiv2::ExifData&)>& fill,
                                       const QImage& thumbnail) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  thumbnail.save(&buffer, "JPEG", 90);
  return WithExifData(jpeg, [&](Exiv2::ExifData& exif) {
    fill(exif);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                            long(bytes.size()));
  });
}

inline QByteArray PlainJpeg(int w, int h) {
  JpegShape shape;
  shape.width = w;
  shape.height = h;
  return MakeJpeg(shape);
}

// A pipe at path (nothing ever writes to it).
inline bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// Runs work on its own thread. When it has not returned after a minute (it
// waits on one of the pipes), the pipes get a writer that leaves at once, so
// that the work ends; the hang is then a failure of the test.
template <typename F>
auto RunBesidePipes(F work, const QStringList& pipes) -> decltype(work()) {
  auto result = std::async(std::launch::async, work);
  if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on a pipe";
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      for (const QString& pipe : pipes) {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    }
  }
  return result.get();
}

}  // namespace ac::test
