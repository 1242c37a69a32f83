/*
 * Runs the picker window on the GUI thread while the catalogue and the items load on worker
 * threads. LoadClipArtList produces the folder list that the constructor takes over; Create must
 * follow, as it places the controls, fills the combo box and starts the first fill. Folder changes
 * go through ShowFolder, which empties the cells and restarts m_filler, whose signals then put
 * items on the cells one at a time. m_nNextSlot carries the position between those signals.
 */
#include "clipshelf/ClipshelfDlg.h"

#include "clipshelf/ClipPrevDlg.h"
#include "clipshelf/ClipArtEvent.h"
#include "clipshelf/SkinButton.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCommon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

QImage navFace(const char* name) { return QImage(QStringLiteral(":/clipshelf/%1.png").arg(QLatin1String(name))); }

CxSkinButton* makeNavButton(QWidget* parent, const QString& caption, int id) {
  auto* button = new CxSkinButton(parent);
  button->setObjectName(QStringLiteral("IDC_%1").arg(id));
  button->SetSkinImages(navFace("nav_normal"), navFace("nav_pressed"), navFace("nav_hover"), navFace("nav_disabled"),
                        QImage(), 1, 0);
  button->setText(caption);
  button->setFont(ac::skin::UiFont());
  return button;
}

}  // namespace

// m_nFolderCount is declared before m_folders, so the size is read before the vector is moved
// from. Taking the smaller number keeps the indexes below it valid: a count of 5 with 3 folders
// gives 3.
CClipshelfDlg::CClipshelfDlg(QWidget* host, const QRect& place, const QString& url, int count,
                             std::vector<CXMLFolder> folders)
    : QDialog(host),
      m_strCacheFolder(ac::ClipCacheFolder()),
      m_strURL(url),
      m_rcPlace(place),
      m_pHost(host),
      m_nFolderCount(std::min(count, int(folders.size()))),
      m_folders(std::move(folders)) {
  // Closing the window deletes it, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QGuiApplication::applicationDisplayName());
  setFont(ac::skin::UiFont());
  // The preview is a window of its own beside the picker, owned by it.
  m_pPrevDlg = new CClipPrevDlg(this);
  for (int i = 0; i < kButtons; ++i) {
    auto* button = new CSkinButton(m_pPrevDlg, this);
    button->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ITEM_FIRST + i));
    connect(button, &QAbstractButton::clicked, this, [this, i] { OnItemClicked(i); });
    m_btnItems[size_t(i)] = button;
  }
  m_btnPrev = makeNavButton(this, QStringLiteral("◀"), IDC_PREV);
  m_btnNext = makeNavButton(this, QStringLiteral("▶"), IDC_NEXT);
  m_cmbFolder = new QComboBox(this);
  m_cmbFolder->setObjectName(QStringLiteral("IDC_%1").arg(IDC_FOLDER));
  connect(m_btnPrev, &QAbstractButton::clicked, this, &CClipshelfDlg::OnPrev);
  connect(m_btnNext, &QAbstractButton::clicked, this, &CClipshelfDlg::OnNext);
  // activated fires only when the user picks an entry, not on setCurrentIndex, so code that
  // changes the entry calls ShowFolder itself.
  connect(m_cmbFolder, &QComboBox::activated, this, &CClipshelfDlg::OnSelChangeFolder);
  connect(&m_filler, &ac::ClipFolderFiller::ItemReady, this, &CClipshelfDlg::OnItemReady);
  connect(&m_filler, &ac::ClipFolderFiller::Finished, this, &CClipshelfDlg::OnFillFinished);
}

CClipshelfDlg::~CClipshelfDlg() { m_filler.Stop(); }

void CClipshelfDlg::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

bool CClipshelfDlg::LoadClipArtList(const QString& url, QWidget* host, int& count, std::vector<CXMLFolder>& folders) {
  count = 0;
  folders.clear();
  if (url.isEmpty()) return false;
  // The catalogue is fetched on a worker; meanwhile the host keeps painting
  // and its input waits in the queue.
  struct Outcome {
    int loaded = 0;
    QString error;
    int read = 0;
    int count = 0;
    std::vector<CXMLFolder> folders;
  };
  auto outcome = std::make_shared<Outcome>();
  QEventLoop loop;
  std::thread worker([url, outcome, &loop] {
    CClipXML xml(url, 1);
    outcome->loaded = xml.GetLoadStatus();
    outcome->error = xml.ErrorText();
    if (outcome->loaded) outcome->read = xml.GetClipArtData(outcome->count, outcome->folders);
    // Queued, so a worker that ends before exec starts still stops the loop; a direct quit at that
    // point would be lost.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The worker uses loop by reference, so it has to end before loop goes out of scope.
  worker.join();
  if (!outcome->loaded) {
    ShowError(host, outcome->error);
    return false;
  }
  count = outcome->count;
  folders = std::move(outcome->folders);
  // A failed read is reported but does not end the matter: with at least one folder counted the
  // result is still true, and with none a second box follows.
  if (!outcome->read) ShowError(host, LoadFormatString(5012));
  if (count >= 1) return true;
  ShowError(host, LoadFormatString(5013));
  return false;
}

bool CClipshelfDlg::HasTitledFolder(const std::vector<CXMLFolder>& folders) {
  return std::any_of(folders.begin(), folders.end(), [](const CXMLFolder& f) { return !f.m_strTitle.isEmpty(); });
}

void CClipshelfDlg::Create() {
  setGeometry(m_rcPlace);
  // A width of 302 gives e = 276 / 6 = 46, and cell 7 (column 1, row 1) lands at 47 + 8 = 55 on
  // both axes.
  const int e = (m_rcPlace.width() - 26) / kColumns;
  for (int i = 0; i < kButtons; ++i)
    m_btnItems[size_t(i)]->setGeometry((e + 1) * (i % kColumns) + 8, (e + 1) * (i / kColumns) + 8, e, e);
  m_btnPrev->setGeometry(7, 214, 63, 21);
  m_cmbFolder->setGeometry(87, 214, 135, 21);
  m_btnNext->setGeometry(234, 214, 63, 21);
  m_pPrevDlg->SetPicture(nullptr);
  m_pPrevDlg->setGeometry(m_rcPlace.left() - 200, m_rcPlace.top(), 200, 200);
  // Folders without a title get no entry; each entry keeps its folder's index.
  for (int i = 0; i < m_nFolderCount; ++i) {
    // With the titles "A", "" and "B", entries 0 and 1 carry the folder indexes 0 and 2, so
    // ShowFolder must be given itemData and not the entry number.
    if (!m_folders[size_t(i)].m_strTitle.isEmpty()) m_cmbFolder->addItem(m_folders[size_t(i)].m_strTitle, i);
  }
  if (m_cmbFolder->count() > 0) {
    m_cmbFolder->setCurrentIndex(0);
    ShowFolder(m_cmbFolder->itemData(0).toInt());
  }
  m_btnPrev->setEnabled(false);
}

int CClipshelfDlg::ShowFolder(int index) {
  if (index < 0 || index >= m_nFolderCount) return 0;
  for (CSkinButton* button : m_btnItems) button->Clear();
  m_pPrevDlg->SetPicture(nullptr);
  m_nNextSlot = 0;
  // Stays busy across quick folder changes, because a stopped fill emits no Finished; the last
  // fill's end restores the cursor.
  setCursor(Qt::BusyCursor);
  m_filler.Start(ac::ClipSource{m_strURL, m_strCacheFolder}, m_folders[size_t(index)], kButtons);
  return 1;
}

void CClipshelfDlg::OnItemReady(const ac::ClipReady& item) {
  if (m_nNextSlot >= kButtons) return;
  // Items that could not be loaded leave no gap: if the folder's first item fails, the second
  // takes cell 0.
  m_btnItems[size_t(m_nNextSlot)]->SetItem(item.path, item.typeId, item.picture);
  if (m_nNextSlot == 0) m_pPrevDlg->SetPicture(item.picture);
  ++m_nNextSlot;
}

void CClipshelfDlg::OnFillFinished() {
  unsetCursor();
  emit FolderFilled();
}

void CClipshelfDlg::UpdateArrows() {
  const int c = m_cmbFolder->currentIndex();
  m_btnPrev->setEnabled(c > 0);
  // With 3 entries, entry 2 gives 3 < 3 and turns this arrow off; an empty box has index -1 and
  // turns both off.
  m_btnNext->setEnabled(c + 1 < m_cmbFolder->count());
}

void CClipshelfDlg::OnSelChangeFolder(int entry) {
  if (entry < 0) return;
  ShowFolder(m_cmbFolder->itemData(entry).toInt());
  UpdateArrows();
}

void CClipshelfDlg::OnPrev() {
  const int c = m_cmbFolder->currentIndex();
  if (c > 0 && c < m_cmbFolder->count()) {
    m_cmbFolder->setCurrentIndex(c - 1);
    ShowFolder(m_cmbFolder->itemData(c - 1).toInt());
    UpdateArrows();
  }
  setFocus();
}

void CClipshelfDlg::OnNext() {
  const int c = m_cmbFolder->currentIndex();
  if (c >= 0 && c < m_cmbFolder->count() - 1) {
    m_cmbFolder->setCurrentIndex(c + 1);
    ShowFolder(m_cmbFolder->itemData(c + 1).toInt());
    UpdateArrows();
  }
  setFocus();
}

void CClipshelfDlg::OnItemClicked(int i) {
  CSkinButton* button = m_btnItems[size_t(i)];
  // m_pHost becomes null when the host is destroyed, and an empty path marks an unfilled cell.
  if (!button || !m_pHost || button->GetFilePath().isEmpty()) return;
  CSelectClipArtEvent event(button->GetTypeID(), button->GetFilePath());
  QCoreApplication::sendEvent(m_pHost, &event);
}

void CClipshelfDlg::PlacePreview() {
  // The preview is 200 pixels wide, so a picker frame starting at 500 puts it at 300, just to the
  // left.
  m_pPrevDlg->move(frameGeometry().left() - 200, frameGeometry().top());
}

void CClipshelfDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PlacePreview();
  m_pPrevDlg->show();
}

void CClipshelfDlg::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  m_pPrevDlg->hide();
}

void CClipshelfDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (isVisible()) PlacePreview();
}
