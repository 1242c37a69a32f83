#pragma once
// Masks and outlines of photo objects: a mask from the mask pack on the
// selected photo, on one object, on every photo of the current spread or of
// the book (one undo group, only the pages that changed get new thumbnails);
// turning and mirroring the mask; the outline (style, inside or outside,
// colour, width, spacing) on one photo, a page or the book. A mask and a
// visible outline exclude each other. No widgets.
#include "editor/EditorState.h"
#include "editor/MaskCommands.h"

#include <map>
#include <memory>

namespace ac {

class MaskEditor {
public:
  explicit MaskEditor(EditorState& editor) : m_editor(editor) {}

  // The selected photo; always 1.
  int SetMask(int mask, const QString& type, const RECT& rc);
  // One object; 1 when it changed.
  int SetMask(int mask, CImageObj* obj, CCartItem* page, bool groupFirst, const QString& type, const RECT& rc);
  int SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc);
  void RotateMask() { TurnMask(1, CommandId::Rotate); }
  void FlipMaskH() { TurnMask(4, CommandId::Flip); }
  void FlipMaskV() { TurnMask(6, CommandId::Flip); }
  // One object; record false stores the values without undo (a slider drag).
  int SetOutline(CImageObj* obj, bool record, CCartItem* page, bool groupFirst, const OutlineValues& values);
  int SetOutline(CCartItem* page, bool groupFirst, bool record, const OutlineValues& values);
  int SetOutlineAll(bool record, bool allPages, const OutlineValues& values);

private:
  bool ApplyMask(CImageObj* obj, int mask, const QString& type, const RECT& rc);
  void TurnMask(int step, CommandId kind);
  int OutlineObject(CImageObj* obj, bool record, CCartItem* page, bool* first, const OutlineValues& values);
  int OutlinePage(CCartItem* page, bool* first, bool record, const OutlineValues& values);

  EditorState& m_editor;
  // Each object's record before its first unrecorded outline change (a slider drag).
  std::map<const CImageObj*, std::unique_ptr<CObjControl>> m_LiveOrigins;
};

// The frame panel's mask commands over the editor state and its mask editor.
class MaskPanelEditor : public IMaskPanelEditor {
public:
  MaskPanelEditor(const EditorState& editor, MaskEditor& masks) : m_editor(editor), m_masks(masks) {}
  bool HasSelectedPhoto() const override { return m_editor.EditLayout() != nullptr; }
  int SelectedMaskIndex() const override {
    return m_editor.EditLayout() ? int(m_editor.EditLayout()->m_dwMaskIndex) : 0;
  }
  void SetMask(int mask, const QString& type, const RECT& rc) override { m_masks.SetMask(mask, type, rc); }
  void SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) override {
    m_masks.SetMaskAll(allPages, mask, type, rc);
  }
  void RotateMask() override { m_masks.RotateMask(); }
  void FlipMaskH() override { m_masks.FlipMaskH(); }
  void FlipMaskV() override { m_masks.FlipMaskV(); }
  void SetOutline(bool record, const OutlineValues& values) override {
    m_masks.SetOutline(m_editor.EditLayout(), record, m_editor.EditCartItem(), true, values);
    m_editor.Host()->Invalidate();
  }
  void SetOutlineAll(bool record, bool allPages, const OutlineValues& values) override {
    m_masks.SetOutlineAll(record, allPages, values);
    m_editor.Host()->Invalidate();
  }

private:
  const EditorState& m_editor;
  MaskEditor& m_masks;
};

}  // namespace ac
