/*
 * Keeps a map under one mutex in which a key passes from waiting to decoding to finished, and
 * leaves it when a loader takes the picture. Announce fills the map, workers go through
 * DecodeAnnounced, and loaders call Take. The decode runs outside the lock, so a slow file holds
 * up only the loaders waiting for that key. An entry being decoded is erased by Finish alone,
 * which then wakes the loaders.
 */
#include "services/image/JpegHandOver.h"

#include "services/image/ImageFormat.h"
#include "services/image/JpegCodec.h"
#include "services/image/PictureDecode.h"

#include <set>

namespace ac {

QSize JpegDecodeKey::WholeNeed(QSize full) const {
  // The whole picture is decoded so large that its crop, held to it as the
  // load cuts it (a damaged work's crop beyond the picture), covers the need.
  return WholeCovering(need, full, CropWithin(cropAt.x(), cropAt.y(), crop.width(), crop.height(), full).size());
}

DecodedJpeg DecodeJpegFile(const JpegDecodeKey& key) {
  DecodedJpeg out;
  // Read as it decodes: a camera photo's file is not held beside its picture.
  const auto needFor = [&key](QSize full) { return key.WholeNeed(full); };
  out.image = DecodeJpegFromFile(key.path, needFor, &out.fileSize, &out.status, &out.error, &out.cut);
  return out;
}

JpegHandOver& JpegHandOver::Instance() {
  static JpegHandOver handOver;
  return handOver;
}

std::uint64_t JpegHandOver::Announce(const std::vector<JpegDecodeKey>& keys) {
  const std::set<JpegDecodeKey> wanted(keys.begin(), keys.end());
  std::lock_guard lock(m_mutex);
  const std::uint64_t number = ++m_announcement;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    Entry& e = it->second;
    e.wanted = wanted.count(it->first) > 0;
    // A key held again takes the new number: once announced as 5 and then as 6, it refuses a Begin
    // with 5, so a stale job cannot start it.
    if (e.wanted) e.announcement = number;
    // An unwanted entry still decoding stays, because its worker looks it up in Finish, where
    // wanted decides whether the result is dropped.
    if (!e.wanted && e.state != State::Decoding)
      it = m_entries.erase(it);
    else
      ++it;
  }
  for (const JpegDecodeKey& key : wanted) {
    if (m_entries.count(key)) continue;
    Entry e;
    e.announcement = number;
    m_entries.emplace(key, std::move(e));
  }
  return number;
}

void JpegHandOver::Clear() {
  std::lock_guard lock(m_mutex);
  ++m_announcement;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->second.state == State::Decoding) {
      it->second.wanted = false;
      ++it;
    } else {
      it = m_entries.erase(it);
    }
  }
}

bool JpegHandOver::Begin(const JpegDecodeKey& key, std::uint64_t announcement) {
  std::lock_guard lock(m_mutex);
  const auto it = m_entries.find(key);
  // Tested and changed under the same lock, so of several workers holding the same key and number
  // one alone gets true.
  if (it == m_entries.end() || it->second.state != State::Waiting || it->second.announcement != announcement)
    return false;
  it->second.state = State::Decoding;
  return true;
}

void JpegHandOver::Finish(const JpegDecodeKey& key, DecodedJpeg decoded, const FileStamp& stamp) {
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.state != State::Decoding) return;
    Entry& e = it->second;
    // A loader waiting for it takes it even when the announcement moved on.
    const bool waited = e.waiters > 0;
    // A failure erases the entry even while loaders wait; they wake, find no entry and return
    // nullopt.
    if (decoded.image.isNull() || !stamp.valid() || (!e.wanted && !waited)) {
      m_entries.erase(it);
    } else {
      e.state = State::Finished;
      e.decoded = std::move(decoded);
      e.stamp = stamp;
    }
  }
  // Loaders of different keys share this one condition, so all are woken and each checks its own
  // key.
  m_done.notify_all();
}

bool JpegHandOver::DecodeAnnounced(const JpegDecodeKey& key, std::uint64_t announcement) {
  if (!Begin(key, announcement)) return false;
  const FileStamp before = FileStamp::Of(key.path);
  DecodedJpeg decoded = DecodeJpegFile(key);
  const FileStamp after = FileStamp::Of(key.path);
  // Differing stamps mean the file changed during the read; the empty stamp then makes Finish drop
  // the picture.
  Finish(key, std::move(decoded), before == after ? before : FileStamp());
  return true;
}

std::optional<DecodedJpeg> JpegHandOver::Take(const JpegDecodeKey& key) {
  DecodedJpeg decoded;
  FileStamp stamp;
  {
    std::unique_lock lock(m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return std::nullopt;
    if (it->second.state == State::Waiting) {
      m_entries.erase(it);  // the loader's own now: no worker begins it
      return std::nullopt;
    }
    ++it->second.waiters;
    m_done.wait(lock, [&] {
      // Looked up afresh at each wake, since the entry may have been erased while the wait had
      // released the lock.
      it = m_entries.find(key);
      return it == m_entries.end() || it->second.state != State::Decoding;
    });
    // Gone when the decode failed, or when another loader waiting for the same key took the
    // picture first.
    if (it == m_entries.end()) return std::nullopt;
    --it->second.waiters;
    if (it->second.state != State::Finished) return std::nullopt;
    decoded = std::move(it->second.decoded);
    stamp = it->second.stamp;
    m_entries.erase(it);
  }
  if (!(FileStamp::Of(key.path) == stamp)) return std::nullopt;
  return decoded;
}

int JpegHandOver::Count() const {
  std::lock_guard lock(m_mutex);
  return int(m_entries.size());
}

}  // namespace ac
