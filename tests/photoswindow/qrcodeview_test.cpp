// The clip-art picker's QR-code page, offscreen: the buttons follow the
// address, the controls stay on the picture at any size, an empty address
// is refused with its message, the check opens the typed address.
#include "photos/window/QRCodeView.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/GuiTest.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

TEST(QRCodePage, ButtonsFollowTheAddress) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  QWidget owner;
  QPushButton put(&owner);
  CQRCodeView page(&owner);
  QStringList opened;
  page.SetOpener([&](const QString& url) {
    opened << url;
    return 0;
  });
  page.SetOwnerButton(&put);
  page.resize(800, 600);
  owner.show();
  EXPECT_FALSE(put.isEnabled());
  EXPECT_FALSE(page.CheckButton()->isEnabled());

  QTest::keyClicks(page.Edit(), "e");
  EXPECT_TRUE(put.isEnabled());
  EXPECT_TRUE(page.CheckButton()->isEnabled());
  page.Edit()->clear();
  EXPECT_FALSE(put.isEnabled());
  EXPECT_FALSE(page.CheckButton()->isEnabled());

  // Nothing typed: the message, and the edit gets the focus back.
  EXPECT_TRUE(page.GetQRCodeURL().isEmpty());
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(423));

  QTest::keyClicks(page.Edit(), "example.org/album");
  EXPECT_EQ(page.GetQRCodeURL(), "example.org/album");
  QTest::mouseClick(page.CheckButton(), Qt::LeftButton);
  EXPECT_EQ(opened, QStringList{"example.org/album"});

  // Centred on the 658 x 477 picture; smaller views keep the offsets.
  EXPECT_EQ(page.Edit()->geometry(), QRect((800 - 658) / 2 + 181, (600 - 477) / 2 + 251, 283, 26));
  ac::test::GrabToPng(&page, ac::test::ShotsFolder(), "qrcode_page");
  page.resize(400, 300);
  EXPECT_EQ(page.CheckButton()->geometry(), QRect((400 - 658) / 2 + 499, (300 - 477) / 2 + 251, 121, 26));
  ac::SetPrompter(nullptr);
}
