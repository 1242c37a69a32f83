#pragma once
// The main window's keyboard accelerators: a key with its modifiers mapped
// to a command number. The editor's commands are added by the editor; the
// frame looks each key press up before the focused window sees it.
#include "editor/EditCommandIds.h"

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

  // The program's table: the standard edit commands (undo, redo, cut, copy,
  // paste, delete, select all), open and save.
  static CAcceleratorTable ProgramTable();

private:
  std::map<int, int> m_map;
};

inline CAcceleratorTable CAcceleratorTable::ProgramTable() {
  CAcceleratorTable t;
  t.Add(Qt::CTRL | Qt::Key_Z, kCmdUndo);
  t.Add(Qt::CTRL | Qt::Key_Y, kCmdRedo);
  t.Add(Qt::CTRL | Qt::Key_X, kCmdCut);
  t.Add(Qt::CTRL | Qt::Key_C, kCmdCopy);
  t.Add(Qt::CTRL | Qt::Key_V, kCmdPaste);
  t.Add(QKeyCombination(Qt::Key_Delete), kCmdClear);
  t.Add(Qt::CTRL | Qt::Key_A, kCmdSelectAll);
  t.Add(Qt::CTRL | Qt::Key_O, kCmdOpen);
  t.Add(Qt::CTRL | Qt::Key_S, kCmdSave);
  return t;
}

}  // namespace ac
