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

namespace ac {

namespace {

// Moves the fetched Parameter.xml of the documents folder into the work folder.
void MoveFetchedParameters(const QString& work) {
  const QString fetched = GetDataPath(1) + QStringLiteral("/Parameter.xml");
  if (!FolderOperation(fetched, work + QStringLiteral("/Parameter.xml"), 1, true)) AC_LOG("Parameter.xml not moved");
}

}  // namespace

int RunOuterInit(OuterInitState& s, const OuterInitHooks& h) {
  AC_LOG("dwRunType : %ld", long(s.runType));
  int result = 1;
  bool fromWorkData = false;
  const bool withParams = (s.runType & kRunWithParams) != 0;
  if (withParams) {
    result = h.getDefaultParam ? h.getDefaultParam() : 0;
    if (!result) {
      ShowMessage(LoadFormatString(120));
    } else if ((s.runType & kRunCoverOrder) && s.param && s.param->m_dwPageCnt == 0) {
      ShowMessage(LoadFormatString(121));
      if (h.closeFrame) h.closeFrame();
      result = 0;
    }
  }
  if (result) {
    const QString work = GetDataPath(2);
    const QString backup = GetDataPath(3);
    if (s.runType & kRunStandAlone) {
      bool recovered = false;
      if (s.workFolderExisted && s.workDataLeft) {
        if (ShowMessage(LoadFormatString(147), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) {
          AC_LOG("LoadTempData");
          result = h.loadTempData ? h.loadTempData(work) : 0;
          if (result) {
            fromWorkData = true;
            recovered = true;
            if (h.setModified) h.setModified();
          }
        } else {
          RenewWorkFolder(work);
        }
      } else if (s.workFolderExisted) {
        SetWorkFolderAside(work, backup);
      }
      if (!recovered && result) {
        if (s.fname.isEmpty()) {
          if (h.armStartDialog) h.armStartDialog();
          return 1;
        }
        result = h.loadAlbum ? h.loadAlbum(s.fname) : 0;
      }
      if (!result) {
        if (h.openPage) h.openPage(RebaseServiceUrl(LoadFormatString(110)));
        if (h.closeFrame) h.closeFrame();
        return 0;
      }
    } else {
      if (s.workFolderExisted && s.workDataLeft &&
          ShowMessage(LoadFormatString(147), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) {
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
  }
  if (result == 1) {
    if (h.loadCatalogs) h.loadCatalogs();
    if (!s.dataInitialised) {
      result = h.initData ? h.initData(fromWorkData) : 0;
      if (result) {
        s.dataInitialised = 1;
        if (h.showPhotoPanel) h.showPhotoPanel();
      }
    }
  }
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
