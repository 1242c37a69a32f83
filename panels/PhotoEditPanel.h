#pragma once
// CSubViewPhotoEdit: the photo editing panel. It shows the selected photo's
// size, effect and six corrections, and passes the user's changes to the
// editor, which records undo: a slider drag changes the picture as it moves
// and becomes one undo step when the thumb is released.
#include "editor/PhotoEditCommands.h"
#include "panels/PhotoEditCore.h"
#include "ui/skin/SkinView.h"

#include <QTimer>

#include <array>
#include <memory>

class CxSkinButton;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

class CSubViewPhotoEdit : public CxSkinView {
  Q_OBJECT
public:
  explicit CSubViewPhotoEdit(QWidget* parent = nullptr);
  ~CSubViewPhotoEdit() override;

  void SetEditCommands(ac::IPhotoEditCommands* editor) { m_pEditor = editor; m_drag = ac::SliderDrag(editor); }
  // Loads the object's values (null: the editor's selected photo).
  void SetAdjust(CImageObj* obj);
  // Timer 1 of the panel switch: SetAdjust once the panel is visible.
  void ArmShowTimer() { m_showTimer.start(100); }

  QSlider* Slider(int id) const;
  QLineEdit* ValueEdit(int id) const;
  CxSkinButton* ResetButton(int id) const;
  QLineEdit* WidthEdit() const { return m_edWidth; }
  QLineEdit* HeightEdit() const { return m_edHeight; }
  CxSkinButton* ResizeButton() const { return m_btnResize; }
  QRadioButton* EffectRadio(int effect) const { return m_radEffect[size_t(effect)]; }
  CxSkinButton* RotateButton() const { return m_btnRotate; }
  CxSkinButton* CropButton() const { return m_btnCrop; }
  // A slider's title (0 brightness, 1 contrast, 2 colour temperature, 3 saturation, 4 transparency, 5 level).
  QLabel* SliderTitle(int i) const { return i >= 0 && i < 6 ? m_titles[size_t(i)] : nullptr; }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ApplySlider(const ac::Adjustment& a, bool final);
  void UpdateResetButtons();
  void OnResize();
  void OnEffect(int effect);
  void OnReset(const ac::Adjustment& a);
  void OnPhotoCommand(void (ac::IPhotoEditCommands::*command)());
  void OnEnterInValueEdit(const ac::Adjustment& a);
  bool NoSelection();

  ac::IPhotoEditCommands* m_pEditor = nullptr;
  ac::SliderDrag m_drag{nullptr};
  QTimer m_showTimer;
  QLineEdit* m_edWidth = nullptr;
  QLineEdit* m_edHeight = nullptr;
  std::array<QLabel*, 4> m_lblSize{};
  CxSkinButton* m_btnResize = nullptr;
  CxSkinButton* m_btnRotate = nullptr;
  CxSkinButton* m_btnFlipH = nullptr;
  CxSkinButton* m_btnFlipV = nullptr;
  CxSkinButton* m_btnCrop = nullptr;
  std::array<QRadioButton*, 3> m_radEffect{};
  std::array<QSlider*, 6> m_sliders{};
  std::array<QLineEdit*, 6> m_edits{};
  std::array<CxSkinButton*, 6> m_resets{};
  std::array<QLabel*, 6> m_titles{};
  int m_nWidth = 100;
  int m_nHeight = 100;
  int m_nEffect = 0;
};
