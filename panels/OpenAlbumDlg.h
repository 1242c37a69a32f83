#pragma once
// COpenAlbumDlg: the model-album gallery shown in the overlay. The user
// searches the service's model albums (field, word, category, sort), pages
// through them in the thumbnail column, previews one in the web view,
// bookmarks favourites (kept in a local file) and chooses one as the layout
// of the open book. Requests are multipart POSTs through the HTTP client.
#include "panels/OpenAlbumCore.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

class COpenAlbumListCtrl;
class CWebView;
class CxSkinButton;
class QComboBox;
class QLineEdit;

class COpenAlbumDlg : public QDialog {
  Q_OBJECT
public:
  // bookType and mainCode come from the default parameters; the page size
  // gives the thumbnails' proportions.
  COpenAlbumDlg(QWidget* parent, int bookType, QChar mainCode, QSize pageSize);
  ~COpenAlbumDlg() override;

  static constexpr QSize kSize{970, 527};

  // The chosen album's reference (set by OK).
  QString m_strAlbumReference;

  // The dialog's refresh: the first fill (with the bookmarks) or a new search.
  void RefreshAlbumList(bool withBookmarks);
  // The next result page, when there is one.
  void OnUserNextPage();
  // Search button.
  void OnSearch();

  COpenAlbumListCtrl* List() const { return m_pList; }
  CWebView* Preview() const { return m_pPreview; }
  QComboBox* FieldList() const { return m_cmbField; }
  QComboBox* CategoryList() const { return m_cmbCategory; }
  QComboBox* SortList() const { return m_cmbSort; }
  QLineEdit* WordEdit() const { return m_edtWord; }
  CxSkinButton* SearchButton() const { return m_btnSearch; }
  CxSkinButton* OkButton() const { return m_btnOK; }
  CxSkinButton* CancelButton() const { return m_btnCancel; }
  const ST_XML_OPENALBUM_LIST& Albums() const { return m_stAlbums; }
  // Folders (tests: temporary ones).
  QString m_strXmlFolder;
  QString m_strBookmarkFile;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void RecalcLayout();
  void ApplyWordRule(bool focus);
  bool RequestAlbumPage();
  void RequestBookmarkList();
  void OnUserSetOpenalbumData(ST_XML_OPENALBUM_DATA* entry);
  void OnUserSaveBookmark();
  void OnOK();
  void OnCancel();
  void FirstFill();

  int m_nBookType;
  QChar m_chMainCode;
  QSize m_szPage;
  ST_XML_OPENALBUM_LIST m_stAlbums;
  QImage m_bmpBack;
  COpenAlbumListCtrl* m_pList = nullptr;
  CWebView* m_pPreview = nullptr;
  QComboBox* m_cmbCategory = nullptr;  // 1172
  QComboBox* m_cmbSort = nullptr;      // 1037
  QComboBox* m_cmbField = nullptr;     // 1098
  QLineEdit* m_edtWord = nullptr;      // 1170
  CxSkinButton* m_btnSearch = nullptr; // 1169
  CxSkinButton* m_btnCancel = nullptr; // 2
  CxSkinButton* m_btnOK = nullptr;     // 1
  QTimer m_timerFill;
};
