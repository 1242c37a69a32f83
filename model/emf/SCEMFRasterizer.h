#pragma once
// Metafile playback: walks the records of an enhanced metafile, checks each
// one before any field is read, keeps the handle table of created objects and
// hands every record to the renderer through a dispatch table.
#include "model/emf/CSCEMFdcRenderer.h"

#include <QByteArray>
#include <QRectF>

class SCBrkTarget;
using SCBrkHandler = int (SCBrkTarget::*)();

// One entry of a dispatch map; an array of them ends with type -1.
struct SCDispatchEntry {
  int32_t type;
  SCBrkHandler handler;
};
// A chain of maps: a class's own entries and its base class's map.
struct SCDispatchMap {
  const SCDispatchMap* base;
  const SCDispatchEntry* entries;
};

class SCBrkTarget {
public:
  virtual ~SCBrkTarget() = default;
  virtual int OnDefault() { return 4; }
  virtual const SCDispatchMap* GetDispatchMap() const;
  // Looks the type up from the most derived map through its bases.
  int Dispatch(uint32_t type);
  static const SCDispatchMap s_map;
};

class SCBrkEMF : public SCBrkTarget {};

class CSCEMFgdiParser : public SCBrkEMF {
public:
  virtual int OnHeader() = 0;
  const SCDispatchMap* GetDispatchMap() const override;
  static const SCDispatchMap s_map;
};

// Result codes of a playback.
enum SCEMFResult : int {
  kEMFFinished = 0,
  kEMFBadHeader = 3,
  kEMFEndedEarly = 5,
  kEMFNoRenderer = 17,
};

class SCEMFRasterizer : public CSCEMFgdiParser {
public:
  SCEMFRasterizer();
  ~SCEMFRasterizer() override;

  int OnDefault() override;
  uint32_t CurrentRecordSize() const { return m_record.Size(); }
  const SCDispatchMap* GetDispatchMap() const override;
  // Makes the painter the target; 0, or kEMFNoRenderer.
  int Init(QPainter* dc, int reserved, const QRectF* output);
  // Plays a whole metafile fitted into the output rectangle; the result code.
  int Play(const QByteArray& data, bool antialias);
  int Result() const { return m_result; }
  // True when the playback stopped at its budget (time or records) before
  // its end: the picture is drawn only as far as it got.
  bool OutOfTime() const { return m_outOfTime; }
  // The work a playback may do: records played and time taken. A picture
  // that needs more ends there like a broken record (kEMFEndedEarly), with
  // what was drawn so far.
  static constexpr uint64_t kMaxRecords = uint64_t(1) << 22;
  static constexpr int64_t kMaxPlayMilliseconds = 10000;
  void SetBudget(uint64_t records, int64_t milliseconds) {
    m_maxRecords = records;
    m_maxMilliseconds = milliseconds;
  }
  CSCEMFdcRenderer* Renderer() { return m_renderer.get(); }

  // The header's frame in pixels of the reference device, or an empty
  // rectangle when the header cannot be read.
  static QRectF FramePixels(const QByteArray& data);

  // Record handlers, one per entry of the dispatch table.
  int OnHeader() override;
  int OnEOF();
  int OnIgnore();
  int OnPoly();        // POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO and their 16-bit forms
  int OnPolyPoly();    // POLYPOLYLINE, POLYPOLYGON and their 16-bit forms
  int OnPolyDraw();
  int OnExtent();      // window/viewport extents and origins, brush origin, move-to, line-to
  int OnMode();        // records carrying one mode value
  int OnColour();      // text and background colours
  int OnScaleExt();
  int OnSaveDC();
  int OnRestoreDC();
  int OnSetWorldTransform();
  int OnModifyWorldTransform();
  int OnSelectObject();
  int OnDeleteObject();
  int OnCreatePen();
  int OnCreateBrushIndirect();
  int OnExtCreatePen();
  int OnCreateFont();
  int OnCreatePalette();
  int OnSetPaletteEntries();
  int OnResizePalette();
  int OnSelectPalette();
  int OnCreatePatternBrush();
  int OnSetPixel();
  int OnClipRect();
  int OnOffsetClipRgn();
  int OnSetMetaRgn();
  int OnExtSelectClipRgn();
  int OnAngleArc();
  int OnBox();         // ELLIPSE, RECTANGLE, ROUNDRECT
  int OnArc();         // ARC, CHORD, PIE, ARCTO
  int OnExtFloodFill();
  int OnPath();        // path records
  int OnSetMiterLimit();
  int OnRegion();      // FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN
  int OnBlt();         // BITBLT, STRETCHBLT
  int OnMaskBlt();
  int OnPlgBlt();
  int OnDibits();      // SETDIBITSTODEVICE, STRETCHDIBITS
  int OnAlphaTransparent();  // ALPHABLEND, TRANSPARENTBLT
  int OnGradientFill();
  int OnExtTextOut();  // EXTTEXTOUTA, EXTTEXTOUTW
  int OnPolyTextOut(); // POLYTEXTOUTA, POLYTEXTOUTW
  int OnSmallTextOut();

  static const SCDispatchMap s_map;

  // The metafile's header, when its first record is one (a header record
  // of at least its fixed size, inside the data, with the signature).
  static bool ReadHeader(const QByteArray& data, U_EMRHEADER& h);
  // Checks the record at `at` (remaining bytes of the file from there): its
  // size (at least 8, a multiple of 4, inside the file) and, for the types
  // it knows, libUEMF's size and offset checks; false ends the playback.
  // scratch: room for a padded copy of the file's last records.
  static bool CheckRecord(const uint8_t* at, uint64_t remaining, uint32_t& size, std::vector<uint8_t>& scratch);

private:
  SCGdiHandle Handle(uint32_t index) const;
  bool Store(uint32_t index, std::shared_ptr<SCGdiObject> obj);
  // The record's bitmap; keep: its bits copied (a pattern brush's), else
  // read where the record holds them while it plays.
  bool Dib(uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, uint32_t usage, SCDib& out,
           bool keep = false) const;
  bool ReadText(uint64_t offset, uint32_t nChars, bool wide, QString& out) const;
  bool ReadEmrText(uint64_t at, bool wide, SCTextRun& run) const;

  SCEMFRecord m_record;
  const QByteArray* m_input = nullptr;  // the metafile while it plays
  QPainter* m_dc = nullptr;
  std::vector<SCGdiHandle> m_handles;
  uint32_t m_nHandles = 0;
  bool m_stop = false;
  bool m_outOfTime = false;
  uint32_t m_records = 0;
  uint64_t m_maxRecords = kMaxRecords;
  int64_t m_maxMilliseconds = kMaxPlayMilliseconds;
  int m_result = kEMFFinished;
  QRectF m_output;
  std::unique_ptr<CSCEMFdcRenderer> m_renderer;
};
