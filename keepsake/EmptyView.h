#pragma once
// The placeholder in the panel slot that is not in use (the program's
// pattern), and, named, in place of a panel index without a window (none
// now: ac::CreatePanel builds every panel), its name in the middle.
#include <QWidget>

class CEmptyView : public QWidget {
public:
  explicit CEmptyView(QWidget* parent = nullptr, QString caption = QString());
  const QString& Caption() const { return m_strCaption; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QBrush m_brush;
  QString m_strCaption;
};
