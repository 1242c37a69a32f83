#pragma once
// The category list at the left of the clip-art picker: one row per
// catalogue category with its icon, and last the QR-code row. Hovering a row
// while none is selected shows that category in the catalogue list; a click
// selects it (the list is kept inside it), a second click releases it; the
// QR row switches the picker to its QR-code page.
#include <QStringList>
#include <QWidget>

class CListCtrlClipArt;

class CListBoxEx : public QWidget {
  Q_OBJECT
public:
  explicit CListBoxEx(QWidget* parent = nullptr);

  void SetCatalogueList(CListCtrlClipArt* list) { m_pList = list; }
  void SetRows(const QStringList& categories);  // the QR row is added last
  const QStringList& Rows() const { return m_rows; }
  int RowHeight() const;
  int HitTestItem(const QPoint& p) const;
  int SelectedRow() const { return m_nSelected; }
  QString CurrentCategory() const { return m_strCategory; }

  // The selection step of clicks and the picker's tabs.
  void SelectCategory(bool qr, const QString& text);
  void ResetCategory();
  void ShowTextsCategory();
  // Follows the catalogue list while no category is selected.
  void FollowCategory(const QString& name);

signals:
  void pageRequested(bool qrPage);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void Release();
  QString QrRow() const;

  CListCtrlClipArt* m_pList = nullptr;
  QStringList m_rows;
  QString m_strCategory;
  int m_nSelected = -1;
  int m_nHover = -1;
  int m_nTop = 0;  // first row shown
};
