#pragma once
// CSubViewTextEdit: the text panel. With no text selected the user types a
// new text into its field, picks face, size, colour, effects and alignment
// and adds it to the page; with a text selected (or the in-place editor
// open) the field shows that text and every formatting control applies at
// once through the editor. The panel observes the text the editor edits
// (ac::ITextObserver): the field and the font controls follow it; the panel
// keeps no copy of its own. The logic is ac::TextPanelCore (panels/TextPanelCore).
#include "editor/TextCommands.h"
#include "editor/FontCatalogue.h"
#include "editor/TextChange.h"
#include "editor/TextPanelState.h"
#include "panels/TextPanelCore.h"
#include "ui/skin/SkinView.h"

#include <QComboBox>

#include <array>
#include <functional>

class CGroupComboBox;
class CxSkinButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The size box: Enter applies a typed size of 1 to 999 (any other text is
// refused through m_onRefused) and is swallowed in every case; a disabled box
// shows no selection in its field.
class CxComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit CxComboBox(QWidget* parent = nullptr);
  std::function<void()> m_onEnter;
  std::function<void()> m_onRefused;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool OnEnter();
};

class CSubViewTextEdit : public CxSkinView, public ac::ITextObserver {
  Q_OBJECT
public:
  explicit CSubViewTextEdit(QWidget* parent = nullptr);
  ~CSubViewTextEdit() override;

  void SetEditCommands(ac::ITextCommands* editor);
  ac::TextPanelCore& Core() { return m_core; }

  // Fills the font box (from the catalogue's fonts, the installed faces and
  // the recent fonts) and the size box once, then resets the controls.
  void InitFontControls(const QString& catalogueUrl);
  // The same from given lists (tests).
  void InitFontControlsFrom(const FontInfoList& recent, const FontInfoList& table,
                            const std::vector<ac::InstalledFace>& installed);
  // The panel switch showed the panel: fills the font controls once (the
  // default parameters' font catalogue), then shows the selected text.
  void OnShown();
  // Resets effects and alignment and the text to the current attributes.
  void InitControl();
  // Shows a text: its plain text in the field, scrolled to the caret's line.
  void SetRichText(const QString& rtf, std::uint32_t caret);
  void ShowPlainText(const QString& plain, std::uint32_t caret);
  // The edited or selected text changed; the format at the in-place editor's caret.
  void OnTextChanged(const CTextObj& text, const QString& plain, std::uint32_t caret) override;
  void OnCaretFormat(const ac::TextPanelState& state) override;
  void OnTextEditorGone() override;
  // 1: entry state, 0: formatting state (see ac::EnableStates).
  void EnableControls(int on);
  // Empties the field.
  void ClearText();
  // The format at the in-place editor's caret, or of the selected text: the
  // controls show it and the current face, size, alignment and colour take
  // it (a text added next takes what the panel shows).
  void SetFontStyle(const ac::TextPanelState& state);
  // Delete, shadow and rotate by the selection (the main frame's text-panel show).
  void EnableObjectButtons(bool on);
  // The current attributes with the effect buttons' check states.
  ac::TextAttributes Attributes() const;

  // What the colour button asks (default: the colour dialog); nullopt on cancel.
  std::function<std::optional<COLORREF>(COLORREF initial)> m_chooseColour;

  // Controls by id (tests and the layout).
  QWidget* Control(int id) const;
  CxSkinButton* Button(int id) const;
  CGroupComboBox* FontCombo() const { return m_cbFont; }
  CxComboBox* SizeCombo() const { return m_cbSize; }
  QLineEdit* ColourEdit() const { return m_edColour; }
  QPlainTextEdit* TextField() const { return m_edText; }
  // The rows of the font box last accepted.
  int LastFontRow() const { return m_nLastFontRow; }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OnAdd();
  void OnColourButton();
  void OnColourEnter();
  void OnSizeChosen(bool fromList);
  void OnSizeTextChanged();
  void OnFontChosen(int row);
  void OnFaceTyped();
  void SelectSize(int points);
  bool MakeFontAvailable(int row);

  ac::TextPanelCore m_core;
  CxSkinButton* m_btnRotate = nullptr;
  CxSkinButton* m_btnDelete = nullptr;
  CxSkinButton* m_btnAdd = nullptr;
  CxSkinButton* m_btnColour = nullptr;
  CxSkinButton* m_btnBold = nullptr;
  CxSkinButton* m_btnItalic = nullptr;
  CxSkinButton* m_btnUnderline = nullptr;
  CxSkinButton* m_btnShadow = nullptr;
  std::array<CxSkinButton*, 3> m_btnAlign{};  // left, centre, right
  CGroupComboBox* m_cbFont = nullptr;
  CxComboBox* m_cbSize = nullptr;
  QLabel* m_lblSize = nullptr;
  QLabel* m_lblColour = nullptr;
  QLineEdit* m_edColour = nullptr;
  QPlainTextEdit* m_edText = nullptr;
  int m_nLastFontRow = -1;
  bool m_bFilling = false;
};
