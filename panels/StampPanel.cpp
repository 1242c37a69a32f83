/*
 * Ties the category box, the two shortcut buttons and the stamp strip to a background thumbnail
 * engine. SetCategories must come before LoadStampData, which fills the box; each later choice of
 * category ends in RunThread, which stops the engine, empties the strip, adds a cell per usable
 * file and starts the new jobs. Results come back by job number, and m_jobItems translates that
 * number into a row of the strip. The categories are kept by pointer, so their owner must keep
 * them alive while the panel uses them.
 */
#include "panels/StampPanel.h"

#include "panels/PanelCommon.h"
#include "panels/StampList.h"
#include "platform/Log.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "ui/skin/SkinButton.h"

#include <QComboBox>
#include <QPainter>

CSubViewStamp::CSubViewStamp(QWidget* parent)
    : CxSkinView(parent, 927),
      m_engine(std::make_unique<ac::CThumbnailEngine>(2, nullptr, [cancel = m_cancel](const ac::ThumbJob& job, QString* error) {
        return ac::BuildStampThumb(job, error, cancel.get());
      })) {
  setObjectName(QStringLiteral("CSubViewStamp"));
  m_btnAdd = new CxSkinButton(this);
  m_btnAdd->setObjectName(QStringLiteral("stampList"));
  m_btnAdd->SetSkin(678, 679, 680, 681, 0, 0, 0);
  m_btnFavorites = new CxSkinButton(this, CxSkinButton::Check);
  m_btnFavorites->SetSkin(682, 683, 684, 685, 0, 0, 0);
  m_btnUsed = new CxSkinButton(this, CxSkinButton::Check);
  m_btnUsed->SetSkin(686, 687, 688, 689, 0, 0, 0);
  m_cmbCategory = new QComboBox(this);
  m_lstStamp = new CStampListCtrl(this);
  m_strClipArtFolder = GetDataPath(4);
  connect(m_btnAdd, &QAbstractButton::clicked, this, [this] {
    if (m_pEditor && m_pEditor->IsBookOpen()) m_pEditor->AddClipart();
  });
  connect(m_btnFavorites, &QAbstractButton::clicked, this, [this] { OnFavorites(); });
  connect(m_btnUsed, &QAbstractButton::clicked, this, [this] { OnUsed(); });
  connect(m_cmbCategory, &QComboBox::activated, this, [this] { OnCategorySelected(); });
  connect(m_engine.get(), &ac::CThumbnailEngine::ThumbnailReady, this, [this](int job, const QImage& image) {
    if (job >= 0 && size_t(job) < m_jobItems.size() && m_jobItems[size_t(job)] >= 0)
      m_lstStamp->SetStampImage(m_jobItems[size_t(job)], image);
    ++m_nBuilt;
  });
  connect(m_engine.get(), &ac::CThumbnailEngine::ThumbnailFailed, this, [this](int job, const QString& error) {
    AC_LOG("stamp %d : %s", job, error);
    ++m_nFailed;
    // A stamp without its picture is left out: no blank cell to drag.
    if (job < 0 || size_t(job) >= m_jobItems.size() || m_jobItems[size_t(job)] < 0) return;
    // Removing a row moves the later ones up, so their job entries must follow. If job 1 of rows
    // {0, 1, 2} fails, the table becomes {0, -1, 1}; -1 marks a job without a cell, whose later
    // results are ignored.
    const int row = m_jobItems[size_t(job)];
    m_lstStamp->RemoveStamp(row);
    m_jobItems[size_t(job)] = -1;
    for (int& r : m_jobItems)
      if (r > row) --r;
  });
  RecalcLayout();
}

CSubViewStamp::~CSubViewStamp() {
  // The workers are stopped first, while the strip and the job table that their results go to
  // still exist.
  TerminateChangeIconThread();
  m_pCategoryList = nullptr;
}

void CSubViewStamp::SetEditCommands(ac::IStampCommands* editor) {
  m_pEditor = editor;
  m_lstStamp->SetEditCommands(editor);
}

void CSubViewStamp::SetCategories(ClipArtFolderList* categories, const QString& clipArtUrl) {
  m_pCategoryList = categories;
  m_strBaseURL = ac::StampBaseUrl(clipArtUrl);
}

void CSubViewStamp::LoadStampData() {
  if (!m_pCategoryList) {
    AC_LOG("Invalidate Parameter");
    return;
  }
  if (m_pCategoryList->empty()) {
    AC_LOG("no datas");
    return;
  }
  m_categories = ac::BuildStampCategories(*m_pCategoryList);
  m_cmbCategory->clear();
  for (const QString& entry : m_categories.entries) m_cmbCategory->addItem(entry);
  // Adding to an empty box makes its first entry current, so with initial at -1 the favourites
  // entry stays selected.
  if (m_categories.initial >= 0) m_cmbCategory->setCurrentIndex(m_categories.initial);
  m_btnFavorites->SetCheck(0);
  m_btnUsed->SetCheck(0);
  RunThread();
}

// Reads the favourites again from the bookmark data, and does so only while their entry is the one
// shown; otherwise the strip is left alone.
void CSubViewStamp::RefreshRecentlyList() {
  if (!m_pCategoryList || m_categories.favoriteIndex < 0 || m_cmbCategory->currentIndex() != m_categories.favoriteIndex)
    return;
  for (auto& folder : *m_pCategoryList)
    if (folder && folder->dwKind == CLIPART_KIND_FAVORITE) {
      folder->files.clear();
      GetBookmarkClipArtData(folder.get());
    }
  RunThread();
}

void CSubViewStamp::OnFavorites() {
  m_btnUsed->SetCheck(0);
  // setCurrentIndex does not raise activated, so OnCategorySelected does not run and the strip is
  // loaded once, by the call below.
  if (m_categories.favoriteIndex >= 0) m_cmbCategory->setCurrentIndex(m_categories.favoriteIndex);
  RefreshRecentlyList();
}

void CSubViewStamp::OnUsed() {
  m_btnFavorites->SetCheck(0);
  if (m_categories.usedIndex >= 0) m_cmbCategory->setCurrentIndex(m_categories.usedIndex);
  TerminateChangeIconThread();
  // The strip is emptied before the used list because its items point into that list's files.
  m_lstStamp->clear();
  m_usedCategory.files.clear();
  GetRecentlyClipArtData(&m_usedCategory);
  RunThread();
}

void CSubViewStamp::OnCategorySelected() {
  m_btnFavorites->SetCheck(m_cmbCategory->currentIndex() == m_categories.favoriteIndex ? 1 : 0);
  m_btnUsed->SetCheck(m_cmbCategory->currentIndex() == m_categories.usedIndex ? 1 : 0);
  RunThread();
}

void CSubViewStamp::TerminateChangeIconThread() {
  // Raised before Stop so that a running download ends at once instead of holding it up, and
  // lowered afterwards, or the next jobs' downloads would be cancelled too.
  m_cancel->store(true);
  m_engine->Stop();
  m_cancel->store(false);
}

void CSubViewStamp::RunThread() {
  TerminateChangeIconThread();
  m_lstStamp->clear();
  m_jobItems.clear();
  m_nBuilt = m_nFailed = 0;
  if (!m_pCategoryList) return;
  const ST_XML_CLIPART_FOLDER* folder =
      ac::FindStampFolder(*m_pCategoryList, m_usedCategory, m_cmbCategory->currentText());
  if (!folder) return;
  const bool online = m_isOnline ? m_isOnline() : InternetConnected() != 0;
  std::vector<ac::ThumbJob> jobs;
  for (const ST_XML_FILE& file : folder->files) {
    if (file.strName.isEmpty()) continue;
    const std::optional<ac::ThumbJob> job = ac::StampJob(m_strClipArtFolder, m_strBaseURL, file.strName, online);
    if (!job) continue;
    // The item points into folder->files, so that list must not change while the strip shows it.
    // The row and the job are added together, which makes a job's number its index in m_jobItems;
    // a skipped file takes no number.
    m_lstStamp->InsertStamp(m_lstStamp->count(), &file);
    m_jobItems.push_back(m_lstStamp->count() - 1);
    jobs.push_back(*job);
  }
  m_lstStamp->ReplaceStyle(ac::PanelVertical());
  m_engine->Start(std::move(jobs));
}

void CSubViewStamp::RecalcLayout() {
  if (!m_cmbCategory || width() <= 0 || height() <= 0) return;
  const int w = width(), h = height();
  if (!ac::PanelVertical()) {
    m_btnAdd->SetSkin(678, 679, 680, 681, 0, 0, 0);
    m_btnAdd->setGeometry(21, 15, 26, 75);
    m_btnFavorites->setGeometry(52, 15, 123, 24);
    m_btnUsed->setGeometry(52, 43, 123, 24);
    m_cmbCategory->setGeometry(52, 71, 123, 20);
    // The list starts at 190 and leaves 16 at the right: a width of 500 gives 294, ending at 484.
    // The lower bound of 0 keeps a narrow panel from asking for a negative width.
    m_lstStamp->setGeometry(190, 11, std::max(0, w - 206), 70);
  } else {
    const int x = (w - 123) / 2;
    // The button is 26 x 75 beside the strip but 123 x 24 above it, so each layout has its own
    // pictures.
    m_btnAdd->SetSkin(905, 906, 907, 908, 0, 0, 0);
    m_btnAdd->setGeometry(x, 15, 123, 24);
    m_btnFavorites->setGeometry(x, 43, 123, 24);
    m_btnUsed->setGeometry(x, 71, 123, 24);
    m_cmbCategory->setGeometry(x, 99, 123, 20);
    m_lstStamp->setGeometry(10, 134, std::max(0, w - 33), std::max(0, h - 150));
  }
  m_lstStamp->ReplaceStyle(ac::PanelVertical());
}

void CSubViewStamp::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  RecalcLayout();
}

void CSubViewStamp::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  const QRect s = m_lstStamp->geometry();
  // The group box is placed from the strip's edges: with the strip at x = 190 it runs from 16 to
  // 179, around controls that lie between 21 and 175. Moving the strip in RecalcLayout moves this
  // box too.
  if (!ac::PanelVertical()) ac::DrawGroupBox(p, QRect(QPoint(16, s.top()), QPoint(s.left() - 11, s.bottom() + 13)));
  else ac::DrawGroupBox(p, QRect(QPoint(s.left(), 11), QPoint(s.right() + 13, s.top() - 11)));
  p.setPen(QColor(217, 217, 217));
  // A QRect made from two corners includes the second one, and drawRect reaches a pixel beyond;
  // the adjustment takes that pixel back.
  p.drawRect(QRect(QPoint(s.left() - 1, s.top() - 1), QPoint(s.right() + 13, s.bottom() + 13)).adjusted(0, 0, -1, -1));
}
