// Metafile playback and record dispatch.
#include "model/emf/SCEMFRasterizer.h"

#include "platform/CodePage.h"

#include <QElapsedTimer>

#include <uemf_safe.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Compared with dSignature as a 32-bit number read from the file; the bytes there stand in the
// order 20 45 4D 46.
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
// A header below this size is refused by ReadHeader. Play also uses it as the smallest believable
// nBytes: a total length below it is taken as not set.
constexpr uint32_t kMinHeader = 88;
// What the handlers return when a field or an array does not fit in its record. A result other
// than 0 from a handler ends Play's loop and becomes the result of the playback.
constexpr int kBroken = kEMFEndedEarly;
// How far past a record libUEMF's check of it may read.
constexpr uint64_t kCheckMargin = 256;

// Offsets of fields in records (after the 8-byte type and size).
constexpr uint32_t kPolyCount = 24;     // cptl of the poly records
// The same offset serves the 16-bit and the 32-bit records: the 4-byte count at 24 comes right
// before the points, and only the size of a point differs.
constexpr uint32_t kPolyPoints = 28;    // aptl of the poly records

// Record types whose layout libUEMF checks (its other types print a warning).
bool LibraryChecks(uint32_t type) {
  // False means that CheckRecord accepts the record on its size field alone, so the handler's own
  // bounds checks are all that guard it. Type 0 and types above 122 also come out false, which
  // lets a record of unknown type be skipped instead of ending the picture.
  switch (type) {
    case 69: case 96: case 97: case 102: case 103: case 105: case 106: case 107: case 109: case 110:
    case 111: case 112: case 113: case 117: case 119: case 120: case 121:
      return false;
    default: return type >= 1 && type <= 122;
  }
}

// The stock objects of GDI by number.
SCGdiHandle StockObject(uint32_t n) {
  // The table is built once, on the first call, and the same objects are then shared by all
  // rasterizers of the process. That is why the palette handlers refuse to change a stock object.
  static const std::vector<SCGdiHandle> stock = [] {
    std::vector<SCGdiHandle> v(20);
    auto brush = [](uint8_t grey, uint32_t style = U_BS_SOLID) {
      auto o = std::make_shared<SCGdiObject>();
      o->kind = SCGdiObject::Brush;
      o->brushStyle = style;
      o->brushColor = U_COLORREF{grey, grey, grey, 0};
      return o;
    };
    auto pen = [](uint8_t grey, uint32_t style = U_PS_SOLID) {
      auto o = std::make_shared<SCGdiObject>();
      o->kind = SCGdiObject::Pen;
      o->logPen.lopnStyle = style;
      o->logPen.lopnColor = U_COLORREF{grey, grey, grey, 0};
      return o;
    };
    // At most U_LF_FACESIZE - 1 characters are copied, so a long face name never reaches the last
    // element of lfFaceName.
    auto font = [](const char16_t* face, uint8_t pitchFamily, int height) {
      auto o = std::make_shared<SCGdiObject>();
      o->kind = SCGdiObject::Font;
      o->logFont.lfHeight = height;
      o->logFont.lfWeight = 400;
      o->logFont.lfPitchAndFamily = pitchFamily;
      for (int i = 0; face[i] && i < U_LF_FACESIZE - 1; ++i) o->logFont.lfFaceName[i] = face[i];
      return o;
    };
    // The position in the table is GDI's stock number, so entries cannot be moved. 0 to 4 are the
    // brushes from white to black and 5 is the hollow one; 6 and 7 are the white and the black
    // pen, 8 is the pen that draws nothing.
    v[0] = brush(255), v[1] = brush(192), v[2] = brush(128), v[3] = brush(64), v[4] = brush(0);
    v[5] = brush(0, U_BS_HOLLOW);
    v[6] = pen(255), v[7] = pen(0), v[8] = pen(0, U_PS_NULL);
    v[10] = font(u"Courier New", 0x31, 12), v[11] = font(u"Courier New", 0x31, 12);
    v[12] = font(u"Arial", 0x22, 12), v[13] = font(u"System", 0x22, 16), v[14] = font(u"System", 0x22, 16);
    // The negative height follows GDI's rule for lfHeight: below zero it gives the height of the
    // characters, above zero that of the whole line cell.
    v[16] = font(u"Courier New", 0x31, 16), v[17] = font(u"MS Shell Dlg", 0x22, -11);
    auto pal = std::make_shared<SCGdiObject>();
    pal->kind = SCGdiObject::Palette;
    v[15] = pal;
    // GDI's device context brush and pen, in their starting colours, white and black.
    v[18] = brush(255), v[19] = pen(0);
    return v;
  }();
  // Number 9 is not filled above, so it gives null just as the numbers from 20 on do.
  // OnSelectObject leaves the selection as it was on null.
  return n < stock.size() ? stock[n] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- dispatch maps

const SCDispatchEntry kRootEntries[] = {{-1, nullptr}};
// The end of the chain of maps: it holds no entries, and its null base stops the walk in Dispatch.
const SCDispatchMap SCBrkTarget::s_map = {nullptr, kRootEntries};
const SCDispatchMap* SCBrkTarget::GetDispatchMap() const { return &s_map; }

// The entry for the header is reached only when no map nearer to the object's class has one.
// SCEMFRasterizer lists the header itself, so for a rasterizer its own OnHeader is the one found.
const SCDispatchEntry kParserEntries[] = {
    {U_EMR_HEADER, static_cast<SCBrkHandler>(&CSCEMFgdiParser::OnHeader)}, {-1, nullptr}};
const SCDispatchMap CSCEMFgdiParser::s_map = {&SCBrkTarget::s_map, kParserEntries};
const SCDispatchMap* CSCEMFgdiParser::GetDispatchMap() const { return &s_map; }

// Looks the type up in the map of the object's own class first and then in those of its bases, so
// a derived class overrides a base by listing the same type. The terminator is tested before the
// types are compared, so a record of type 0xFFFFFFFF is not matched with the null handler. The
// handler's result goes back to Play unchanged.
int SCBrkTarget::Dispatch(uint32_t type) {
  for (const SCDispatchMap* map = GetDispatchMap(); map; map = map->base)
    for (const SCDispatchEntry* e = map->entries; e->type != -1; ++e)
      if (uint32_t(e->type) == type) return (this->*(e->handler))();
  return OnDefault();
}

// Turns a member of SCEMFRasterizer into the handler type of the base, as Dispatch calls it.
// Several types share one handler, which asks m_record.Type() again to tell them apart. A type
// newly given to such a handler needs its own case there too: OnExtent and OnMode do nothing for a
// type they do not name, while OnPoly takes one for a PolylineTo.
#define H(fn) static_cast<SCBrkHandler>(&SCEMFRasterizer::fn)
// In ascending type order; the search stops at the first match.
const SCDispatchEntry kRasterizerEntries[] = {
    {U_EMR_HEADER, H(OnHeader)},
    {U_EMR_POLYBEZIER, H(OnPoly)},
    {U_EMR_POLYGON, H(OnPoly)},
    {U_EMR_POLYLINE, H(OnPoly)},
    {U_EMR_POLYBEZIERTO, H(OnPoly)},
    {U_EMR_POLYLINETO, H(OnPoly)},
    {U_EMR_POLYPOLYLINE, H(OnPolyPoly)},
    {U_EMR_POLYPOLYGON, H(OnPolyPoly)},
    {U_EMR_SETWINDOWEXTEX, H(OnExtent)},
    {U_EMR_SETWINDOWORGEX, H(OnExtent)},
    {U_EMR_SETVIEWPORTEXTEX, H(OnExtent)},
    {U_EMR_SETVIEWPORTORGEX, H(OnExtent)},
    {U_EMR_SETBRUSHORGEX, H(OnExtent)},
    {U_EMR_EOF, H(OnEOF)},
    {U_EMR_SETPIXELV, H(OnSetPixel)},
    {U_EMR_SETMAPPERFLAGS, H(OnIgnore)},
    {U_EMR_SETMAPMODE, H(OnMode)},
    {U_EMR_SETBKMODE, H(OnMode)},
    {U_EMR_SETPOLYFILLMODE, H(OnMode)},
    {U_EMR_SETROP2, H(OnMode)},
    {U_EMR_SETSTRETCHBLTMODE, H(OnMode)},
    {U_EMR_SETTEXTALIGN, H(OnMode)},
    {U_EMR_SETCOLORADJUSTMENT, H(OnIgnore)},
    {U_EMR_SETTEXTCOLOR, H(OnColour)},
    {U_EMR_SETBKCOLOR, H(OnColour)},
    {U_EMR_OFFSETCLIPRGN, H(OnOffsetClipRgn)},
    {U_EMR_MOVETOEX, H(OnExtent)},
    {U_EMR_SETMETARGN, H(OnSetMetaRgn)},
    {U_EMR_EXCLUDECLIPRECT, H(OnClipRect)},
    {U_EMR_INTERSECTCLIPRECT, H(OnClipRect)},
    {U_EMR_SCALEVIEWPORTEXTEX, H(OnScaleExt)},
    {U_EMR_SCALEWINDOWEXTEX, H(OnScaleExt)},
    {U_EMR_SAVEDC, H(OnSaveDC)},
    {U_EMR_RESTOREDC, H(OnRestoreDC)},
    {U_EMR_SETWORLDTRANSFORM, H(OnSetWorldTransform)},
    {U_EMR_MODIFYWORLDTRANSFORM, H(OnModifyWorldTransform)},
    {U_EMR_SELECTOBJECT, H(OnSelectObject)},
    {U_EMR_CREATEPEN, H(OnCreatePen)},
    {U_EMR_CREATEBRUSHINDIRECT, H(OnCreateBrushIndirect)},
    {U_EMR_DELETEOBJECT, H(OnDeleteObject)},
    {U_EMR_ANGLEARC, H(OnAngleArc)},
    {U_EMR_ELLIPSE, H(OnBox)},
    {U_EMR_RECTANGLE, H(OnBox)},
    {U_EMR_ROUNDRECT, H(OnBox)},
    {U_EMR_ARC, H(OnArc)},
    {U_EMR_CHORD, H(OnArc)},
    {U_EMR_PIE, H(OnArc)},
    {U_EMR_SELECTPALETTE, H(OnSelectPalette)},
    {U_EMR_CREATEPALETTE, H(OnCreatePalette)},
    {U_EMR_SETPALETTEENTRIES, H(OnSetPaletteEntries)},
    {U_EMR_RESIZEPALETTE, H(OnResizePalette)},
    {U_EMR_REALIZEPALETTE, H(OnIgnore)},
    {U_EMR_EXTFLOODFILL, H(OnExtFloodFill)},
    {U_EMR_LINETO, H(OnExtent)},
    {U_EMR_ARCTO, H(OnArc)},
    {U_EMR_POLYDRAW, H(OnPolyDraw)},
    {U_EMR_SETARCDIRECTION, H(OnMode)},
    {U_EMR_SETMITERLIMIT, H(OnSetMiterLimit)},
    {U_EMR_BEGINPATH, H(OnPath)},
    {U_EMR_ENDPATH, H(OnPath)},
    {U_EMR_CLOSEFIGURE, H(OnPath)},
    {U_EMR_FILLPATH, H(OnPath)},
    {U_EMR_STROKEANDFILLPATH, H(OnPath)},
    {U_EMR_STROKEPATH, H(OnPath)},
    {U_EMR_FLATTENPATH, H(OnPath)},
    {U_EMR_WIDENPATH, H(OnPath)},
    {U_EMR_SELECTCLIPPATH, H(OnPath)},
    {U_EMR_ABORTPATH, H(OnPath)},
    {U_EMR_COMMENT, H(OnIgnore)},
    {U_EMR_FILLRGN, H(OnRegion)},
    {U_EMR_FRAMERGN, H(OnRegion)},
    {U_EMR_INVERTRGN, H(OnRegion)},
    {U_EMR_PAINTRGN, H(OnRegion)},
    {U_EMR_EXTSELECTCLIPRGN, H(OnExtSelectClipRgn)},
    {U_EMR_BITBLT, H(OnBlt)},
    {U_EMR_STRETCHBLT, H(OnBlt)},
    {U_EMR_MASKBLT, H(OnMaskBlt)},
    {U_EMR_PLGBLT, H(OnPlgBlt)},
    {U_EMR_SETDIBITSTODEVICE, H(OnDibits)},
    {U_EMR_STRETCHDIBITS, H(OnDibits)},
    {U_EMR_EXTCREATEFONTINDIRECTW, H(OnCreateFont)},
    {U_EMR_EXTTEXTOUTA, H(OnExtTextOut)},
    {U_EMR_EXTTEXTOUTW, H(OnExtTextOut)},
    {U_EMR_POLYBEZIER16, H(OnPoly)},
    {U_EMR_POLYGON16, H(OnPoly)},
    {U_EMR_POLYLINE16, H(OnPoly)},
    {U_EMR_POLYBEZIERTO16, H(OnPoly)},
    {U_EMR_POLYLINETO16, H(OnPoly)},
    {U_EMR_POLYPOLYLINE16, H(OnPolyPoly)},
    {U_EMR_POLYPOLYGON16, H(OnPolyPoly)},
    {U_EMR_POLYDRAW16, H(OnPolyDraw)},
    {U_EMR_CREATEMONOBRUSH, H(OnCreatePatternBrush)},
    {U_EMR_CREATEDIBPATTERNBRUSHPT, H(OnCreatePatternBrush)},
    {U_EMR_EXTCREATEPEN, H(OnExtCreatePen)},
    {U_EMR_POLYTEXTOUTA, H(OnPolyTextOut)},
    {U_EMR_POLYTEXTOUTW, H(OnPolyTextOut)},
    {U_EMR_SETICMMODE, H(OnIgnore)},
    {U_EMR_CREATECOLORSPACE, H(OnIgnore)},
    {U_EMR_SETCOLORSPACE, H(OnIgnore)},
    {U_EMR_DELETECOLORSPACE, H(OnIgnore)},
    {U_EMR_GLSRECORD, H(OnIgnore)},
    {U_EMR_GLSBOUNDEDRECORD, H(OnIgnore)},
    {U_EMR_PIXELFORMAT, H(OnIgnore)},
    {U_EMR_DRAWESCAPE, H(OnIgnore)},
    {U_EMR_EXTESCAPE, H(OnIgnore)},
    {107, H(OnIgnore)},
    {U_EMR_SMALLTEXTOUT, H(OnSmallTextOut)},
    {U_EMR_FORCEUFIMAPPING, H(OnIgnore)},
    {U_EMR_NAMEDESCAPE, H(OnIgnore)},
    {U_EMR_COLORCORRECTPALETTE, H(OnIgnore)},
    {U_EMR_SETICMPROFILEA, H(OnIgnore)},
    {U_EMR_SETICMPROFILEW, H(OnIgnore)},
    {U_EMR_ALPHABLEND, H(OnAlphaTransparent)},
    {U_EMR_SETLAYOUT, H(OnIgnore)},
    {U_EMR_TRANSPARENTBLT, H(OnAlphaTransparent)},
    {117, H(OnIgnore)},
    {U_EMR_GRADIENTFILL, H(OnGradientFill)},
    {U_EMR_SETLINKEDUFIS, H(OnIgnore)},
    {U_EMR_SETTEXTJUSTIFICATION, H(OnIgnore)},
    {U_EMR_COLORMATCHTOTARGETW, H(OnIgnore)},
    {U_EMR_CREATECOLORSPACEW, H(OnIgnore)},
    {-1, nullptr},
};
#undef H
// The parser's map is the base, so types not listed above are looked up there, then in the empty
// root map, and end in OnDefault.
const SCDispatchMap SCEMFRasterizer::s_map = {&CSCEMFgdiParser::s_map, kRasterizerEntries};
const SCDispatchMap* SCEMFRasterizer::GetDispatchMap() const { return &s_map; }

// ---------------------------------------------------------------- playback

SCEMFRasterizer::SCEMFRasterizer() : m_renderer(std::make_unique<CSCEMFdcRenderer>()) {}
SCEMFRasterizer::~SCEMFRasterizer() = default;

// Prepares one playback and must come before each Play. The record count has to start at 0,
// because OnHeader begins the drawing only while it is 1. The painter is kept as a bare pointer
// and must outlive the playback. Without an output rectangle m_output is empty, and Play then
// refuses with kEMFBadHeader. The limits on records and time are not touched here.
int SCEMFRasterizer::Init(QPainter* dc, int, const QRectF* output) {
  if (!m_renderer) return kEMFNoRenderer;
  m_dc = dc;
  m_record = SCEMFRecord();
  m_handles.clear();
  m_nHandles = 0;
  m_records = 0;
  m_stop = false;
  m_output = output ? *output : QRectF();
  return 0;
}

// Unknown record types are skipped, as GDI skips them.
int SCEMFRasterizer::OnDefault() { return 0; }
// For types that are known but have no effect on this drawing. It must return 0, since another
// value would end the playback at that record.
int SCEMFRasterizer::OnIgnore() { return 0; }

// Decides whether the record at this place may be handed to a handler, and gives its size. On
// success the size is at least 8, a multiple of 4 and no more than what remains, which Play relies
// on to step forward without passing the end. After a false result the size must not be used.
bool SCEMFRasterizer::CheckRecord(const uint8_t* at, uint64_t remaining, uint32_t& size,
                                  std::vector<uint8_t>& scratch) {
  // The type and the size take 8 bytes, so with fewer left they cannot even be read.
  if (remaining < 8) return false;
  uint32_t type = 0;
  std::memcpy(&type, at, 4);
  std::memcpy(&size, at + 4, 4);
  // This must come before the margin is worked out below: with a size above the remaining length,
  // remaining - size would wrap around to a huge number.
  if (size < 8 || size % 4 || size > remaining) return false;
  if (!LibraryChecks(type)) return true;
  // libUEMF's check may look a few bytes past the record. Where the metafile
  // does not go on that far, the check reads a copy of the rest of the file
  // with zeros after it (only the last records of a file come here).
  if (remaining - size >= kCheckMargin) return U_emf_record_safe(reinterpret_cast<const char*>(at));
  // The copy begins at this record, not at the start of the file. With 100 bytes left and a record
  // of 24, 76 bytes follow it, fewer than 256, so the 100 bytes are copied and the buffer grows to
  // 356. The caller owns the buffer so that its memory serves the next records too.
  scratch.assign(at, at + remaining);
  scratch.resize(size_t(remaining) + kCheckMargin, 0);
  return U_emf_record_safe(reinterpret_cast<const char*>(scratch.data()));
}

// Copies the header out of the file and accepts it only with the right type, size and signature.
// When it returns false, h may be untouched or partly filled, so callers must not use it.
bool SCEMFRasterizer::ReadHeader(const QByteArray& data, U_EMRHEADER& h) {
  if (data.size() < qsizetype(kMinHeader)) return false;
  std::memset(&h, 0, sizeof h);
  uint32_t type = 0, size = 0;
  std::memcpy(&type, data.constData(), 4);
  std::memcpy(&size, data.constData() + 4, 4);
  if (type != U_EMR_HEADER || size < kMinHeader || size > uint64_t(data.size())) return false;
  // Headers come in several lengths. A shorter one leaves the later fields at the zeros set above,
  // and a longer one, with a description after its fields, is cut at the size of the structure.
  std::memcpy(&h, data.constData(), std::min<size_t>(size, sizeof h));
  return h.dSignature == kSignature;
}

// Reference device of the header; sizes that are missing are taken as a 96 dpi screen.
static SCDeviceCaps Caps(const U_EMRHEADER& h) {
  // Each of the four numbers is replaced on its own, so a header that has pixels but no
  // millimetres keeps its pixels. All four come out above zero, which Frame needs, as it divides
  // by the millimetres.
  SCDeviceCaps c;
  c.horzRes = h.szlDevice.cx > 0 ? h.szlDevice.cx : 1024;
  c.vertRes = h.szlDevice.cy > 0 ? h.szlDevice.cy : 768;
  // At 96 dpi, 1024 pixels give 1024 * 25.4 / 96 = 270.9, cut to 270 mm. A width of 1 pixel would
  // be cut to 0, so the result is held at 1 or more.
  c.horzSize = h.szlMillimeters.cx > 0 ? h.szlMillimeters.cx : std::max(1, int(c.horzRes * 25.4 / 96));
  c.vertSize = h.szlMillimeters.cy > 0 ? h.szlMillimeters.cy : std::max(1, int(c.vertRes * 25.4 / 96));
  return c;
}

// The picture's rectangle in pixels of the reference device. It comes from rclFrame, or from
// rclBounds where the frame has no area, and is empty when neither has one.
static QRectF Frame(const U_EMRHEADER& h) {
  const SCDeviceCaps c = Caps(h);
  // The frame is in hundredths of a millimetre. A device of 1024 pixels and 270 mm gives kx = 1024
  // / 27000, so a frame 27000 units wide becomes 1024 pixels.
  const double kx = double(c.horzRes) / (c.horzSize * 100.0), ky = double(c.vertRes) / (c.vertSize * 100.0);
  QRectF f(QPointF(h.rclFrame.left * kx, h.rclFrame.top * ky), QPointF(h.rclFrame.right * kx, h.rclFrame.bottom * ky));
  f = f.normalized();
  // The bounds include their last pixel, hence the 1 added to right and bottom: 0 to 99 is 100
  // pixels wide. Bounds of 0, 0, -1, -1 come out with no width and lead to the empty result. The
  // finite tests are needed because a comparison with NaN is false and would let it through.
  if (f.width() <= 0 || f.height() <= 0 || !std::isfinite(f.width()) || !std::isfinite(f.height()))
    f = QRectF(QPointF(h.rclBounds.left, h.rclBounds.top), QPointF(h.rclBounds.right + 1.0, h.rclBounds.bottom + 1.0))
            .normalized();
  if (f.width() <= 0 || f.height() <= 0) return {};
  return f;
}

// Gives the size without playing anything. It uses the same Frame as Play, so an output rectangle
// with these proportions shows the picture undistorted. Empty when the header is not accepted or
// gives no area.
QRectF SCEMFRasterizer::FramePixels(const QByteArray& data) {
  U_EMRHEADER h;
  return ReadHeader(data, h) ? Frame(h) : QRectF();
}

// Plays the records in file order until the end record, a broken record, a handler's error, a stop
// or a limit. Init must have set the painter and the output. The result is also kept in m_result;
// it is kEMFFinished only if the end record was reached and the file is as long as its header
// says.
int SCEMFRasterizer::Play(const QByteArray& input, bool antialias) {
  U_EMRHEADER h;
  if (!m_dc || !ReadHeader(input, h)) return m_result = kEMFBadHeader;
  const QRectF frame = Frame(h);
  // The output is tested for zero, not with isEmpty, so a negative width or height passes. It
  // gives the scale in fit a negative factor, and the picture is mirrored.
  if (frame.isEmpty() || m_output.width() == 0 || m_output.height() == 0) return m_result = kEMFBadHeader;
  // The size of the object table is fixed here for the whole playback. With nHandles of 10, the
  // indexes 1 to 9 can hold objects; all slots stay null until a create record fills them.
  m_nHandles = h.nHandles;
  m_handles.assign(m_nHandles, nullptr);

  // The frame of the picture goes onto the output rectangle.
  const QTransform fit = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                         QTransform::fromScale(m_output.width() / frame.width(), m_output.height() / frame.height()) *
                         QTransform::fromTranslate(m_output.left(), m_output.top());
  // Qt applies the factors of fit from left to right: frame corner to zero, scale, then move to
  // the output. For a frame from 10 to 210 and an output at 50, 100 wide, x = 110 becomes 100,
  // then 50, then 100. Setup must precede the loop, since the first record already calls Begin.
  m_renderer->Setup(fit, Caps(h), m_output, antialias);

  // The records are played where they lie; the handlers read only inside
  // their record.
  const bool truncated = h.nBytes > uint64_t(input.size());
  // A file shorter than its header says is played as far as it goes. In a file that is longer, the
  // bytes after nBytes are left out: with nBytes of 1000 and 1200 bytes of data, playback ends at
  // 1000.
  const uint64_t length = truncated || h.nBytes < kMinHeader ? uint64_t(input.size()) : h.nBytes;
  const auto* base = reinterpret_cast<const uint8_t*>(input.constData());
  // Dib passes this pointer on with bits that are left in the file. It is good only while Play
  // runs, which is why it is cleared after the loop.
  m_input = &input;

  bool sawEof = false;
  m_result = kEMFFinished;
  m_outOfTime = false;
  QElapsedTimer clock;
  clock.start();
  // The loop looks at the clock only between records, so the renderer gets the same limit for the
  // time within one. Qt takes a negative time as a deadline that never comes, hence the floor of
  // 0.
  m_renderer->SetDeadline(QDeadlineTimer(std::max<int64_t>(0, m_maxMilliseconds), Qt::PreciseTimer));
  uint64_t played = 0;
  // Scratch space of CheckRecord, declared outside the loop to keep its memory from one record to
  // the next.
  std::vector<uint8_t> tail;
  for (uint64_t at = 0; at < length;) {
    // All these reasons give kEMFEndedEarly, and m_outOfTime tells them apart: false after a stop
    // asked for, true for a limit. In spite of its name it is also true when the number of records
    // was the limit. With a time limit of 0 not even the first record is played.
    if (m_stop || played >= m_maxRecords || clock.elapsed() >= m_maxMilliseconds) {
      m_outOfTime = !m_stop;
      m_result = kEMFEndedEarly;
      break;
    }
    ++played;
    uint32_t size = 0;
    if (!CheckRecord(base + at, length - at, size, tail)) {
      m_result = kEMFEndedEarly;
      break;
    }
    // m_record only points at the bytes of this one record, so a handler that wants to keep data
    // must copy it. The counter goes up before the dispatch, so OnHeader sees 1 for the first
    // record.
    m_record = SCEMFRecord(base + at, size);
    ++m_records;
    const uint32_t type = m_record.Type();
    if (at == 0 && type != U_EMR_HEADER) {
      m_result = kEMFBadHeader;
      break;
    }
    const int r = Dispatch(type);
    if (r != 0) {
      m_result = r;
      break;
    }
    // CheckRecord has made sure that the size is at least 8 and fits in what is left, so the loop
    // moves on at every pass and at never goes beyond length.
    at += size;
    // Bytes behind the end record are not looked at, even when nBytes counts them.
    if (type == U_EMR_EOF) {
      sawEof = true;
      break;
    }
  }
  // Both refer to the caller's bytes, which may be gone once Play has returned.
  m_record = SCEMFRecord();
  m_input = nullptr;
  // Only a playback without an error is turned into one ended early; a handler's own code stays.
  // It covers a file whose records run out without an end record, and one that has an end record
  // but is shorter than its header says.
  if (m_result == kEMFFinished && (!sawEof || truncated)) m_result = kEMFEndedEarly;
  return m_result;
}

// ---------------------------------------------------------------- helpers

SCGdiHandle SCEMFRasterizer::Handle(uint32_t index) const {
  // The top bit marks a stock object and the rest is its number: 0x80000007 gives 7, the black
  // pen. Other indexes go to the table of this playback. Null means a free slot, an index outside
  // the table or an unused stock number.
  if (index & U_STOCK_OBJECT) return StockObject(index & ~U_STOCK_OBJECT);
  return index < m_handles.size() ? m_handles[index] : nullptr;
}

// Replaces whatever the slot held; the old object lives on as long as someone else still refers to
// it. The create handlers do not look at the result, so a create record with an unusable index is
// passed over and the playback goes on.
bool SCEMFRasterizer::Store(uint32_t index, std::shared_ptr<SCGdiObject> obj) {
  // Index 0 is the metafile itself; an index outside the table is ignored.
  if (index == 0 || index >= m_handles.size()) return false;
  m_handles[index] = std::move(obj);
  return true;
}

// Finds a bitmap by the offsets and sizes of its record. The header with its colours is always
// copied. The bits are copied only with keep, which brushes and pens need because they outlive the
// record; otherwise out points into the file, so the bitmap must be used before Play returns. On
// false, out is left as it was.
bool SCEMFRasterizer::Dib(uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, uint32_t usage,
                          SCDib& out, bool keep) const {
  const uint8_t* bmi = m_record.Bytes(offBmi, cbBmi);
  const uint8_t* bits = m_record.Bytes(offBits, cbBits);
  // 12 bytes is the size of the smallest bitmap header, the old core header.
  if (!bmi || !bits || cbBmi < 12) return false;
  out.info.assign(bmi, bmi + cbBmi);
  if (keep) {
    out.bits.assign(bits, bits + cbBits);
  } else {
    out.recordBits = std::span<const uint8_t>(bits, cbBits);
    out.recordFile = m_input;
  }
  out.usage = usage;
  return true;
}

// Offsets count from the start of the record, so 8 is the first field after type and size. The
// number of bytes read follows from the type of out, which must therefore match the layout in the
// file.
template <class T>
static bool Field(const SCEMFRecord& r, uint32_t offset, T& out) {
  return r.Read(offset, out);
}

// ---------------------------------------------------------------- handlers

int SCEMFRasterizer::OnHeader() {
  // Only the first header starts the drawing; a later one is ignored.
  if (m_records > 1) return 0;
  // Reached after Setup, and before any other record is dispatched. A second header in the file
  // must not get here, as it would begin the drawing again in the middle.
  m_renderer->Begin(m_dc, m_dc);
  return 0;
}

int SCEMFRasterizer::OnEOF() {
  m_renderer->EndOfFile();
  return 0;
}

// Ten record types with one layout, in two families: 32-bit points, and the same five shapes with
// 16-bit points. The count comes from the file, so the points are used only after Array has found
// all of them inside the record.
int SCEMFRasterizer::OnPoly() {
  const uint32_t type = m_record.Type();
  uint32_t n = 0;
  if (!Field(m_record, kPolyCount, n)) return kBroken;
  // The numbers of the 16-bit types all lie above those of the 32-bit ones that share this
  // handler, so one comparison tells the families apart.
  const bool small = type >= U_EMR_POLYBEZIER16;
  CSCEMFdcRenderer& r = *m_renderer;
  if (small) {
    std::vector<U_POINT16> p;
    if (!m_record.Array(kPolyPoints, n, p)) return kBroken;
    switch (type) {
      case U_EMR_POLYBEZIER16: r.PolyBezier16(p.data(), n); break;
      case U_EMR_POLYGON16: r.Polygon16(p.data(), n); break;
      case U_EMR_POLYLINE16: r.Polyline16(p.data(), n); break;
      case U_EMR_POLYBEZIERTO16: r.PolyBezierTo16(p.data(), n); break;
      default: r.PolylineTo16(p.data(), n); break;
    }
    return 0;
  }
  std::vector<U_POINTL> p;
  if (!m_record.Array(kPolyPoints, n, p)) return kBroken;
  switch (type) {
    case U_EMR_POLYBEZIER: r.PolyBezier(p.data(), n); break;
    case U_EMR_POLYGON: r.Polygon(p.data(), n); break;
    case U_EMR_POLYLINE: r.Polyline(p.data(), n); break;
    case U_EMR_POLYBEZIERTO: r.PolyBezierTo(p.data(), n); break;
    default: r.PolylineTo(p.data(), n); break;
  }
  return 0;
}

// Layout: number of shapes at 24, number of all points at 28, the count of each shape from 32,
// then the points. With 2 shapes the points start at 32 + 8 = 40.
int SCEMFRasterizer::OnPolyPoly() {
  const uint32_t type = m_record.Type();
  uint32_t nPolys = 0, total = 0;
  if (!Field(m_record, 24, nPolys) || !Field(m_record, 28, total)) return kBroken;
  std::vector<uint32_t> counts;
  if (!m_record.Array(32, nPolys, counts)) return kBroken;
  // Summed in 64 bits, because counts from a damaged file could wrap a 32-bit sum to a small
  // number and pass the test. The counts may add up to less than total but not to more, or the
  // renderer would be led past the end of the points.
  uint64_t sum = 0;
  for (uint32_t c : counts) sum += c;
  if (sum > total) return kBroken;
  const uint64_t pointsAt = 32 + uint64_t(nPolys) * 4;
  CSCEMFdcRenderer& r = *m_renderer;
  if (type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16) {
    std::vector<U_POINT16> p;
    if (!m_record.Array(pointsAt, total, p)) return kBroken;
    if (type == U_EMR_POLYPOLYGON16)
      r.PolyPolygon16(p.data(), total, counts.data(), nPolys);
    else
      r.PolyPolyline16(p.data(), total, counts.data(), nPolys);
    return 0;
  }
  std::vector<U_POINTL> p;
  if (!m_record.Array(pointsAt, total, p)) return kBroken;
  if (type == U_EMR_POLYPOLYGON)
    r.PolyPolygon(p.data(), total, counts.data(), nPolys);
  else
    r.PolyPolyline(p.data(), total, counts.data(), nPolys);
  return 0;
}

// One type byte for each point follows the points, so its offset depends on their size. For 3
// points the types start at 28 + 12 = 40 with 16-bit points, and at 28 + 24 = 52 with 32-bit ones.
int SCEMFRasterizer::OnPolyDraw() {
  uint32_t n = 0;
  if (!Field(m_record, kPolyCount, n)) return kBroken;
  std::vector<uint8_t> types;
  if (m_record.Type() == U_EMR_POLYDRAW16) {
    std::vector<U_POINT16> p;
    if (!m_record.Array(kPolyPoints, n, p) || !m_record.Array(kPolyPoints + uint64_t(n) * 4, n, types)) return kBroken;
    m_renderer->PolyDraw16(p.data(), n, types.data());
  } else {
    std::vector<U_POINTL> p;
    if (!m_record.Array(kPolyPoints, n, p) || !m_record.Array(kPolyPoints + uint64_t(n) * 8, n, types)) return kBroken;
    m_renderer->PolyDraw(p.data(), n, types.data());
  }
  return 0;
}

// Serves the records whose whole content is one pair of 32-bit numbers, be it a size or a
// position. A LineTo is drawn as a PolylineTo of one point, so both take the same road in the
// renderer.
int SCEMFRasterizer::OnExtent() {
  U_POINTL v;
  if (!Field(m_record, 8, v)) return kBroken;
  CSCEMFdcRenderer& r = *m_renderer;
  switch (m_record.Type()) {
    case U_EMR_SETWINDOWEXTEX: r.SetWindowExt(v.x, v.y); break;
    case U_EMR_SETWINDOWORGEX: r.SetWindowOrg(v.x, v.y); break;
    case U_EMR_SETVIEWPORTEXTEX: r.SetViewportExt(v.x, v.y); break;
    case U_EMR_SETVIEWPORTORGEX: r.SetViewportOrg(v.x, v.y); break;
    case U_EMR_SETBRUSHORGEX: r.SetBrushOrg(v); break;
    case U_EMR_MOVETOEX: r.MoveTo(v); break;
    case U_EMR_LINETO: r.PolylineTo(&v, 1); break;
  }
  return 0;
}

// Records with a single 32-bit value. It goes to the renderer as it was read, with no check of its
// range here.
int SCEMFRasterizer::OnMode() {
  uint32_t v = 0;
  if (!Field(m_record, 8, v)) return kBroken;
  CSCEMFdcRenderer& r = *m_renderer;
  switch (m_record.Type()) {
    case U_EMR_SETMAPMODE: r.SetMapMode(v); break;
    case U_EMR_SETBKMODE: r.SetBkMode(v); break;
    case U_EMR_SETPOLYFILLMODE: r.SetPolyFillMode(v); break;
    case U_EMR_SETROP2: r.SetROP2(v); break;
    case U_EMR_SETSTRETCHBLTMODE: r.SetStretchBltMode(v); break;
    case U_EMR_SETTEXTALIGN: r.SetTextAlign(v); break;
    case U_EMR_SETARCDIRECTION: r.SetArcDirection(v); break;
  }
  return 0;
}

int SCEMFRasterizer::OnColour() {
  U_COLORREF c;
  if (!Field(m_record, 8, c)) return kBroken;
  if (m_record.Type() == U_EMR_SETTEXTCOLOR)
    m_renderer->SetTextColor(c);
  else
    m_renderer->SetBkColor(c);
  return 0;
}

int SCEMFRasterizer::OnScaleExt() {
  // Numerator and denominator for x, then the same pair for y.
  int32_t v[4];
  if (!Field(m_record, 8, v)) return kBroken;
  if (m_record.Type() == U_EMR_SCALEVIEWPORTEXTEX)
    m_renderer->ScaleViewportExt(v[0], v[1], v[2], v[3]);
  else
    m_renderer->ScaleWindowExt(v[0], v[1], v[2], v[3]);
  return 0;
}

int SCEMFRasterizer::OnSaveDC() {
  // Saves beyond the renderer's depth make the picture a broken one.
  if (m_renderer->SaveRefused()) return kBroken;
  m_renderer->SaveDC();
  return 0;
}

// The number keeps GDI's meaning: a negative one counts back from the current state, so -1 is the
// last one saved, and a positive one names a saved state.
int SCEMFRasterizer::OnRestoreDC() {
  int32_t n = 0;
  if (!Field(m_record, 8, n)) return kBroken;
  m_renderer->RestoreDC(n);
  return 0;
}

int SCEMFRasterizer::OnSetWorldTransform() {
  U_XFORM xf;
  if (!Field(m_record, 8, xf)) return kBroken;
  m_renderer->SetWorldTransform(xf);
  return 0;
}

int SCEMFRasterizer::OnModifyWorldTransform() {
  U_XFORM xf;
  uint32_t mode = 0;
  // The matrix is six floats, 24 bytes, so the mode lies at 32.
  if (!Field(m_record, 8, xf) || !Field(m_record, 8 + sizeof(U_XFORM), mode)) return kBroken;
  m_renderer->ModifyWorldTransform(xf, mode);
  return 0;
}

int SCEMFRasterizer::OnSelectObject() {
  uint32_t index = 0;
  if (!Field(m_record, 8, index)) return kBroken;
  const SCGdiHandle h = Handle(index);
  // A free slot or an index outside the table is no error: the object selected before stays in
  // use. This happens when the create record was passed over by Store.
  if (!h) return 0;
  switch (h->kind) {
    case SCGdiObject::Pen: m_renderer->SelectPen(h); break;
    case SCGdiObject::ExtPen: m_renderer->SelectExtPen(h); break;
    case SCGdiObject::Brush: m_renderer->SelectBrush(h); break;
    case SCGdiObject::Font: m_renderer->SelectFont(h); break;
    case SCGdiObject::Palette: break;
  }
  return 0;
}

// Only the table's reference is dropped. A stock index is passed over, as is one outside the
// table, and the playback goes on.
int SCEMFRasterizer::OnDeleteObject() {
  uint32_t index = 0;
  if (!Field(m_record, 8, index)) return kBroken;
  // The renderer keeps its own reference to what is selected.
  if (!(index & U_STOCK_OBJECT) && index < m_handles.size()) m_handles[index] = nullptr;
  return 0;
}

int SCEMFRasterizer::OnCreatePen() {
  uint32_t index = 0;
  auto o = std::make_shared<SCGdiObject>();
  o->kind = SCGdiObject::Pen;
  // The object enters the table only after all its fields were read, so a broken record leaves the
  // slot as it was.
  if (!Field(m_record, 8, index) || !Field(m_record, 12, o->logPen)) return kBroken;
  Store(index, o);
  return 0;
}

// Only the solid and the hatched style keep their meaning here; all others become hollow, so
// shapes drawn with such a brush get no filling.
int SCEMFRasterizer::OnCreateBrushIndirect() {
  uint32_t index = 0;
  U_LOGBRUSH lb;
  if (!Field(m_record, 8, index) || !Field(m_record, 12, lb)) return kBroken;
  auto o = std::make_shared<SCGdiObject>();
  o->kind = SCGdiObject::Brush;
  o->brushStyle = lb.lbStyle, o->brushColor = lb.lbColor, o->brushHatch = lb.lbHatch;
  // Pattern styles need a bitmap that this record cannot carry.
  if (o->brushStyle != U_BS_SOLID && o->brushStyle != U_BS_HATCHED) o->brushStyle = U_BS_HOLLOW;
  Store(index, o);
  return 0;
}

// The five numbers at 8 end at 28, where the six of the pen begin; these end at 52, where the dash
// entries start. The object is stored last, so a record broken anywhere leaves the slot as it was.
int SCEMFRasterizer::OnExtCreatePen() {
  uint32_t f[5];  // ihPen, offBmi, cbBmi, offBits, cbBits
  uint32_t elp[6];  // style, width, brush style, colour, hatch, number of entries
  if (!Field(m_record, 8, f) || !Field(m_record, 28, elp)) return kBroken;
  auto o = std::make_shared<SCGdiObject>();
  o->kind = SCGdiObject::ExtPen;
  o->penStyle = elp[0], o->penWidth = elp[1], o->brushStyle = elp[2], o->brushHatch = elp[4];
  // The record was read as plain 32-bit numbers, while the colour is a structure of four bytes, so
  // its bytes are copied over as they are.
  std::memcpy(&o->brushColor, &elp[3], 4);
  if (!m_record.Array(52, elp[5], o->styleEntries)) return kBroken;
  // Only the first 16 entries count: of 20 in the record the last 4 are dropped.
  if (o->styleEntries.size() > 16) o->styleEntries.resize(16);
  // A pattern is read only if both its header and its bits have a size. Its bits are copied,
  // because the pen is used by later records, when m_record has moved on.
  if (f[2] && f[4] && !Dib(f[1], f[2], f[3], f[4], o->brushHatch, o->pattern, true)) return kBroken;
  Store(f[0], o);
  return 0;
}

// Only the LOGFONT at 12 is read; what the record holds behind it is left out.
int SCEMFRasterizer::OnCreateFont() {
  uint32_t index = 0;
  auto o = std::make_shared<SCGdiObject>();
  o->kind = SCGdiObject::Font;
  if (!Field(m_record, 8, index) || !Field(m_record, 12, o->logFont)) return kBroken;
  Store(index, o);
  return 0;
}

// The count is 16 bits wide and the entries of 4 bytes start at 16. The version is not looked at,
// and of each entry only the colour is kept, not its flags.
int SCEMFRasterizer::OnCreatePalette() {
  uint32_t index = 0;
  uint16_t head[2];  // version, number of entries
  if (!Field(m_record, 8, index) || !Field(m_record, 12, head)) return kBroken;
  std::vector<U_LOGPLTNTRY> entries;
  if (!m_record.Array(16, head[1], entries)) return kBroken;
  auto o = std::make_shared<SCGdiObject>();
  o->kind = SCGdiObject::Palette;
  for (const U_LOGPLTNTRY& e : entries) o->palette.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
  Store(index, o);
  return 0;
}

int SCEMFRasterizer::OnSetPaletteEntries() {
  uint32_t f[3];  // ihPal, iStart, cEntries
  if (!Field(m_record, 8, f)) return kBroken;
  std::vector<U_LOGPLTNTRY> entries;
  if (!m_record.Array(20, f[2], entries)) return kBroken;
  const SCGdiHandle h = Handle(f[0]);
  if (!h || h->kind != SCGdiObject::Palette || (f[0] & U_STOCK_OBJECT)) return 0;
  // The change is made on a copy that then takes the slot, so whoever still holds the old palette
  // keeps it unchanged.
  auto o = std::make_shared<SCGdiObject>(*h);
  // Entries beyond the end of the palette are dropped, and the palette does not grow. With 16
  // colours, a start of 14 and 4 entries, only 14 and 15 are set. The sum is in 64 bits so that a
  // huge start cannot wrap back into the palette.
  for (size_t i = 0; i < entries.size() && uint64_t(f[1]) + i < o->palette.size(); ++i)
    o->palette[f[1] + i] = qRgb(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
  Store(f[0], o);
  return 0;
}

int SCEMFRasterizer::OnResizePalette() {
  uint32_t f[2];  // ihPal, cEntries
  if (!Field(m_record, 8, f)) return kBroken;
  const SCGdiHandle h = Handle(f[0]);
  // The new size is a bare number with no data behind it in the record, so nothing else would
  // bound the memory it asks for. Above 4096 the record is passed over and the palette keeps its
  // size.
  if (!h || h->kind != SCGdiObject::Palette || (f[0] & U_STOCK_OBJECT) || f[1] > 4096) return 0;
  auto o = std::make_shared<SCGdiObject>(*h);
  // Growing adds black entries, shrinking cuts off the last ones.
  o->palette.resize(f[1], qRgb(0, 0, 0));
  Store(f[0], o);
  return 0;
}

int SCEMFRasterizer::OnSelectPalette() {
  uint32_t index = 0;
  if (!Field(m_record, 8, index)) return kBroken;
  if (const SCGdiHandle h = Handle(index)) m_renderer->SelectPalette(h);
  return 0;
}

// EMR_CREATEMONOBRUSH and EMR_CREATEDIBPATTERNBRUSHPT share one layout; a
// monochrome brush draws its bits in the text and background colours.
int SCEMFRasterizer::OnCreatePatternBrush() {
  U_EMRCREATEDIBPATTERNBRUSHPT r;
  if (!m_record.Fixed(r)) return kBroken;
  auto o = std::make_shared<SCGdiObject>();
  o->kind = SCGdiObject::Brush;
  o->monoPattern = m_record.Type() == U_EMR_CREATEMONOBRUSH;
  o->brushStyle = o->monoPattern ? U_BS_PATTERN : U_BS_DIBPATTERNPT;
  // The bits are copied, as the brush stays in the table after this record and later shapes are
  // filled with it.
  if (!Dib(r.offBmi, r.cbBmi, r.offBits, r.cbBits, r.iUsage, o->pattern, true)) return kBroken;
  Store(r.ihBrush, o);
  return 0;
}

int SCEMFRasterizer::OnSetPixel() {
  U_EMRSETPIXELV r;
  if (!m_record.Fixed(r)) return kBroken;
  m_renderer->SetPixel(r.ptlPixel.x, r.ptlPixel.y, r.crColor);
  return 0;
}

int SCEMFRasterizer::OnClipRect() {
  U_RECTL rc;
  if (!Field(m_record, 8, rc)) return kBroken;
  if (m_record.Type() == U_EMR_EXCLUDECLIPRECT)
    m_renderer->ExcludeClipRect(rc);
  else
    m_renderer->IntersectClipRect(rc);
  return 0;
}

int SCEMFRasterizer::OnOffsetClipRgn() {
  U_POINTL p;
  if (!Field(m_record, 8, p)) return kBroken;
  m_renderer->OffsetClipRgn(p);
  return 0;
}

int SCEMFRasterizer::OnSetMetaRgn() {
  m_renderer->SetMetaRgn();
  return 0;
}

int SCEMFRasterizer::OnExtSelectClipRgn() {
  uint32_t f[2];  // cbRgnData, iMode
  if (!Field(m_record, 8, f)) return kBroken;
  // A record without region data is a valid one: null and a length of 0 go on with the mode, which
  // is how GDI takes the clip region away with the copy mode. Data that is announced but does not
  // fit in the record is an error.
  const uint8_t* data = f[0] ? m_record.Bytes(16, f[0]) : nullptr;
  if (f[0] && !data) return kBroken;
  m_renderer->ExtSelectClipRgn(data, f[0], f[1]);
  return 0;
}

int SCEMFRasterizer::OnAngleArc() {
  U_EMRANGLEARC r;
  if (!m_record.Fixed(r)) return kBroken;
  m_renderer->AngleArc(r.ptlCenter, r.nRadius, r.eStartAngle, r.eSweepAngle);
  return 0;
}

int SCEMFRasterizer::OnBox() {
  U_RECTL box;
  if (!Field(m_record, 8, box)) return kBroken;
  switch (m_record.Type()) {
    case U_EMR_ELLIPSE: m_renderer->Ellipse(box); break;
    case U_EMR_RECTANGLE: m_renderer->Rectangle(box); break;
    default: {
      U_SIZEL corner;
      // Only the rounded rectangle has these two numbers, right behind the 16 bytes of the box at
      // 8.
      if (!Field(m_record, 24, corner)) return kBroken;
      m_renderer->RoundRect(box, corner.cx, corner.cy);
    }
  }
  return 0;
}

// The four records share the layout of the arc: box, start point and end point. ArcTo is the
// default case.
int SCEMFRasterizer::OnArc() {
  U_EMRARC r;
  if (!m_record.Fixed(r)) return kBroken;
  switch (m_record.Type()) {
    case U_EMR_ARC: m_renderer->Arc(r.rclBox, r.ptlStart, r.ptlEnd); break;
    case U_EMR_CHORD: m_renderer->Chord(r.rclBox, r.ptlStart, r.ptlEnd); break;
    case U_EMR_PIE: m_renderer->Pie(r.rclBox, r.ptlStart, r.ptlEnd); break;
    default: m_renderer->ArcTo(r.rclBox, r.ptlStart, r.ptlEnd); break;
  }
  return 0;
}

int SCEMFRasterizer::OnExtFloodFill() {
  U_EMREXTFLOODFILL r;
  if (!m_record.Fixed(r)) return kBroken;
  m_renderer->ExtFloodFill(r.ptlStart, r.crColor, r.iMode);
  return 0;
}

// The first argument of ApplyPath is a set of bits: 1 strokes, 2 fills, 3 does both, 16 makes the
// path the clip region. Only the clip record carries a combining mode, so the drawing ones pass
// the plain copy mode.
int SCEMFRasterizer::OnPath() {
  CSCEMFdcRenderer& r = *m_renderer;
  switch (m_record.Type()) {
    case U_EMR_BEGINPATH: r.BeginPath(); break;
    case U_EMR_ENDPATH: r.EndPath(); break;
    case U_EMR_CLOSEFIGURE: r.CloseFigure(); break;
    case U_EMR_FILLPATH: r.ApplyPath(2, U_RGN_COPY); break;
    case U_EMR_STROKEANDFILLPATH: r.ApplyPath(3, U_RGN_COPY); break;
    case U_EMR_STROKEPATH: r.ApplyPath(1, U_RGN_COPY); break;
    case U_EMR_FLATTENPATH: r.FlattenPath(); break;
    case U_EMR_WIDENPATH: r.WidenPath(); break;
    case U_EMR_ABORTPATH: r.AbortPath(); break;
    case U_EMR_SELECTCLIPPATH: {
      uint32_t mode = 0;
      if (!Field(m_record, 8, mode)) return kBroken;
      r.ApplyPath(16, mode);
      break;
    }
  }
  return 0;
}

int SCEMFRasterizer::OnSetMiterLimit() {
  uint32_t v = 0;
  if (!Field(m_record, 8, v)) return kBroken;
  m_renderer->SetMiterLimit(float(v));
  return 0;
}

// The size of the region data is at 24 in all four records, but the data starts at different
// places. Paint and invert have it at 28; fill has the brush index there and the data at 32; frame
// has the index at 28, the stroke size at 32 and the data at 40.
int SCEMFRasterizer::OnRegion() {
  uint32_t cb = 0;
  if (!Field(m_record, 24, cb)) return kBroken;
  const uint32_t type = m_record.Type();
  if (type == U_EMR_FILLRGN || type == U_EMR_FRAMERGN) {
    uint32_t ih = 0;
    if (!Field(m_record, 28, ih)) return kBroken;
    if (type == U_EMR_FILLRGN) {
      const uint8_t* data = m_record.Bytes(32, cb);
      if (!data) return kBroken;
      m_renderer->FillRgn(Handle(ih), data, cb);
    } else {
      U_SIZEL stroke;
      const uint8_t* data = m_record.Bytes(40, cb);
      if (!Field(m_record, 32, stroke) || !data) return kBroken;
      m_renderer->FrameRgn(Handle(ih), stroke.cx, stroke.cy, data, cb);
    }
    return 0;
  }
  const uint8_t* data = m_record.Bytes(28, cb);
  if (!data) return kBroken;
  if (type == U_EMR_INVERTRGN)
    m_renderer->InvertRgn(data, cb);
  else
    m_renderer->PaintRgn(data, cb);
  return 0;
}

// Turns a corner and a size into edges, right and bottom being corner plus size: x = 10 and w = 20
// give 10 and 30. A negative size is kept, so w = -4 gives a right edge of 6, left of the left
// one. The sum is made in 64 bits because overflow of a signed 32-bit sum is undefined.
static U_RECTL MakeRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return U_RECTL{x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h)};
}

// The BitBlt record has the same fields as StretchBlt up to the bitmap offsets and lacks only the
// source size at the end. So it is read into the front of the larger structure, whose remaining
// fields stay zero from the initialisation.
int SCEMFRasterizer::OnBlt() {
  U_EMRSTRETCHBLT r{};
  const bool stretch = m_record.Type() == U_EMR_STRETCHBLT;
  if (stretch ? !m_record.Fixed(r) : !m_record.Read(0, reinterpret_cast<U_EMRBITBLT&>(r))) return kBroken;
  const U_RECTL dst = MakeRect(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y);
  // Without a source bitmap the raster operation can only work with the brush and what is already
  // drawn, so the record becomes a pattern fill.
  if (!r.offBmiSrc || !r.offBitsSrc) {
    m_renderer->PatBlt(dst, r.dwRop);
    return 0;
  }
  SCDib dib;
  if (!Dib(r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, dib)) return kBroken;
  // A BitBlt does not scale and has no source size of its own, so the size of the destination is
  // used for both. In a StretchBlt the two may differ.
  const U_POINTL size = stretch ? r.cSrc : r.cDest;
  m_renderer->DibBlt(dst, MakeRect(r.Src.x, r.Src.y, size.x, size.y), dib, r.dwRop, &r.xformSrc);
  return 0;
}

int SCEMFRasterizer::OnMaskBlt() {
  U_EMRMASKBLT r;
  if (!m_record.Fixed(r)) return kBroken;
  const U_RECTL dst = MakeRect(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y);
  if (!r.offBmiSrc || !r.offBitsSrc) {
    m_renderer->PatBlt(dst, r.dwRop);
    return 0;
  }
  SCDib dib, mask;
  if (!Dib(r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, dib)) return kBroken;
  // The mask is optional. Without one the renderer gets null in its place, but a mask that is
  // announced and does not fit in the record is an error.
  const bool hasMask = r.offBmiMask && r.offBitsMask;
  if (hasMask && !Dib(r.offBmiMask, r.cbBmiMask, r.offBitsMask, r.cbBitsMask, r.iUsageMask, mask)) return kBroken;
  m_renderer->MaskBlt(dst, MakeRect(r.Src.x, r.Src.y, r.cDest.x, r.cDest.y), dib, r.dwRop, &r.xformSrc,
                      r.crBkColorSrc, r.Mask.x, r.Mask.y, hasMask ? &mask : nullptr);
  return 0;
}

int SCEMFRasterizer::OnPlgBlt() {
  U_EMRPLGBLT r;
  if (!m_record.Fixed(r)) return kBroken;
  // There is no raster operation in this record that could do without a source, so nothing is
  // drawn and the playback goes on.
  if (!r.offBmiSrc || !r.offBitsSrc) return 0;
  SCDib dib, mask;
  if (!Dib(r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, dib)) return kBroken;
  const bool hasMask = r.offBmiMask && r.offBitsMask;
  if (hasMask && !Dib(r.offBmiMask, r.cbBmiMask, r.offBitsMask, r.cbBitsMask, r.iUsageMask, mask)) return kBroken;
  // The destination is given by points, not by a rectangle: three corners of a parallelogram, from
  // which the fourth follows.
  m_renderer->PlgBlt(r.aptlDst, MakeRect(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y), dib, &r.xformSrc, r.crBkColorSrc,
                     r.Mask.x, r.Mask.y, hasMask ? &mask : nullptr);
  return 0;
}

int SCEMFRasterizer::OnDibits() {
  if (m_record.Type() == U_EMR_SETDIBITSTODEVICE) {
    U_EMRSETDIBITSTODEVICE r;
    if (!m_record.Fixed(r)) return kBroken;
    // This record has no destination size, so the source size is used and the picture is not
    // scaled. Its raster operation is not stored either and is taken as a plain copy.
    const U_RECTL dst = MakeRect(r.Dest.x, r.Dest.y, r.cSrc.x, r.cSrc.y);
    if (!r.offBmiSrc || !r.offBitsSrc) {
      m_renderer->PatBlt(dst, U_SRCCOPY);
      return 0;
    }
    SCDib dib;
    if (!Dib(r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, dib)) return kBroken;
    m_renderer->DibBlt(dst, MakeRect(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y), dib, U_SRCCOPY, nullptr);
    return 0;
  }
  U_EMRSTRETCHDIBITS r;
  if (!m_record.Fixed(r)) return kBroken;
  const U_RECTL dst = MakeRect(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y);
  if (!r.offBmiSrc || !r.offBitsSrc) {
    m_renderer->PatBlt(dst, r.dwRop);
    return 0;
  }
  SCDib dib;
  if (!Dib(r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, dib)) return kBroken;
  // Here the destination has its own size and the record its own raster operation. Neither of the
  // two records carries a source transform, hence the null at the end.
  m_renderer->DibBlt(dst, MakeRect(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y), dib, r.dwRop, nullptr);
  return 0;
}

int SCEMFRasterizer::OnAlphaTransparent() {
  // Both records share one layout; the blend function is the transparent colour in the other.
  U_EMRALPHABLEND r;
  if (!m_record.Fixed(r)) return kBroken;
  // Blending and transparent copying both need source pixels, so unlike in OnBlt there is no
  // pattern fill to fall back on.
  if (!r.offBmiSrc || !r.offBitsSrc) return 0;
  SCDib dib;
  if (!Dib(r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, dib)) return kBroken;
  const U_RECTL dst = MakeRect(r.Dest.x, r.Dest.y, r.cDest.x, r.cDest.y);
  const U_RECTL src = MakeRect(r.Src.x, r.Src.y, r.cSrc.x, r.cSrc.y);
  if (m_record.Type() == U_EMR_ALPHABLEND) {
    m_renderer->AlphaBlend(dst, src, dib, r.Blend, &r.xformSrc, r.crBkColorSrc);
  } else {
    uint32_t colour = 0;
    // Blend is a structure of four bytes; in the transparent copy the same four bytes are read as
    // one colour number.
    std::memcpy(&colour, &r.Blend, 4);
    m_renderer->TransparentBlt(dst, src, dib, colour, &r.xformSrc, r.crBkColorSrc);
  }
  return 0;
}

// The vertices follow the fixed part of the record and the index list follows the vertices. With 4
// vertices of 16 bytes the indexes start 64 bytes after the fixed part.
int SCEMFRasterizer::OnGradientFill() {
  U_EMRGRADIENTFILL r;
  if (!m_record.Fixed(r)) return kBroken;
  std::vector<U_TRIVERTEX> v;
  if (!m_record.Array(sizeof r, r.nTriVert, v)) return kBroken;
  const uint64_t meshAt = sizeof r + uint64_t(r.nTriVert) * sizeof(U_TRIVERTEX);
  // A triangle names three vertices, a rectangle two opposite corners. Two triangles thus need 6
  // indexes, and two rectangles 4. The product below is in 64 bits, so a huge nGradObj cannot wrap
  // to a short list.
  const uint32_t per = r.ulMode == U_GRADIENT_FILL_TRIANGLE ? 3 : 2;
  std::vector<uint32_t> mesh;
  if (!m_record.Array(meshAt, uint64_t(r.nGradObj) * per, mesh)) return kBroken;
  m_renderer->GradientFill(v.data(), r.nTriVert, mesh.data(), r.nGradObj, r.ulMode);
  return 0;
}

// ---------------------------------------------------------------- text

bool SCEMFRasterizer::ReadText(uint64_t offset, uint32_t nChars, bool wide, QString& out) const {
  // In wide text nChars counts 16-bit units, in narrow text bytes.
  if (wide) {
    std::vector<char16_t> chars;
    if (!m_record.Array(offset, nChars, chars)) return false;
    out = QString::fromUtf16(chars.data(), qsizetype(chars.size()));
    return true;
  }
  const uint8_t* bytes = m_record.Bytes(offset, nChars);
  if (!bytes) return false;
  const QByteArray raw(reinterpret_cast<const char*>(bytes), qsizetype(nChars));
  // Narrow text carries no code page, so the charset of the font selected at this moment decides.
  // Records must therefore be played in order: the font has to be selected before its text is
  // read. Without a font, or with another charset, the bytes are taken as Latin-1. In Shift-JIS
  // one character may take two bytes, so out can be shorter than nChars.
  const SCFont* f = m_renderer->CurrentFont();
  out = (f && f->charSet == U_SHIFTJIS_CHARSET) ? ac::FromCodePage(raw) : QString::fromLatin1(raw);
  return true;
}

// One EMRTEXT at the given offset: reference, string, options, rectangle and advances.
bool SCEMFRasterizer::ReadEmrText(uint64_t at, bool wide, SCTextRun& run) const {
  // The fixed part is 20 bytes and the rectangle behind it is optional. For a text at 36 the
  // offset of the advances lies at 72 with a rectangle and at 56 without one. The offsets of the
  // string and the advances count from the start of the record, not from this structure.
  U_EMRTEXT t;
  if (!m_record.Read(at, t)) return false;
  run.reference = t.ptlReference;
  run.options = t.fOptions;
  run.pdy = (t.fOptions & U_ETO_PDY) != 0;
  uint64_t next = at + sizeof t;
  if (!(t.fOptions & U_ETO_NO_RECT)) {
    if (!m_record.Read(next, run.rect)) return false;
    run.hasRect = true;
    next += sizeof(U_RECTL);
  }
  uint32_t offDx = 0;
  if (!m_record.Read(next, offDx)) return false;
  // No characters is not an error: the run still goes to the renderer with its options and its
  // rectangle, if it has one.
  if (t.nChars == 0) return true;
  if (!ReadText(t.offString, t.nChars, wide, run.text)) return false;
  if (offDx) {
    // With U_ETO_PDY each character has two advances, x and y: 5 characters take 10 numbers
    // instead of 5.
    const uint64_t n = uint64_t(t.nChars) * (run.pdy ? 2 : 1);
    if (!m_record.Array(offDx, n, run.dx)) return false;
  }
  // Glyph indices belong to the font of the recording system; they cannot be drawn here.
  if (t.fOptions & U_ETO_GLYPH_INDEX) run.text.clear();
  return true;
}

int SCEMFRasterizer::OnExtTextOut() {
  SCTextRun run;
  // The text structure starts at 36, after type and size (8), bounds (16), graphics mode (4) and
  // the two scales (8).
  if (!ReadEmrText(36, m_record.Type() == U_EMR_EXTTEXTOUTW, run)) return kBroken;
  m_renderer->TextOut(run);
  return 0;
}

int SCEMFRasterizer::OnPolyTextOut() {
  uint32_t n = 0;
  if (!Field(m_record, 36, n)) return kBroken;
  // Each EMRTEXT of this record carries its rectangle and advance offset (40 bytes).
  if (!m_record.Has(40, n, 40)) return kBroken;
  for (uint32_t i = 0; i < n; ++i) {
    SCTextRun run;
    U_EMRTEXT t;
    const uint64_t at = 40 + uint64_t(i) * 40;
    if (!m_record.Read(at, t)) return kBroken;
    run.reference = t.ptlReference;
    // As the rectangle is always present here, the bit that says there is none is cleared, so that
    // the options agree with hasRect.
    run.options = t.fOptions & ~U_ETO_NO_RECT;
    run.pdy = (t.fOptions & U_ETO_PDY) != 0;
    uint32_t offDx = 0;
    // Within the 40 bytes the rectangle is at 20, after the fixed part, and the offset of the
    // advances at 36.
    if (!m_record.Read(at + 20, run.rect) || !m_record.Read(at + 36, offDx)) return kBroken;
    run.hasRect = true;
    if (!ReadText(t.offString, t.nChars, m_record.Type() == U_EMR_POLYTEXTOUTW, run.text)) return kBroken;
    if (offDx && !m_record.Array(offDx, uint64_t(t.nChars) * (run.pdy ? 2 : 1), run.dx)) return kBroken;
    if (t.fOptions & U_ETO_GLYPH_INDEX) run.text.clear();
    m_renderer->TextOut(run);
  }
  return 0;
}

int SCEMFRasterizer::OnSmallTextOut() {
  U_EMRSMALLTEXTOUT r;
  if (!m_record.Fixed(r)) return kBroken;
  SCTextRun run;
  run.reference = r.Dest;
  run.options = r.fuOptions;
  uint64_t at = sizeof r;
  if (!(r.fuOptions & U_ETO_NO_RECT)) {
    if (!m_record.Read(at, run.rect)) return kBroken;
    run.hasRect = true;
    at += sizeof(U_RECTL);
  }
  // The flag marks characters of one byte; without it they are 16-bit units.
  if (!ReadText(at, r.cChars, !(r.fuOptions & U_ETO_SMALL_CHARS), run.text)) return kBroken;
  if (r.fuOptions & U_ETO_GLYPH_INDEX) run.text.clear();
  m_renderer->TextOut(run);
  return 0;
}
