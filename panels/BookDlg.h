#pragma once
// CBookDlg: the book-size chooser shown in the overlay. The service's chooser
// page shows in the web view; a choice the page makes (its address after
// '#': kind, letter, size, colour) is taken into the two lists under it,
// which also let the user choose without the page. OK ends the dialog only
// for a choice that differs from the open book's.
#include "panels/MainControlCore.h"

#include <QDialog>

class CWebView;
class QComboBox;
class QPushButton;

class CBookDlg : public QDialog {
  Q_OBJECT
public:
  CBookDlg(QWidget* parent, const ac::BookChoice& current);

  // The exchange fields after OK.
  ac::BookChoice m_Choice;

  CWebView* Browser() const { return m_pBrowser; }
  QComboBox* TypeList() const { return m_cmbType; }
  QComboBox* KindList() const { return m_cmbKind; }
  void OnOK();
  // Takes a choice into the lists (from the page).
  void TakeChoice(const ac::BookChoice& choice);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  ac::BookChoice m_Current;
  CWebView* m_pBrowser = nullptr;
  QComboBox* m_cmbType = nullptr;
  QComboBox* m_cmbKind = nullptr;
  QPushButton* m_btnOK = nullptr;
  QPushButton* m_btnCancel = nullptr;
};
