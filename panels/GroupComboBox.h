#pragma once
// The text panel's font box: every usable face in four titled groups
// (recently used, the service's fonts, installed horizontal and vertical
// faces) over ac::FontGroups. Title rows are pictures and never stay
// selected; each face is shown in its own face, TrueType faces with their
// mark. Picking a service font downloads and registers it first. A face
// set into the box (chosen from the list, shown for a selected text) is
// shown from its start, focused or not; a face being typed (from a key or a
// composition in the box until a face is chosen or the box is left) is not
// moved, so that inline completion and typing go on at the caret.
#include "editor/FontCatalogue.h"

#include <QComboBox>

class CGroupComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit CGroupComboBox(QWidget* parent = nullptr);

  // Fills the box from the recent fonts, the font table and the installed faces.
  void FillFontList(const QString& catalogueUrl);
  // The same from given lists (tests).
  void FillFrom(const FontInfoList& recent, const FontInfoList& table, const std::vector<ac::InstalledFace>& installed);
  ac::FontGroups& Groups() { return m_groups; }
  ac::FontResources& Resources() { return m_resources; }
  // Makes the face of a row usable and puts it first in the recent group
  // (saved); false when a service font could not be fetched or registered.
  bool PickRow(int row);
  ST_FONT_INFO* GetFontInfoAt(int row) const { return m_groups.GetFontInfoAt(row); }
  void hidePopup() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showPopup() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Rebuild();
  void OnSelChange(int row);
  // Puts the caret (and so the field's view) at the start of a name set into
  // the box, keeping a whole-name selection; a typed name is left alone.
  void ShowFaceFromStart();

  ac::FontGroups m_groups;
  ac::FontResources m_resources;
  int m_nDirection = 1;
  bool m_bRebuilding = false;
  bool m_bTyping = false;  // the customer is typing a face into the field
};
