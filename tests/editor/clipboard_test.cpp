// The in-place text editor's clipboard: a paste scales the clipboard's rich
// text to the zoom and leaves the user's clipboard as it was; a copy scales
// the selection back to page size.
#include "editor/InPlaceClipboard.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

const char* kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 abc\\par}";

TEST(InPlaceClipboard, PasteScalesAndLeavesTheClipboard) {
  QMimeData clipboard;
  clipboard.setData(QStringLiteral("text/rtf"), QByteArray(kRtf));
  clipboard.setText(QStringLiteral("abc"));
  const auto paste = ac::PasteForInPlaceEditor(clipboard, 0.5f);
  ASSERT_TRUE(paste.has_value());
  EXPECT_TRUE(paste->rich);
  EXPECT_TRUE(paste->content.contains(QStringLiteral("\\fs12"))) << paste->content.toStdString();
  EXPECT_EQ(clipboard.data(QStringLiteral("text/rtf")), QByteArray(kRtf)) << "the user's clipboard is untouched";
  EXPECT_EQ(clipboard.text(), QStringLiteral("abc"));

  const QString copied = ac::ClipboardRtfFromEditor(paste->content, 0.5f);
  EXPECT_TRUE(copied.contains(QStringLiteral("\\fs24"))) << copied.toStdString();
}

TEST(InPlaceClipboard, PlainTextAndNothing) {
  QMimeData text;
  text.setText(QStringLiteral("plain"));
  const auto paste = ac::PasteForInPlaceEditor(text, 0.5f);
  ASSERT_TRUE(paste.has_value());
  EXPECT_FALSE(paste->rich);
  EXPECT_EQ(paste->content, QStringLiteral("plain"));
  EXPECT_TRUE(text.hasText());
  QMimeData empty;
  EXPECT_FALSE(ac::PasteForInPlaceEditor(empty, 0.5f).has_value());
  EXPECT_EQ(ac::ScaleRtf(QString::fromLatin1(kRtf), 0.5f, 0.0f), QString::fromLatin1(kRtf)) << "scale 0 is refused";
}

}  // namespace
