/*
 * Turns the editor's state at the moment of an order into one self-contained CompositionJob.
 * OrderRoad::Compose calls BuildCompositionJob after its photo check and hands the result to the
 * host's composition window. The pages are copied once into a PageSnapshot, which both the album
 * to compose and the used-material report then share. Sizes and cover values come from the guide
 * rows of the book type, while addresses and identities come from the default parameters.
 */
#include "editor/OrderJob.h"

#include "editor/BookKinds.h"
#include "editor/PageSnapshot.h"
#include "platform/TextCut.h"
#include "services/net/MultipartPost.h"
#include "services/catalog/BookGeometry.h"

#include <QDir>
#include <QFileInfo>

namespace ac {
namespace {

// The used-material report's view of the frozen pages.
class SnapshotMaterials : public IUsedMaterialAlbum {
public:
  SnapshotMaterials(std::shared_ptr<const PageSnapshot> snapshot, QString sessionId)
      : m_snapshot(std::move(snapshot)), m_sessionId(std::move(sessionId)) {}
  int PageCount() const override { return int(m_snapshot->Pages().size()); }
  // The index is not checked here, so callers must stay within 0 to PageCount() - 1.
  UsedMaterialPage Page(int index) const override {
    const CCartItem& page = *m_snapshot->Pages()[size_t(index)];
    // Takes the first path unless it is empty. Photos put m_strFilePath first, whereas clip arts
    // and backgrounds put m_strPath first, so the argument order matters.
    auto either = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
    UsedMaterialPage out;
    for (const auto& obj : page.m_ImageObjList)
      out.photos.push_back({either(obj->m_strFilePath, obj->m_strPath), obj->m_dwImageType, int(obj->m_dwMaskIndex)});
    for (const auto& clip : page.m_ClipArtList) out.clipArts << either(clip->m_strPath, clip->m_strFilePath);
    out.leftBackground = either(page.m_LeftBg.m_strPath, page.m_LeftBg.m_strFilePath);
    out.rightBackground = either(page.m_RightBg.m_strPath, page.m_RightBg.m_strFilePath);
    return out;
  }
  QString NewSessionID() const override { return m_sessionId; }

private:
  // Shared ownership keeps the frozen pages alive for as long as the report exists.
  std::shared_ptr<const PageSnapshot> m_snapshot;
  QString m_sessionId;
};

}  // namespace

std::optional<CompositionJob> BuildCompositionJob(const OrderJobInput& in) {
  if (!in.editor || !in.editor->DefaultParam() || !in.editor->Guide()) return std::nullopt;
  const EditorState& ed = *in.editor;
  const ST_DEFAULT_PARAM& param = *ed.DefaultParam();
  const CGuideTables& guide = *ed.Guide();
  const int bookType = ed.BookType();
  const int coverType = ed.CoverType();
  const ST_GUIDE_COVER* cover = guide.Cover(bookType);
  const ST_GUIDE_HARDCOVER* hard = guide.HardCover(bookType);
  // Both rows are required whatever the cover type: the colour is always read from the cover row
  // and the spine rows always from the hard cover row.
  if (!cover || !hard) return std::nullopt;

  CompositionJob job;
  OrderPlanInput& plan = job.plan;
  plan.bookType = bookType;
  plan.coverType = coverType;
  // The same session id also goes into the upload target, the secrets, the registration record and
  // the material report, so all of them name one order.
  plan.sessionId = param.m_strNewSessionID;
  plan.page = QSize(ed.BookSizes().nBookWidth, ed.BookSizes().nBookHeight);
  plan.cover = QSize(ed.BookSizes().nCoverWidth, ed.BookSizes().nCoverHeight);
  const std::array<int, 4>& dim = coverType == kCoverHard ? hard->m_nDimension : cover->m_nDimension;
  plan.margins = {dim[0], dim[1], dim[2], dim[3]};
  // MakeBook tests the front cover's spine against this same limit before it gets here.
  plan.spineLimit = GetMaxSpineWidth(guide, bookType, param.m_dwPageMax, coverType);
  // The road is the run's: only a cover order (-pcid) repeats an earlier
  // order with its cover alone and the index copy. An ordinary order whose
  // parameters still name an earlier session (saved work carries it back)
  // sends every page.
  plan.repeatOrder = (ed.RunType() & kRunTypePcid) != 0;

  // Frozen copies of the pages; each unit keeps the whole copy alive.
  auto snapshot = std::make_shared<PageSnapshot>(ed);
  std::vector<std::shared_ptr<const CCartItem>> units;
  int images = 0;
  for (const auto& page : snapshot->Pages()) {
    plan.units.push_back({page->m_PageType, int(page->m_ImageObjList.size()), page->m_nSpineWidthOrg});
    images += int(page->m_ImageObjList.size());
    // The aliasing constructor points at one page but shares the snapshot's reference count, so no
    // page is copied again or freed on its own.
    units.emplace_back(snapshot, page.get());
  }
  job.album = std::make_shared<CartItemAlbum>(snapshot.get(), std::move(units));

  CoverDecor& decor = job.decor;
  decor.topMm = coverType == kCoverHard ? hard->m_fTop : cover->m_fTop;
  decor.bottomMm = coverType == kCoverHard ? hard->m_fBottom : cover->m_fBottom;
  decor.color = cover->m_strColor;
  for (const ST_GUIDE_SPINE& row : hard->m_lstSpine) decor.spineRows.push_back({int(row.m_dwPage), row.m_strColor});
  decor.pageCount = ed.GetPageCount();
  decor.printedSpineWidth = ed.GetPrintedSpineWidth();
  decor.coverId = in.coverId;

  job.folder = in.folder;
  job.target = {param.m_strURL_Server, param.m_strURL_Upload, param.m_strUniqueID, param.m_strMemberID,
                param.m_strNewSessionID};
  job.albumXmlPath = QDir(in.workFolder).filePath(QStringLiteral("albumcraft.xml"));
  job.logPath = in.logPath;
  job.logFolder = in.logFolder;
  job.secrets = {param.m_strUniqueID, param.m_strMemberID, param.m_strNewSessionID, param.m_strOldSessionID};
  // Parameters left empty, such as an absent old session, are dropped so that the list holds only
  // real values.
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
  // This is the total over all pages, while maxPageCount is the largest number on one page: pages
  // with 1, 2 and 4 photos give 7 and 4.
  rec.imageCount = images;
  rec.maxPageCount = in.maxPageCount;
  rec.openFlag = in.openFlag;
  rec.title = in.title;
  rec.coverId = in.coverId;
  // The title was already cut to 50 by GetBookTitle; the saved name gets the same limit here.
  rec.saveName = LeftWhole(in.saveName, 50);
  reg.usedMaterials = std::make_shared<SnapshotMaterials>(snapshot, param.m_strNewSessionID);
  job.registration = reg;
  return job;
}

}  // namespace ac
