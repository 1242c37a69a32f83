#include "keepsake/KeepsakeEditView.h"

#include "editor/EditCommandIds.h"
#include "keepsake/DockDlg.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/ZoomInfoDlg.h"
#include "keepsake/OrderRoadHost.h"
#include "model/render/HatchMargin.h"
#include "model/graphics/Geometry.h"
#include "model/page/PhotoServices.h"
#include "model/render/PageDraw.h"
#include "panels/CropDlg.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "preview/window/PreviewDlg.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/queries/OrderQueries.h"
#include "platform/AtomicFile.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/TransparentDlg.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kPrevPage = 1105;
constexpr int kNextPage = 1106;
constexpr double kHardCoverMargin = 82.67716535433071;  // 7 mm at 300 dpi
constexpr int kHingeOffset = 213;                        // about 18 mm
constexpr int kSaveCommand = 32791;
constexpr int kOpenCommand = 32789;

QColor Argb(unsigned argb) { return QColor::fromRgba(argb); }

}  // namespace

CKeepsakeEditView::CKeepsakeEditView(CKeepsakeView* parent)
    : QWidget(parent), m_pParentView(parent), m_Editor(this), m_Autosave(m_Editor, GetDataPath(2)) {
  setObjectName(QStringLiteral("CKeepsakeEditView"));
  m_Editor.Document().AddListener(this);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);  // the editor's keys
  const QImage pattern = ac::art::Bitmap(545);
  m_brWorkArea = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  m_pOrderHost = std::make_unique<CKeepsakeOrderHost>(this);
  // Finished thumbnails come to the GUI thread by a queued call; the worker
  // that finished them never waits for it.
  m_pThumbnailer = std::make_unique<ac::PageThumbnailer>(
      [this] { QMetaObject::invokeMethod(this, [this] { PutFinishedThumbnails(); }, Qt::QueuedConnection); });
  m_pOrderRoad = std::make_unique<ac::OrderRoad>(m_Editor, *m_pOrderHost);
  m_pOrderHost->m_pRoad = m_pOrderRoad.get();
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
  InitPhotoRoads();  // the photo picker's roads and the crop's dimming
  // autosave: every recorded edit, written once the event loop is free again
  m_Editor.m_onEdited = [this] { m_Autosave.OnEdited(); };
  m_Autosave.SetScheduler([this] { QTimer::singleShot(0, this, [this] { m_Autosave.Flush(); }); });
  m_saveUserData = [this] { return SaveUserData(); };
  // Photos dropped from the desktop; the crop dialog on its dimming host.
  setAcceptDrops(true);
  m_PhotoEdit.runCropDialog = [this](const ac::CropRequest& request) -> std::optional<RECT> {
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
  };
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
  m_Placer.DropFiles(files, POINT{at.x(), at.y()});
  update();
}

CKeepsakeEditView::~CKeepsakeEditView() {
  m_pThumbnailer.reset();  // its workers end before anything they post to
  m_Editor.m_onEdited = nullptr;
  m_Editor.Document().RemoveListener(this);
  m_Editor.SetHost(nullptr);
}

void CKeepsakeEditView::OnInitialUpdate(ST_DEFAULT_PARAM* param, const CGuideTables* guide, const ac::BookSize& size,
                                        std::uint32_t runType) {
  m_Editor.m_pDefaultParam = param;
  m_Editor.m_pGuide = guide;
  m_Editor.m_BookSize = size;
  m_Editor.m_dwRunType = runType;
  // Working copies of photos are reduced for the screen the editor shows them on.
  if (QScreen* shown = screen()) SetEditScreenSize(shown->size());
  SetControlPos();
}

void CKeepsakeEditView::resizeEvent(QResizeEvent*) {
  if (!m_Editor.m_pEditCartItem) return;
  m_Editor.SetZoomFit(m_Editor.ComputeFitZoom(m_Editor.m_pEditCartItem));
  m_Editor.UpdateFrameRect();
}

void CKeepsakeEditView::SetControlPos() {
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
    DrawLeatherCover(p, page, 0, QRect(0, 0, W, H));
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

// ---- thumbnails ---------------------------------------------------------------------

QImage CKeepsakeEditView::RenderThumbnail(CCartItem* page, QSize thumbSize) {
  if (!page) return {};
  const ac::PageThumbLayout layout = ac::ThumbLayoutOf(m_Editor, *page, thumbSize);
  if (layout.pageWidth <= 0 || layout.pageHeight <= 0) return {};
  QImage thumb(thumbSize, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(ac::kThumbBackground);
  const int W = layout.pageWidth, H = layout.pageHeight;
  QPainter p(&thumb);
  p.setClipRect(0, 0, layout.width, layout.height);
  p.scale(layout.ScaleX(), layout.ScaleY());
  p.translate(-layout.spine / 2.0, 0);
  if (DrawLeatherCover(p, page, 1, QRect(0, 0, W, H)) == 0 && !DrawFrame(&m_Editor, page, &p, W, H, 0, 0, nullptr))
    AC_LOG("DrawFrame failed(%d page)", m_Editor.IndexOf(page));
  return thumb;
}

int CKeepsakeEditView::DrawLeatherCover(QPainter& p, const CCartItem* page, int choice, const QRect& rect) {
  if (m_Editor.CoverType() != ac::kCoverLeather || !page || page->m_PageType != PAGETYPE_FRONT_COVER) return 0;
  p.fillRect(rect, Qt::white);
  const QImage& picture = LeatherPicture(choice);
  if (!picture.isNull()) {
    const RECT fit = GetFitRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                                picture.width(), picture.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(fit.left, fit.top, fit.Width(), fit.Height()), picture);
    p.restore();
  }
  p.save();
  QPen frame(Qt::black);
  frame.setCosmetic(true);
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect.adjusted(0, 0, -1, -1));
  p.restore();
  return 1;
}

const QImage& CKeepsakeEditView::LeatherPicture(int choice) {
  LeatherCache& cache = m_leather[choice == 1 ? 1 : 0];
  const ST_DEFAULT_PARAM* param = m_Editor.m_pDefaultParam;
  if (!param || !m_pParentView) {
    cache = {};
    return cache.picture;
  }
  // The material, its colour and the book size decide the picture; it is fetched once for them.
  const QString key = QStringLiteral("%1|%2|%3").arg(param->m_strCoverName).arg(param->m_nColorID).arg(param->m_dwBookType);
  if (cache.key != key) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = m_pParentView->m_PriceList.GetLeatherCoverPath(*param, choice == 1);
    QApplication::restoreOverrideCursor();
    cache.key = key;
    cache.picture = path.isEmpty() ? QImage() : QImage(path);
    if (!path.isEmpty() && cache.picture.isNull()) AC_LOG("leather cover picture unreadable: %s", path);
  }
  return cache.picture;
}

void CKeepsakeEditView::SetThumbImage(CCartItem* page, int index, bool insert) {
  if (!page || index < 0) return;
  // The slot of a page already in the list is where the list has it, whatever
  // index the caller counted: a slot put elsewhere would shift every picture
  // between the two places onto its neighbour's spread.
  if (insert) {
    const int real = m_Editor.ThumbIndexOf(page);
    if (real >= 0 && real != index) {
      AC_LOG("thumbnail slot %d corrected to %d", index, real);
      index = real;
    }
  }
  // Thumbnails are drawn after the page on screen: an empty slot now, its
  // picture once it is drawn.
  if (insert)
    m_Thumbs.insert(m_Thumbs.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(m_Thumbs.size())), QImage());
  if (insert && m_pPanels) m_pPanels->SetPageThumb(index, QImage(), true);
  if (insert) RefreshThumbList();  // the strip shows the new page at once
  // A picture drawn before this change is not put in.
  m_pThumbnailer->Forget(page);
  if (m_Editor.CoverType() == ac::kCoverLeather && page->m_PageType == PAGETYPE_FRONT_COVER) {
    // The leather cover is its material's picture, drawn here.
    QTimer::singleShot(0, this, [this, page] {
      const int at = m_Editor.ThumbIndexOf(page);
      if (at < 0 || std::size_t(at) >= m_Thumbs.size()) return;
      m_Thumbs[std::size_t(at)] = RenderThumbnail(page, m_ThumbSize);
      if (m_pPanels) m_pPanels->SetPageThumb(at, m_Thumbs[std::size_t(at)], false);  // the page panel's copy
      RefreshThumbList();
    });
    return;
  }
  if (std::find(m_thumbWanted.begin(), m_thumbWanted.end(), page) == m_thumbWanted.end())
    m_thumbWanted.push_back(page);
  // Asked for once the change is complete (several calls make one request).
  if (m_thumbHold == 0 && !m_thumbAskQueued) {
    m_thumbAskQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_thumbAskQueued = false;
      if (m_thumbHold == 0) AskWantedThumbnails();
    });
  }
}

void CKeepsakeEditView::HoldThumbnails(bool hold) {
  m_thumbHold = std::max(0, m_thumbHold + (hold ? 1 : -1));
  if (!hold && m_thumbHold == 0) AskWantedThumbnails();
}

void CKeepsakeEditView::AskWantedThumbnails() {
  std::vector<const CCartItem*> pages;
  for (const CCartItem* page : m_thumbWanted)
    if (m_Editor.ThumbIndexOf(page) >= 0) pages.push_back(page);  // compared, never read, when gone
  m_thumbWanted.clear();
  m_pThumbnailer->Request(m_Editor, pages, m_ThumbSize);
}

void CKeepsakeEditView::PutFinishedThumbnails() {
  bool changed = false;
  for (ac::PageThumbnailer::Finished& done : m_pThumbnailer->TakeFinished()) {
    const int at = m_Editor.ThumbIndexOf(done.page);
    if (at < 0 || std::size_t(at) >= m_Thumbs.size()) continue;
    m_Thumbs[std::size_t(at)] = std::move(done.image);
    if (m_pPanels) m_pPanels->SetPageThumb(at, m_Thumbs[std::size_t(at)], false);  // the page panel's copy
    changed = true;
  }
  if (changed) RefreshThumbList();
}

void CKeepsakeEditView::FinishThumbnails() {
  if (m_thumbHold == 0) AskWantedThumbnails();
  m_pThumbnailer->WaitIdle();
  PutFinishedThumbnails();
  for (std::size_t i = 0; i < m_Thumbs.size(); ++i) {
    if (!m_Thumbs[i].isNull()) continue;
    CCartItem* page = m_Editor.PageAtThumb(int(i));
    if (!page) continue;
    m_Thumbs[i] = RenderThumbnail(page, m_ThumbSize);
    if (m_pPanels) m_pPanels->SetPageThumb(int(i), m_Thumbs[i], false);
  }
}

void CKeepsakeEditView::RemoveThumbItem(int index) {
  if (index >= 0 && std::size_t(index) < m_Thumbs.size()) m_Thumbs.erase(m_Thumbs.begin() + index);
  if (m_pPanels) m_pPanels->RemovePageThumb(index);
  // The pictures of pages that left the album are dropped.
  m_pThumbnailer->KeepOnly(m_Editor);
  RefreshThumbList();
}

void CKeepsakeEditView::ShowProgress(const QString& title, const QString& text, int count) {
  if (m_pParentView) m_pParentView->ShowProgress(this, title, text, count);
}
void CKeepsakeEditView::StepProgress(int mode) {
  if (m_pParentView) m_pParentView->StepProgress(mode == 1);
}
void CKeepsakeEditView::CloseProgress() {
  if (m_pParentView) m_pParentView->CloseProgress();
}

void CKeepsakeEditView::UpdateUndoRedoButton(bool canUndo, bool canRedo) {
  if (m_enableUndoRedo) m_enableUndoRedo(canUndo, canRedo);
}

void CKeepsakeEditView::EnableSaveButton(bool enable) {
  if (m_enableSave) m_enableSave(enable);
}

// ---- closing ------------------------------------------------------------------------

int CKeepsakeEditView::Close() {
  m_Autosave.Flush();
  m_Editor.ReleaseSelect();
  update();
  ac::CloseInputs in;
  in.makeBookDone = m_Editor.m_bMakeBookDone;
  in.modified = m_Editor.m_bModify;
  in.runType = m_Editor.m_dwRunType;
  in.workFolder = GetDataPath(2);
  in.imagesFolder = GetDataPath(6);
  ac::CloseHooks hooks;
  hooks.saveUserData = m_saveUserData;
  hooks.deleteFolder = [](const QString& folder) {
    return FolderOperation(folder, QString(), ac::FO_DELETE_KIND, false);
  };
  const int result = ac::RunEditorClose(in, hooks);
  // the work folder may be gone: nothing is written into it any more
  if (result) m_Autosave.SetEnabled(false);
  update();
  // The browser plug-in hears of the end: 2 after an order, else 1 (-ocid) or 0.
  if (result && m_pParentView && m_pParentView->m_PluginLink.GetProcessStatus() == 1) {
    const int event = m_pOrderHost->m_bOrderSent ? 2 : ((m_Editor.m_dwRunType & 4) ? 1 : 0);
    m_pParentView->m_PluginLink.SendFireEvent(event);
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

// ---- saving and opening -------------------------------------------------------------

int CKeepsakeEditView::SaveUserData() {
  m_Autosave.Flush();
  ac::SaveWorkHooks hooks = m_saveHooks;
  if (!hooks.showProgress)
    hooks.showProgress = [this](const QString& title, const QString& text, int steps) -> ac::IProgress* {
      if (!m_pParentView) return nullptr;
      m_pParentView->ShowProgress(this, title, text, steps);
      return m_pParentView->ProgressSink();
    };
  if (!hooks.closeProgress) hooks.closeProgress = [this] { CloseProgress(); };
  if (!hooks.busy)
    hooks.busy = [](bool on) {
      if (on) QApplication::setOverrideCursor(Qt::BusyCursor);
      else QApplication::restoreOverrideCursor();
    };
  if (!hooks.writeThumbnails)
    hooks.writeThumbnails = [this](const QString& folder) {
      FinishThumbnails();  // none is written empty
      FolderOperation(folder, QString(), ac::FO_DELETE_KIND, false);
      if (!QDir().mkpath(folder)) return;
      for (std::size_t i = 0; i < m_Thumbs.size(); ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!m_Thumbs[i].save(&buffer, "JPEG", 100) ||
            !ac::WriteFileAtomically(folder + QStringLiteral("/%1.jpg").arg(i), jpeg, nullptr, false))
          AC_LOG("thumbnail %d not written", int(i));
      }
    };
  ac::WorkLocation location;
  if (m_pParentView) location = {m_pParentView->m_strWorkFolder, m_pParentView->m_strWorkName};
  const int result = ac::SaveUserData(m_Editor, GetDataPath(2), location, hooks);
  if (m_pParentView) {
    m_pParentView->m_strWorkFolder = location.folder;
    m_pParentView->m_strWorkName = location.name;
  }
  update();
  return result;
}

void CKeepsakeEditView::OnMenuSave() {
  if (!m_Editor.m_pDefaultParam || (m_Editor.m_dwRunType & ac::kRunTypePcid)) return;
  AC_LOG("Call SaveUserData");
  if (SaveUserData() == 0) ac::ShowMessage(LoadFormatString(232));
}

int CKeepsakeEditView::LoadXML() {
  if (!m_pParentView) return 0;
  m_Autosave.Flush();
  ac::OpenCommandHooks hooks;
  hooks.open = m_pParentView->OpenHooks(m_openHooks);
  hooks.open.markRecoveredEdits = [this] {
    m_Editor.m_bMakeBookDone = 0;
    m_Editor.SetModifyFlag(1);
  };
  hooks.saveUserData = [this] { return SaveUserData(); };
  hooks.loadAlbum = [this](const QString& xml, const ac::WorkLocation& location) {
    m_Autosave.Discard();
    m_pParentView->ClearBookData();
    m_pParentView->GetPriceInfo();
    m_pParentView->m_strWorkFolder = location.folder;
    m_pParentView->m_strWorkName = location.name;
    m_pParentView->m_strAlbumToOpen = xml;
    return m_pParentView->ReloadWork();
  };
  hooks.reloadPrevious = [this] {
    const auto xml = ac::ChooseRecoveryXml(GetDataPath(2));
    if (!xml) return;
    m_pParentView->m_strAlbumToOpen = *xml;
    m_pParentView->ReloadWork();
  };
  m_Autosave.SetEnabled(false);
  const int result = ac::OpenSavedWork(m_Editor, hooks);
  m_Autosave.SetEnabled(true);
  SetControlPos();
  update();
  return result;
}

bool CKeepsakeEditView::OnFileCommand(int id) {
  if (id == kSaveCommand) {
    OnMenuSave();
    return true;
  }
  if (id == kOpenCommand) {
    if (!m_Editor.m_pDefaultParam || (m_Editor.m_dwRunType & ac::kRunTypePcid)) return true;
    if (m_onMenuOpen) m_onMenuOpen();
    else LoadXML();
    return true;
  }
  return false;
}

// ---- the order road -------------------------------------------------------------------

void CKeepsakeEditView::MakeBook() {
  ac::StartupState* app = m_pParentView ? m_pParentView->App() : nullptr;
  m_pOrderHost->m_pApp = app;
  ac::OrderRoadContext context;
  context.runType = m_Editor.m_dwRunType;
  // a login of the order road, or of the panels (shared albums)
  context.loginDone = LoginAppState().m_bLogin != 0 || m_pOrderHost->m_bLogin != 0 || m_bLogin != 0;
  if (m_pOrderRoad->m_strBasketURL.isEmpty() && ac::IsOnServiceHost(m_strBasketURL))
    m_pOrderRoad->m_strBasketURL = m_strBasketURL;
  context.loginPass = app && app->m_bLoginPass;
  context.memberIdArg = app ? app->run.m_strMID : QString();
  context.workFolder = GetDataPath(2);
  context.backupFolder = GetDataPath(3);
  const ac::OrderRoadEnd end = m_pOrderRoad->MakeBook(context);
  AC_LOG("MakeBook end %d", int(end));
}

bool CKeepsakeEditView::OnOrderCommand(int id) {
  if (id != ac::kCmdOrder) return false;
  // The menu and Ctrl+M follow the tool bar's order button: while it is
  // disabled the book is not ready to order and the user is told why.
  if (!m_orderButtonEnabled) return true;
  if (m_orderButtonEnabled())
    MakeBook();
  else
    ac::Prompter().MessageBox(LoadFormatString(334), QGuiApplication::applicationDisplayName(), ac::MB_OK);
  return true;
}
