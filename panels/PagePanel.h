#pragma once
// CSubViewPage: the page column at the right of the work area: the pin that
// widens or collapses the column, the add and delete buttons of spreads,
// the page thumbnails and the order summary (book size, cover, colour,
// page count, price). Its bottom-right corner is the main window's size grip.
#include "editor/PagePanelCommands.h"
#include "panels/PagePanelCore.h"
#include "panels/PageThumbList.h"
#include "ui/skin/SkinView.h"

#include <QFont>
#include <QRect>
#include <QStringList>

#include <vector>

class CxSkinButton;
class CxSkinListCtrl;

class CSubViewPage : public CxSkinView {
  Q_OBJECT
public:
  // makeList, when given, makes the thumbnail list (the editor's list, which
  // keeps itself in step with the pages); else the panel shows its own
  // list of the thumbnails it is given.
  explicit CSubViewPage(QWidget* parent = nullptr, const ac::PageThumbListMaker& makeList = {});
  ~CSubViewPage() override;

  void SetEditCommands(ac::IPagePanelCommands* editor) { m_pEditor = editor; }

  void SetBookType(int bookType);
  void SetCoverType(QChar coverCode, const QString& coverName, int bookType, int colorId,
                    const PriceKindList& kinds);
  void SetPrice(const QString& coverName, int pageCount, const PriceKindList& kinds, int bookType);
  void SetPageCount(int pages);
  void InvalidateInfo();
  // 1 when the thumbnail size was set, 0 when it is set already (RemoveAllThumb first).
  int SetThumbSize(int pageWidth, int bookType, int pageHeight);
  void RemoveAllThumb();
  // The editor's thumbnails (nothing to do for the editor's own list).
  void SetThumb(int index, const QImage& image, bool insert);
  void RemoveThumb(int index);
  void SelectThumb(int index);

  // What the summary shows.
  const QString& BookSizeText() const { return m_strBookSize; }
  const QString& CoverText() const { return m_strCover; }
  const QString& ColourText() const { return m_strColour; }
  const QString& PriceText() const { return m_strPrice; }
  // The summary's lines under the list (size, cover, colour, page count,
  // price), each of them whole, and where each one is drawn: the list
  // leaves the room they need.
  QStringList SummaryLines() const;
  std::vector<QRect> SummaryRects() const;
  QSize ThumbSize() const { return m_thumbSize; }
  CxSkinButton* PinButton() const { return m_btnPin; }
  CxSkinButton* AddButton() const { return m_btnAdd; }
  CxSkinButton* DeleteButton() const { return m_btnDelete; }
  CxSkinListCtrl* ThumbList() const { return m_lstThumb; }
  // The grip square in client coordinates.
  QRect GripRect() const { return QRect(width() - 10, height() - 10, 10, 10); }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void OnAdd();
  void OnDelete();
  void OnPin();

  ac::IPagePanelCommands* m_pEditor = nullptr;
  QFont m_fntInfo;
  QString m_strBookSize;
  QString m_strCover;
  QString m_strColour;
  int m_dwPageCount = 0;
  QString m_strPrice;
  std::uint32_t m_crPrice = 0;
  CxSkinButton* m_btnPin = nullptr;
  CxSkinButton* m_btnAdd = nullptr;
  CxSkinButton* m_btnDelete = nullptr;
  CxSkinListCtrl* m_lstThumb = nullptr;
  ac::IPageThumbList* m_pPageList = nullptr;  // m_lstThumb when it is the editor's list
  QSize m_thumbSize;
};
