/*
 * Draws the editing panels without the real program behind them and hands each picture, with its
 * name, to the caller's callback. A small editor holding a one-page book with one selected photo
 * answers what the panels ask. ShootPanels first writes short XML lists and plain pictures into a
 * temporary folder, then points the panels at them. The panels are shot twice, as a row and as a
 * column, and the page panel once at the end. A panel must get its data and editor before the
 * event loop runs, since the grab takes whatever has been drawn by then.
 */
#include "tools/screens/PanelScreens.h"

#include "editor/BackgroundCommands.h"
#include "editor/EditorState.h"
#include "editor/LayoutCommands.h"
#include "editor/PagePanelCommands.h"
#include "editor/PhotoEditCommands.h"
#include "editor/PhotoSelectCommands.h"
#include "editor/StampCommands.h"
#include "editor/TextCommands.h"
#include "editor/PhotoSlots.h"
#include "model/page/ImageObj.h"
#include "panels/BgPanel.h"
#include "model/graphics/BitmapResource.h"
#include "panels/FramePanel.h"
#include "panels/FrameSubViewMask.h"
#include "panels/LayoutPanel.h"
#include "panels/PagePanel.h"
#include "panels/PanelCommon.h"
#include "panels/PhotoEditPanel.h"
#include "panels/PhotoSelectPanel.h"
#include "panels/StampPanel.h"
#include "panels/TextPanel.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/catalog/MaskList.h"
#include "services/xml/XML.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace ac::screens {

namespace {

// The editor of the screen shots: every panel's stand-in of no editor,
// answering what the panels read from its own album.
struct SampleEditor : NoPagePanelCommands,
                      NoPhotoEditCommands,
                      NoLayoutCommands,
                      NoBackgroundCommands,
                      NoStampCommands,
                      NoPhotoSelectCommands,
                      NoTextCommands {
  EditorState state;
  // Built from state, so it must stay declared after it: members are constructed in declaration
  // order.
  EditorCopyLimits limits{state};
  ST_DEFAULT_PARAM param;
  SampleEditor() {
    // a book of type 0, its cover the size of its spreads
    const QSize spread = BookSpreadSize(0);
    ac::HandInBook(state, param, BookSize{spread.width(), spread.height(), spread.width(), spread.height()});
    CCartItem* page = state.AppendPage(state.NewPage());
    state.SetEditCartItem(page);
    auto photo = std::make_unique<CImageObj>();
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = photo->m_rtImage = RECT{100, 100, 900, 700};
    photo->m_nBrightness = 120;
    photo->m_nContrast = photo->m_nSaturation = photo->m_nTransparancy = 100;
    photo->m_strPath = QStringLiteral("p.jpg");
    photo->m_pbmSrc = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32);
    // The selection is set while the unique_ptr still holds the photo, since the move on the next
    // line leaves it null. The object itself does not move, so the selected pointer stays good as
    // long as the photo lives.
    state.SetEditLayout(photo.get());
    page->AddObject(std::move(photo));
  }
  bool IsEditor() const override { return true; }
  RECT PageFrame() const override { return state.Frame(); }
  const CTextObj* SelectedText() const override { return state.EditText(); }
  QSize BookPageSize() const override { return state.GetPageSize(); }
  int BookType() const override { return state.BookType(); }
  int CoverType() const override { return state.CoverType(); }
  int ThumbCount() const override { return state.ThumbCount(); }
  const IPhotoCopyLimits* CopyLimits() const override { return &limits; }
  void ShowThumbPage(int index) override {
    // An index that yields no page is ignored, and the page already being edited is not selected a
    // second time.
    CCartItem* page = state.PageAtThumb(index);
    if (page && page != state.EditCartItem()) state.OnUserSelectPage(page);
  }
  bool IsBookOpen() const override { return true; }
  const ST_DEFAULT_PARAM* DefaultParam() const override { return &param; }
  CImageObj* SelectedPhoto() const override { return state.EditLayout(); }
  CCartItem* EditCartItem() const override { return state.EditCartItem(); }
};

// The mask page's editor: nothing is edited in a picture.
struct SampleMasks : IMaskPanelEditor {
  // Reports a selection with no picture behind it. The setters below do nothing, so these answers
  // stay the same whatever the mask page calls.
  bool HasSelectedPhoto() const override { return true; }
  int SelectedMaskIndex() const override { return 0; }
  void SetMask(int, const QString&, const RECT&) override {}
  void SetMaskAll(bool, int, const QString&, const RECT&) override {}
  void RotateMask() override {}
  void FlipMaskH() override {}
  void FlipMaskV() override {}
  void SetOutline(bool, const OutlineValues&) override {}
  void SetOutlineAll(bool, bool, const OutlineValues&) override {}
};

// Blocks the caller but keeps a nested event loop running, so paints, timers and queued calls are
// handled during the wait; a plain sleep would hold them up.
void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Three pages with one, two and four image places. The last two places of the third page are
// tilted by -8 and 8.
const char kLayouts[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TemplateData><info booktype=\"0\">"
    "<Page><Image ImageType=\"1\" FileName=\"\" LayoutRect=\"400,200,1700,1000\" Angle=\"0\"/></Page>"
    "<Page><Image ImageType=\"1\" FileName=\"\" LayoutRect=\"200,200,1600,1000\" Angle=\"0\"/>"
    "<Image ImageType=\"1\" FileName=\"\" LayoutRect=\"2000,200,3400,1000\" Angle=\"0\"/></Page>"
    "<Page><Image ImageType=\"1\" FileName=\"\" LayoutRect=\"200,150,1600,550\" Angle=\"0\"/>"
    "<Image ImageType=\"1\" FileName=\"\" LayoutRect=\"200,650,1600,1050\" Angle=\"0\"/>"
    "<Image ImageType=\"1\" FileName=\"\" LayoutRect=\"2000,150,3400,550\" Angle=\"-8\"/>"
    "<Image ImageType=\"1\" FileName=\"\" LayoutRect=\"2000,650,3400,1050\" Angle=\"8\"/></Page>"
    "</info></TemplateData>";
// The names a, b and c, with the extension png, must match the pictures ShootPanels draws: a
// stands for s_a.png and thum_a.png.
const char kBackgrounds[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Data><Group title=\"やさしい色\">"
    "<Pic use=\"1\" horizon=\"1\" WarpMode=\"0\" Ext=\"png\">a</Pic><Pic use=\"1\" horizon=\"1\" WarpMode=\"0\" Ext=\"png\">b</Pic>"
    "<Pic use=\"1\" horizon=\"1\" WarpMode=\"0\" Ext=\"png\">c</Pic></Group></Data>";

// A file that cannot be opened is passed over without a report. Leaving the function closes the
// file, so its bytes are written out before a panel reads it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Draws an 80 by 60 picture. A round one is an ellipse on a transparent ground, with margins of 10
// at the sides and 5 above and below; otherwise the lower half is a darker shade of the colour.
void picture(const QString& path, QColor colour, bool round) {
  QImage img(80, 60, QImage::Format_ARGB32);
  img.fill(round ? Qt::transparent : colour);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (round) {
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(10, 5, 60, 50);
  } else {
    p.fillRect(0, 30, 80, 30, colour.darker(120));
  }
  // The painter lets go of the image before it is saved.
  p.end();
  img.save(path);
}

}  // namespace

void ShootPanels(const std::function<void(const QImage&, const char*)>& save) {
  QTemporaryDir tmp;
  // Panels are given this object's address, so it is declared outside their scopes and outlives
  // them.
  SampleEditor editor;
  writeFile(tmp.filePath(QStringLiteral("TemplateList.xml")), kLayouts);
  writeFile(tmp.filePath(QStringLiteral("BackgroundList.xml")), kBackgrounds);
  // the chosen picture (s_) and the strip's thumbnail (thum_) of each background
  for (const char* prefix : {"s_", "thum_"}) {
    const QString p = QString::fromLatin1(prefix);
    picture(tmp.filePath(p + QStringLiteral("a.png")), QColor(244, 194, 194), false);
    picture(tmp.filePath(p + QStringLiteral("b.png")), QColor(191, 217, 242), false);
    picture(tmp.filePath(p + QStringLiteral("c.png")), QColor(200, 230, 170), false);
  }
  // the frame panel's mask page with the service's mask catalogue, its pictures from the mask pack
  const QString pack = QApplication::applicationDirPath() + QStringLiteral("/../keepsake/Stencilpack.rcc");
  if (QFile::exists(pack)) SetStencilpackPath(pack);
  SampleMasks masks;
  // Stays empty when the fixtures macro is not defined or the catalogue does not load; the mask
  // page is then given an empty list.
  std::vector<ST_XML_MASK_GROUP> maskGroups;
#ifdef ALBUMCRAFT_SERVICE_FIXTURES
  {
    int count = 0;
    CXML xml(QStringLiteral(ALBUMCRAFT_SERVICE_FIXTURES "/photobook/xml/Stencilpack.xml"), 1);
    if (xml.m_bLoadStatus) maskGroups = GetMaskData(xml, &count);
  }
#endif
  // Captures masks and maskGroups by reference, so both must outlive the frame panels. Only index
  // 0 gets a page; any other index gets null.
  const FrameSubPageMaker maskPage = [&](int index, QWidget* panel) -> QWidget* {
    if (index != 0) return nullptr;
    auto* page = new CFrameSubViewMask(panel, &masks, [] { return ApplyScope::Selected; });
    // Asked when the page is made, not when this lambda is defined, so a position set in the loop
    // below can count.
    page->SetPanelLayout(PanelVertical() ? 1 : 0);
    page->SetMaskGroups(maskGroups);
    return page;
  };
  // The digit in the name picks the hue in steps of 80: s1.png gives 0, s2.png 80, s3.png 160 and
  // s4.png 240.
  for (const char* n : {"s1.png", "s2.png", "s3.png", "s4.png"})
    picture(tmp.filePath(QString::fromLatin1(n)), QColor::fromHsv((n[1] - '1') * 80, 160, 230), true);
  ClipArtFolderList stamps;
  auto hot = std::make_unique<ST_XML_CLIPART_FOLDER>();
  hot->strCategory = QStringLiteral("人気スタンプ");
  hot->dwKind = CLIPART_KIND_HOT;
  for (const char* n : {"s1.png", "s2.png", "s3.png", "s4.png"}) hot->files.push_back(ST_XML_FILE{QString::fromLatin1(n), 1, 0});
  stamps.push_back(std::move(hot));

  for (int position : {0, 1}) {
    // Set before the panels of this pass are constructed.
    SetPanelPosition(position);
    const QSize size = position ? QSize(198, 640) : QSize(1000, 106);
    const char* suffix = position ? "column" : "row";
    auto shoot = [&](QWidget& w, const char* name, int wait) {
      w.resize(size);
      w.show();
      settle(wait);
      const QString file = QStringLiteral("panel_%1_%2").arg(QLatin1String(name), QLatin1String(suffix));
      // The name points into a temporary that dies when this statement ends, so the callback must
      // copy it if it wants to keep it.
      save(w.grab().toImage(), file.toLatin1().constData());
      w.hide();
    };
    {
      CSubViewPhotoSelect w;
      w.SetEditCommands(&editor);
      shoot(w, "photoselect", 50);
    }
    {
      CSubViewPhotoEdit w;
      w.SetEditCommands(&editor);
      w.SetAdjust(nullptr);
      shoot(w, "photoedit", 50);
    }
    {
      CSubViewLayout w;
      w.SetEditCommands(&editor);
      // The online check answers no and the local copy is the list written above; both must be set
      // before LoadTemplateData.
      w.m_isOnline = [] { return false; };
      w.m_strLocalCopy = tmp.filePath(QStringLiteral("TemplateList.xml"));
      w.resize(size);
      w.show();
      settle(20);
      w.LoadTemplateData();
      shoot(w, "layout", 50);
    }
    {
      CSubViewFrame w;
      w.SetSubPageMaker(maskPage);
      shoot(w, "frame", 400);
    }
    {
      CSubViewBg w;
      w.m_isOnline = [] { return false; };
      w.m_strLocalCopy = tmp.filePath(QStringLiteral("BackgroundList.xml"));
      w.m_strBgFolder = tmp.path();
      w.SetEditCommands(&editor);
      w.resize(size);
      w.show();
      // Called by hand once the paths, the editor and the size are in place.
      w.OnInitialUpdate();
      shoot(w, "background", 400);
    }
    {
      CSubViewStamp w;
      w.m_isOnline = [] { return false; };
      w.m_strClipArtFolder = tmp.path();
      w.SetEditCommands(&editor);
      w.SetCategories(&stamps, QString());
      w.resize(size);
      w.show();
      w.LoadStampData();
      shoot(w, "stamp", 400);
    }
    {
      // The text panel in its entry state, then formatting a selected text.
      CSubViewTextEdit w;
      w.SetEditCommands(&editor);
      w.InitFontControlsFrom({}, {}, ac::InstalledFaces());
      w.EnableControls(1);
      w.TextField()->setPlainText(QString::fromUtf8("結婚式の思い出"));
      shoot(w, "text", 50);
      // The same panel is shot again with its text kept; shoot hid it and now shows it once more.
      w.EnableControls(0);
      shoot(w, "text_format", 50);
    }
  }
  // The loop ends with position 1, so this puts the setting back to 0 for the page panel and for
  // whatever runs afterwards.
  SetPanelPosition(0);
  {
    CSubViewPage w;
    w.SetEditCommands(&editor);
    PriceKindList kinds;
    w.SetBookType(0);
    w.SetCoverType(ac::PrintedCover().Code(), QString(), 0, 0, kinds);
    w.SetPageCount(24);
    w.resize(198, 640);
    w.show();
    w.SetThumbSize(BookSpreadSize(0).width(), 0, BookSpreadSize(0).height());
    // Only the first three of the 24 pages get a thumbnail here, with hues 0, 60 and 120.
    for (int i = 0; i < 3; ++i) {
      QImage page(360, 120, QImage::Format_RGB32);
      page.fill(QColor::fromHsv(i * 60, 40, 250));
      w.SetThumb(i, page, true);
    }
    settle(50);
    save(w.grab().toImage(), "panel_page");
  }
}

}  // namespace ac::screens
