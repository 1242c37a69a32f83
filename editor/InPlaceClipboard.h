#pragma once
// The clipboard of the in-place text editor. Character sizes on the
// clipboard are those of the page at scale 1, while the in-place editor shows
// the text at the editor's zoom: copying and cutting scale the selection back
// to 1, pasting scales the clipboard's text to the zoom. Pasting only reads
// the clipboard: the user's clipboard is left exactly as it was.
#include <QString>

#include <optional>

class QMimeData;

namespace ac {

// The RTF with every character size multiplied by toScale / fromScale; the
// RTF as it is for a scale of 0 or less.
QString ScaleRtf(const QString& rtf, float fromScale, float toScale);

// What a paste puts into the in-place editor: rich text already scaled to the
// zoom, or plain text; nothing when the clipboard holds neither.
struct InPlacePaste {
  bool rich = false;
  QString content;
};
std::optional<InPlacePaste> PasteForInPlaceEditor(const QMimeData& clipboard, float zoom);

// The RTF the clipboard gets from a copy or cut of the in-place editor's
// selection shown at zoom.
QString ClipboardRtfFromEditor(const QString& selectionRtf, float zoom);

// The clipboard formats that carry rich text.
bool HasRichText(const QMimeData& data);
QString RichTextOf(const QMimeData& data);

}  // namespace ac
