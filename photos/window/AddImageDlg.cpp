/*
 * Runs the photo picker: three source sections, one of them open, whose ticked photos gather in
 * m_strip until an apply button turns them into records. A list reports a tick to
 * onItemReported(), which updates the strip, its pictures and the buttons; changes made from the
 * strip go back to the lists with their signals blocked, so they do not return as new reports.
 * Switching the source empties the strip. The caller fills in the settings first and then calls
 * InitDialog(), which prepares the sources. A successful Apply() stores the result, calls the hook
 * and closes the dialog; a failed one leaves it open with the choice intact.
 */
#include "photos/window/AddImageDlg.h"

#include "photos/PhotoList.h"
#include "photos/window/BaseFrame.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/ListCtrlVertical.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/net/DownloadQueue.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "ui/skin/ProgressDlg.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

constexpr int kTextTitle = 198;
constexpr int kTextCount = 185;
constexpr int kTextOfflineShared = 359;
constexpr int kTextTipPage = 467;
constexpr int kTextTipAll = 468;
// The progress window while the work copies are made: "イメージを読み込み".
constexpr int kTextCopyTitle = 205;
constexpr int kTextCoverLocked = 435;  // "表紙は編集できません"
constexpr int kTextCopyMessage = 202;
constexpr int kTextSortFirst = 197;  // 197 name up, 196 name down, 195 date up, 194 date down
constexpr unsigned kBmpCount = 332;
const QColor kBackground(240, 240, 240);

// The source of each header, top to bottom: local, shared, materials.
constexpr unsigned kTextHeaderCaptions[3] = {9401, 9402, 9403};

}  // namespace

CAddImageDlg::CAddImageDlg(QWidget* parent, const QString& materialBaseUrl, int bookType)
    : QDialog(parent),
      m_boldFont(ac::skin::UiFont(12, QFont::Bold)),
      m_countFont(ac::skin::UiFont(14, QFont::Bold)),
      m_strMaterialBaseUrl(materialBaseUrl) {
  m_nSortMode = ac::StoredPhotoSortMode();
  // Indexed by source number, so the order must follow kSourceLocal, kSourceMaterial,
  // kSourceShared.
  static constexpr int kKinds[3] = {CBaseFrame::kLocal, CBaseFrame::kFreeMaterial, CBaseFrame::kSharedAlbum};
  for (int source = 0; source < 3; ++source) {
    m_frames[source] = new CBaseFrame(this, kKinds[source], materialBaseUrl, bookType);
    m_frames[source]->hide();
    CListCtrlEx* list = m_frames[source]->PhotoList();
    list->SetSortMode(m_nSortMode);
    CBaseFrame* frame = m_frames[source];
    connect(list, &CListCtrlEx::itemReported, this, [this, frame](int index) { onItemReported(frame, index); });
    connect(list, &CListCtrlEx::listCleared, this, [this] { removeAllChosen(); });
    // Opening an album leaves the album list mode, so the layout runs again to bring back the sort
    // box, the buttons and the count.
    connect(list, &CListCtrlEx::albumOpened, this, [this](const QString& name) {
      m_strAlbumName = name;
      layoutControls();
    });

    m_headers[source] = new CxSkinButton(this);
    m_headers[source]->SetSkin(314, 313, 0, 314, 0, 0, 0);
    m_headers[source]->setText(LoadFormatString(kTextHeaderCaptions[source]));
    m_headers[source]->setFont(m_boldFont);
    m_headers[source]->SetTextFormat(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_headers[source], &QAbstractButton::clicked, this, [this, source] { SwitchSource(source); });
  }
  m_pSort = new QComboBox(this);
  // The text ids run downward: mode 0 takes text 197 and mode 3 text 194. The combo index is
  // thereby the sort mode itself.
  for (int i = 0; i < 4; ++i) m_pSort->addItem(LoadFormatString(unsigned(kTextSortFirst - i)));
  m_pSort->setCurrentIndex(m_nSortMode);
  // The activated signal fires only for a choice by the user, so the setCurrentIndex() calls
  // elsewhere do not come back into SetSortMode().
  connect(m_pSort, &QComboBox::activated, this, [this](int index) { SetSortMode(index); });

  auto button = [this](unsigned n, unsigned p, unsigned h, unsigned d) {
    auto* b = new CxSkinButton(this);
    b->SetSkin(n, p, h, d, 0, 0, 0);
    return b;
  };
  m_btnSelectAll = button(311, 310, 312, 309);
  m_btnDeselectAll = button(303, 302, 304, 301);
  m_btnApplyPage = button(307, 306, 308, 305);
  m_btnApplyAll = button(961, 960, 962, 959);
  m_btnSelectAll->setObjectName(QStringLiteral("selectAll"));
  m_btnDeselectAll->setObjectName(QStringLiteral("deselectAll"));
  m_btnApplyPage->setObjectName(QStringLiteral("applyPage"));
  m_btnApplyAll->setObjectName(QStringLiteral("applyAll"));
  m_btnApplyPage->setToolTip(LoadFormatString(kTextTipPage));
  m_btnApplyAll->setToolTip(LoadFormatString(kTextTipAll));
  connect(m_btnSelectAll, &QAbstractButton::clicked, this, &CAddImageDlg::SelectAll);
  connect(m_btnDeselectAll, &QAbstractButton::clicked, this, &CAddImageDlg::DeselectAll);
  connect(m_btnApplyPage, &QAbstractButton::clicked, this, [this] { Apply(1); });
  connect(m_btnApplyAll, &QAbstractButton::clicked, this, [this] { Apply(0); });
  m_pStrip = new CListCtrlVertical(this);
  m_pStrip->hide();
  connect(m_pStrip, &CListCtrlVertical::stripItemClicked, this, &CAddImageDlg::RemoveStripItem);
  // Kept last because the resize event leads to layoutControls(), which uses the controls created
  // above.
  resize(900, 605);
}

CAddImageDlg::~CAddImageDlg() {
  // The frames are child widgets that the base class deletes after this body, so their lists can
  // still be reached here.
  for (CBaseFrame* frame : m_frames) frame->PhotoList()->TerminateChangeIconThread();
}

CBaseFrame* CAddImageDlg::Frame(int source) const {
  return source >= 0 && source < 3 ? m_frames[source] : nullptr;
}

void CAddImageDlg::SetOnline(bool online) {
  m_bOnline = online;
  for (CBaseFrame* frame : m_frames) frame->PhotoList()->SetOnline(online);
}

void CAddImageDlg::SetMaterials(const DownloadDataList* records, const QString& cacheFolder) {
  // Only the pointer is kept: the records must stay alive until InitDialog() has read them.
  m_pMaterials = records;
  m_strMaterialCache = cacheFolder;
}

bool CAddImageDlg::InitDialog() {
  // m_nCurrentSource indexes the frame and header arrays throughout, so a value outside 0 to 2
  // falls back to the local source.
  if (m_nCurrentSource < 0 || m_nCurrentSource > 2) m_nCurrentSource = kSourceLocal;
  if (m_nCurrentSource == kSourceShared && !prepareSharedAlbums()) {
    AC_LOG("SetAlbumListData is failed");
    return false;
  }
  // Records handed over by the caller win over the XML folder, which is used only when there are
  // none.
  if (m_pMaterials)
    m_frames[kSourceMaterial]->SetMaterials(*m_pMaterials, m_strMaterialCache);
  else if (!m_strMaterialXml.isEmpty())
    m_frames[kSourceMaterial]->LoadMaterials(m_bOnline, m_strMaterialXml, m_strMaterialCache);
  // An album list that is already filled is shown in advance. An empty one waits for
  // SwitchSource(), because preparing it would ask for a login now. The result is ignored, as the
  // current source does not depend on it.
  if (m_pAlbumList && m_nCurrentSource != kSourceShared && !m_pAlbumList->empty()) prepareSharedAlbums();
  for (int s = 0; s < 3; ++s) m_headers[s]->SetCheck(s == m_nCurrentSource ? 1 : 0);
  m_headers[kSourceShared]->setVisible(m_pAlbumList != nullptr);
  updateTitle();
  updateButtons();
  layoutControls();
  return true;
}

bool CAddImageDlg::prepareSharedAlbums() {
  if (!m_bOnline || !m_pAlbumList) return false;
  if (m_pAlbumList->empty()) {
    AC_LOG("Set MYAlbum Image List");
    // Without a login hook, an empty album list counts as a cancelled login.
    if (!m_login || !m_login()) {
      AC_LOG("Login Cancel");
      return false;
    }
  }
  CListCtrlEx* shared = m_frames[kSourceShared]->PhotoList();
  // The albumOpened handler overwrites m_strAlbumName, so the name to reopen is held in a copy. If
  // that album cannot be opened, the stored name is cleared.
  const QString remembered = m_strAlbumName;
  shared->SetMYAlbumFolderInfo(m_pAlbumList, m_strAlbumCacheRoot);
  if (!remembered.isEmpty() && !shared->OpenAlbumFolder(remembered)) m_strAlbumName.clear();
  return true;
}

void CAddImageDlg::updateTitle() {
  QString title = LoadFormatString(kTextTitle);
  if (m_nCurrentSource != kSourceLocal) {
    const qsizetype cut = title.lastIndexOf(u'(');
    // For the other sources the title ends before its last bracket, so "Photos (PC)" keeps only
    // the part before "(". A title that starts with its only bracket stays whole.
    if (cut > 0) title.truncate(cut);
  }
  setWindowTitle(title);
}

bool CAddImageDlg::AllPagesEnabled() const { return ac::CChosenStrip::AllPagesEnabled(m_nPageFreeFrames, m_strip.Count()); }

void CAddImageDlg::updateButtons() {
  m_btnApplyAll->setEnabled(AllPagesEnabled());
  update(m_rcCount);
}

// True while the shared section lists albums instead of the photos of one. The sort box, the
// button row and the count are hidden then.
bool CAddImageDlg::albumListMode() const {
  return m_nCurrentSource == kSourceShared && m_frames[kSourceShared]->PhotoList()->OpenAlbumName().isEmpty();
}

bool CAddImageDlg::SwitchSource(int source) {
  // Each path below checks exactly one header again: the new one after a switch, the previous one
  // after a refusal.
  for (int s = 0; s < 3; ++s) m_headers[s]->SetCheck(0);
  if (source == m_nCurrentSource || source < 0 || source > 2) {
    m_headers[m_nCurrentSource]->SetCheck(1);
    return false;
  }
  if (source == kSourceShared && (!m_bOnline || !m_pAlbumList)) {
    m_headers[m_nCurrentSource]->SetCheck(1);
    ac::ShowMessage(LoadFormatString(kTextOfflineShared), ac::MB_OK | ac::MB_ICONWARNING | ac::MB_TOPMOST);
    return false;
  }
  // Preparation, with its possible login, runs only while the shared list is empty; later visits
  // find the list as it was left.
  if (source == kSourceShared && m_frames[kSourceShared]->PhotoList()->GetItemCount() == 0 && !prepareSharedAlbums()) {
    // The login failed or was cancelled: the previous source stays.
    m_headers[m_nCurrentSource]->SetCheck(1);
    return false;
  }
  // The chosen photos belong to one source.
  removeAllChosen();
  m_nCurrentSource = source;
  m_headers[source]->SetCheck(1);
  updateTitle();
  const int count = m_frames[source]->PhotoList()->GetItemCount();
  AC_LOG("m_nCurrentAlbumImageCnt : %d", count);
  // Lists keep their own sort mode, since SetSortMode() changes just the open one; the combo
  // follows the list now shown.
  if (count != 0) m_pSort->setCurrentIndex(m_frames[source]->PhotoList()->SortMode());
  layoutControls();
  return true;
}

void CAddImageDlg::SetSortMode(int mode) {
  if (mode < 0 || mode > 3) return;
  m_nSortMode = mode;
  m_pSort->setCurrentIndex(mode);
  SetINIInt(ac::ini::kPhotoSelect, ac::ini::kSort, mode);
  CListCtrlEx* list = m_frames[m_nCurrentSource]->PhotoList();
  list->SetSortMode(mode);
  if (list->GetItemCount() > 0) list->Refresh();
}

void CAddImageDlg::SelectAll() { m_frames[m_nCurrentSource]->PhotoList()->SelectAll(); }

void CAddImageDlg::DeselectAll() { m_frames[m_nCurrentSource]->PhotoList()->DeselectAll(); }

void CAddImageDlg::onItemReported(CBaseFrame* frame, int index) {
  const CPhotoItem* item = frame->PhotoList()->GetItem(index);
  // An index without an item stands for "everything changed" and empties the whole choice.
  if (!item) {
    AC_LOG("RemoveALL");
    removeAllChosen();
    return;
  }
  if (item->IsFolder()) return;
  const bool ticked = frame->PhotoList()->IsTicked(index);
  // A ticked photo is looked up in the album once: its title in the list
  // turns red and its strip picture says "Duplication" when the album uses it.
  if (ticked && m_useCount && item->m_nUseCount == 0 && item->m_nState != CPhotoItem::kStateUnusable)
    frame->PhotoList()->SetUseCount(index, m_useCount(*item));
  // When the strip reports no change, pictures and buttons stay as they are.
  if (!m_strip.Report(*item, ticked)) return;
  if (ticked) {
    const int at = m_strip.IndexOf(*item);
    const bool used = at >= 0 && m_strip.Items()[size_t(at)].m_nUseCount != 0;
    m_stripPictures.insert(item->m_szFilePath, CListCtrlVertical::MakeStripPicture(
                                                   frame->PhotoList()->Thumbnail(index), item->m_rcThumb, used));
  }
  updateStrip();
}

void CAddImageDlg::updateStrip() {
  std::vector<QImage> pictures;
  QHash<QString, QImage> kept;
  for (const CPhotoItem& item : m_strip.Items()) {
    // A path without a picture yields a null image, which still takes its place: picture positions
    // must match strip positions, as RemoveStripItem() gets its index from a click there.
    // Rebuilding the map from the strip also drops pictures of photos no longer chosen.
    const QImage picture = m_stripPictures.value(item.m_szFilePath);
    kept.insert(item.m_szFilePath, picture);
    pictures.push_back(picture);
  }
  m_stripPictures = std::move(kept);
  m_pStrip->SetPictures(std::move(pictures));
  updateButtons();
}

void CAddImageDlg::removeAllChosen() {
  m_strip.Clear();
  m_stripPictures.clear();
  m_pStrip->SetPictures({});
  for (CBaseFrame* frame : m_frames) {
    CListCtrlEx* list = frame->PhotoList();
    if (!list->List().TickedIndices().empty()) {
      const QSignalBlocker quiet(list);  // no report back into this dialog
      list->DeselectAll();
    }
  }
  updateButtons();
}

void CAddImageDlg::RemoveStripItem(int index) {
  // Returns nothing for an index it cannot remove, and the lists are then left alone.
  const std::optional<CPhotoItem> removed = m_strip.RemoveAt(index);
  if (!removed) return;
  for (CBaseFrame* frame : m_frames) {
    CListCtrlEx* list = frame->PhotoList();
    for (int i : list->List().TickedIndices()) {
      const CPhotoItem* item = list->GetItem(i);
      // Path and name must both match. The search goes on after a hit, so the photo is unticked in
      // each list that shows it.
      if (item->m_szFilePath == removed->m_szFilePath && item->m_szFileName == removed->m_szFileName) {
        const QSignalBlocker quiet(list);
        list->ClickItem(i, false);
      }
    }
  }
  updateStrip();
}

bool CAddImageDlg::Apply(int applyMode) {
  if (applyMode == 1 && m_bPageLocked) {
    // Refused before the used-photo question: its answer would change nothing.
    AC_LOG("%s", LoadFormatString(kTextCoverLocked));
    ac::ShowMessage(LoadFormatString(kTextCoverLocked), ac::MB_OK | ac::MB_TOPMOST);
    return false;
  }
  ac::ApplyContext context;
  context.request.strip = m_strip.Items();
  context.request.sortMode = m_nSortMode;
  context.request.limit = applyMode == 1 ? m_nPageLimit : m_nAlbumLimit;
  context.request.imagesFolder = m_strImagesFolder;
  context.request.materialBaseUrl = m_strMaterialBaseUrl;
  context.online = m_bOnline;
  context.copyLimits = m_pCopyLimits;
  context.remoteSize = m_remoteSize;
  // The context borrows the raw pointer; this variable owns the queue and keeps it alive until
  // after ApplyPickerChoice(). Without a factory the pointer is null.
  std::unique_ptr<ac::IDownloadQueue> downloads = m_downloadFactory ? m_downloadFactory(this) : nullptr;
  context.downloads = downloads.get();
  // The work copies take a while for camera photos: the progress window
  // stands in front of the picker from the first photo on, and each copy
  // runs aside while the picker and the progress window stay painted.
  std::unique_ptr<CProgressDlg> progress;
  context.progress = [this, &progress](int done, int total) {
    if (total <= 0) return;
    // Created at the first call with a positive total, so an apply that reports no work shows no
    // window.
    if (!progress) {
      progress = std::make_unique<CProgressDlg>(this);
      if (!progress->Create()) AC_LOG("progress window without its pictures");
      progress->SetText(LoadFormatString(kTextCopyTitle), LoadFormatString(kTextCopyMessage), total);
      progress->move(mapToGlobal(rect().center()) - progress->rect().center());
      progress->ShowInFront();
    }
    CProgressDlg::Step(progress.get(), 1, done);
  };
  // The window pointer is read when a copy starts, not here, where it is still null.
  context.runCopy = [&progress](const std::function<void()>& copy) { CProgressDlg::RunAside(progress.get(), copy); };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QStringList failed;
  std::optional<std::vector<CIMAGE_INFO>> records = ac::ApplyPickerChoice(context, &failed);
  // Window and wait cursor go away before the result is examined, so success and failure both
  // leave the screen restored.
  progress.reset();
  QApplication::restoreOverrideCursor();
  if (!records) {
    AC_LOG("SetClipshelf return FALSE");
    return false;
  }
  m_nApplyMode = applyMode;
  m_result.records = std::move(*records);
  m_result.applyMode = applyMode;
  // The hook sees the complete result while the dialog still exists; accept() comes after it.
  if (m_resultHook) m_resultHook(m_result);
  accept();
  return true;
}

void CAddImageDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layoutControls();
}

void CAddImageDlg::layoutControls() {
  const QRect client = rect();
  const int left = 10;
  const int width = client.width() - 20;
  const int right = left + width;
  // isVisible() is false for a child until the dialog itself is shown, so during InitDialog() the
  // album list pointer decides.
  const bool sharedShown = m_headers[kSourceShared]->isVisible() || m_pAlbumList;
  // Leaves room for the headers and the button row. At height 605 with the shared header the list
  // gets 605 - 138 = 467; without it 493, the difference being the 26 pixels of one collapsed
  // header. Very low windows keep a list of 100.
  const int listHeight = std::max(100, client.height() - (sharedShown ? 138 : 112));
  int y = client.top() + 15;
  // Places one section at y and moves y below it, so the order of the calls is the order on
  // screen. With the local source open at height 605, the headers lie at 15, 508 and 534, and y
  // ends at 560, just above the button row at 561.
  auto place = [&](int source, int headerWidth, bool withCombo) {
    m_headers[source]->setGeometry(left, y, headerWidth, 21);
    if (source == m_nCurrentSource) {
      if (withCombo) {
        m_pSort->setGeometry(right - 110, y, 110, 21);
        m_pSort->setVisible(!albumListMode());
      } else {
        m_pSort->hide();
      }
      m_frames[source]->setGeometry(left, y + 21, width, listHeight);
      m_frames[source]->show();
      y += 21 + listHeight + 5;
    } else {
      m_frames[source]->hide();
      y += 26;
    }
  };
  place(kSourceLocal, 600, true);
  if (sharedShown) place(kSourceShared, 400, true);
  place(kSourceMaterial, 400, false);

  const int bottom = client.bottom() - 43;
  const bool row = !albumListMode();
  // The row is measured from the right edge. At width 900, right is 890: the buttons start at 154
  // and 236, the count at 318, then the apply buttons at 443 and 655, the last ending flush with
  // the list.
  m_btnSelectAll->setGeometry(right - 736, bottom, 77, 27);
  m_btnDeselectAll->setGeometry(right - 654, bottom, 77, 27);
  m_rcCount = QRect(right - 572, bottom, 115, 27);
  m_btnApplyAll->setGeometry(right - 447, bottom, 202, 27);
  m_btnApplyPage->setGeometry(right - 235, bottom, 235, 27);
  for (QWidget* w : {static_cast<QWidget*>(m_btnSelectAll), static_cast<QWidget*>(m_btnDeselectAll),
                     static_cast<QWidget*>(m_btnApplyAll), static_cast<QWidget*>(m_btnApplyPage)})
    w->setVisible(row);
  // The count and the header lines are painted by the dialog itself, so they must be redrawn at
  // their new places.
  update();
}

void CAddImageDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  // A sunken line under each collapsed header.
  for (int s = 0; s < 3; ++s) {
    // The open section has its list under the header and needs no line; a hidden header gets none
    // either.
    if (m_frames[s]->isVisible() || !m_headers[s]->isVisible()) continue;
    const QRect h = m_headers[s]->geometry();
    QStyleOptionFrame line;
    // A header at y 508 ends at 528, so its line covers 530 to 532 and stays clear of the next
    // header at 534.
    line.rect = QRect(h.left(), h.bottom() + 2, width() - 20, 3);
    line.state = QStyle::State_Sunken;
    line.frameShape = QFrame::HLine;
    line.lineWidth = 1;
    style()->drawControl(QStyle::CE_ShapedFrame, &line, &p, this);
  }
  if (albumListMode()) return;
  const QImage label = ac::skin::SkinBitmap(kBmpCount);
  if (!label.isNull()) p.drawImage(m_rcCount, label);
  p.setFont(m_countFont);
  p.setPen(Qt::black);
  // The insets leave 115 - 51 - 6 = 58 pixels, in which the number of chosen photos is centred.
  p.drawText(m_rcCount.adjusted(51, 0, -6, 0), Qt::AlignCenter, LoadFormatString(kTextCount, m_strip.Count()));
}
