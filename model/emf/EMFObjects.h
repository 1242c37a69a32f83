#pragma once
// Objects of a metafile playback: the checked view of one record, the GDI
// objects that records create into the handle table, and the reference-counted
// holders that the renderer's current and saved drawing states share.
#include <uemf.h>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

// One record of a metafile in memory. The playback has already checked that
// the record lies inside the file and that its size is at least 8 and a
// multiple of 4; every read below is checked against that size again.
class SCEMFRecord {
public:
  SCEMFRecord() = default;
  SCEMFRecord(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

  uint32_t Type() const { return m_data ? U32(0) : 0; }
  uint32_t Size() const { return m_size; }
  const uint8_t* Data() const { return m_data; }

  // True when count elements of elem bytes starting at offset lie in the record.
  bool Has(uint64_t offset, uint64_t count, uint64_t elem) const {
    if (!m_data || elem == 0) return m_data != nullptr && offset <= m_size;
    if (count > (uint64_t(1) << 32) || offset > m_size) return false;
    return count * elem <= m_size - offset;
  }
  // Copies a plain structure at offset; false when it does not fit.
  template <class T>
  bool Read(uint64_t offset, T& out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Has(offset, 1, sizeof(T))) return false;
    std::memcpy(&out, m_data + offset, sizeof(T));
    return true;
  }
  // The record's fixed part; false when the record is shorter.
  template <class T>
  bool Fixed(T& out) const { return Read(0, out); }
  // Copies count elements at offset.
  template <class T>
  bool Array(uint64_t offset, uint64_t count, std::vector<T>& out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Has(offset, count, sizeof(T))) return false;
    out.resize(count);
    if (count) std::memcpy(out.data(), m_data + offset, count * sizeof(T));
    return true;
  }
  // A byte range [offset, offset + size) inside the record.
  const uint8_t* Bytes(uint64_t offset, uint64_t size) const {
    return Has(offset, size, 1) ? m_data + offset : nullptr;
  }

private:
  uint32_t U32(uint32_t offset) const {
    uint32_t v = 0;
    std::memcpy(&v, m_data + offset, 4);
    return v;
  }
  const uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
};

// A device-independent bitmap as records carry it: its header and its bits.
struct SCDib {
  std::vector<uint8_t> info;  // BITMAPINFO: header and colour table
  std::vector<uint8_t> bits;  // a copy of the bits: a brush's pattern outlives its record
  // Or the bits where the record being played holds them: a blit uses them
  // only while its record plays, and a large picture is not copied each time.
  std::span<const uint8_t> recordBits;
  // The metafile being played, which recordBits lie in.
  const QByteArray* recordFile = nullptr;
  uint32_t usage = 0;  // DIB_RGB_COLORS 0, DIB_PAL_COLORS 1
  bool Empty() const { return info.empty(); }
  std::span<const uint8_t> Bits() const { return recordBits.empty() ? std::span<const uint8_t>(bits) : recordBits; }
};

// An object of the metafile's handle table, as the creating record gave it.
struct SCGdiObject {
  enum Kind { Pen, ExtPen, Brush, Font, Palette };
  Kind kind = Pen;
  // Pen
  U_LOGPEN logPen{};
  // Extended pen
  uint32_t penStyle = 0, penWidth = 0;
  std::vector<uint32_t> styleEntries;
  // Brush (also the brush of an extended pen)
  uint32_t brushStyle = 0, brushHatch = 0;
  U_COLORREF brushColor{};
  SCDib pattern;          // pattern brushes
  bool monoPattern = false;  // one-bit pattern coloured by the text and background colours
  // Font
  U_LOGFONT logFont{};
  // Palette
  std::vector<QRgb> palette;
};
using SCGdiHandle = std::shared_ptr<const SCGdiObject>;

// A reference-counted holder shared by the current drawing state and the saved
// ones: when the count drops to zero the holder deletes itself and its object.
template <class T>
class SCRefdObjHolder {
public:
  explicit SCRefdObjHolder(std::unique_ptr<T> obj) : m_obj(std::move(obj)) {}
  virtual ~SCRefdObjHolder() = default;
  SCRefdObjHolder(const SCRefdObjHolder&) = delete;
  SCRefdObjHolder& operator=(const SCRefdObjHolder&) = delete;

  void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  T* Get() const { return m_obj.get(); }

private:
  std::atomic<int> m_count{1};
  std::unique_ptr<T> m_obj;
};

// Takes a reference on a holder (null stays null).
template <class H>
H* Retain(H* h) {
  if (h) h->AddRef();
  return h;
}
template <class H>
void ReleaseHolder(H*& h) {
  if (h) h->Release();
  h = nullptr;
}

// The brush the renderer draws with; a hatch keeps its background apart
// because it follows the background mode and colour.
struct SCBrushFill {
  QBrush brush;
  QColor hatchBack;  // alpha 0: transparent background
  bool IsHatch() const { return brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern; }
};

// The GDI object a brush was made from and whether it follows the text and
// background colours (a one-bit pattern).
struct SCBrush {
  SCGdiHandle handle;
  bool colourDependent = false;
};

class SCRefdObjContainer : public SCRefdObjHolder<SCBrushFill> {
public:
  SCRefdObjContainer(std::unique_ptr<SCBrushFill> b, SCBrush rec)
      : SCRefdObjHolder<SCBrushFill>(std::move(b)), m_rec(std::move(rec)) {}
  const SCBrush& Record() const { return m_rec; }

private:
  SCBrush m_rec;
};

// A path being recorded and whether EMR_ENDPATH closed it.
struct SCPath {
  QPainterPath path;
  bool ended = false;
};

// The renderer's font: the font in logical units and what text output needs.
struct SCFont {
  QFont font;
  double height = 0;   // lfHeight taken positive (logical units)
  bool cellHeight = false;  // lfHeight > 0: the height includes the internal leading
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int flags = 0;       // 1 underline, 2 strike-out
  uint8_t charSet = 0;
};

// The pen the renderer draws with.
struct SCPenFill {
  QPen pen;
};
