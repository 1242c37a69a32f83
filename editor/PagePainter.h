#pragma once
// The editor's page painter: it draws what the editor window shows of the
// session -- the work area, the current page unit at the zoom with its fold
// lines and bleed bands (or the leather cover's material), the snapped place
// of a dragged object, the selection and hover outlines, the grid dots, the
// guide lines, the zoom marquee, the page labels beside the page buttons,
// the tip under the page and the in-place text editor's frame. What the
// window around the page contributes (its size, the buttons' places, the
// editor control's window) comes in as a CanvasDecor, so the painter needs
// no widget: the view hands it a QPainter or takes the picture it renders.
// During a move of a picture it keeps the view without the dragged object
// in a buffer and draws only the object over it at each step.
#include "editor/EditSession.h"
#include "model/render/HatchMargin.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <optional>

class QPainter;

namespace ac {

// What the window around the page adds to a painting.
struct CanvasDecor {
  QSize size;
  QBrush workArea;
  // The zoom navigator is up: the page labels are tabs around the buttons at the bottom centre.
  bool navigator = false;
  QRect prevButton;
  QRect nextButton;
  // The tip under the page (its close box ends it for the session).
  bool showPageGuide = false;
  RECT pageGuide{};
  // The in-place text editor's window while it shows, and whether its input is full.
  std::optional<QRect> textEditor;
  bool textEditorFull = false;
};

class PagePainter {
public:
  explicit PagePainter(EditSession& session);

  // The whole editor area as painted: background, page, lines, bleed bands, overlays, labels.
  QImage Render(const CanvasDecor& decor);
  // A frame of a move: the view without the dragged object comes from a
  // buffer kept for the drag, the object is drawn over it. false when no
  // move of a picture object runs (the buffer is dropped then).
  bool PaintDragFrame(QPainter& p, const CanvasDecor& decor);
  // What a move step repaints: the dragged object's old and new places and
  // the guide lines that appear or go; nothing when the whole view repaints.
  std::optional<QRegion> DragRepaintRegion();

  // The page's labels left and right of it: cover sides, end papers, page numbers.
  static std::pair<QString, QString> PageLabels(const EditorState& editor, const CCartItem* page);
  // The labels' font: 12 pixels, bold.
  static QFont PageLabelFont();
  // While the zoom navigator is up the labels stand in tabs around the page
  // buttons: a left tab holding the previous-page button and the left label,
  // a right tab holding the right label and the next-page button. Each tab is
  // kNavigatorTab wide, or wider where its label needs the room to show whole.
  static constexpr int kNavigatorTab = 86;
  static int NavigatorTabWidth(const EditorState& editor, const CCartItem* page);
  struct NavigatorTabs {
    QRect leftBox, leftText, rightBox, rightText;
  };
  static NavigatorTabs PlaceNavigatorTabs(int tabWidth, const QRect& prev, const QRect& next);

private:
  void DrawPage(QPainter& p, CCartItem* page);
  void DrawFoldLines(QPainter& p, CCartItem* page);
  void DrawLabels(QPainter& p, CCartItem* page, const CanvasDecor& decor);
  // Draws the page with the dragged object at its snapped place, then puts it back.
  void PaintSnapped(CCartItem* page, const std::function<void()>& draw);
  // Grid dots, guide lines and the zoom marquee over the page.
  void DrawEditOverlay(QPainter& p, CCartItem* page);
  void DrawSelectionOverlay(QPainter& p, CCartItem* page, bool textEditorShown);
  void DrawTextEditorFrame(QPainter& p, const CanvasDecor& decor);

  EditSession& m_session;
  EditorState& m_editor;
  int m_nDrawSelectMode = 0;  // 4 while the view is drawn without the dragged object
  QRegion m_DragRegion;       // the dragged object's last place on screen
  QRegion m_DragLines;        // the guide lines last shown
  QImage m_DragBuffer;
  HatchBandsPicture m_Hatch;  // the bleed band of the page shown, hatched once
  struct DragKey {
    const void* page = nullptr;
    const void* obj = nullptr;
    RECT frame{};
    float zoom = 0;
    QSize size;
    bool operator==(const DragKey&) const = default;
  } m_DragKey;
};

}  // namespace ac
