// The fonts a text may use: the font table and its lookup, the picker's four
// groups as rows, the recent group (at most five, most recent first, each
// once, saved), arrow moves that never stop on a title row, and a service
// font downloaded from the stand-in, registered for the process and usable;
// the first book's font box fill whatever its remembered files hold.
#include "editor/FontCatalogue.h"
#include "platform/Fonts.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using ac::FontGroups;

std::unique_ptr<ST_FONT_INFO> Font(const QString& face, const QString& english = {}, const QString& file = {},
                                    std::uint32_t type = 4) {
  auto f = std::make_unique<ST_FONT_INFO>();
  CopyToFixed(f->szFaceName, face);
  CopyToFixed(f->szFaceNameEng, english);
  CopyToFixed(f->szFileName, file);
  f->dwFontType = type;
  return f;
}

QStringList Rows(const FontGroups& g) {
  QStringList rows;
  for (int i = 0; i < g.RowCount(); ++i) rows << g.RowText(i);
  return rows;
}

class FontCatalogue : public ::testing::Test {
protected:
  void SetUp() override { ac::SetPrompter(&m_prompter); }
  void TearDown() override {
    ClearFontList();
    ac::SetSystemConnectionQuery(nullptr);
    ac::ResetConnectivityState();
    ac::SetPrompter(nullptr);
  }
  ac::ScriptedPrompter m_prompter;
  PromptedNotices m_notices;  // what services/ reports, shown as the program shows it
};

TEST_F(FontCatalogue, FindFontInfoByFaceOrEnglishName) {
  QString name = QStringLiteral("まるもじ");
  EXPECT_EQ(FindFontInfo(&name), 0);  // empty table
  FontTable().push_back(Font(QStringLiteral("まるもじ"), QStringLiteral("Marumoji"), QStringLiteral("maru.ttf")));
  EXPECT_EQ(FindFontInfo(&name), 1);
  EXPECT_EQ(FontTable()[0]->nUsed1, 1);
  EXPECT_EQ(FontTable()[0]->nUsed2, 1);
  QString english = QStringLiteral("Marumoji");
  EXPECT_EQ(FindFontInfo(&english), 1);
  EXPECT_EQ(english, QStringLiteral("まるもじ"));
  QString other = QStringLiteral("Other");
  EXPECT_EQ(FindFontInfo(&other), 0);
  EXPECT_EQ(other, QStringLiteral("Other"));
}

TEST_F(FontCatalogue, GroupsAndRows) {
  FontInfoList recent;
  recent.push_back(Font(QStringLiteral("Recent One")));
  FontInfoList table;
  table.push_back(Font(QStringLiteral("Service A"), {}, QStringLiteral("a.ttf")));
  table.push_back(Font(QStringLiteral("Service B"), {}, QStringLiteral("b.ttf")));
  FontGroups g;
  g.mayList = [](ST_FONT_INFO* f) { return FixedToString(f->szFaceName) != QStringLiteral("Service B"); };
  g.Fill(recent, table,
         {{QStringLiteral("Zeta"), true}, {QStringLiteral("Alpha"), true}, {QStringLiteral("Bitmap"), false},
          {QStringLiteral("Alpha"), true}, {QStringLiteral("@Vertical"), true}});
  EXPECT_EQ(Rows(g), (QStringList{ac::kFontGroupRecent, "Recent One", ac::kFontGroupService, "Service A",
                                  ac::kFontGroupHorizontal, "Alpha", "Zeta", "Bitmap", ac::kFontGroupVertical,
                                  "@Vertical"}));
  EXPECT_TRUE(g.GetGroupAt(0));
  EXPECT_FALSE(g.GetFontInfoAt(0));
  EXPECT_EQ(FixedToString(g.GetFontInfoAt(3)->szFileName), QStringLiteral("a.ttf"));
  EXPECT_EQ(g.GetFontInfoAt(3)->nUsed1, 0);  // service fonts are not on disk yet
  EXPECT_EQ(g.GetFontInfoAt(5)->nUsed1, 1);  // installed ones are
  EXPECT_EQ(g.GetFontInfoAt(7)->dwFontType, 0u);
  EXPECT_TRUE(g.IsGroupTitle(QString::fromLatin1(ac::kFontGroupVertical)));
  EXPECT_FALSE(g.IsGroupTitle(QStringLiteral("Alpha")));
  EXPECT_EQ(g.AddFont(99, QStringLiteral("x"), 4, nullptr), -1);
  EXPECT_EQ(g.AddFont(0, QString(), 4, nullptr), -1);
}

TEST_F(FontCatalogue, InstalledJapaneseFacesAreOfferedForVerticalWriting) {
  FontGroups g;
  g.Fill({}, {}, ac::InstalledFaces());
  ASSERT_GT(g.RowCount(), 1);
  EXPECT_EQ(g.RowText(0), QString::fromLatin1(ac::kFontGroupHorizontal));
  // Linux has no "@" fonts of its own: every installed Japanese face comes
  // again in the vertical group under its "@" name, which the engine draws.
  int vertical = -1;
  for (int row = 0; row < g.RowCount(); ++row)
    if (g.RowText(row) == QString::fromLatin1(ac::kFontGroupVertical)) vertical = row;
  ASSERT_GT(vertical, 0);
  int offered = 0;
  for (int row = vertical + 1; row < g.RowCount(); ++row) {
    const QString face = g.RowText(row);
    ASSERT_TRUE(face.startsWith(u'@')) << face.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(face.mid(1)).contains(QFontDatabase::Japanese)) << face.toStdString();
    ++offered;
  }
  EXPECT_GT(offered, 0);  // the Noto CJK faces at least
  for (int row = 0; row < vertical; ++row) EXPECT_FALSE(g.RowText(row).startsWith(u'@'));
}

TEST_F(FontCatalogue, ArrowMovesNeverStopOnTitleRows) {
  FontInfoList recent;
  recent.push_back(Font(QStringLiteral("R")));
  FontGroups g;
  g.Fill(recent, {}, {{QStringLiteral("H1"), true}, {QStringLiteral("H2"), true}});
  // Rows: 0 title, 1 R, 2 title, 3 H1, 4 H2.
  EXPECT_EQ(g.SkipTitle(2, +1), 3);
  EXPECT_EQ(g.SkipTitle(2, -1), 1);
  EXPECT_EQ(g.SkipTitle(0, -1), 1);  // nothing above: the nearest face below
  EXPECT_EQ(g.SkipTitle(0, +1), 1);
  EXPECT_EQ(g.SkipTitle(4, +1), 4);  // a face row stays
  EXPECT_EQ(g.FindPrefix(QStringLiteral("h")), 3);
  EXPECT_EQ(g.FindPrefix(QStringLiteral("x")), -1);
}

TEST_F(FontCatalogue, RecentGroupKeepsFiveMostRecentFirstEachOnce) {
  FontGroups g;
  g.Fill({}, {}, {{QStringLiteral("Installed"), true}});
  for (const char* face : {"A", "B", "C", "D", "E", "B", "F"}) {
    ASSERT_EQ(g.AddRecentlyItem(*Font(QString::fromLatin1(face))), 1);
  }
  QStringList recent;
  for (const ST_FONT_INFO* f : g.RecentList()) recent << FixedToString(f->szFaceName);
  EXPECT_EQ(recent, (QStringList{"F", "B", "E", "D", "C"}));
  EXPECT_EQ(g.RowText(1), QStringLiteral("F"));
  // A face that only starts like another keeps the other.
  g.AddRecentlyItem(*Font(QStringLiteral("Arial Black")));
  g.AddRecentlyItem(*Font(QStringLiteral("Arial")));
  recent.clear();
  for (const ST_FONT_INFO* f : g.RecentList()) recent << FixedToString(f->szFaceName);
  EXPECT_EQ(recent, (QStringList{"Arial", "Arial Black", "F", "B", "E"}));
  EXPECT_EQ(g.AddRecentlyItem(ST_FONT_INFO{}), -1);
  // Saved and read back in the same order.
  ASSERT_TRUE(ac::SaveRecentlyUsedFonts(g.RecentList()));
  const FontInfoList back = ac::LoadRecentlyUsedFonts();
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(FixedToString(back[0]->szFaceName), QStringLiteral("Arial"));
  EXPECT_EQ(FixedToString(back[4]->szFaceName), QStringLiteral("E"));
}

// A service font: listed while online, downloaded when picked, registered and usable.
TEST_F(FontCatalogue, ServiceFontIsDownloadedAndRegisteredWhenPicked) {
  const QString system = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  QFile source(system);
  if (!source.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no font file to serve";
  ac::test::TempFolder service;
  ASSERT_TRUE(ac::test::WriteFile(service.File("fonts/Serve.ttf"), source.readAll()));
  ac::standin::StandInService standin(service.Path().toStdString());
  ASSERT_TRUE(standin.Start());
  ac::SetServiceBase(QString::fromStdString(standin.BaseUrl()));
  ac::ResetConnectivityState();

  ac::FontResources res;
  res.m_strCatalogueUrl = QString::fromStdString(standin.BaseUrl()) + QStringLiteral("/fonts/Fonts.xml");
  ac::test::TempFolder local;
  res.m_strFontsFolder = local.Path();
  auto font = Font(QStringLiteral("サーブ"), QStringLiteral("Serve Sans"), QStringLiteral("Serve.ttf"));
  EXPECT_TRUE(res.AddResource(true, font.get()));  // listed, not fetched
  EXPECT_FALSE(QFile::exists(local.File("Serve.ttf")));
  ASSERT_TRUE(res.AddResource(false, font.get()));
  EXPECT_TRUE(QFile::exists(local.File("Serve.ttf")));
  EXPECT_EQ(font->nUsed1, 1);
  EXPECT_EQ(font->nUsed2, 1);
  EXPECT_EQ(res.m_Registered, QStringList{local.File("Serve.ttf")});
  EXPECT_TRUE(m_prompter.Messages().empty());
  // Both names now reach the registered family.
  EXPECT_EQ(ac::ResolveFontFamily(QStringLiteral("サーブ")), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(ac::ResolveFontFamily(QStringLiteral("Serve Sans")), QStringLiteral("DejaVu Sans"));
  // Picked again: nothing fetched again.
  standin.ClearRequests();
  EXPECT_TRUE(res.AddResource(false, font.get()));
  EXPECT_TRUE(standin.Requests().empty());

  // A font the service does not have: the download error, nothing left behind.
  auto missing = Font(QStringLiteral("ないもの"), {}, QStringLiteral("Missing.ttf"));
  EXPECT_FALSE(res.AddResource(false, missing.get()));
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(m_prompter.Messages()[0].text.startsWith(QStringLiteral("ないもの")));
  EXPECT_FALSE(QFile::exists(local.File("Missing.ttf")));
}

// The catalogue is asked for again whenever another book stands. A service
// that does not answer then leaves the fonts stored last in the list and
// says nothing; only with no catalogue stored at all is the customer told.
TEST_F(FontCatalogue, AServiceThatDoesNotAnswerKeepsTheCatalogueStoredLast) {
  ac::test::TempFolder empty;  // a service without the catalogue
  ac::standin::StandInService standin(empty.Path().toStdString());
  ASSERT_TRUE(standin.Start());
  ac::SetServiceBase(QString::fromStdString(standin.BaseUrl()));
  ac::ResetConnectivityState();
  const QString url = QString::fromStdString(standin.BaseUrl()) + QStringLiteral("/photobook/xml/Fonts.xml");
  const QString stored = GetDataPath(12) + QStringLiteral("/Fonts.xml");
  QFile::remove(stored);

  GetFontList(url);  // nothing stored: told once, no fonts
  EXPECT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(FontTable().empty());

  m_prompter.Clear();
  ASSERT_TRUE(QDir().mkpath(GetDataPath(12)));
  ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Fonts.xml")),
                          stored));
  GetFontList(url);
  EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Messages()[0].text.toStdString();
  EXPECT_FALSE(FontTable().empty());
  QFile::remove(stored);
}

TEST_F(FontCatalogue, OfflineServiceFontsAreNotListedAndRefusedWhenPicked) {
  ac::SetSystemConnectionQuery([](unsigned* flags) {
    *flags = ac::kConnectionOffline;
    return true;
  });
  ac::ResetConnectivityState();
  ac::FontResources res;
  res.m_strCatalogueUrl = QStringLiteral("http://127.0.0.1:9/fonts/Fonts.xml");
  ac::test::TempFolder local;
  res.m_strFontsFolder = local.Path();
  auto font = Font(QStringLiteral("オフ"), {}, QStringLiteral("Off.ttf"));
  EXPECT_FALSE(res.AddResource(true, font.get()));
  EXPECT_FALSE(res.AddResource(false, font.get()));
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
}

TEST_F(FontCatalogue, FontFileNamesStayInsideTheFontsFolder) {
  ac::FontResources res;
  res.m_strCatalogueUrl = QStringLiteral("http://127.0.0.1:9/fonts/Fonts.xml");
  ac::test::TempFolder local;
  res.m_strFontsFolder = local.Path();
  for (const char* name : {"../evil.ttf", "/etc/passwd", "a/../../b.ttf", ""}) {
    SCOPED_TRACE(name);
    auto font = Font(QStringLiteral("x"), {}, QString::fromLatin1(name));
    EXPECT_TRUE(res.LocalPath(*font).isEmpty());
    EXPECT_TRUE(res.DownloadUrl(*font).isEmpty());
    EXPECT_FALSE(res.AddResource(false, font.get()));
  }
  auto spaced = Font(QStringLiteral("x"), {}, QStringLiteral("My Font#1.ttf"));
  EXPECT_EQ(res.DownloadUrl(*spaced), QStringLiteral("http://127.0.0.1:9/fonts/My%20Font%231.ttf"));
}

// A line of text in a font, as the page draws it.
QImage Drawn(const QFont& font) {
  QImage img(420, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  QFont f = font;
  f.setPixelSize(28);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(10, 44, QStringLiteral("Hamburg 2026"));
  return img;
}
QImage DrawnFace(const QString& family, const QString& style = QString()) {
  QFont f;
  f.setFamilies({family, QString::fromUtf16(ac::kJapaneseSansFamily)});
  if (!style.isEmpty()) f.setStyleName(style);
  return Drawn(f);
}

// The font memory (FontFaces.cache) and the recent fonts (RecentlyUsedFonts.xml)
// of the Xml folder are read by the first book's font box fill. Whatever
// their paths hold (a pipe nobody writes, a link to an endless device, a
// memory of another style of the service font's family, the font file
// replaced by another style of the same size and time), the fill comes in
// its usual time and memory, the service font's names draw the face its
// file holds, and the installed face is drawn as before.
TEST_F(FontCatalogue, TheFirstFillIsNotHeldByWhatTheRememberedFilesHold) {
  const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
  const QString lightFile = dejavu + "DejaVuSans-ExtraLight.ttf", boldFile = dejavu + "DejaVuSans-Bold.ttf";
  QByteArray light = ac::test::ReadFile(lightFile), bold = ac::test::ReadFile(boldFile);
  if (light.isEmpty() || bold.isEmpty()) GTEST_SKIP() << "no DejaVu faces to serve";
  // Both files of one size (a font's trailing bytes are not read).
  const qsizetype size = std::max(light.size(), bold.size());
  light.append(QByteArray(size - light.size(), '\0'));
  bold.append(QByteArray(size - bold.size(), '\0'));

  const QString local = QString::fromUtf8("サービス細字"), english = QStringLiteral("Service Light");
  const QImage lightDrawn = DrawnFace(QStringLiteral("DejaVu Sans"), QStringLiteral("ExtraLight"));
  const QImage boldDrawn = DrawnFace(QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"));
  const QImage sansBefore = Drawn(ac::FaceFont(QStringLiteral("DejaVu Sans")));
  ASSERT_FALSE(lightDrawn == boldDrawn);
  ASSERT_FALSE(lightDrawn == sansBefore);

  ac::test::TempFolder fonts;
  const QString service = fonts.File(QStringLiteral("service.ttf"));
  struct stat stamp {};
  const auto putFont = [&](const QByteArray& bytes) {
    ASSERT_TRUE(ac::test::WriteFile(service, bytes));
    // the time of the file as it was first written
    if (stamp.st_mtim.tv_sec == 0) {
      ASSERT_EQ(::stat(QFile::encodeName(service).constData(), &stamp), 0);
    } else {
      const timespec times[2] = {stamp.st_atim, stamp.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(service).constData(), times, 0), 0);
    }
  };
  putFont(light);
  FontTable().push_back(Font(local, english, QStringLiteral("service.ttf")));

  // Each run its own data folders, as another run of the program.
  struct DataHomeKept {
    QByteArray before = qgetenv("XDG_DATA_HOME");
    ~DataHomeKept() {
      if (before.isEmpty()) qunsetenv("XDG_DATA_HOME");
      else qputenv("XDG_DATA_HOME", before);
    }
  } dataHomeKept;
  struct Run {
    ac::test::TempFolder home;
    Run() {
      qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path()));
      QDir().mkpath(GetDataPath(12));
    }
    QString Memory() const { return ac::FontFacesMemoryFile(); }
    QString Recent() const { return GetDataPath(12) + QStringLiteral("/RecentlyUsedFonts.xml"); }
  };
  // The first book's fill of the font box (as the font box fills itself),
  // watched; what its names draw and how long it took.
  struct Filled {
    bool waited = false;
    qint64 ms = 0;
    double growthMb = 0;
    QImage service, english, sans;
  };
  const auto fill = [&](const Run& run) {
    Filled out;
    ac::test::PipeWatch watch({run.Memory(), run.Recent()});
    const ac::test::ResidentPeak peak;
    QElapsedTimer clock;
    clock.start();
    ac::FontResources res;
    res.m_strFontsFolder = fonts.Path();
    FontGroups g;
    g.mayList = [&](ST_FONT_INFO* f) { return res.AddResource(true, f); };
    g.Fill(ac::LoadRecentlyUsedFonts(), FontTable(), ac::InstalledFaces());
    out.ms = clock.elapsed();
    out.growthMb = peak.GrowthMb();
    out.waited = watch.Done();
    QCoreApplication::processEvents();  // the memory is written
    EXPECT_GE(g.FindPrefix(local), 0) << "the service font is listed";
    out.service = Drawn(ac::FaceFont(local));
    out.english = Drawn(ac::FaceFont(english));
    out.sans = Drawn(ac::FaceFont(QStringLiteral("DejaVu Sans")));
    return out;
  };

  // The run after the fonts came (nothing remembered), then one that takes
  // the faces from the memory: the usual time of a first book.
  QByteArray remembered;
  {
    const Run first;
    const Filled filled = fill(first);
    ASSERT_TRUE(filled.service == lightDrawn);
    remembered = ac::test::ReadFile(first.Memory());
  }
  ASSERT_TRUE(remembered.contains("\tExtraLight\t")) << remembered.toStdString();
  qint64 usualMs = 0;
  {
    const Run second;
    ASSERT_TRUE(ac::test::WriteFile(second.Memory(), remembered));
    const Filled filled = fill(second);
    ASSERT_TRUE(filled.service == lightDrawn);
    usualMs = filled.ms;
  }

  // The memory's line for the file naming another style of its family, whole (its sum right).
  QByteArrayList lines = remembered.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QByteArray fields = lines[i].left(lines[i].lastIndexOf('\t')).replace("\tExtraLight\t", "\tBold\t");
    lines[i] = fields + '\t' + QCryptographicHash::hash(fields, QCryptographicHash::Sha256).toHex().left(16);
  }
  const QByteArray otherStyle = lines.join('\n');
  ASSERT_NE(otherStyle, remembered);
  const auto pipe = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
  const auto zero = [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); };
  const auto random = [](const QString& path) { return QFile::link(QStringLiteral("/dev/urandom"), path); };
  const auto memoryOf = [](QByteArray text) {
    return [text](const QString& path) { return ac::test::WriteFile(path, text); };
  };
  struct Case {
    const char* what;
    bool recentFile;  // else the font memory
    std::function<bool(const QString&)> make;
    bool boldFile = false;  // the font file replaced by the bold face, of the same size and time
  };
  const Case cases[] = {
      {"memory: a pipe", false, pipe},
      {"memory: a link to /dev/zero", false, zero},
      {"memory: a link to /dev/urandom", false, random},
      {"memory: another style of the family, its line whole", false, memoryOf(otherStyle)},
      {"memory: the file replaced by another style of the same size and time", false, memoryOf(remembered), true},
      {"recent fonts: a pipe", true, pipe},
      {"recent fonts: a link to /dev/zero", true, zero},
      {"recent fonts: a link to /dev/urandom", true, random},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putFont(c.boldFile ? bold : light);
    const Run run;
    if (c.recentFile) ASSERT_TRUE(ac::test::WriteFile(run.Memory(), remembered));
    ASSERT_TRUE(c.make(c.recentFile ? run.Recent() : run.Memory()));
    m_prompter.Clear();
    const Filled filled = fill(run);
    EXPECT_FALSE(filled.waited) << "the fill waited for a writer of the pipe";
    EXPECT_LT(filled.ms, usualMs * 3 + 2000) << "usual " << usualMs << " ms";
    EXPECT_LT(filled.growthMb, 100) << "the fill took memory";
    const QImage& expected = c.boldFile ? boldDrawn : lightDrawn;
    EXPECT_TRUE(filled.service == expected) << "the local name draws another face than its file's";
    EXPECT_TRUE(filled.english == expected) << "the English name draws another face than its file's";
    EXPECT_TRUE(filled.sans == sansBefore) << "the installed face changed";
    EXPECT_LE(m_prompter.Messages().size(), c.recentFile ? 1u : 0u);
  }
}

}  // namespace
