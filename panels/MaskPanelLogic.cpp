/*
 * Converts the typed outline values, loads the mask catalogue and decides which controls are
 * enabled. No state is kept between calls except the catalogue's local copy, which an online load
 * writes and an offline load reads.
 */
#include "panels/MaskPanelLogic.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/MaskList.h"
#include "services/core/StringTable.h"
#include "services/xml/XML.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ac {

std::optional<COLORREF> ParseColourText(const QString& text) {
  QString digits;
  for (const QChar c : text.toUpper().trimmed())
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) digits += c;
  if (digits.size() != 6) return std::nullopt;
  bool ok = false;
  const unsigned r = digits.mid(0, 2).toUInt(&ok, 16), g = digits.mid(2, 2).toUInt(&ok, 16),
                 b = digits.mid(4, 2).toUInt(&ok, 16);
  // "FF8800" gives r 255, g 136, b 0 and so the value 0x0088FF.
  return COLORREF(r | (g << 8) | (b << 16));
}

QString FormatColourText(COLORREF colour, bool upper) {
  const QString text = QString::asprintf("#%.2x%.2x%.2x", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                                         unsigned((colour >> 16) & 0xFF));
  return upper ? text.toUpper() : text;
}

std::optional<float> ParseOutlineNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return float(std::clamp(value, double(kMinOutlineValue), double(kMaxOutlineValue)));
}

std::vector<ST_XML_MASK_GROUP> LoadMaskGroups(bool online, const QString& urlMask, const QString& localCopy) {
  auto read = [](CXML& xml, const char* failure) {
    std::vector<ST_XML_MASK_GROUP> groups;
    // A failed load is only logged; the message is for a catalogue that loaded but holds no group.
    if (!xml.m_bLoadStatus) {
      AC_LOG("%s", failure);
      return groups;
    }
    int count = 0;
    groups = GetMaskData(xml, &count);
    if (groups.empty()) ShowMessage(LoadFormatString(404), MB_OK | MB_TOPMOST);
    return groups;
  };
  if (online) {
    AC_LOG("m_strURL_Mask : %s", urlMask);
    if (urlMask.isEmpty()) return {};
    CXML xml(urlMask, 1);
    std::vector<ST_XML_MASK_GROUP> groups = read(xml, "Load Failed RemoteMaskData");
    // Saved only when groups were read, so a failed or empty load leaves the earlier copy for
    // offline use.
    if (!groups.empty()) xml.SaveXML(localCopy);
    return groups;
  }
  if (!QFileInfo::exists(localCopy)) {
    AC_LOG("No files : %s", localCopy);
    return {};
  }
  CXML xml(localCopy, 1);
  return read(xml, "Load Failed LocalMaskData");
}

// The mask page ignores lineStyle. On the outline page 0 leaves just the style choice, 1 adds
// position, colour and width, and 2 adds spacing too.
MaskPanelState ControlState(bool outlinePage, int lineStyle) {
  MaskPanelState s;
  if (!outlinePage) {
    s.maskButtons = true;
    return s;
  }
  s.lineStyle = true;
  if (lineStyle == 0) return s;
  s.position = s.colour = s.width = true;
  s.spacing = lineStyle != 1;
  return s;
}

}  // namespace ac
