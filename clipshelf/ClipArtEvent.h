#pragma once
// The event the clip-art picker sends its host when the user clicks an item
// (part of the library's interface, clipshelf/Clipshelf.h; the picker's
// window sends it without knowing the export).
#include <QEvent>
#include <QString>

// WM_USER_SELECT_CLIPART: sent (synchronously) to the host widget when an
// item is clicked.
inline constexpr QEvent::Type WM_USER_SELECT_CLIPART = QEvent::Type(QEvent::User + 100);

class CSelectClipArtEvent : public QEvent {
public:
  CSelectClipArtEvent(int typeId, const QString& path) : QEvent(WM_USER_SELECT_CLIPART), m_nTypeID(typeId), m_strPath(path) {}
  // The catalogue's "TypeID" of the item.
  int TypeId() const { return m_nTypeID; }
  // The item's local file. The event belongs to the picker: valid only
  // during the call, so a host copies what it keeps.
  const QString& Path() const { return m_strPath; }

private:
  int m_nTypeID;
  QString m_strPath;
};
