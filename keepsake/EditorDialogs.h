#pragma once
// The modal windows the editor opens over the editor window: the photo
// picker (CAddImageDlg with the editor's limits, its downloader window and
// the shared albums' login, silent when the member is logged in already),
// the crop dialog over the dimmed main window, the clip-art picker with the
// outer view's clip-art folders, and the page preview. What each chose goes
// back to the session as the canvas's answer.
#include "editor/EditorCanvas.h"

#include <functional>
#include <optional>

class CAddImageDlg;
class CLoginDlg;
class QWidget;

namespace ac {
class EditSession;
class IEditViewOwner;
}

class CEditorDialogs {
public:
  // view: the editor window (the dialogs' parent); outer: the outer view (null: no clip-art folders).
  CEditorDialogs(QWidget* view, ac::EditSession& session, ac::IEditViewOwner* outer);

  ac::PickerResult RunPhotoPicker(const ac::PickerRequest& request);
  // The crop dialog; dimStrip darkens (true) and restores (false) the page
  // thumbnail list around it, only while the dialog itself stands.
  std::optional<RECT> RunCropDialog(const ac::CropRequest& request, const std::function<void(bool)>& dimStrip);
  ac::ClipArtPick RunClipArtPicker(int qrMode, int category);
  // The page preview of the current page; refused on the cover of a leather book.
  void Preview();

  // Tests: the picker once it is set up, before it runs; the shared albums' login (null: the dialog, modally).
  std::function<void(CAddImageDlg&)> m_onPickerShown;
  std::function<int(CLoginDlg&)> m_runLogin;

private:
  QWidget* m_view;
  ac::EditSession& m_session;
  ac::IEditViewOwner* m_outer;
};
