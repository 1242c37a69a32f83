/*
 * Loads the background catalogue, shows one category of it as thumbnails and applies a picked
 * picture or colour to the ticked pages. GetBackgroundData fills m_groups from the service or,
 * offline, from the local copy; ShowCategory hands one group to the strip, and a click there comes
 * back to OnUserSetBG as a pointer into that group. The strip therefore has to be emptied before
 * m_groups changes, an order Reload keeps. The editor must be set before the first load, since its
 * default parameters give the address and the book type.
 */
#include "panels/BgPanel.h"

#include "panels/BackgroundImageListCtrl.h"
#include "panels/PanelCommon.h"
#include "services/net/UrlEncode.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/BackgroundList.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/Connectivity.h"
#include "services/xml/DefaultParam.h"
#include "services/xml/XML.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPainter>

CSubViewBg::CSubViewBg(QWidget* parent) : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewBg"));
  m_chkLeft = new QCheckBox(QStringLiteral("左ページに適用"), this);
  m_chkRight = new QCheckBox(QStringLiteral("右ページに適用"), this);
  m_chkAll = new QCheckBox(QStringLiteral("全ページに適用"), this);
  m_lblColour = new QLabel(QStringLiteral("単色背景"), this);
  m_btnColour = new CxSkinButton(this);
  m_btnColour->setObjectName(QStringLiteral("colour"));
  m_btnColour->SetSkin(643, 642, 644, 643, 0, 1, 4);
  m_lblDesign = new QLabel(QStringLiteral("デザイン背景"), this);
  m_cmbCategory = new QComboBox(this);
  m_lstStrip = new CBackgroundImageListCtrl(this);
  m_chkLeft->setChecked(true);
  // Qt does not emit clicked for setChecked, so SetScope can change the boxes without starting
  // this handler again.
  connect(m_chkLeft, &QCheckBox::clicked, this, [this] { OnScopeClicked(1166); });
  connect(m_chkRight, &QCheckBox::clicked, this, [this] { OnScopeClicked(1168); });
  connect(m_chkAll, &QCheckBox::clicked, this, [this] { OnScopeClicked(1167); });
  connect(m_btnColour, &QAbstractButton::clicked, this, [this] { OnColour(); });
  // activated answers the user's choice and not setCurrentIndex, so OnInitialUpdate has to call
  // ShowCategory itself.
  connect(m_cmbCategory, &QComboBox::activated, this, [this](int index) { ShowCategory(index); });
  // WM_USER_SET_BG: posted, so the list has finished its click first
  connect(m_lstStrip, &CBackgroundImageListCtrl::BackgroundChosen, this, [this](const ST_XML_BG_ITEM* record) {
    QMetaObject::invokeMethod(this, [this, record] { OnUserSetBG(record); }, Qt::QueuedConnection);
  });
  m_reloadTimer.setSingleShot(true);
  connect(&m_reloadTimer, &QTimer::timeout, this, [this] { Reload(); });
  m_strBgFolder = GetDataPath(8, true);
  const QString xmlFolder = GetDataPath(12);
  if (!xmlFolder.isEmpty()) m_strLocalCopy = xmlFolder + QLatin1Char('/') + LoadFormatString(365);
  RecalcLayout();
}

// The strip is a child widget and is deleted after this class's members, m_groups among them, so
// its workers are stopped first.
CSubViewBg::~CSubViewBg() { m_lstStrip->EndThread(); }

void CSubViewBg::OnInitialUpdate() {
  const int loaded = GetBackgroundData();
  m_cmbCategory->clear();
  for (const ST_XML_BG_GROUP& g : m_groups) m_cmbCategory->addItem(FixedToString(g.szTitle));
  if (m_cmbCategory->count()) m_cmbCategory->setCurrentIndex(0);
  if (loaded) ShowCategory(0);
}

// Returns 1 when groups were read by this call, and 0 both on failure and when m_groups is already
// filled. A caller that wants a fresh catalogue must clear m_groups first, as Reload does.
int CSubViewBg::GetBackgroundData() {
  if (!m_groups.empty()) return 0;
  const ST_DEFAULT_PARAM* param = m_pEditor ? m_pEditor->DefaultParam() : nullptr;
  if (!param) return 0;
  const int bookType = int(param->m_dwBookType);
  AC_LOG("dwBookType : %d", bookType);
  const bool online = m_isOnline ? m_isOnline() : InternetConnected() != 0;
  if (online && param->m_strURL_Image.isEmpty()) {
    AC_LOG("strImageURL : %s", param->m_strURL_Image);
    return 0;
  }
  if (!online && (m_strLocalCopy.isEmpty() || !IsExistFile(m_strLocalCopy))) {
    AC_LOG("local file is not exist");
    return 0;
  }
  CXML xml(online ? ac::JoinUrl(param->m_strURL_Image, LoadFormatString(365)) : m_strLocalCopy, 1);
  if (!xml.m_bLoadStatus) {
    AC_LOG("xml load failed");
    return 0;
  }
  int count = 0;
  // The global function needs the leading colons, because the member of the same name hides it.
  m_groups = ::GetBackgroundData(xml, bookType, &count);
  if (m_groups.empty()) {
    AC_LOG("ERROR");
    return 0;
  }
  // The book is noted on success alone. After a failed Reload m_loadedFor stays the default book,
  // so SetBook with a different one tries again.
  m_loadedFor = ac::StandingBook(*m_pEditor).value_or(ac::PanelBook{});
  // The copy is written after the groups proved usable, so an empty or broken answer does not
  // replace the last good one. A failed save is logged and the loaded catalogue still counts.
  if (online && !m_strLocalCopy.isEmpty() && !xml.SaveXML(m_strLocalCopy)) AC_LOG("SaveXML failed : %s", m_strLocalCopy);
  return 1;
}

void CSubViewBg::ShowCategory(int index) {
  // An index of -1 from an empty category box ends here, as does a group without items; the strip
  // then stays as it is.
  if (index < 0 || size_t(index) >= m_groups.size() || m_groups[size_t(index)].items.empty()) return;
  // the list's workers are stopped before its cells change
  m_lstStrip->RemoveAllCells();
  const ST_DEFAULT_PARAM* param = m_pEditor ? m_pEditor->DefaultParam() : nullptr;
  m_lstStrip->m_strBaseURL = param ? param->m_strURL_Image : QString();
  m_lstStrip->m_bOnline = m_isOnline ? m_isOnline() : InternetConnected() != 0;
  m_lstStrip->m_strFolder = m_strBgFolder;
  m_lstStrip->SetBGFileInfo(&m_groups[size_t(index)]);
  m_lstStrip->ReplaceStyle(ac::PanelVertical() ? 1 : 0);
  m_lstStrip->InitPhotoList();
  m_nShownGroup = index;
}

void CSubViewBg::SetBook(const ac::PanelBook& book) {
  // a book handed back before an earlier one was loaded (↶ at once) keeps the catalogue
  if (book == m_loadedFor) m_reloadTimer.stop();
  else m_reloadTimer.start(100);
}

void CSubViewBg::Reload() {
  // The strip's cells go first, since the strip keeps pointers to the records destroyed next.
  m_lstStrip->RemoveAllCells();
  for (auto& g : m_groups) DestroyGroupItems(&g);
  m_groups.clear();
  m_loadedFor = {};
  GetBackgroundData();
  ShowCategory(m_cmbCategory->currentIndex());
}

ac::BgScope CSubViewBg::Scope() const {
  return {m_chkLeft->isChecked(), m_chkRight->isChecked(), m_chkAll->isChecked()};
}

void CSubViewBg::SetScope(const ac::BgScope& s) {
  m_chkLeft->setChecked(s.left);
  m_chkRight->setChecked(s.right);
  m_chkAll->setChecked(s.all);
}

// Qt has already toggled the box when clicked arrives, so Scope() reads the state that
// ApplyBgScopeClick expects.
void CSubViewBg::OnScopeClicked(int id) { SetScope(ac::ApplyBgScopeClick(Scope(), id)); }

// The return value is 0 on each path; a refused name or a failed fetch shows in m_strLastError
// instead. A declined question leaves that text empty too, so an empty text does not prove that a
// page changed.
int CSubViewBg::OnUserSetBG(const ST_XML_BG_ITEM* item) {
  m_strLastError.clear();
  if (!item || !m_pEditor) return 0;
  const QString imageUrl = m_pEditor->DefaultParam() ? m_pEditor->DefaultParam()->m_strURL_Image : QString();
  const auto place = ac::BgPicturePlaceFor(m_strBgFolder, imageUrl, FixedToString(item->szFileName));
  if (!place) {
    m_strLastError = QStringLiteral("refused name");
    return 0;
  }
  ac::BgDownloader download = m_download;
  if (!download) {
    download = [this](const QString& url, const QString& path) {
      CDownLoadDlg dlg(this, QString(), 1);
      // When the dialog does not take the address, a file already at the path still counts as
      // arrived. FetchBgPicture checks that it can be read in either case.
      if (!dlg.SetDownLoadList(url, path)) return IsExistFile(path);
      return dlg.DoModal() == ac::IDOK;
    };
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<QString> path = ac::FetchBgPicture(*place, download, &m_strLastError);
  // The normal cursor is back before a message box can open below.
  QApplication::restoreOverrideCursor();
  if (!path) {
    // the editor is never given a path to a picture that is not there
    ac::ShowMessage(LoadFormatString(116, FixedToString(item->szFileName)), ac::MB_OK | ac::MB_TOPMOST);
    return 0;
  }
  const int wrap = int(item->WrapMode);
  if (m_chkAll->isChecked()) {
    const QString text = LoadFormatString(356);
    if (ac::Prompter().MessageBox(text, QString(), ac::MB_YESNO | ac::MB_ICONWARNING) == ac::IDYES)
      m_pEditor->SetBackGroundImage(nullptr, 1, *path, wrap);
    else
      AC_LOG("%s\nClicked NO", text);
  } else if (CCartItem* page = m_pEditor->EditCartItem()) {
    if (m_chkLeft->isChecked()) m_pEditor->SetBackGroundImage(page, 1, *path, wrap);
    if (m_chkRight->isChecked()) m_pEditor->SetBackGroundImage(page, 0, *path, wrap);
  }
  return 0;
}

void CSubViewBg::OnColour() {
  if (!m_pEditor) return;
  // The question for all pages comes before the colour is picked, so a No costs the user no wasted
  // choice.
  if (m_chkAll->isChecked()) {
    const QString text = LoadFormatString(356);
    if (ac::Prompter().MessageBox(text, QString(), ac::MB_YESNO) != ac::IDYES) {
      AC_LOG("%s\nClicked NO", text);
      return;
    }
  }
  std::optional<QColor> colour;
  if (m_chooseColour) {
    colour = m_chooseColour();
  } else {
    const QColor c = QColorDialog::getColor(Qt::white, this);
    // A cancelled colour dialog returns an invalid colour, which leaves the optional empty and
    // changes nothing.
    if (c.isValid()) colour = c;
  }
  if (!colour) return;
  // COLORREF keeps red in the lowest byte, unlike QRgb. Example: red 255, green 128, blue 0 gives
  // 255 + 32768 = 33023, or 0x0080FF.
  const COLORREF cr = COLORREF(colour->red() | (colour->green() << 8) | (colour->blue() << 16));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (m_chkAll->isChecked()) {
    m_pEditor->SetBackGroundColor(1, cr, 1);
  } else {
    if (m_chkLeft->isChecked()) m_pEditor->SetBackGroundColor(1, cr, 0);
    if (m_chkRight->isChecked()) m_pEditor->SetBackGroundColor(0, cr, 0);
  }
  QApplication::restoreOverrideCursor();
}

void CSubViewBg::RecalcLayout() {
  if (!m_cmbCategory || width() <= 0 || height() <= 0) return;
  const int w = width(), h = height();
  if (!ac::PanelVertical()) {
    m_chkLeft->setGeometry(26, 16, 130, 20);
    m_chkRight->setGeometry(26, 41, 130, 20);
    m_chkAll->setGeometry(26, 66, 130, 20);
    m_lblColour->setGeometry(170, 16, 60, 24);
    m_btnColour->setGeometry(230, 16, 23, 24);
    m_lblDesign->setGeometry(170, 48, 110, 20);
    m_cmbCategory->setGeometry(170, 68, 110, 20);
    // The strip starts at 290 and ends 16 pixels before the right edge: a panel 1000 wide gives it
    // 694. A narrower panel than 306 gives 0 instead of a negative width.
    m_lstStrip->setGeometry(290, 11, std::max(0, w - 306), 70);
    m_lstStrip->ReplaceStyle(0);
  } else {
    m_chkLeft->setGeometry(20, 16, 130, 20);
    m_chkRight->setGeometry(20, 41, 130, 20);
    m_chkAll->setGeometry(20, 66, 130, 20);
    m_lblColour->setGeometry(20, 106, 60, 24);
    m_btnColour->setGeometry(80, 106, 23, 24);
    m_lblDesign->setGeometry(20, 138, 110, 20);
    m_cmbCategory->setGeometry(20, 158, 110, 20);
    m_lstStrip->setGeometry(10, 188, std::max(0, w - 33), std::max(0, h - 204));
    m_lstStrip->ReplaceStyle(1);
  }
}

void CSubViewBg::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  RecalcLayout();
}

// The frames are taken from the placed label and strip, so RecalcLayout must have run for the same
// orientation. In the side column the second frame starts at 106 - 5 = 101, 8 pixels below the
// first one's lower edge at 93.
void CSubViewBg::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  const QRect strip = m_lstStrip->geometry();
  if (!ac::PanelVertical()) {
    ac::DrawGroupBox(p, QRect(QPoint(16, 11), QPoint(155, 93)));
    ac::DrawGroupBox(p, QRect(QPoint(m_lblColour->x() - 5, 11), QPoint(width() - 16, 93)));
    ac::DrawVertSeparator(p, strip.left() - 2, 11, 93);
  } else {
    ac::DrawGroupBox(p, QRect(QPoint(10, 11), QPoint(width() - 11, 93)));
    ac::DrawGroupBox(p, QRect(QPoint(10, m_lblColour->y() - 5), QPoint(width() - 11, height() - 17)));
    ac::DrawHorzSeparator(p, 10, strip.top() - 2, width() - 11);
  }
}
