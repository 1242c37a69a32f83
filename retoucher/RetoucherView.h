#pragma once
// CRetoucherView: the canvas of the retouching dialog. It shows the photo
// fitted to its square window or magnified, runs one tool mode at a time,
// previews a tool's effect on the fitted display picture and folds it into
// the full-resolution photo on Apply. The fitted picture is always made from
// the working picture, the one a save writes (a rotation still waiting to be
// applied included), and fitted to the whole window as it is without scroll
// bars, so that it never depends on whether a zoom mode's bars have gone
// yet: it shows what will be saved after any order of the tools. The pixel
// rules live in RetouchRules.h and the pictures in CRetouchPhoto; this class
// is their window.
#include "retoucher/RetouchPhoto.h"
#include "retoucher/RetouchRules.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTransform>

#include <memory>
#include <vector>

class QLineEdit;

namespace ac::retouch {

// What the canvas tells and asks the dialog around it: a tool step waits to
// be applied (pending), and the photo no longer matches its file (modified).
class IRetouchDialog {
public:
  virtual ~IRetouchDialog() = default;
  virtual void SetPending(bool pending) = 0;
  virtual bool IsPending() const = 0;
  virtual void SetModified(bool modified) = 0;
};

// One caption or date stamp on the fitted picture (view pixels).
struct CImageTextObj {
  RECT rect;
  QString text;
  QString face;
  int size = 12;  // points
  bool bold = false, italic = false, underline = false;
  QColor colour = Qt::black;
  int align = 0;  // DT_ flags: 1 centre, 2 right, 4 vertical centre, 8 bottom
  bool visible = false;
};

// Canvas modes.
enum Mode { kNone = 0, kZoomIn = 1, kZoomOut = 2, kDrag = 3, kTrim = 4, kText = 5, kDate = 6, kRedEye = 7,
            kColour = 8, kStraighten = 9 };

}  // namespace ac::retouch

class CRetoucherView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit CRetoucherView(QWidget* parent = nullptr);
  ~CRetoucherView() override;

  void SetDialog(ac::retouch::IRetouchDialog* dlg) { m_pDlg = dlg; }
  // Loads the photo and fits it to the view; false when it cannot be read,
  // told with the reader's status unless error is given (it then receives
  // the reader's words and nothing is shown).
  bool LoadPicture(const QString& path, QString* failure = nullptr);
  bool HasPhoto() const { return m_photo.IsLoaded(); }

  int SetToolMode(int mode);
  int Mode() const { return m_nMode; }
  bool ApplyTool();
  void CancelTool();
  void RotateFlip(int type);
  void OnAdjust(int value);

  // Trim frame.
  void SetPrintSize(int printSize, bool byUser);
  int PrintSize() const { return m_nPrintSize; }
  void PlaceTrimFrame();
  void SetTrimRect(const RECT& r);
  RECT TrimRect() const { return m_rcTrim; }

  // Zoom (mode 1 and 2 clicks at an image point).
  void ZoomInAt(QPoint imagePoint);
  void ZoomOutAt(QPoint imagePoint);
  float Zoom() const { return m_fZoom; }

  // Text and stamp settings.
  void SetTextFace(const QString& face);
  void SetTextSize(int step);
  void SetTextBold(bool on);
  void SetTextItalic(bool on);
  void SetTextUnderline(bool on);
  void SetTextColor(const QColor& colour);
  void SetTextAlign(int button);  // 0 left, 1 centre, 2 right, 3 top, 4 vcentre, 5 bottom
  void SetDateText(const QString& text);
  void SetDateColor(const QColor& colour);
  QString TextFace() const { return m_nMode == ac::retouch::kDate ? m_strDateFace : m_strTextFace; }
  int TextSizeStep() const { return m_nMode == ac::retouch::kDate ? m_nDateSize : m_nTextSize; }
  QColor TextColour() const { return m_crText; }
  // Starts a caption at a view point (what a click in the text mode does).
  bool StartCaptionAt(POINT p);
  void EndTextEdit();
  QLineEdit* TextEditor() const { return m_pEditor; }
  const std::vector<std::unique_ptr<ac::retouch::CImageTextObj>>& TextObjects() const { return m_texts; }

  // State for the dialog and the tests.
  const ac::retouch::CRetouchPhoto& Photo() const { return m_photo; }
  const ac::retouch::Fit& FitInfo() const { return m_fit; }
  const QImage& Display() const { return m_display; }
  float StraightenScale() const { return m_fStraightenScale; }
  int ColourAmount() const { return m_nColourAmount; }
  // The photo encoded as it would be saved.
  QByteArray EncodePhoto(QString* error) const { return m_photo.Encode(99, error); }
  void ReleasePhoto() { m_photo.Clear(); m_display = QImage(); viewport()->update(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void ComputeFit();
  void RebuildDisplay();
  void SetPending(bool on);
  void SetModified(bool on);
  void ResetScroll();
  void UpdateScrollExtents();
  void ZoomTo(int index, QPoint imagePoint);
  bool IsZoomMode() const;
  QPoint Origin() const;
  QPoint ToLogical(QPoint client) const;
  QPoint ToClient(QPoint logical) const;
  void EnterTrim();
  void EnterRedEye();
  void AddDateStamp();
  void RenderStamps();
  void RemoveAllTextObjects();
  void SelectTextObject(ac::retouch::CImageTextObj* obj);
  ac::retouch::CImageTextObj* FindTextObjectAt(QPoint p) const;
  void OpenTextEditor(ac::retouch::CImageTextObj* obj);
  void DrawTextObject(QPainter& p, const ac::retouch::CImageTextObj& obj, double scale, int margin) const;
  void DrawTrimFrame(QPainter& p) const;
  void DrawStraightenGrid(QPainter& p) const;

  ac::retouch::IRetouchDialog* m_pDlg = nullptr;
  ac::retouch::CRetouchPhoto m_photo;
  QImage m_display, m_colourSource, m_dimmed;
  ac::retouch::Fit m_fit;
  float m_fZoom = 1.0f;
  int m_nZoomIndex = ac::retouch::kZoomOneIndex;
  QPoint m_ptZoomCentre;
  int m_nMode = ac::retouch::kNone;
  QColor m_crBackground{0xE8, 0xE8, 0xE8};

  RECT m_rcTrim{};
  int m_nPrintSize = 0;
  bool m_bTrimVisible = false;

  int m_nColourAmount = 0;
  float m_fAngle = 0.0f;
  float m_fStraightenScale = 1.0f;
  QTransform m_matrix;

  // Mouse drag: 0 none, 1 move, 2 handle.
  int m_nDragKind = 0;
  int m_nHandle = 0;
  QPoint m_ptLast, m_ptDown;
  bool m_bCapture = false;
  bool m_bSpace = false;
  QPoint m_ptBandStart, m_ptBandEnd;  // client pixels
  bool m_bBand = false;

  std::vector<std::unique_ptr<ac::retouch::CImageTextObj>> m_texts;
  ac::retouch::CImageTextObj* m_pSelected = nullptr;
  ac::retouch::CImageTextObj* m_pEdited = nullptr;
  QLineEdit* m_pEditor = nullptr;
  QString m_strTextFace, m_strDateFace, m_strDateText;
  int m_nTextSize = 1, m_nDateSize = 1;
  bool m_bBold = false, m_bItalic = false, m_bUnderline = false;
  QColor m_crText{0xFF, 0x00, 0x00}, m_crDate{0xFF, 0x00, 0x00};
  int m_nAlign = 4;
};
