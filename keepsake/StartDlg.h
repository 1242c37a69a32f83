#pragma once
// The choice a stand-alone start without an album file shows first: open
// saved work ("開く", m_nSelect 2) or make a new book ("新規作成", 1).
// Closing it otherwise leaves m_nSelect 0 (rejected).
#include <QDialog>

class QLabel;
class QPushButton;

class CStartDlg : public QDialog {
public:
  explicit CStartDlg(QWidget* parent = nullptr);
  int m_nSelect = 0;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QPushButton* m_btnOpen = nullptr;  // 1200, the default button
  QPushButton* m_btnNew = nullptr;   // 1199
  QLabel* m_picture = nullptr;       // 1025
  QLabel* m_text = nullptr;          // 1024
};
