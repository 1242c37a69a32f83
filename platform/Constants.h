#pragma once
// Names that other programs and stored files see. Change none of them: saved
// work, the service and the browser plug-in depend on them.
#include <QString>

namespace ac::names {

inline constexpr char16_t kCompany[] = u"Corvela";
inline constexpr char16_t kProduct[] = u"albumcraft";
// "%s\Corvela\albumcraft" below the documents and the local data folder
inline constexpr char16_t kBaseSuffix[] = u"Corvela/albumcraft";
// The single-instance name (a lock file and a local socket of the user's
// runtime folder carry it), the main window's class and the application id.
inline constexpr char16_t kInstanceName[] = u"Corvela::albumcraft";
inline constexpr char16_t kMainWindowClass[] = u"folivane";
inline constexpr char16_t kApplicationId[] = u"AlbumcraftDeluxe";

inline constexpr char16_t kSettingsFile[] = u"albumcraft.ini";
// Beside the settings: each running program's notes of where it keeps
// temporary files (one file a process, named by its id).
inline constexpr char16_t kLeftoverNotesFolder[] = u"Running";
inline constexpr char16_t kLogFile[] = u"albumcraft.log";
inline constexpr char16_t kAlbumXml[] = u"albumcraft.xml";
inline constexpr char16_t kAlbumTempXml[] = u"albumcraft_temp.xml";
inline constexpr char16_t kParameterXml[] = u"Parameter.xml";
inline constexpr char16_t kSavedWorkExt[] = u".wqk";

inline constexpr char16_t kPriceXml[] = u"Price.xml";
inline constexpr char16_t kGuideLineXml[] = u"GuideLineHeight_v2.xml";
inline constexpr char16_t kNoticeInfoXml[] = u"NoticeInfo.xml";
inline constexpr char16_t kResourceUpdateXml[] = u"ResourceUpdate.xml";
inline constexpr char16_t kLoginXml[] = u"Login.xml";
inline constexpr char16_t kIPAddressXml[] = u"IPAddress.xml";
inline constexpr char16_t kBrowserInfoXml[] = u"BrowserInfo.xml";
inline constexpr char16_t kOpenAlbumDataXml[] = u"OpenAlbumData.xml";
inline constexpr char16_t kBookMarkDataXml[] = u"BookMarkData.xml";
inline constexpr char16_t kRecentlyUsedClipartsXml[] = u"RecentlyUsedCliparts.xml";
inline constexpr char16_t kRecentlyUsedFontsXml[] = u"RecentlyUsedFonts.xml";
inline constexpr char16_t kStencilpackXml[] = u"Stencilpack.xml";
inline constexpr char16_t kClipArtsXml[] = u"ClipArts.xml";
inline constexpr char16_t kFontsXml[] = u"Fonts.xml";
inline constexpr char16_t kFgDownLoadListXml[] = u"FgDownLoadList.xml";
inline constexpr char16_t kBackgroundListXml[] = u"BackgroundList.xml";
inline constexpr char16_t kTemplateListXml[] = u"TemplateList.xml";

// Mask pack, loaded at run time as a binary Qt resource file.
inline constexpr char16_t kStencilpackRcc[] = u"Stencilpack.rcc";

// Browser plug-in link: shared-memory blocks and message names.
inline constexpr char kShmAllDone[] = "ALLDoneMemoryMap";
inline constexpr char kShmMessage[] = "albumcraftMessageMap";
inline constexpr char16_t kMsgSendActiveXHandle[] = u"Send ActiveX Handle";
inline constexpr char16_t kMsgSendActiveXClose[] = u"Send ActiveX Close";
inline constexpr char16_t kMsgProcessFireEvent[] = u"Process FireEvent";

// The print service's own host; the setting "Service/BaseURL" overrides it.
inline constexpr char16_t kDefaultServiceBase[] = u"http://albumcraft.corvela.example";

inline constexpr char16_t kUserAgent[] = u"albumcraft";

// Multipart boundary of every POST to the service.
inline constexpr char kMultipartBoundary[] = "---------------------------0l65b55c016";

}  // namespace ac::names
