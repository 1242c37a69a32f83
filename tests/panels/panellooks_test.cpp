// The photo-edit panel and the frame panel's mask page in both panel
// positions: every title, check box and value shows whole (a four-digit
// size, each slider's widest value), no title runs under a slider, and every
// picture button says what it does.
#include "editor/FontCatalogue.h"
#include "panels/FrameSubViewMask.h"
#include "panels/GroupComboBox.h"
#include "panels/PagePanel.h"
#include "panels/PanelCommon.h"
#include "panels/PhotoEditCore.h"
#include "panels/PhotoEditPanel.h"
#include "panels/TextPanel.h"
#include "panels/TextPanelCore.h"
#include "platform/Fonts.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCommon.h"
#include "ui/skin/SkinListCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A line edit's text area: its frame and margins take 4 pixels a side.
bool EditShowsWhole(const QLineEdit& edit, const QString& text) {
  return edit.fontMetrics().horizontalAdvance(text) <= edit.width() - 8;
}

// The visible labels and buttons with text show it whole, and no label lies under another control.
void ExpectTextsWhole(QWidget& panel) {
  const QList<QWidget*> children = panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* w : children) {
    if (!w->isVisible()) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<CxSkinButton*>(w)) text = button->text();
    if (text.isEmpty()) continue;
    SCOPED_TRACE(text.toStdString());
    EXPECT_LE(w->sizeHint().width(), w->width()) << "cut at its right edge";
    for (QWidget* other : children) {
      if (other != w && other->isVisible() && (qobject_cast<QSlider*>(other) || qobject_cast<QLineEdit*>(other))) {
        EXPECT_FALSE(w->geometry().intersects(other->geometry())) << "runs under " << other->objectName().toStdString();
      }
    }
  }
}

void ExpectButtonsExplained(QWidget& panel) {
  for (CxSkinButton* b : panel.findChildren<CxSkinButton*>()) {
    if (!b->isVisible()) continue;
    EXPECT_FALSE(b->toolTip().isEmpty()) << "the picture button " << b->objectName().toStdString() << " at "
                                         << b->x() << "," << b->y() << " has no tool tip";
  }
}

struct Position {
  int panelPosition;
  QSize size;
  const char* name;
};
const Position kPositions[] = {{1, {198, 600}, "side column"}, {0, {1000, 106}, "row under the tool bar"}};

TEST(PanelLooks, PhotoEditShowsItsValuesWhole) {
  for (const Position& at : kPositions) {
    SCOPED_TRACE(at.name);
    ac::SetPanelPosition(at.panelPosition);
    CSubViewPhotoEdit panel;
    panel.resize(at.size);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.RecalcLayout();
    // A camera photo: four-digit sizes.
    for (QLineEdit* size : {panel.WidthEdit(), panel.HeightEdit()}) {
      size->setText(QStringLiteral("4032"));
      EXPECT_TRUE(EditShowsWhole(*size, size->text())) << size->width() << " px for 4032";
    }
    for (const ac::Adjustment& a : ac::Adjustments()) {
      QLineEdit* value = panel.ValueEdit(a.edit);
      ASSERT_NE(value, nullptr);
      for (int v : {a.minimum, a.maximum})
        EXPECT_TRUE(EditShowsWhole(*value, QString::number(v))) << value->width() << " px for " << v;
    }
    ExpectTextsWhole(panel);
    ExpectButtonsExplained(panel);
    // Nothing runs past the panel's right edge.
    for (QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isVisible()) {
        EXPECT_LE(w->geometry().right(), panel.width()) << w->metaObject()->className();
      }
    }
  }
  ac::SetPanelPosition(0);
}

TEST(PanelLooks, FrameMaskPageExplainsItsButtons) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  for (const Position& at : kPositions) {
    SCOPED_TRACE(at.name);
    CFrameSubViewMask page(nullptr, nullptr, {});
    page.SetPanelLayout(at.panelPosition);
    page.SetMaskGroups({});  // only the outline group: its controls are shown
    page.resize(at.panelPosition ? QSize(198, 420) : QSize(700, 83));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.RecalcLayout();
    ExpectButtonsExplained(page);
    ExpectTextsWhole(page);
  }
  ac::SetPrompter(nullptr);
}

// With the program's own fonts only, the font box starts on an installed
// face that writes Japanese (Noto Sans CJK JP where fonts-noto-cjk is
// installed), never on a Windows face the system does not have; a new text
// takes it.
TEST(TextPanelFace, StartsOnAnInstalledJapaneseFace) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  CSubViewTextEdit panel;
  panel.InitFontControlsFrom({}, {}, ac::InstalledFaces());
  const QString face = panel.FontCombo()->currentText();
  EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).contains(face)) << face.toStdString();
  if (QFontDatabase::families().contains(QString::fromUtf16(ac::kJapaneseSansFamily))) {
    EXPECT_EQ(face, QString::fromUtf16(ac::kJapaneseSansFamily));
  }
  EXPECT_EQ(panel.Core().m_strFaceName, face);
  ac::SetPrompter(nullptr);
}

// The page column's summary of a leather book (size, cover, colour, page
// count, price) at the heights of a 1366 x 768 and a 1600 x 1000 screen:
// every line whole and above the bottom edge, the list above them.
TEST(PanelLooks, PageSummaryKeepsEveryLineOfALeatherBook) {
  PriceKindList kinds;
  auto kind = std::make_unique<ST_XML_PRICE_KIND>();
  CopyToFixed(kind->szName, QStringLiteral("leather"));
  CopyToFixed(kind->szTitle, QStringLiteral("レザーカバー"));
  CopyToFixed(kind->szSubTitle, QStringLiteral("ブラウン"));
  kind->cMainCode = u'L';
  kind->nColorID = 3;
  auto item = std::make_unique<ST_XML_PRICE>();
  CopyToFixed(item->szSizeText, QStringLiteral("4x6"));
  item->dwBookType = 0;
  item->fBaseSale = 5980.0f;
  kind->items.push_back(std::move(item));
  kinds.push_back(std::move(kind));
  for (int height : {520, 600, 800}) {
    SCOPED_TRACE(height);
    CSubViewPage page;
    page.resize(198, height);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.SetBookType(0);
    page.SetCoverType(QChar(u'L'), QStringLiteral("leather"), 0, 3, kinds);
    page.SetPageCount(24);
    page.SetPrice(QStringLiteral("leather"), 24, kinds, 0);
    const QStringList lines = page.SummaryLines();
    ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("24"))) << "ページ数";
    const std::vector<QRect> rects = page.SummaryRects();
    ASSERT_EQ(rects.size(), 5u);
    const QFontMetrics fm(ac::skin::UiFont(12));
    for (size_t i = 0; i < rects.size(); ++i) {
      SCOPED_TRACE(lines[qsizetype(i)].toStdString());
      EXPECT_LE(rects[i].bottom(), page.height() - 8) << "on or past the bottom edge";
      EXPECT_GT(rects[i].top(), page.ThumbList()->geometry().bottom()) << "under the list";
      EXPECT_LE(fm.horizontalAdvance(lines[qsizetype(i)]), rects[i].width()) << "cut at the right";
      if (i > 0) {
        EXPECT_GT(rects[i].top(), rects[i - 1].bottom());
      }
    }
  }
}

}  // namespace
