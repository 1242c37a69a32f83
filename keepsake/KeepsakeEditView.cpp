// The album editor view's frame: the session made with this view as its
// canvas, the page drawn with its fold lines, labels and bleed bands, the
// page buttons, and the canvas calls that reach the outer view through its
// owner interface (progress, the work's folder and name, the open road, the
// order button, the plug-in's close event).
#include "keepsake/KeepsakeEditView.h"

#include "editor/PriceList.h"
#include "keepsake/DockDlg.h"
#include "keepsake/OrderRoadHost.h"
#include "keepsake/shell/PluginLink.h"
#include "keepsake/shell/StartupChain.h"
#include "model/graphics/Geometry.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "model/render/HatchMargin.h"
#include "model/render/PageDraw.h"
#include "panels/CropDlg.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "preview/window/PreviewDlg.h"
#include "services/core/StringTable.h"
#include "ui/dialogs/LoginDlg.h"
#include "ui/skin/GhostWindow.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/TransparentDlg.h"
#include "keepsake/ZoomInfoDlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

constexpr int kPrevPage = 1105;
constexpr int kNextPage = 1106;
constexpr double kHardCoverMargin = 82.67716535433071;  // 7 mm at 300 dpi
constexpr int kHingeOffset = 213;                        // about 18 mm

QColor Argb(unsigned argb) { return QColor::fromRgba(argb); }

}  // namespace

CKeepsakeEditView::CKeepsakeEditView(QWidget* parent, ac::IEditViewOwner* owner)
    : QWidget(parent),
      m_pParentView(owner),
      m_pOrderHost(std::make_unique<CKeepsakeOrderHost>(this, owner)),
      m_pMouseHost(NewMouseHost(this)),
      m_pSession(std::make_unique<ac::EditSession>(*this, MouseHostOf(m_pMouseHost), *m_pOrderHost)),
      m_Editor(m_pSession->Editor()),
      m_Texts(m_pSession->Texts()),
      m_pPanels(m_pSession->m_pPanels),
      m_pPhotoPort(std::make_unique<ac::EditorPhotoPort>(m_Editor, m_pSession->Placer())),
      m_pMaskPanel(std::make_unique<ac::MaskPanelEditor>(m_Editor, m_pSession->Masks())),
      m_pDragGhost(std::make_unique<ac::GhostWindow>()) {
  setObjectName(QStringLiteral("CKeepsakeEditView"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);  // the editor's keys
  const QImage pattern = ac::art::Bitmap(545);
  m_brWorkArea = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  m_pOrderHost->SetSession(*m_pSession);
  m_btnPrevPage = new CxSkinButton(this);
  m_btnNextPage = new CxSkinButton(this);
  m_btnPrevPage->setObjectName(QStringLiteral("PrevPage"));
  m_btnNextPage->setObjectName(QStringLiteral("NextPage"));
  m_btnPrevPage->SetSkin(972, 973, 973, 0, 0, 1, 4);
  m_btnNextPage->SetSkin(970, 971, 971, 0, 0, 1, 4);
  m_btnPrevPage->setToolTip(LoadFormatString(215));
  m_btnNextPage->setToolTip(LoadFormatString(216));
  m_btnPrevPage->hide();
  m_btnNextPage->hide();
  connect(m_btnPrevPage, &QAbstractButton::clicked, this, [this] { m_Editor.OnPageNavigate(kPrevPage); });
  connect(m_btnNextPage, &QAbstractButton::clicked, this, [this] { m_Editor.OnPageNavigate(kNextPage); });
  InitMouse();
  // Enter on a selected empty frame opens the picker for it.
  m_onOpenPhotoPicker = [this] {
    CImageObj* frame = m_pSession->SelectedPhoto();
    m_pSession->Placer().PhotoSelect(frame && frame->m_strPath.isEmpty() ? frame : nullptr, nullptr);
    update();
  };
  // Photos dropped from the desktop.
  setAcceptDrops(true);
}

std::optional<RECT> CKeepsakeEditView::RunCropDialog(const ac::CropRequest& request) {
  CCropDlg crop;
  crop.m_strPath = request.path;
  crop.m_rtCrop = request.crop;
  crop.m_nFrameWidth = request.frameWidth;
  crop.m_nFrameHeight = request.frameHeight;
  const QSize size = crop.InitCropImage();
  CTransparentDlg host(window());
  host.m_pChildDlg = &crop;
  host.m_nChildID = CCropDlg::IDD;
  host.m_nChildWidth = size.width();
  host.m_nChildHeight = size.height();
  if (host.exec() != QDialog::Accepted) return std::nullopt;
  return crop.m_rtCrop;
}

void CKeepsakeEditView::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptPhotoRows(event)) return;
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKeepsakeEditView::dropEvent(QDropEvent* event) {
  if (DropPhotoRows(event)) return;
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  const QPoint at = event->position().toPoint();
  m_pSession->Placer().DropFiles(files, POINT{at.x(), at.y()});
  update();
}

CKeepsakeEditView::~CKeepsakeEditView() {
  // The session goes before the windows its calls reach.
  m_pSession.reset();
}

void CKeepsakeEditView::OnInitialUpdate(ST_DEFAULT_PARAM* param, const CGuideTables* guide, const ac::BookSize& size,
                                        std::uint32_t runType) {
  m_pSession->OnInitialUpdate(param, guide, size, runType);
  // Working copies of photos are reduced for the screen the editor shows them on.
  if (QScreen* shown = screen()) SetEditScreenSize(shown->size());
  PlaceControls();
}

void CKeepsakeEditView::resizeEvent(QResizeEvent*) {
  if (!m_Editor.m_pEditCartItem) return;
  m_Editor.SetZoomFit(m_Editor.ComputeFitZoom(m_Editor.m_pEditCartItem));
  m_Editor.UpdateFrameRect();
}

void CKeepsakeEditView::PlaceControls() {
  PlaceToolWindows();
  const RECT& f = m_Editor.m_rtFrame;
  CCartItem* page = m_Editor.m_pEditCartItem;
  if (rect().isEmpty() || IsRectEmpty(f) || !page) {
    AC_LOG("m_rtFrame is empty");
    return;
  }
  const float z = m_Editor.m_fZoom;
  const int left = f.left, top = f.top;
  const int right = left + int(f.Width() * z), bottom = top + int(f.Height() * z);
  const int coverType = m_Editor.CoverType();
  const int margin =
      (coverType == ac::kCoverHard && page->m_PageType == PAGETYPE_FRONT_COVER) ? int(z * kHardCoverMargin + 0.5) : 0;
  const auto& pages = m_Editor.Pages();
  const bool first = !pages.empty() && pages.front().get() == page;
  const bool last = coverType == ac::kCoverHard ? (!pages.empty() && pages.back().get() == page)
                                                : (!m_Editor.GetLastPage() || m_Editor.GetLastPage() == page);
  m_rtPageGuide = RECT{left, bottom, left + 326, bottom + 41};
  // While the zoom navigator shows, the page buttons stand at the bottom
  // centre (the labels as tabs beside them), disabled where there is no page.
  const bool navigator = NavigatorShown();
  if (navigator != m_bNavigatorButtons) {
    m_bNavigatorButtons = navigator;
    if (navigator) {
      m_btnPrevPage->SetSkin(560, 559, 561, 558, 0, 1, 4);
      m_btnNextPage->SetSkin(548, 547, 549, 546, 0, 1, 4);
    } else {
      m_btnPrevPage->SetSkin(972, 973, 973, 0, 0, 1, 4);
      m_btnNextPage->SetSkin(970, 971, 971, 0, 0, 1, 4);
    }
  }
  if (navigator) {
    const int centre = width() / 2, y = height() - 34;
    m_btnPrevPage->setGeometry(centre - 129, y, 19, 19);
    m_btnNextPage->setGeometry(centre + 10, y, 19, 19);
    m_btnPrevPage->setVisible(true);
    m_btnNextPage->setVisible(true);
    m_btnPrevPage->setEnabled(!first);
    m_btnNextPage->setEnabled(!last);
  } else {
    const int y = top + ((bottom - top) - 19) / 2;
    m_btnPrevPage->setGeometry(left - margin - 33, y, 23, 38);
    m_btnNextPage->setGeometry(right + margin + 10, y, 23, 38);
    m_btnPrevPage->setVisible(!first);
    m_btnNextPage->setVisible(!last);
    m_btnPrevPage->setEnabled(true);
    m_btnNextPage->setEnabled(true);
  }
  EnablePageToolButton();
}

bool CKeepsakeEditView::NavigatorShown() const { return m_pZoomInfo && !m_pZoomInfo->isHidden(); }

void CKeepsakeEditView::EnablePageToolButton() {
  if (!m_pDock || !m_pDock->m_btnPage) return;
  const CCartItem* page = m_Editor.m_pEditCartItem;
  const bool endPaper = page && (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK);
  const bool leather = page && page->m_PageType == PAGETYPE_FRONT_COVER && m_Editor.CoverType() == ac::kCoverLeather;
  m_pDock->m_btnPage->setEnabled(!endPaper && !leather);
}

// ---- drawing ----------------------------------------------------------------------

void CKeepsakeEditView::DrawPage(QPainter& p, CCartItem* page) {
  const RECT& f = m_Editor.m_rtFrame;
  const float z = m_Editor.m_fZoom;
  const int W = f.Width(), H = f.Height();
  const QRect onScreen(f.left, f.top, int(W * z), int(H * z));
  const int coverType = m_Editor.CoverType();
  const bool cover = page->m_PageType == PAGETYPE_FRONT_COVER;
  if (coverType == ac::kCoverHard && cover) {
    const int n = int(std::lround(z * kHardCoverMargin));
    if (n > 0) {
      const int L = onScreen.left(), T = onScreen.top(), R = L + onScreen.width(), B = T + onScreen.height();
      const QPoint pts[] = {{L, T},         {L + n, T - n}, {R - n, T - n}, {R, T},
                            {R + n, T + n}, {R + n, B - n}, {R, B},         {R - n, B + n},
                            {L + n, B + n}, {L, B},         {L - n, B - n}, {L - n, T + n}};
      p.setPen(Qt::NoPen);
      p.setBrush(Argb(0xFFAEAEAE));
      p.drawPolygon(pts, 12);
      p.setBrush(Qt::NoBrush);
    }
  }
  const bool leather = cover && coverType == ac::kCoverLeather;
  p.save();
  p.setClipRect(onScreen);
  p.translate(f.left, f.top);
  p.scale(z, z);
  if (leather) {
    m_pSession->DrawLeatherCover(p, page, 0, QRect(0, 0, W, H));
  } else {
    const int quality = m_Editor.m_nMouseMode ? 0 : 1;
    DrawFrame(&m_Editor, page, &p, W, H, quality, DRAW_EDIT, nullptr, m_Editor.m_pEditLayout, m_nDrawSelectMode);
  }
  p.restore();
  if (leather) return;
  p.save();
  p.translate(f.left, f.top);
  DrawFoldLines(p, page);
  p.restore();
  const int bookType = m_Editor.BookType();
  const std::pair<unsigned, int> bands[] = {{0xC0C0C0, -1}, {0x808080, 0}, {0x404040, 1}};
  for (auto [rgb, offset] : bands)
    ac::DrawHatchMargin(p, QColor::fromRgb(rgb), page->m_PageType, bookType, coverType, offset, z, onScreen);
}

void CKeepsakeEditView::DrawFoldLines(QPainter& p, CCartItem* page) {
  const float z = m_Editor.m_fZoom;
  const bool cover = page->m_PageType == PAGETYPE_FRONT_COVER;
  const bool hard = cover && m_Editor.CoverType() == ac::kCoverHard;
  const int H = m_Editor.m_rtFrame.Height();
  const double half = m_Editor.PageAreaSize(page).width() * 0.5;
  const int x = int(half * z);
  const int d = int(z * kHingeOffset);
  const int height = int(H * z);
  const QPen penA(cover ? Argb(0x99828282) : Argb(0x33AAAAAA), 2);
  QColor b = QColor::fromRgb(0xAAAAAA);
  b.setAlpha(cover ? 153 : 51);
  const QPen penB(b, 2);
  if (hard) {
    p.setPen(penB);
    p.drawLine(x - d, 0, x - d, height);
  }
  p.setPen(penA);
  p.drawLine(x, 0, x, height);
  if (cover && page->m_nBackboneWidthEdit != 0) {
    const int x2 = int((half + page->m_nBackboneWidthOrg) * z);
    p.drawLine(x2, 0, x2, height);
    if (hard) {
      p.setPen(penB);
      p.drawLine(x2 + d, 0, x2 + d, height);
    }
  }
  page->SetSnapGuides(m_Editor.PageAreaSize(page).width(), H, cover ? page->m_nBackboneWidthOrg : 0);
}

void CKeepsakeEditView::DrawLabels(QPainter& p, CCartItem* page) {
  QString left, right;
  switch (page->m_PageType) {
    case PAGETYPE_FRONT_COVER:
      if (m_Editor.CoverType() != ac::kCoverLeather) {
        left = QString::fromUtf8("裏カバー");
        right = QString::fromUtf8("表カバー");
      }
      break;
    case PAGETYPE_INSIDE_FRONT: right = QString::fromUtf8("見返し(表紙)"); break;
    case PAGETYPE_INSIDE_BACK: left = QString::fromUtf8("見返し(裏表紙)"); break;
    default: {
      int i = 0;
      for (const auto& q : m_Editor.Pages()) {
        if (q->m_PageType == PAGETYPE_SPREAD) ++i;
        if (q.get() == page) break;
      }
      left = QStringLiteral("%1%2").arg(2 * i - 1).arg(QString::fromUtf8("ページ"));
      right = QStringLiteral("%1%2").arg(2 * i).arg(QString::fromUtf8("ページ"));
    }
  }
  QFont font(QStringLiteral("MS UI Gothic"));
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  const RECT& f = m_Editor.m_rtFrame;
  const int top = f.top, height = int(f.Height() * m_Editor.m_fZoom);
  // Written downwards, one 20-pixel cell a character (two digits share one).
  auto vertical = [&](const QString& text, int x) {
    if (text.isEmpty()) return;
    QStringList cells;
    for (int i = 0; i < text.size(); ++i) {
      if (text[i].isDigit() && i + 1 < text.size() && text[i + 1].isDigit()) {
        cells << text.mid(i, 2);
        ++i;
      } else {
        cells << text.mid(i, 1);
      }
    }
    int y = top + height - 16 * int(cells.size());
    for (const QString& c : cells) {
      p.drawText(QRect(x, y, 20, 16), Qt::AlignCenter, c);
      y += 16;
    }
  };
  if (NavigatorShown()) {
    // Tabs around the page buttons at the bottom centre.
    const QRect prev = m_btnPrevPage->geometry(), next = m_btnNextPage->geometry();
    const int tabTop = prev.top() - 5, tabHeight = prev.height() + 10;
    auto tab = [&](const QRect& box, const QRect& textBox, int align, const QString& text) {
      p.fillRect(box, m_brWorkArea);
      p.setPen(QColor(0x83, 0x83, 0x83));
      p.drawRect(box.adjusted(0, 0, -1, -1));
      p.setPen(Qt::white);
      p.drawText(textBox, align | Qt::AlignVCenter, text);
    };
    if (page->m_PageType == PAGETYPE_INSIDE_FRONT || page->m_PageType == PAGETYPE_INSIDE_BACK) {
      const QRect box(prev.left() - 10, tabTop, next.right() + 10 - (prev.left() - 10) + 1, tabHeight);
      tab(box, box, Qt::AlignHCenter, left.isEmpty() ? right : left);
    } else {
      const QRect leftBox(prev.left() - 10, tabTop, 86, tabHeight);
      tab(leftBox, QRect(prev.right() + 13, tabTop, leftBox.right() - prev.right() - 13, tabHeight), Qt::AlignLeft, left);
      const QRect rightBox(next.right() + 10 - 85, tabTop, 86, tabHeight);
      tab(rightBox, QRect(rightBox.left(), tabTop, next.left() - 13 - rightBox.left(), tabHeight), Qt::AlignRight, right);
    }
    return;
  }
  vertical(left, m_btnPrevPage->geometry().right() - 20);
  vertical(right, m_btnNextPage->geometry().left());
}

QImage CKeepsakeEditView::RenderView() {
  QImage buffer(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&buffer);
  p.fillRect(buffer.rect(), m_brWorkArea);
  p.setPen(QColor(0x42, 0x42, 0x42));
  p.drawLine(0, buffer.height() - 1, buffer.width() - 1, buffer.height() - 1);
  CCartItem* page = m_Editor.m_pEditCartItem;
  if (!page || !m_Editor.m_pDefaultParam) {
    AC_LOG("m_pEditCartItem is NULL");
    return buffer;
  }
  PaintSnapped(page, [&] {
    DrawPage(p, page);
    DrawSelectionOverlay(p, page);
  });
  DrawEditOverlay(p, page);
  const bool leather = page->m_PageType == PAGETYPE_FRONT_COVER && m_Editor.CoverType() == ac::kCoverLeather;
  DrawLabels(p, page);
  if (!leather && m_bShowPageGuide && int(m_Editor.m_rtFrame.Width() * m_Editor.m_fZoom) / 2 - 69 > 326)
    p.drawImage(QRect(m_rtPageGuide.left, m_rtPageGuide.top, 326, 41), ac::art::Image(QStringLiteral("IDR_PNG_EDITTIP")));
  DrawTextEditorFrame(p);
  return buffer;
}

void CKeepsakeEditView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (PaintDragFrame(p)) return;
  const QImage buffer = RenderView();
  p.drawImage(0, 0, buffer);
}

// ---- the progress window and the outer view's work ----------------------------------------

void CKeepsakeEditView::ShowProgress(const QString& title, const QString& text, int count) {
  if (m_pParentView) m_pParentView->ShowProgress(this, title, text, count);
}
void CKeepsakeEditView::StepProgress(int mode) {
  if (m_pParentView) m_pParentView->StepProgress(mode == 1);
}
void CKeepsakeEditView::CloseProgress() {
  if (m_pParentView) m_pParentView->CloseProgress();
}

ac::IProgress* CKeepsakeEditView::SaveProgress(const QString& title, const QString& text, int steps) {
  if (!m_pParentView) return nullptr;
  m_pParentView->ShowProgress(this, title, text, steps);
  return m_pParentView->ProgressSink();
}

std::optional<QPoint> CKeepsakeEditView::ClientPoint(QPoint global) const {
  if (!isVisible()) return std::nullopt;
  return mapFromGlobal(global);
}

bool CKeepsakeEditView::IsBookOpen() const { return m_pParentView && m_pParentView->BookOpen(); }

ac::WorkLocation CKeepsakeEditView::Work() const {
  if (!m_pParentView) return {};
  return m_pParentView->Work();
}

void CKeepsakeEditView::SetWork(const ac::WorkLocation& location) {
  if (!m_pParentView) return;
  m_pParentView->SetWork(location);
}

std::optional<ac::OpenWorkHooks> CKeepsakeEditView::OpenHooks(const ac::OpenWorkHooks& base) {
  if (!m_pParentView) return std::nullopt;
  return m_pParentView->OpenHooks(base);
}

int CKeepsakeEditView::LoadAlbum(const QString& xml, const ac::WorkLocation& location) {
  m_pParentView->ClearBookData();
  m_pParentView->Prices().GetPriceInfo();
  SetWork(location);
  return m_pParentView->OpenWorkAlbum(xml);
}

void CKeepsakeEditView::ReloadAlbum(const QString& xml) { m_pParentView->OpenWorkAlbum(xml); }

QString CKeepsakeEditView::LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail) {
  return m_pParentView ? m_pParentView->Prices().GetLeatherCoverPath(param, thumbnail) : QString();
}

void CKeepsakeEditView::FillOrderContext(ac::OrderRoadContext& context) {
  ac::StartupState* app = m_pParentView ? m_pParentView->App() : nullptr;
  // a login of the order road's own dialog or of the program's
  context.loginDone = LoginAppState().m_bLogin != 0 || m_pOrderHost->m_bLogin != 0;
  context.loginPass = app && app->m_bLoginPass;
  context.memberIdArg = app ? app->run.m_strMID : QString();
}

void CKeepsakeEditView::EnableOrderButton(bool enable) {
  if (m_pParentView) m_pParentView->EnableOrderButton(enable);
}

// ---- closing ------------------------------------------------------------------------

int CKeepsakeEditView::Close() {
  const int result = m_pSession->Close();
  // The browser plug-in hears of the end: 2 after an order, else 1 (-ocid) or 0.
  if (result && m_pParentView && m_pParentView->Plugin().GetProcessStatus() == 1) {
    const int event = m_pOrderHost->m_bOrderSent ? 2 : ((m_Editor.m_dwRunType & 4) ? 1 : 0);
    m_pParentView->Plugin().SendFireEvent(event);
  }
  return result;
}

// ---- preview ------------------------------------------------------------------------

void CKeepsakeEditView::OnPreview() {
  CCartItem* page = m_Editor.m_pEditCartItem;
  if (!page) return;
  if (m_Editor.CoverType() == ac::kCoverLeather && page->m_PageType == PAGETYPE_FRONT_COVER) {
    ac::ShowMessage(ac::LoadStringResource(435));
    return;
  }
  CPreviewDlg dlg(&m_Editor, this);
  dlg.exec();
}
