/*
 * Walks a metafile's records in playback order without drawing and returns the first fault as a
 * verdict. The header fixes how many bytes are walked; each record is then checked for size,
 * searched for the bitmaps its type can carry, and each bitmap is bounds-checked before
 * CheckDibWhole judges its contents. Only reaching the end record gives Whole, so running out of
 * bytes first counts as Cut. Nothing outlives the call but the verdict and the optional reason.
 */
#include "model/emf/MetafileCheck.h"

#include "model/emf/CSCEMFdcRenderer.h"
#include "model/emf/DrawEMF.h"
#include "model/emf/SCEMFRasterizer.h"

#include <uemf.h>

#include <vector>

namespace ac {

namespace {

// Where a bitmap lies in its record, as the record's fields give it.
struct DibPlace {
  uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0;
};

// The bitmaps a record carries, read as its handler reads them; false when
// the record is too short for its fixed part (the playback stops there).
template <class T>
bool SourceAndMask(const SCEMFRecord& record, std::vector<DibPlace>& out) {
  T r;
  if (!record.Fixed(r)) return false;
  // A blit may carry no source, and a zero offset says so; that is not a fault, so nothing is
  // listed and the result is still true.
  if (r.offBmiSrc && r.offBitsSrc) out.push_back({r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc});
  // Only some of the record types have mask fields; the test is made at compile time so that the
  // template also builds for those without them.
  if constexpr (requires { r.offBmiMask; }) {
    if (r.offBmiSrc && r.offBitsSrc && r.offBmiMask && r.offBitsMask)
      out.push_back({r.offBmiMask, r.cbBmiMask, r.offBitsMask, r.cbBitsMask, r.iUsageMask});
  }
  return true;
}

bool RecordBitmaps(const SCEMFRecord& record, std::vector<DibPlace>& out) {
  // The caller reuses one vector for the whole walk; entries left from an earlier record would be
  // checked against the wrong one.
  out.clear();
  switch (record.Type()) {
    case U_EMR_BITBLT: return SourceAndMask<U_EMRBITBLT>(record, out);
    case U_EMR_STRETCHBLT: return SourceAndMask<U_EMRSTRETCHBLT>(record, out);
    case U_EMR_MASKBLT: return SourceAndMask<U_EMRMASKBLT>(record, out);
    case U_EMR_PLGBLT: return SourceAndMask<U_EMRPLGBLT>(record, out);
    case U_EMR_SETDIBITSTODEVICE: return SourceAndMask<U_EMRSETDIBITSTODEVICE>(record, out);
    case U_EMR_STRETCHDIBITS: return SourceAndMask<U_EMRSTRETCHDIBITS>(record, out);
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT: return SourceAndMask<U_EMRALPHABLEND>(record, out);
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: {
      U_EMRCREATEDIBPATTERNBRUSHPT r;
      if (!record.Fixed(r)) return false;
      // Listed without a zero test, unlike a blit's source: a brush record with an empty header is
      // caught later by the 12-byte minimum.
      out.push_back({r.offBmi, r.cbBmi, r.offBits, r.cbBits, r.iUsage});
      return true;
    }
    case U_EMR_EXTCREATEPEN: {
      // Read from byte 8, just past the record's type and size, so the record must hold at least
      // 28 bytes.
      uint32_t f[5];  // ihPen, offBmi, cbBmi, offBits, cbBits
      if (!record.Read(8, f)) return false;
      // Here the two sizes, not the offsets, tell whether the pen has a pattern.
      if (f[2] && f[4]) out.push_back({f[1], f[2], f[3], f[4], 0});
      return true;
    }
    default: return true;
  }
}

}  // namespace

PictureState CheckMetafileWhole(const QByteArray& data, QString* reason) {
  const auto verdict = [reason](PictureState v, const QString& why) {
    if (reason) *reason = why;
    return v;
  };
  if (reason) reason->clear();
  U_EMRHEADER h;
  if (!SCEMFRasterizer::ReadHeader(data, h)) return verdict(PictureState::Unreadable, QStringLiteral("no metafile header"));
  if (SCEMFRasterizer::FramePixels(data).isEmpty())
    return verdict(PictureState::Unreadable, QStringLiteral("the header gives no frame to draw in"));
  const uint64_t fileBytes = uint64_t(data.size());
  // The playback plays the records up to the header's byte count, and a
  // file shorter than that count is cut.
  if (h.nBytes > fileBytes)
    return verdict(PictureState::Cut,
                   QStringLiteral("the header counts %1 bytes, the file holds %2").arg(h.nBytes).arg(fileBytes));
  // A byte count below 88 cannot even cover the basic header, so it is disregarded and the whole
  // file is walked.
  const uint64_t length = h.nBytes < 88 ? fileBytes : h.nBytes;
  const auto* base = reinterpret_cast<const uint8_t*>(data.constData());
  std::vector<uint8_t> scratch;
  std::vector<DibPlace> bitmaps;
  uint64_t records = 0;
  for (uint64_t at = 0; at < length;) {
    // Tested before counting, so a file with exactly kMaxRecords records passes and one more is
    // refused.
    if (records >= SCEMFRasterizer::kMaxRecords)
      return verdict(PictureState::TooLarge, QStringLiteral("more records than a playback plays"));
    ++records;
    const auto where = [&] { return QStringLiteral("record %1 at byte %2").arg(records).arg(at); };
    uint32_t size = 0;
    // Must come before the record is looked at: it supplies size, which bounds every later read
    // and moves the walk forward.
    if (!SCEMFRasterizer::CheckRecord(base + at, length - at, size, scratch))
      return verdict(PictureState::Cut, where() + QStringLiteral(": runs past the file or is malformed"));
    const SCEMFRecord record(base + at, size);
    // The reason was cleared at the start, so it stays empty for a whole picture.
    if (record.Type() == U_EMR_EOF) return PictureState::Whole;
    if (!RecordBitmaps(record, bitmaps))
      return verdict(PictureState::Cut, where() + QStringLiteral(": shorter than its fields"));
    for (const DibPlace& place : bitmaps) {
      const uint8_t* info = record.Bytes(place.offBmi, place.cbBmi);
      const uint8_t* bits = record.Bytes(place.offBits, place.cbBits);
      // Bytes accepts an empty range inside the record, so a header size of 0 is stopped only by
      // the minimum, 12 being the smallest bitmap header.
      if (!info || !bits || place.cbBmi < 12)
        return verdict(PictureState::Cut, where() + QStringLiteral(": its bitmap lies outside the record"));
      SCDib dib;
      dib.info.assign(info, info + place.cbBmi);
      // A view, not a copy; it holds because data outlives the loop.
      dib.recordBits = std::span<const uint8_t>(bits, place.cbBits);
      dib.usage = place.usage;
      QString why;
      const PictureState w = CheckDibWhole(dib, &why);
      if (w != PictureState::Whole)
        return verdict(w, where() + QStringLiteral(": its bitmap is %1 (%2)").arg(QLatin1String(PictureStateWord(w)), why));
    }
    at += size;
  }
  return verdict(PictureState::Cut, QStringLiteral("no end record after %1 records").arg(records));
}

PictureState CheckMetafileFileWhole(const QString& path, QString* reason) {
  const QByteArray data = ReadMetafileFile(path);
  if (data.isEmpty()) {
    if (reason) *reason = QStringLiteral("the file cannot be read as a metafile");
    return PictureState::Unreadable;
  }
  return CheckMetafileWhole(data, reason);
}

}  // namespace ac
