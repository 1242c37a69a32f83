#include "keepsake/shell/OuterInit.h"

#include "keepsake/shell/RunParams.h"
#include "keepsake/shell/WorkFolder.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/ClipArtCatalogue.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFileInfo>


namespace ac {

namespace {

// Moves the fetched Parameter.xml of the documents folder into the work folder.
void MoveFetchedParameters(const QString& work) {
  const QString fetched = GetDataPath(1) + QStringLiteral("/Parameter.xml");
  if (!FolderOperation(fetched, work + QStringLiteral("/Parameter.xml"), 1, true)) AC_LOG("Parameter.xml not moved");
}

}  // namespace

namespace {

// The start's own words for work that did not come up.
constexpr unsigned kTextWorkNotOpened = 64220;       // work named on the command line
constexpr unsigned kTextLeftWorkSetAside = 64221;    // work left by an abnormal end, no saved work
constexpr unsigned kTextLeftWorkOfferSaved = 64222;  // the same, and the saved work offered

// The name the customer knows a work file by: its file name without the extension.
QString WorkTitle(const QString& file) {
  const QFileInfo info(file);
  return info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
}

// 「予期せぬ終了で仮保存の編集情報があります。開きますか？」: IDYES or IDNO
// as the customer answered; anything else when the box went unanswered.
int AskToTakeWorkBack() { return ShowMessage(LoadFormatString(147), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST); }

// The question about the work left went unanswered (its box closed under it,
// as a desktop's end does): the work stays whole for the next start to ask
// again, and this start goes no further, since a book begun now would write
// over it.
int WorkLeftUnasked(const QString& work) {
  AC_LOG("the question about the work left in %s went unanswered: it is kept for the next start", work);
  return 0;
}

// Loads the catalogues and the book of the work taken or opened into the
// editor; 1 when it stands.
int StartBook(OuterInitState& s, const OuterInitHooks& h, bool fromWorkData) {
  if (h.loadCatalogs) h.loadCatalogs();
  if (s.dataInitialised) return 1;
  const int result = h.initData ? h.initData(fromWorkData) : 0;
  if (result) {
    s.dataInitialised = 1;
    if (h.showPhotoPanel) h.showPhotoPanel();
  }
  return result;
}

// A stand-alone start: the work left by an abnormal end (when the user takes
// it back), else the work of the command line, else the start dialog. Work
// that does not come up is told once and the start dialog follows: the
// program goes on, with the parameters it had before.
int StandAloneStart(OuterInitState& s, const OuterInitHooks& h, const QString& work, const QString& backup) {
  QString toOpen = s.fname;
  if (s.workFolderExisted && s.workDataLeft) {
    const int answer = AskToTakeWorkBack();
    if (answer != IDYES && answer != IDNO) return WorkLeftUnasked(work);
    if (answer == IDYES) {
      AC_LOG("LoadTempData");
      // asked while the folder and its note of the saved work are in place
      const QString saved = h.savedWork ? h.savedWork(work) : QString();
      if (h.loadTempData && h.loadTempData(work)) {
        if (h.setModified) h.setModified();
        if (StartBook(s, h, true)) return 1;
      }
      AC_LOG("the work left in %s does not open", work);
      if (h.forgetWork) h.forgetWork();
      // Kept, not deleted, and out of the work folder's place: the next start does not ask for it again.
      const QString kept = SetDamagedWorkAside(work);
      const QString shown = QDir::toNativeSeparators(kept.isEmpty() ? work : kept);
      if (!saved.isEmpty()) {
        if (ShowMessage(LoadFormatString(kTextLeftWorkOfferSaved, shown, WorkTitle(saved)),
                        MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES)
          toOpen = saved;
      } else {
        ShowMessage(LoadFormatString(kTextLeftWorkSetAside, shown), MB_OK | MB_TOPMOST);
      }
    } else {
      RenewWorkFolder(work);
    }
  } else if (s.workFolderExisted) {
    SetWorkFolderAside(work, backup);
  }
  if (!toOpen.isEmpty()) {
    if (h.loadAlbum && h.loadAlbum(toOpen)) {
      if (StartBook(s, h, false)) return 1;
      // The file itself was only read: the copy unpacked from it goes.
      AC_LOG("the work %s does not open", toOpen);
      ShowMessage(LoadFormatString(kTextWorkNotOpened, WorkTitle(toOpen)), MB_OK | MB_TOPMOST);
    }
    // (an unpacking that failed told why itself)
    if (h.forgetWork) h.forgetWork();
    RenewWorkFolder(work);
  }
  if (h.armStartDialog) h.armStartDialog();
  return 1;
}

}  // namespace

int RunOuterInit(OuterInitState& s, const OuterInitHooks& h) {
  AC_LOG("dwRunType : %ld", long(s.runType));
  int result = 1;
  bool fromWorkData = false;
  const bool withParams = (s.runType & kRunWithParams) != 0;
  if (withParams) {
    // the fetch tells its own failure, once
    result = h.getDefaultParam ? h.getDefaultParam() : 0;
    if (result && (s.runType & kRunCoverOrder) && s.param && s.param->m_dwPageCnt == 0) {
      ShowMessage(LoadFormatString(121));
      if (h.closeFrame) h.closeFrame();
      result = 0;
    }
  }
  const QString work = GetDataPath(2);
  const QString backup = GetDataPath(3);
  if (result && (s.runType & kRunStandAlone)) return StandAloneStart(s, h, work, backup);
  const int answer = result && s.workFolderExisted && s.workDataLeft ? AskToTakeWorkBack() : IDNO;
  if (answer != IDYES && answer != IDNO) {
    result = WorkLeftUnasked(work);
  } else if (result) {
    if (answer == IDYES) {
      result = h.loadTempData ? h.loadTempData(work) : 0;
      if (!result) {
        ShowMessage(LoadFormatString(148));
      } else {
        fromWorkData = true;
        if (h.showPhotoPanel) h.showPhotoPanel();
      }
    } else {
      if (s.workFolderExisted && s.workDataLeft) RenewWorkFolder(work);
      else if (s.workFolderExisted) SetWorkFolderAside(work, backup);
      else QDir().mkpath(work);
      MoveFetchedParameters(work);
    }
  }
  if (result == 1) result = StartBook(s, h, fromWorkData);
  if (withParams && !result && h.fireCloseEvent) h.fireCloseEvent((s.runType & kRunCoverFirst) ? 1 : 0);
  return result;
}

int InitClipArt(ClipArtFolderList* list, const QString& url) {
  if (!list) return 0;
  if (!list->empty()) return 1;
  const QString folder = GetDataPath(12);
  const QString copy = folder + u'/' + LoadFormatString(364);
  int read = 0;
  if (InternetConnected()) {
    if (url.isEmpty()) return 0;
    if (!IsServiceHostUrl(url)) {
      AC_LOG("clip-art address refused (not the service host): %s", url);
      return 0;
    }
    list->clear();
    CXML xml(url, 1);
    if (!xml.m_bLoadStatus) return 0;
    read = GetClipArtData(xml, list);
    if (read) {
      if (!folder.isEmpty() && QDir().mkpath(folder)) xml.SaveXML(copy);
      return 1;
    }
    AC_LOG("GetClipArtData failed");
  } else {
    if (folder.isEmpty() || !IsExistFile(copy)) return 0;
    list->clear();
    CXML xml(copy, 1);
    if (!xml.m_bLoadStatus) return 0;
    if (GetClipArtData(xml, list)) return 1;
  }
  list->clear();  // a later call tries again
  ShowMessage(LoadFormatString(162));
  return 0;
}

}  // namespace ac
