/*
 * Moves text between the clipboard and an editor that shows it at a zoom, with ScaleRtf converting
 * sizes in both directions. HasRichText and RichTextOf walk the same format list, so a paste takes
 * the first format found. At zoom 0.5 a 20 point character pastes as 10 and copies back as 20.
 */
#include "editor/InPlaceClipboard.h"

#include "model/text/RichEditCtrlEx.h"

#include <QMimeData>
#include <QStringList>

namespace ac {

namespace {

const QStringList& RichFormats() {
  static const QStringList formats{QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                   QStringLiteral("Rich Text Format")};
  return formats;
}

}  // namespace

bool HasRichText(const QMimeData& data) {
  for (const QString& f : RichFormats())
    if (data.hasFormat(f)) return true;
  return false;
}

QString RichTextOf(const QMimeData& data) {
  for (const QString& f : RichFormats())
    if (data.hasFormat(f)) return QString::fromLatin1(data.data(f));
  return {};
}

QString ScaleRtf(const QString& rtf, float fromScale, float toScale) {
  if (fromScale <= 0.0f || toScale <= 0.0f || fromScale == toScale) return rtf;
  CRichEditCtrlEx calc;
  calc.SetRTF(rtf);
  calc.ScaleCharSize(fromScale, toScale);
  calc.SetSel(0, -1);
  return calc.GetRTF(SF_RTF);
}

std::optional<InPlacePaste> PasteForInPlaceEditor(const QMimeData& clipboard, float zoom) {
  // Rich text is tried first, so a clipboard holding both forms keeps its formatting; plain text
  // carries no sizes and is not scaled.
  if (HasRichText(clipboard)) return InPlacePaste{true, ScaleRtf(RichTextOf(clipboard), 1.0f, zoom)};
  if (clipboard.hasText()) return InPlacePaste{false, clipboard.text()};
  return std::nullopt;
}

QString ClipboardRtfFromEditor(const QString& selectionRtf, float zoom) { return ScaleRtf(selectionRtf, zoom, 1.0f); }

}  // namespace ac
