#include "keepsake/BookHosts.h"

#include "editor/AlbumLoad.h"
#include "editor/FontCatalogue.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "services/net/Connectivity.h"
#include "services/xml/XML.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "platform/Log.h"
#include "services/xml/AlbumFile.h"

#include <QApplication>
#include <QCursor>

namespace {

// What queuing a theme page's files asks of loading: the theme is read only
// online, and the downloader is the theme host's own.
class ThemeFilesHost : public ac::IAlbumLoadHost {
public:
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override { return nullptr; }
  bool IsOnline() const override { return true; }
  bool IsKnownFont(const QString& face) const override { return IsCatalogueFont(face); }
};

class ViewThemeHost : public ac::IThemeHost {
public:
  explicit ViewThemeHost(CKeepsakeEditView* view) : m_pView(view) {}
  int SaveUserData() override { return m_pView->Session().SaveUserData(); }
  bool ReadTheme(const QString& url, ST_XML_TEMPLATEDATA* data) override {
    const ac::EditorState& ed = m_pView->Session().Editor();
    if (!InternetConnected() || !ed.DefaultParam()) return false;
    // A model album that cannot be had is told by the theme road in the
    // customer's words; its address stays in the log.
    CXML xml(url, CXML::kLoadQuiet);
    if (!xml.m_bLoadStatus || !GetTemplateData(xml, data, 1)) return false;
    ThemeFilesHost files;
    const ac::AlbumFolders folders = ac::AlbumFolders::FromDataPath();
    CDownLoadDlg queue(m_pView, QString(), 1);
    for (const ST_XML_PAGEDATA& page : data->Pages)
      if (ac::SetPageDownLoadList(page, *ed.DefaultParam(), folders, true, queue, files) < 0) return false;
    if (queue.QueuedCount() > 0) queue.DoModal();
    return true;
  }

private:
  CKeepsakeEditView* m_pView;
};

class ViewBookHost : public ac::IReplaceBookHost {
public:
  explicit ViewBookHost(CKeepsakeView* outer) : m_pOuter(outer), m_pView(outer->EditView()) {}
  ac::BookSize SetBookSize(int bookType, QChar mainCode) override { return m_pOuter->BookSizeOf(bookType, mainCode); }
  void Download(const std::map<QString, QString>& list) override {
    CDownLoadDlg dlg(m_pView, QString(), 1);
    for (const auto& [url, path] : list) dlg.SetDownLoadList(url, path);
    if (dlg.QueuedCount() > 0) dlg.DoModal();
  }
  // The text measured again on the page it is on, inside that page's safe area.
  void FitText(CCartItem& page, CTextObj& text, int width, int height, const BookSettings& book) override {
    m_pView->Session().Texts().FitTextObject(&text, &page, width, height, &book);
  }

private:
  CKeepsakeView* m_pOuter;
  CKeepsakeEditView* m_pView;
};

}  // namespace

ac::ThemeEnd LoadThemeIntoEditor(CKeepsakeEditView* view, const QString& url) {
  ViewThemeHost host(view);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ac::ThemeEnd end = view->Session().LoadTheme(url, host);
  QApplication::restoreOverrideCursor();
  view->update();
  return end;
}

int ReplaceBookOfEditor(CKeepsakeView* outer, const ac::BookProduct& product) {
  CKeepsakeEditView* view = outer ? outer->EditView() : nullptr;
  if (!view) return 0;
  ViewBookHost host(outer);
  // The editor's road converts the book beside the open one, or tells what
  // failed and leaves it as it was. The view keeps drawing throughout: until
  // the swap it draws the open book whole, and the notice of the change comes
  // over the new book drawn.
  const int result = view->Session().ChangeBook(host, product);
  view->update();
  return result;
}
