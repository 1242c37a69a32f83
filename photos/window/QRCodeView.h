#pragma once
// The QR-code page of the clip-art picker: the web address a new QR-code
// object is to encode, typed over the page's picture, with a button that
// opens it in the browser. The owner's "put into the book" button follows
// the edit: enabled only while an address is typed.
#include <QString>
#include <QWidget>
#include <functional>

class CxSkinButton;
class QAbstractButton;
class QLineEdit;

class CQRCodeView : public QWidget {
  Q_OBJECT
public:
  explicit CQRCodeView(QWidget* parent = nullptr);

  // The owner dialog's button that takes the address (may be null).
  void SetOwnerButton(QAbstractButton* button);
  // The address as typed.
  QString Address() const;
  // The address for the frame: empty after the "enter an address" message
  // (the edit then has the focus) when nothing is typed.
  QString GetQRCodeURL();
  QLineEdit* Edit() const { return m_edit; }
  CxSkinButton* CheckButton() const { return m_btnCheckURL; }
  // Replaces the browser (tests).
  void SetOpener(std::function<int(const QString&)> opener) { m_opener = std::move(opener); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void onEditUpdate();
  void layoutControls();

  QAbstractButton* m_pOwnerButton = nullptr;
  QLineEdit* m_edit;
  CxSkinButton* m_btnCheckURL;
  std::function<int(const QString&)> m_opener;
};
