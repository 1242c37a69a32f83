#pragma once
// The main window's keyboard accelerators: a key with its modifiers mapped
// to a command number. The editor's commands are added by the editor; the
// frame looks each key press up before the focused window sees it.
#include <QKeyCombination>
#include <map>
#include <optional>

namespace ac {

class CAcceleratorTable {
public:
  void Add(QKeyCombination key, int command) { m_map[key.toCombined()] = command; }
  void Remove(QKeyCombination key) { m_map.erase(key.toCombined()); }
  std::optional<int> Find(QKeyCombination key) const {
    const auto it = m_map.find(key.toCombined());
    if (it == m_map.end()) return std::nullopt;
    return it->second;
  }
  bool empty() const { return m_map.empty(); }

  // The program's table: the standard edit commands (undo 57643, redo 57644,
  // cut 57635, copy 57634, paste 57637, delete 57632, select all 57642).
  static CAcceleratorTable ProgramTable();

private:
  std::map<int, int> m_map;
};

inline CAcceleratorTable CAcceleratorTable::ProgramTable() {
  CAcceleratorTable t;
  t.Add(Qt::CTRL | Qt::Key_Z, 57643);
  t.Add(Qt::CTRL | Qt::Key_Y, 57644);
  t.Add(Qt::CTRL | Qt::Key_X, 57635);
  t.Add(Qt::CTRL | Qt::Key_C, 57634);
  t.Add(Qt::CTRL | Qt::Key_V, 57637);
  t.Add(QKeyCombination(Qt::Key_Delete), 57632);
  t.Add(Qt::CTRL | Qt::Key_A, 57642);
  // open 32789 and save 32791
  t.Add(Qt::CTRL | Qt::Key_O, 32789);
  t.Add(Qt::CTRL | Qt::Key_S, 32791);
  return t;
}

}  // namespace ac
