#pragma once
// A splitter whose panes have sizes the program chooses: no bars, no
// dragging. A pane takes a fixed size, or -1 to share what the fixed panes
// leave, or 0 to be hidden (without being destroyed).
#include <QWidget>
#include <vector>

class CFixSplitterWnd : public QWidget {
public:
  // rows > 1: a column of rows; else a row of columns. A single pane is refused (Create gives false).
  CFixSplitterWnd(QWidget* parent = nullptr);
  bool CreateStatic(int rows, int cols);

  int Count() const { return int(m_panes.size()); }
  bool Vertical() const { return m_bVertical; }
  // Puts a widget into a pane (made a child of this splitter); the old one is returned, not deleted.
  QWidget* SetPane(int index, QWidget* pane);
  QWidget* Pane(int index) const;
  int IndexOf(const QWidget* pane) const;
  void SetColumnInfo(int col, int width);
  void SetRowInfo(int row, int height);
  void RecalcLayout();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  bool m_bVertical = true;
  std::vector<QWidget*> m_panes;
  std::vector<int> m_sizes;
};
