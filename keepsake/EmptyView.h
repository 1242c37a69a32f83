#pragma once
// The placeholder in the panel slot that is not in use, and in place of
// panels whose windows are not built yet: the program's pattern, and for a
// named placeholder its name in the middle.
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
