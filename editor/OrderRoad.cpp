#include "editor/OrderRoad.h"
#include "platform/SafePath.h"

#include "editor/OrderJob.h"
#include "order/PageCheck.h"
#include "model/graphics/Geometry.h"
#include "model/text/RichEditCtrlEx.h"
#include "platform/TextCut.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/Catalog.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/Connectivity.h"
#include "services/queries/OrderQueries.h"
#include "services/net/ServiceAddress.h"
#include "services/net/ServiceQuery.h"
#include "platform/Log.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace ac {

// ---- the host's defaults ------------------------------------------------------------

bool IOrderRoadHost::Online() { return InternetConnected() != 0; }
bool IOrderRoadHost::UpdateBookType(const ST_DEFAULT_PARAM& param) { return CallDBUpdateBookType(param) != 0; }
bool IOrderRoadHost::SetUploadInfo(const ST_DEFAULT_PARAM& param, QString* basketUrl, QString* failure) {
  return ac::SetUploadInfo(param, GetDataPath(12), basketUrl, failure) != 0;
}
bool IOrderRoadHost::GetBrowserInfo(ST_XML_BROWSERINFO* browser) {
  return ac::GetBrowserInfo(GetDataPath(2), browser) != 0;
}
void IOrderRoadHost::OpenUrl(const QString& url, const QString& browserKey) { GotoURL(url, &browserKey); }

namespace {

// What the order needs from the service could not be had; the book is kept.
constexpr unsigned kTextOrderInfoNotHad = 64022;
// The order's price changed with the service's price list: go on? (before, after)
constexpr unsigned kTextOrderPriceChanged = 64040;

int Topmost(const QString& text, unsigned icon = 0) {
  AC_LOG("%s", text);
  return ShowMessage(text, MB_OK | icon | MB_TOPMOST);
}

// The head of the page list: the front cover when the book has one.
CCartItem* HeadPage(const EditorState& ed) { return ed.Pages().empty() ? nullptr : ed.Pages().front().get(); }

std::vector<POINT> RotatedCorners(float angle, const RECT& r, POINT c) {
  std::vector<POINT> pts{{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  for (POINT& p : pts) RotatePoint(angle, c.x, c.y, &p);
  return pts;
}

}  // namespace

// ---- rectangle tests -----------------------------------------------------------------

bool IsRectInside(float angle, const RECT& rect, const RECT& area, POINT centre) {
  if (angle == 0.0f)
    return rect.left >= area.left && rect.top >= area.top && rect.right <= area.right && rect.bottom <= area.bottom;
  for (const POINT& p : RotatedCorners(angle, rect, centre))
    if (!PtInRect(area, p)) return false;
  return true;
}

bool IsRectOverlap(float angle, const RECT& rect, const RECT& area, POINT centre) {
  if (angle == 0.0f)
    return std::max(rect.left, area.left) < std::min(rect.right, area.right) &&
           std::max(rect.top, area.top) < std::min(rect.bottom, area.bottom);
  QPolygonF poly;
  for (const POINT& p : RotatedCorners(angle, rect, centre)) poly << QPointF(p.x, p.y);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addPolygon(poly);
  path.closeSubpath();
  return path.intersects(ToQRectF(area));
}

// ---- labels ----------------------------------------------------------------------------

QString OrderRoad::PageLabel(const CCartItem* page, int ordinal) {
  switch (page ? page->m_PageType : PAGETYPE_SPREAD) {
    case PAGETYPE_FRONT_COVER: return LoadFormatString(282);
    case PAGETYPE_INSIDE_FRONT: return LoadFormatString(455);
    case PAGETYPE_INSIDE_BACK: return LoadFormatString(456);
    default: return QStringLiteral("%1~%2").arg(2 * ordinal - 1).arg(2 * ordinal);
  }
}

QString OrderRoad::BackgroundLabel(const CCartItem* page, int ordinal, bool left) {
  switch (page ? page->m_PageType : PAGETYPE_SPREAD) {
    case PAGETYPE_FRONT_COVER: return LoadFormatString(left ? 179 : 180);
    case PAGETYPE_SPREAD: return QString::number(left ? 2 * ordinal - 1 : 2 * ordinal);
    default: return PageLabel(page, ordinal);
  }
}

QString OrderRoad::BlankPagesText(bool coverBlank, const std::vector<std::pair<int, int>>& runs) {
  QString b;
  if (coverBlank) b = QStringLiteral("%1 %2").arg(LoadFormatString(283), LoadFormatString(282));
  for (const auto& [first, last] : runs) {
    if (b.isEmpty()) b = LoadFormatString(283) + QStringLiteral(" %1~%2").arg(first).arg(last);
    else b += QStringLiteral(", %1~%2").arg(first).arg(last);
  }
  return b;
}

bool OrderRoad::IsBlankPage(const CCartItem* page) {
  return page && page->m_ImageObjList.empty() && page->m_ClipArtList.empty() && page->m_TextObjList.empty() &&
         page->m_LeftBg.m_strPath.isEmpty() && page->m_RightBg.m_strPath.isEmpty();
}

// ---- the checks of one page -------------------------------------------------------------------

bool OrderRoad::CheckImageObjectListData(ImageObjList* list, const QString& label) {
  if (!list) {
    Topmost(LoadFormatString(276));
    return false;
  }
  bool emptyFrame = false;
  for (auto& entry : *list) {
    if (!entry) {
      Topmost(LoadFormatString(280));
      return false;
    }
    CImageObj* obj = static_cast<CImageObj*>(entry.get());
    if (obj->m_strPath.isEmpty()) {
      emptyFrame = true;
      break;
    }
    if (!IsExistFile(obj->m_strPath)) {
      // The photo keeps its reference and shows as broken: the user can put
      // the file back or replace the photo; nothing is lost without undo.
      // The message asks for the photo to be added again, so it names the
      // customer's own file, not the work copy's generated name.
      obj->SetState(ac::PictureState::Missing);
      const QString& named = obj->m_strFilePath.isEmpty() ? obj->m_strPath : obj->m_strFilePath;
      Topmost(LoadFormatString(336, label, leafOf(named)));
      return false;
    }
  }
  if (!emptyFrame) return true;
  Topmost(LoadFormatString(279, label));
  // Empty frames go to the end of the list, in their order: drawn last, on top.
  std::stable_partition(list->begin(), list->end(), [](const auto& o) { return !o->m_strPath.isEmpty(); });
  return false;
}

bool OrderRoad::CheckTextObjectListData(CCartItem* page, const QString& label, RECT area) {
  if (!page) {
    Topmost(LoadFormatString(276));
    return false;
  }
  area.left += 10;
  area.top += 10;
  area.right -= 10;
  area.bottom -= 10;
  RECT half = area;
  const int middle = (area.left + area.right) / 2;
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT) half.left = middle;
  else if (page->m_PageType == PAGETYPE_INSIDE_BACK) half.right = middle;
  for (const auto& entry : page->m_TextObjList) {
    if (!entry) {
      Topmost(LoadFormatString(280));
      return false;
    }
    const CTextObj& text = *entry;
    if (IsRectEmpty(text.m_rtText) || text.m_strRTF.isEmpty()) continue;
    const POINT centre{(text.m_rtText.left + text.m_rtText.right) / 2, (text.m_rtText.top + text.m_rtText.bottom) / 2};
    if (!IsRectOverlap(text.m_fAngle, text.m_rtText, area, centre)) continue;
    if (!m_host.TextFits(*page, text, half)) {
      Topmost(LoadFormatString(421, label));
      return false;
    }
  }
  return true;
}

bool OrderRoad::CheckBackground(CImageObj* background, const QString& label) {
  if (!background) return false;
  if (background->m_strPath.isEmpty() || IsExistFile(background->m_strPath)) return true;
  Topmost(LoadFormatString(277, label));
  return false;
}

// ---- the whole album --------------------------------------------------------------------------

bool OrderRoad::CheckEmptyFrames(const std::vector<std::pair<CCartItem*, int>>& pages) {
  auto isEmptyFrame = [](const auto& obj) { return obj && obj->m_strPath.isEmpty(); };
  QStringList labels;
  CCartItem* first = nullptr;
  for (const auto& [page, ordinal] : pages) {
    ImageObjList& list = page->m_ImageObjList;
    if (std::none_of(list.begin(), list.end(), isEmptyFrame)) continue;
    labels << PageLabel(page, ordinal);
    if (!first) first = page;
    // Empty frames go to the end of the list, in their order: drawn last, on top.
    std::stable_partition(list.begin(), list.end(), [&](const auto& o) { return !isEmptyFrame(o); });
  }
  if (!first) return true;
  // Every page holding one is named at once, so one look finds them all.
  Topmost(LoadFormatString(279, labels.join(QStringLiteral(", "))));
  m_host.ShowPage(first);
  return false;
}

bool OrderRoad::CheckCartItemData() {
  const int coverType = m_editor.CoverType();
  const BookSize& size = m_editor.BookSizes();
  int p = 0, blankCount = 0;
  bool coverBlank = false;
  std::vector<std::pair<int, int>> runs;
  std::optional<std::pair<int, int>> run;
  auto closeRun = [&] {
    if (run) runs.push_back(*run);
    run.reset();
  };
  // The pages the cover type has checked, with their spread numbers.
  std::vector<std::pair<CCartItem*, int>> checked;
  int spreads = 0;
  for (const auto& owned : m_editor.Pages()) {
    CCartItem* page = owned.get();
    const int type = page->m_PageType;
    if (coverType == kCoverLeather && type != PAGETYPE_SPREAD) continue;
    if (coverType == kCoverSoft && (type == PAGETYPE_INSIDE_FRONT || type == PAGETYPE_INSIDE_BACK)) continue;
    if (type == PAGETYPE_SPREAD) ++spreads;
    checked.emplace_back(page, spreads);
  }
  if (!CheckEmptyFrames(checked)) return false;
  for (const auto& [page, ordinal] : checked) {
    const int type = page->m_PageType;
    if (type == PAGETYPE_SPREAD) p += 2;
    if (type == PAGETYPE_FRONT_COVER || type == PAGETYPE_SPREAD) {
      if (IsBlankPage(page)) {
        ++blankCount;
        if (type == PAGETYPE_FRONT_COVER) coverBlank = true;
        else if (run) run->second = p;
        else run = std::make_pair(p - 1, p);
      } else {
        closeRun();
      }
    }
    const QString label = PageLabel(page, ordinal);
    if (!CheckImageObjectListData(&page->m_ImageObjList, label)) {
      m_host.ShowPage(page);
      return false;
    }
    if (!CheckImageObjectListData(&page->m_ClipArtList, label)) return false;
    RECT area{0, 0, size.nBookWidth, size.nBookHeight};
    if (type == PAGETYPE_FRONT_COVER) {
      if (coverType == kCoverHard) area = RECT{0, 0, size.nCoverWidth, size.nCoverHeight};
      area.right += page->m_nSpineWidthEdit;
    }
    if (!CheckTextObjectListData(page, label, area)) return false;
    if (type != PAGETYPE_INSIDE_FRONT && !CheckBackground(&page->m_LeftBg, BackgroundLabel(page, ordinal, true)))
      return false;
    if (type != PAGETYPE_INSIDE_BACK && !CheckBackground(&page->m_RightBg, BackgroundLabel(page, ordinal, false)))
      return false;
  }
  if (blankCount > 0) {
    closeRun();
    const QString text = LoadFormatString(281, BlankPagesText(coverBlank, runs));
    AC_LOG("%s", text);
    if (ShowMessage(text, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
      m_host.ShowPage(HeadPage(m_editor));
      return false;
    }
  }
  if (m_reddishTold) return true;
  for (const auto& page : m_editor.Pages())
    for (const auto& photo : page->m_ImageObjList) {
      const auto* obj = static_cast<const CImageObj*>(photo.get());
      if (obj && (obj->m_FaceInfo.bAlarm & 1) && obj->m_fAngle == 0.0f) {
        Topmost(LoadFormatString(433));
        m_reddishTold = true;
        return true;
      }
    }
  return true;
}

bool OrderRoad::CheckMaxPage() {
  const int n = m_editor.GetPageCount();
  const int max = m_editor.DefaultParam() ? int(m_editor.DefaultParam()->m_dwPageMax) : 0;
  if (n <= max) return true;
  AC_LOG("MakeBook : %d > %d", n, max);
  Topmost(LoadFormatString(272, max, n));
  return false;
}

int OrderRoad::GetOpenFlag() const {
  const int n = m_editor.GetPageCount();
  int photos = 0;
  for (const auto& page : m_editor.Pages()) {
    if (!page->m_ClipArtList.empty()) {
      AC_LOG("%s", LoadFormatString(326));
      return 1;
    }
    if (!page->m_TextObjList.empty()) {
      AC_LOG("%s", LoadFormatString(328));
      return 1;
    }
    if (page->m_PageType == PAGETYPE_SPREAD) photos += int(page->m_ImageObjList.size());
  }
  return (photos == n || photos == 2 * n) ? 0 : 1;
}

unsigned OrderRoad::GetMaxImageCount() const {
  std::size_t most = 0;
  for (const auto& page : m_editor.Pages()) most = std::max(most, page->m_ImageObjList.size());
  return unsigned(most);
}

QString OrderRoad::GetBookTitle() const {
  const CCartItem* first = HeadPage(m_editor);
  if (!first || first->m_Title.m_strRTF.isEmpty()) return {};
  CRichEditCtrlEx measure;
  measure.SetRTF(first->m_Title.m_strRTF);
  return LeftWhole(measure.GetWindowText(), 50);
}

// ---- the road -----------------------------------------------------------------------------------

void OrderRoad::Stop() { m_host.SetRedraw(true); }

bool OrderRoad::RefreshForOrder(const ST_DEFAULT_PARAM& param, OrderRoadEnd* end) {
  // The price the summary shows until now.
  const QString pricedBefore = m_host.OrderPrice();
  // the book takes the service's parameters only when the refresh stands
  ST_DEFAULT_PARAM fresh = param;
  if (!m_host.UpdateDefaultParam(fresh) || fresh.m_strNewSessionID.isEmpty()) {
    AC_LOG("UpdateDefaultParam Failed");
    *end = OrderRoadEnd::kParamFailed;
    return false;
  }
  m_editor.TakeRefreshedParams(fresh);
  // The prices come up to date with the parameters: a book made offline was
  // priced from the list of an earlier run, and the order is made at the
  // service's price of today.
  if (!m_host.RefreshPriceList()) {
    Topmost(LoadFormatString(kTextOrderInfoNotHad));
    *end = OrderRoadEnd::kParamFailed;
    return false;
  }
  if (!m_host.IsAct()) {
    Topmost(LoadFormatString(550));
    *end = OrderRoadEnd::kNotSold;
    return false;
  }
  const QString priced = m_host.OrderPrice();
  AC_LOG("order price: %s (shown before: %s)", priced, pricedBefore);
  if (pricedBefore.isEmpty() || priced.isEmpty() || priced == pricedBefore) return true;
  // Told once: the summary shows the new price from now on, and the next
  // order finds it unchanged.
  const QString text = LoadFormatString(kTextOrderPriceChanged, pricedBefore, priced);
  AC_LOG("%s", text);
  if (ShowMessage(text, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) return true;
  AC_LOG("the new price was declined");
  *end = OrderRoadEnd::kPriceDeclined;
  return false;
}

void OrderRoad::SetMemberID(const QString& memberID) {
  m_editor.SetMemberID(memberID);
}

void OrderRoad::SetBasketURL(const QString& url) {
  // The login's basket page is kept only on the service host.
  if (IsOnServiceHost(url)) m_strBasketURL = url;
}

bool OrderRoad::Compose(const QString& folder, const OrderRoadContext& context) {
  EditorState& ed = m_editor;
  // Every printed photo is checked first: broken ones are marked (the editor
  // shows them so) and the pages holding them are named; nothing is composed.
  std::vector<CCartItem*> pages;
  for (const auto& page : ed.Pages()) pages.push_back(page.get());
  QString broken;
  if (!CheckCartItem(pages, int(ed.CoverType()), &broken)) {
    AC_LOG("%s", broken);
    ed.Host()->Invalidate();
    ShowMessage(broken, MB_OK | MB_TOPMOST);
    return false;
  }
  OrderJobInput in;
  in.editor = &ed;
  in.maxPageCount = int(GetMaxImageCount());
  in.openFlag = GetOpenFlag() != 0;
  in.title = GetBookTitle();
  in.folder = folder;
  in.workFolder = context.workFolder;
  in.logFolder = GetDataPath(11);
  if (CLog* log = GetLog()) in.logPath = log->Path();
  if (ed.DefaultParam()) in.colorId = ed.DefaultParam()->m_nColorID;  // the registration's color_id
  in.saveName = m_host.WorkName();  // the registration's savename
  if (ed.CoverType() == kCoverHard && ed.DefaultParam())
    in.coverId = GetCoverID(ed.DefaultParam()->m_strNewSessionID).trimmed();
  std::optional<CompositionJob> job = BuildCompositionJob(in);
  if (!job) {
    AC_LOG("composition job could not be built");
    return false;
  }
  const CompositionEnd end = m_host.ShowComposition(std::move(*job));
  if (!end.ok && end.uploadCode != kUploadOk)
    m_host.SendUploadFailed(end.uploadCode == kUploadLocalOpen || end.uploadCode == kUploadLocalRead ? 4 : 5);
  return end.ok;
}

OrderRoadEnd OrderRoad::MakeBook(const OrderRoadContext& context) {
  EditorState& ed = m_editor;
  // the open book's parameters: read here, changed only by the refresh below
  const ST_DEFAULT_PARAM* param = ed.DefaultParam();
  if (!m_host.Online()) {
    Topmost(LoadFormatString(359));
    return OrderRoadEnd::kOffline;
  }
  // In-place text editing ends before anything else: the words typed are an
  // edit, which the save below keeps with what is printed.
  ed.ReleaseSelect();
  ed.Host()->CloseObjectTools();
  ed.Host()->Invalidate();
  if (!m_host.IsAct()) {
    Topmost(LoadFormatString(550));
    return OrderRoadEnd::kNotSold;
  }
  m_host.SetRedraw(false);
  CCartItem* first = HeadPage(ed);
  const int coverType = ed.CoverType();
  const int bookType = ed.BookType();

  // The spine: a book whose spine is wider than its type allows is corrected first.
  if (param && ed.Guide() && first && first->m_PageType == PAGETYPE_FRONT_COVER) {
    const int s = GetMaxSpineWidth(*ed.Guide(), bookType, param->m_dwPageMax, coverType);
    if (s == 0 || first->m_nSpineWidthOrg == 0 || s < first->m_nSpineWidthOrg) {
      if (ed.ResetSpineWidth(ed.GetPageCount(), first, true)) {
        Prompter().MessageBox(LoadFormatString(552), LoadFormatString(275), MB_OK | MB_ICONWARNING);
        if (ed.EditCartItem() == first) ed.UpdateFrameRect();
        else m_host.ShowPage(first);
        ed.SetModifyFlag(1);
        Stop();
        return OrderRoadEnd::kSpineCorrected;
      }
      AC_LOG("%s", LoadFormatString(553));
    }
  }
  // Pages added and taken away again leave the spine as it was: no warning.
  const bool pageCountChanged = ed.PageCountChanged();
  if (ed.PageChanged() && (coverType == kCoverSoft || coverType == kCoverHard)) ed.SetPageChanged(0);
  if (pageCountChanged && (coverType == kCoverSoft || coverType == kCoverHard)) {
    Prompter().MessageBox(LoadFormatString(274), LoadFormatString(275), MB_OK | MB_ICONWARNING);
    if (ed.EditCartItem() != first) m_host.ShowPage(first);
    Stop();
    return OrderRoadEnd::kPagesChanged;
  }
  if (!CheckCartItemData()) {
    AC_LOG("CheckCartItemData Failed");
    Stop();
    return OrderRoadEnd::kCheckFailed;
  }
  if (!param || !IsBookType(bookType)) {
    Topmost(LoadFormatString(268));
    Stop();
    return OrderRoadEnd::kBadBookType;
  }
  const bool plugin = m_host.PluginRunning();
  if (!plugin) {
    OrderRoadEnd end{};
    if (!RefreshForOrder(*param, &end)) {
      Stop();
      return end;
    }
  }
  const bool coverOrder = (context.runType & kRunTypePcid) != 0;
  if (!coverOrder) {
    const int n = ed.GetPageCount();
    if (n < 1) {
      Topmost(LoadFormatString(270));
      Stop();
      return OrderRoadEnd::kNoPages;
    }
    if (n < int(param->m_dwPageMin)) {
      Topmost(LoadFormatString(271, int(param->m_dwPageMin), n));
      Stop();
      return OrderRoadEnd::kTooFewPages;
    }
    if (n > int(param->m_dwPageMax)) {
      Topmost(LoadFormatString(272, int(param->m_dwPageMax), n));
      Stop();
      return OrderRoadEnd::kTooManyPages;
    }
  }
  if (!m_host.UpdateBookType(*param)) {
    AC_LOG("%s", LoadFormatString(329));
    ShowMessage(LoadFormatString(329), MB_OK | MB_ICONWARNING);
    Stop();
    return OrderRoadEnd::kBookTypeFailed;
  }
  if (!coverOrder && ed.ModifyFlag()) {
    AC_LOG("Call SaveUserData");
    const int saved = m_host.SaveUserData();
    if (saved == 0) {  // the save told why
      Stop();
      return OrderRoadEnd::kSaveFailed;
    }
    if (saved == 2) {
      AC_LOG("UserCancel");
      Stop();
      return OrderRoadEnd::kSaveCancelled;
    }
  }
  if (m_login.OrderNeedsLogin(context.runType) && !m_host.Login(*this)) {
    AC_LOG("Login Cancel");
    Stop();
    return OrderRoadEnd::kLoginCancelled;
  }
  // The login check gives the basket page; asked again at the end where it
  // gave none, its failure told once.
  bool loginCheckFailureTold = false;
  const auto askBasket = [&] {
    QString failure;
    m_host.SetUploadInfo(*param, &m_strBasketURL, &failure);
    if (failure.isEmpty() || std::exchange(loginCheckFailureTold, true)) return;
    Topmost(failure, MB_ICONERROR);
  };
  if (!plugin) askBasket();

  ST_XML_BROWSERINFO browser;
  DefaultBrowserInfo(&browser);
  m_host.GetBrowserInfo(&browser);

  const QString folder = QDir(context.workFolder).filePath(QStringLiteral("Composition"));
  FolderOperation(folder, QString(), FO_DELETE_KIND, false);
  QDir().mkpath(folder);
  for (const auto& page : ed.Pages())
    if (page.get() != ed.EditCartItem()) page->FreeImageMemory();
  AC_LOG("working set before the composition: %llu bytes", static_cast<unsigned long long>(ed.Host()->WorkingSetSize()));
  const bool composed = Compose(folder, context);
  if (composed) {
    ed.SetMakeBookDone(1);
    AC_LOG("Composition successed");
  } else {
    AC_LOG("Composition Cancel");
  }
  FolderOperation(folder, QString(), FO_DELETE_KIND, false);
  if (!composed) {
    Stop();
    return OrderRoadEnd::kCompositionCancelled;
  }

  // The ordered work stays in the backup folder.
  QFile::remove(QDir(context.workFolder).filePath(QStringLiteral("albumcraft_temp.xml")));
  if (!context.backupFolder.isEmpty()) {
    FolderOperation(context.backupFolder, QString(), FO_DELETE_KIND, false);
    if (!FolderOperation(context.workFolder, context.backupFolder, FO_RENAME_KIND, false))
      AC_LOG("%s : %s", LoadFormatString(130), context.backupFolder);
  }

  const bool ie = IsDefaultBrowser(browser);
  if (ie && plugin) {
    AC_LOG("SendFireEvent : ALLDONE");
    m_host.SendOrderDone();
    return OrderRoadEnd::kSentToPlugin;
  }
  if (!ie && m_strBasketURL.isEmpty()) askBasket();
  // The basket shows the order just registered: an address found on an
  // earlier attempt of this run named that attempt's session.
  if (!m_strBasketURL.isEmpty()) m_strBasketURL = BasketPageForOrder(m_strBasketURL, *param);
  Topmost(LoadFormatString(267), ie ? MB_ICONINFORMATION : 0);
  // Only a basket page on the service host is opened; else the home page.
  const QString target = !m_strBasketURL.isEmpty() ? m_strBasketURL : RebaseServiceUrl(LoadFormatString(266));
  m_host.OpenUrl(target, ie ? QString() : browser.strSubKey);
  if (!ie) m_host.SetOrderSent();
  m_host.CloseProgram();
  return OrderRoadEnd::kSentToBrowser;
}

}  // namespace ac
