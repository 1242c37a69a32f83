#pragma once
// A RichText shown in a QTextDocument (the editing control's document) and
// read back from it. Every character keeps its full format in properties of
// its QTextCharFormat, so that a text read back is exactly the text shown,
// whatever the screen's fonts; the visible font is the page's font of the
// format at the zoom, in points for a device of 72 dots per inch.
// Paragraph ends are blocks, line breaks U+2028, and each block's character
// format is the format of its paragraph mark. Positions are the same in both.
#include "model/text/RichText.h"

#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace ac {

// The character format a text's format is shown in at the zoom.
QTextCharFormat ToTextCharFormat(const CharFormat& cf, float zoom);
// The text's format of a shown format: its properties when it has them, else
// read from its visible font at the zoom over the fallback.
CharFormat FromTextCharFormat(const QTextCharFormat& f, float zoom, const CharFormat& fallback);

// Replaces the document's content with the text.
void ToTextDocument(const RichText& text, QTextDocument* doc, float zoom);
// Inserts the text at the cursor (replacing its selection).
void InsertRichText(const RichText& text, QTextCursor& cursor, float zoom);
// The document's content as a RichText; unformatted characters take the fallback.
RichText FromTextDocument(const QTextDocument& doc, float zoom, const CharFormat& fallback);

}  // namespace ac
