#pragma once
// JPEG photos decoded ahead of their use on the worker pool and handed to
// the thread that loads them (the edit screen's pictures of the page about to
// be shown).
//
// A decode is named by its key: the file, the size the picture is needed at
// (in the file's own orientation) and the crop's size in file pixels, which
// together fix the DCT scale. A key announced ahead is decoded by a worker;
// the loader then takes the finished picture, waits only for one a worker
// has already begun, and decodes one not yet begun itself (the workers then
// skip it). Every announcement replaces the one before: keys it no longer
// holds are not begun, and their finished pictures are dropped. A picture is
// handed over only while its file has the size, time and inode it had when
// the worker read it.
#include "services/image/PictureVerdict.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace ac {

struct JpegDecodeKey {
  QString path;
  QSize need;  // the size it is drawn at, in the file's orientation; empty: full size
  QSize crop;  // the crop's width and height in file pixels; empty: the whole file
  QPoint cropAt;  // the crop's corner in file pixels, as the work holds it
  bool operator<(const JpegDecodeKey& o) const {
    return std::tuple(path, need.width(), need.height(), crop.width(), crop.height(), cropAt.x(), cropAt.y()) <
           std::tuple(o.path, o.need.width(), o.need.height(), o.crop.width(), o.crop.height(), o.cropAt.x(),
                      o.cropAt.y());
  }
  bool operator==(const JpegDecodeKey& o) const {
    return path == o.path && need == o.need && crop == o.crop && cropAt == o.cropAt;
  }
  // The least size of the whole picture of full size whose crop, held to it
  // (CropWithin), covers need.
  QSize WholeNeed(QSize full) const;
};

struct DecodedJpeg {
  QImage image;    // Format_RGB32 (opaque pixels); null on failure
  QSize fileSize;  // of the whole picture in the file
  int status = 0;  // on failure, as DecodeJpeg gives it (kStatusGenericError for no readable header)
  QString error;   // on failure, or the codec's words for a file cut short
  bool cut = false;  // the file ends before its picture does: the rows past its end are filled
};

// Reads the file and decodes it at the least DCT scale at which the crop's
// part still covers need (the whole picture is decoded, the crop is the
// caller's). Any thread; shows nothing.
DecodedJpeg DecodeJpegFile(const JpegDecodeKey& key);

class JpegHandOver {
public:
  // The program's one hand-over, which the picture loads look in.
  static JpegHandOver& Instance();

  // Replaces the announced keys; returns the announcement's number, which
  // the decoding workers give back with each key. Keys already begun or
  // finished that the new announcement holds again are kept.
  std::uint64_t Announce(const std::vector<JpegDecodeKey>& keys);
  // Drops every key and finished picture (a key being decoded is dropped
  // when it ends).
  void Clear();

  // Worker: true when the key is still announced under this number and not
  // begun; it is then the worker's to decode and Finish.
  bool Begin(const JpegDecodeKey& key, std::uint64_t announcement);
  // Worker: the decode of a key it began; stamp is the file's before it was
  // read (an invalid stamp or a failed decode drops the key).
  void Finish(const JpegDecodeKey& key, DecodedJpeg decoded, const FileStamp& stamp);
  // Worker: Begin, DecodeJpegFile and Finish (the file looked at before and
  // after the read); false when the key was not the worker's.
  bool DecodeAnnounced(const JpegDecodeKey& key, std::uint64_t announcement);

  // Loader: the finished picture of the key, after waiting for a worker
  // that has begun it; nullopt when the key is not announced, was not begun
  // (it is then the loader's), failed or its file changed. A taken picture
  // leaves the hand-over.
  std::optional<DecodedJpeg> Take(const JpegDecodeKey& key);

  // Keys announced, begun or finished and not yet taken (for tests).
  int Count() const;

private:
  enum class State { Waiting, Decoding, Finished };
  struct Entry {
    State state = State::Waiting;
    bool wanted = true;  // held by the newest announcement
    int waiters = 0;     // loaders waiting for its decode
    std::uint64_t announcement = 0;
    DecodedJpeg decoded;
    FileStamp stamp;
  };
  mutable std::mutex m_mutex;
  std::condition_variable m_done;
  std::map<JpegDecodeKey, Entry> m_entries;
  std::uint64_t m_announcement = 0;
};

}  // namespace ac
