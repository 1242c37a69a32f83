#pragma once
// The clip-art picker "スタンプを追加します": the category list at the left,
// the catalogue list above the list of stamps used in this book, the tick
// counter and the buttons; or, on its QR-code page, an address field and the
// button that puts a QR code into the book. Modal; the caller reads the
// chosen items (catalogue list first, then the lower list) or the address.
#include "services/catalog/Catalog.h"

#include <QDialog>
#include <QString>
#include <functional>

class CListBoxEx;
class CListCtrlClipArt;
class CQRCodeView;
class CxSkinButton;
class QSplitter;

class CClipArtDlg : public QDialog {
  Q_OBJECT
public:
  // catalogue: the outer view's clip-art catalogue and its address; item: the
  // remembered catalogue item of the last picker.
  CClipArtDlg(QWidget* parent, const ClipArtFolderList* catalogue, const QString& catalogueUrl, int item);
  ~CClipArtDlg() override;

  int m_nQRPage = 0;       // 1 while the QR-code page is shown; set before and read after
  int m_nItem = -1;        // the remembered item: on OK the catalogue list's shift anchor
  QString m_strQRCodeURL;  // the address taken on the QR button
  ClipDataList m_lstResult;
  // The address check of the QR button; the default asks the address itself.
  std::function<bool(const QString& url, QString* error)> m_checkUrl;

  // Fills the lists and starts their thumbnail workers (done when shown).
  void InitClipArtView();
  void RecalcLayout();
  int TickCount() const;
  CListCtrlClipArt* CatalogueList() const { return m_pList; }
  CListCtrlClipArt* RecentList() const { return m_pRecent; }
  CListBoxEx* CategoryList() const { return m_pCategory; }
  CQRCodeView* QRCodeView() const { return m_pQRView; }

  void OnBnClickedInsertStamp();
  void OnBnClickedClearSelection();
  void OnBnClickedInsertQRCode();
  void SwitchView(bool qrPage);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void OnUserUpdateSelectCount();
  QRect CounterRect() const;

  const ClipArtFolderList* m_pCatalogue;
  QString m_strCatalogueUrl;
  CListBoxEx* m_pCategory = nullptr;
  QSplitter* m_pSplitter = nullptr;
  CListCtrlClipArt* m_pList = nullptr;
  CListCtrlClipArt* m_pRecent = nullptr;
  CQRCodeView* m_pQRView = nullptr;  // the QR-code page
  CxSkinButton* m_btnInsert = nullptr;   // 1092
  CxSkinButton* m_btnClear = nullptr;    // 1039
  CxSkinButton* m_btnQRCode = nullptr;   // 1093
  int m_nTab = 0;
  bool m_bFilled = false;
};
