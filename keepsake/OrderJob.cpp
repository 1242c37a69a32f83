/*
 * Gathers an order's data from the editor state into one CompositionJob: the plan, the album
 * pages, the cover decoration, the upload target and the registration record. The pages come from
 * a snapshot taken here, so the plan's units, the image count and the album all describe the same
 * frozen pages. Without an editor, its parameters, the guide tables or both guide rows for the
 * book type there is no job.
 */
#include "keepsake/OrderJob.h"

#include "editor/PageSnapshot.h"
#include "services/catalog/BookGeometry.h"

#include <QDir>
#include <QFileInfo>

namespace ac {

std::optional<CompositionJob> BuildCompositionJob(const OrderJobInput& in) {
  if (!in.editor || !in.editor->m_pDefaultParam || !in.editor->m_pGuide) return std::nullopt;
  const EditorState& ed = *in.editor;
  const _ST_DEFAULT_PARAM& param = *ed.m_pDefaultParam;
  const CGuideTables& guide = *ed.m_pGuide;
  const int bookType = ed.BookType();
  const int coverType = ed.CoverType();
  const _ST_GUIDE_COVER* cover = guide.Cover(bookType);
  const _ST_GUIDE_HARDCOVER* hard = guide.HardCover(bookType);
  if (!cover || !hard) return std::nullopt;

  CompositionJob job;
  OrderPlanInput& plan = job.plan;
  plan.bookType = bookType;
  plan.coverType = coverType;
  plan.sessionId = param.m_strNewSessionID;
  plan.page = QSize(ed.m_BookSize.nBookWidth, ed.m_BookSize.nBookHeight);
  plan.cover = QSize(ed.m_BookSize.nCoverWidth, ed.m_BookSize.nCoverHeight);
  // A hard cover takes its four dimensions from its own row, any other cover type from the cover
  // row; both were checked above, so neither pointer is null here.
  const std::array<int, 4>& dim = coverType == kCoverHard ? hard->m_nDimension : cover->m_nDimension;
  plan.margins = {dim[0], dim[1], dim[2], dim[3]};
  plan.spineLimit = GetMaxBackboneWidth(guide, bookType, param.m_dwPageMax, coverType);
  plan.repeatOrder = !param.m_strOldSessionID.isEmpty();

  // Frozen copies of the pages; each unit keeps the whole copy alive.
  auto snapshot = std::make_shared<PageSnapshot>(ed);
  std::vector<std::shared_ptr<const CCartItem>> units;
  int images = 0;
  for (const auto& page : snapshot->Pages()) {
    plan.units.push_back({page->m_PageType, int(page->m_ImageObjList.size()), page->m_nBackboneWidthOrg});
    images += int(page->m_ImageObjList.size());
    // shared_ptr's aliasing constructor: the unit points at the page but shares the snapshot's
    // count, so the page is never deleted on its own.
    units.emplace_back(snapshot, page.get());
  }
  job.album = std::make_shared<CartItemAlbum>(snapshot.get(), std::move(units));

  CoverDecor& decor = job.decor;
  decor.topMm = coverType == kCoverHard ? hard->m_fTop : cover->m_fTop;
  decor.bottomMm = coverType == kCoverHard ? hard->m_fBottom : cover->m_fBottom;
  // Unlike the top and bottom above, the colour and the spine rows do not depend on the cover
  // type: one is read from the cover row, the others from the hard-cover row.
  decor.color = cover->m_strColor;
  for (const _ST_GUIDE_BACKBONE& row : hard->m_lstBackbone) decor.spineRows.push_back({int(row.m_dwPage), row.m_strColor});
  decor.pageCount = ed.GetPageCount();
  decor.senekaWidth = ed.GetSenekaWidth();
  decor.coverId = in.coverId;

  job.folder = in.folder;
  job.target = {param.m_strURL_Server, param.m_strURL_Upload, param.m_strUniqueID, param.m_strMemberID,
                param.m_strNewSessionID};
  job.albumXmlPath = QDir(in.workFolder).filePath(QStringLiteral("albumcraft.xml"));
  job.logPath = in.logPath;
  job.logFolder = in.logFolder;
  job.secrets = {param.m_strUniqueID, param.m_strMemberID, param.m_strNewSessionID, param.m_strOldSessionID};
  // A null QString equals an empty one, so this drops the IDs that are not set, such as the old
  // session's when the order is no repeat.
  job.secrets.removeAll(QString());

  OrderRegistration reg;
  reg.repeatOrder = plan.repeatOrder;
  reg.server = param.m_strURL_Server;
  reg.dbUpdateUrl = param.m_strURL_DBUpdate;
  reg.oldSessionId = param.m_strOldSessionID;
  RegistrationRecord& rec = reg.record;
  rec.memberId = param.m_strMemberID;
  rec.uniqueId = param.m_strUniqueID;
  rec.newSessionId = param.m_strNewSessionID;
  rec.colorId = in.colorId;
  rec.imageCount = images;
  if (in.road) {
    rec.maxPageCount = int(in.road->GetMaxImageCount());
    rec.openFlag = in.road->GetOpenFlag() != 0;
    rec.title = in.road->GetBookTitle();
  }
  rec.coverId = in.coverId;
  rec.saveName = in.saveName.left(50);
  job.registration = reg;
  return job;
}

}  // namespace ac
