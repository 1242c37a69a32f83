// A photo that cannot be decoded is told in our words naming it; its path
// and the decoder's own words ("Unable to read image data", ...) go to the
// log only.
#include "editor/PictureTeller.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// The pictures the page model reports are told in the editor's words, as in the program.
static const bool kPictureTellerInstalled = (ac::InstallPictureTeller(), true);

TEST(PhotoLoadMessage, TheDecodersWordsGoToTheLogOnly) {
  ac::test::TempFolder folder;
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"cut.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29) + QByteArray(40, 'x')},
      {"cut.jpg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + QByteArray(30, '\x11')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.File(QString::fromLatin1(c.name));
    ASSERT_TRUE(ac::test::WriteFile(path, c.bytes));
    prompter.Clear();
    CImageObj obj;
    EXPECT_EQ(obj.LoadBitmapSrc(path), 0);
    ASSERT_FALSE(prompter.Messages().empty());
    const QString told = prompter.Messages().back().text;
    EXPECT_EQ(told, LoadFormatString(64130, QString::fromLatin1(c.name)));
    EXPECT_FALSE(told.contains(path)) << told.toStdString();
    QString rest = QString(told).remove(QString::fromLatin1(c.name));
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
    EXPECT_FALSE(english.match(rest).hasMatch()) << told.toStdString();
  }
  ac::SetPrompter(nullptr);
}
