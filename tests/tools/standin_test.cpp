#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>

using ac::standin::Failure;
using ac::standin::StandInService;

TEST(StandIn, ServesFixturesAndRecords) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("photobook/xml/a.xml"), "<a/>"));
  StandInService svc(root.Path().toStdString());
  svc.SetAccessLog(root.File("access.log").toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  auto r = cli.Get("/photobook/xml/a.xml?sid=1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "<a/>");
  auto missing = cli.Get("/nope");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // The path is sent and logged as written, dots included, and must end in a 404 even though such
  // a file may exist on the machine.
  auto escape = cli.Get("/../etc/passwd");
  ASSERT_TRUE(escape);
  EXPECT_EQ(escape->status, 404);
  // Nothing answers this path, yet the request must be recorded with its body, as the checks on
  // the fourth record show.
  auto post = cli.Post("/up", "body-bytes", "text/plain");
  ASSERT_TRUE(post);
  const auto rq = svc.Requests();
  // Records stand in the order of the requests: the fixture, the missing path, the escaping path,
  // the post. The check is fatal because the list is indexed below.
  ASSERT_EQ(rq.size(), 4u);
  EXPECT_EQ(rq[0].query, "sid=1");
  EXPECT_EQ(rq[3].method, "POST");
  EXPECT_EQ(rq[3].body, "body-bytes");
  // Each record and the access log name the status answered.
  EXPECT_EQ(rq[0].status, 200);
  EXPECT_EQ(rq[1].status, 404);
  // One line per request: status, method, then the path with its query.
  EXPECT_EQ(ac::test::ReadFile(root.File("access.log")).toStdString(),
            "200 GET /photobook/xml/a.xml?sid=1\n404 GET /nope\n404 GET /../etc/passwd\n404 POST /up\n");
}

TEST(StandIn, ScriptedFailures) {
  ac::test::TempFolder root;
  // Long enough that an answer cut after 1000 bytes cannot be mistaken for a whole one.
  ASSERT_TRUE(ac::test::WriteFile(root.File("f.txt"), std::string(100000, 'x').c_str()));
  StandInService svc(root.Path().toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  // Limits how long a read may wait when the service breaks off an answer.
  cli.set_read_timeout(5, 0);
  // The last argument is the number of requests the failure applies to. With 1, the next request
  // for the path fails and the one after it gets the file again.
  svc.Script("/f.txt", Failure{.status = 500}, 1);
  auto r = cli.Get("/f.txt");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(cli.Get("/f.txt")->status, 200);  // once only
  svc.Script("/f.txt", Failure{.dropAfterBytes = 1000}, 1);
  auto cut = cli.Get("/f.txt");
  // A cut connection may reach the caller as no result or as a short body, so either passes.
  EXPECT_TRUE(!cut || cut->body.size() < 100000);
  svc.Script("/f.txt", Failure{.drop = true}, 1);
  auto dropped = cli.Get("/f.txt");
  EXPECT_TRUE(!dropped || dropped->body.empty());
  svc.Script("/f.txt", Failure{.empty = true}, 1);
  // Unlike a dropped connection this must be a proper reply, since the result is read without a
  // test for null.
  EXPECT_EQ(cli.Get("/f.txt")->body, "");
}

TEST(StandIn, KeepsMultipartBodiesAsBytes) {
  StandInService svc;
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  // A preamble before the first delimiter, as the program's forms have.
  const std::string body = "\r\n--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx y\r\n--B--\r\n";
  ASSERT_TRUE(cli.Post("/form", body, "multipart/form-data; boundary=B"));
  const auto rq = svc.Requests();
  ASSERT_EQ(rq.size(), 1u);
  // The body has to match byte for byte, including the line break before the first delimiter,
  // which a split into parts and a rebuild would lose.
  EXPECT_EQ(rq[0].body, body);
  EXPECT_EQ(rq[0].Header("Content-Type"), "multipart/form-data; boundary=B");
}

TEST(StandIn, ParsesMultipartForms) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // No value in fields means the body is refused as a form. An empty list means a well-formed form
  // without fields, which is a different result.
  struct Case {
    const char* body;
    std::optional<Fields> fields;
  };
  // Only the line break directly before a delimiter belongs to the delimiter. In the second case x
  // is followed by three breaks, so the value keeps two of them. A missing closing delimiter, or a
  // part without a name, refuses the whole body and not just that part.
  const Case cases[] = {
      {"--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B\r\n"
       "Content-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n--B--\r\n",
       Fields{{"a", "1"}, {"b", "2"}}},
      {"\r\n--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n\r\n\r\n--B--\r\n", Fields{{"a", "x\r\n\r\n"}}},
      {"--B--\r\n", Fields{}},
      {"no delimiter", std::nullopt},
      {"--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nunterminated", std::nullopt},
      {"--B\r\nX-Other: 1\r\n\r\nv\r\n--B--", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(ac::standin::ParseMultipartForm(c.body, "B"), c.fields);
  }
  // The quotes are not part of the boundary, and they allow a space within it.
  EXPECT_EQ(ac::standin::MultipartBoundary("multipart/form-data; boundary=\"x y\""), "x y");
  // A boundary counts only for a multipart type, so here the result is empty.
  EXPECT_EQ(ac::standin::MultipartBoundary("text/plain; boundary=x"), "");
}

TEST(StandIn, AnswersByQueryAndRedirects) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("secret.txt"), "secret"));
  // The service's root is the sub folder, which leaves secret.txt one level above it, where no
  // request may reach.
  StandInService svc(root.File("sub").toStdString());
  ASSERT_TRUE(ac::test::WriteFile(root.File("sub/q.php"), "default"));
  ASSERT_TRUE(ac::test::WriteFile(root.File("sub/q.php@a=1&b=2"), "exact"));
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  // A fixture for one query has the file name followed by @ and the query text: q.php@a=1&b=2.
  EXPECT_EQ(cli.Get("/q.php?a=1&b=2")->body, "exact");
  // No file exists for a=2, so the plain q.php answers.
  EXPECT_EQ(cli.Get("/q.php?a=2")->body, "default");
  EXPECT_EQ(cli.Get("/q.php")->body, "default");
  // A query never leads out of the fixture folder.
  EXPECT_EQ(cli.Get("/q.php?/../../secret.txt")->body, "default");
  svc.Script("/q.php", Failure{.redirectTo = "/q.php?a=1&b=2"}, 1);
  // The client does not follow redirects unless told to, so the 302 itself arrives here.
  auto moved = cli.Get("/q.php");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 302);
  EXPECT_EQ(moved->get_header_value("Location"), "/q.php?a=1&b=2");
}

TEST(StandIn, JudgesTheUsedMaterialReport) {
  StandInService svc;
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  // In a body each delimiter is this boundary with two more dashes in front, so the strings in
  // form() must be changed together with it.
  const std::string type = "multipart/form-data; boundary=---------------------------0l65b55c016";
  // Builds a form whose fields are numbered from 0: "b,0001" and "s,star" become post_value[0] and
  // post_value[1]. An empty list leaves just the closing delimiter, which is the case without
  // fields.
  auto form = [](std::initializer_list<const char*> values) {
    std::string body = "\r\n";
    int i = 0;
    for (const char* v : values)
      body += "-----------------------------0l65b55c016\r\nContent-Disposition: form-data; name=\"post_value[" +
              std::to_string(i++) + "]\"\r\n\r\n" + v + "\r\n";
    return body + "\r\n\r\n-----------------------------0l65b55c016--\r\n";
  };
  struct Case {
    const char* name;
    std::string target;
    std::string body;
    std::string contentType;
    const char* reply;
  };
  const std::string path = "/photobook/basket/sticker_used_list.php";
  // Apart from the first, the rows each spoil one thing: the session, the letter before the comma,
  // the fields or the content type. The verdict is in the reply text, and TRANSRES=0 means
  // refused.
  const Case cases[] = {
      {"well-formed", path + "?sid=S1", form({"b,0001", "s,star"}), type, "TRANSRES=1"},
      {"no session", path, form({"s,star"}), type, "TRANSRES=0"},
      {"unknown kind", path + "?sid=S1", form({"x,star"}), type, "TRANSRES=0"},
      {"no fields", path + "?sid=S1", form({}), type, "TRANSRES=0"},
      {"not a form", path + "?sid=S1", "s,star", "text/plain", "TRANSRES=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = cli.Post(c.target.c_str(), c.body, c.contentType.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, c.reply);
  }
}

TEST(StandIn, TakesTheLoginAsAPostFormOnly) {
  StandInService svc;
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  const std::string type = "multipart/form-data; boundary=B";
  // All three fields are sent each time, with mid empty unless given, so the cases differ in
  // values and not in which fields exist.
  auto form = [](const char* id, const char* pwd, const char* mid = "") {
    std::string body;
    for (const auto& [name, value] : {std::pair{"id", id}, std::pair{"pwd", pwd}, std::pair{"mid", mid}})
      body += std::string("--B\r\nContent-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" + value + "\r\n";
    return body + "--B--\r\n";
  };
  const std::string order = "/photobook/z_logincheck_xml.php", albums = "/photobook/z_logincheck_album.php";
  // An empty member or basket still expects the element, only with nothing in it. The flag folders
  // says whether the demo album folder must be listed.
  struct Case {
    const char* name;
    std::string path;
    bool post;
    std::string body;
    std::string query;
    const char* code;
    const char* member;
    const char* basket;
    bool folders;
  };
  const char* kBasket = "photobook/basket/list.php";
  // 0000 goes with an accepted request and 5555 with a refused one. Empty credentials are accepted
  // without a member. On the albums path, a member id alone is enough to get the folders, but it
  // must look like a name.
  const Case cases[] = {
      {"member", order, true, form("me@example.jp", "pass"), "", "0000", "DEMO-MEMBER", kBasket, false},
      {"wrong password", order, true, form("me@example.jp", "wrong"), "", "5555", "", "", false},
      {"no membership", order, true, form("", ""), "", "0000", "", kBasket, false},
      {"not a form", order, true, "id=me&pwd=pass&mid=", "", "5555", "", "", false},
      {"credentials in the query", order, false, "", "?aWQ9bWUmcHdkPXBhc3MmbWlkPQ==", "5555", "", "", false},
      // the order's login check after the login: where the session's basket is
      {"the order's check", order, false, "", "", "0000", "", kBasket, false},
      {"the shared albums' login", albums, true, form("me@example.jp", "pass"), "", "0000", "DEMO-MEMBER", kBasket, true},
      // a member known from the run's earlier login: its albums without asking again
      {"a known member's albums", albums, true, form("", "", "DEMO-MEMBER"), "", "0000", "DEMO-MEMBER", kBasket, true},
      {"no member, no albums", albums, true, form("", ""), "", "0000", "", kBasket, false},
      {"a member id that is no name", albums, true, form("", "", "<x>"), "", "5555", "", "", false},
      {"the check is the order's only", albums, false, "", "", "5555", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The content type follows from the body: one that begins with the delimiter goes out as a
    // form, any other as plain text. That is how the row "not a form" gets its wrong type.
    auto r = c.post ? cli.Post(c.path.c_str(), c.body, c.body.rfind("--B", 0) == 0 ? type : "text/plain")
                    : cli.Get((c.path + c.query).c_str());
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find(std::string("<ResultCode>") + c.code + "</ResultCode>"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(std::string("<MemberID>") + c.member + "</MemberID>"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(std::string("<BasketURL>") + c.basket + "</BasketURL>"), std::string::npos) << r->body;
    // Compared in both directions, so the folder showing up where it is not expected fails as
    // well.
    EXPECT_EQ(r->body.find("FolderName=\"demo\"") != std::string::npos, c.folders) << r->body;
  }
}

TEST(StandIn, StartsByHand) {
  ac::test::ChildProgram proc;
  // Port 0 lets the system choose a free port, so the test must learn the number from what the
  // program prints.
  ASSERT_TRUE(proc.Start(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/tools/albumcraft-standin"),
                         {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"),
                          ac::test::FixturePath(QStringLiteral("service"))},
                         true));
  QByteArray out;
  // Output may arrive in pieces, so they are joined until a line is complete. An empty read, after
  // a wait of up to 10 seconds, ends the loop.
  for (QByteArray more; !out.contains('\n') && !(more = proc.ReadOutput(10000)).isEmpty();) out += more;
  const auto at = out.indexOf("http://127.0.0.1:");
  ASSERT_GE(at, 0) << out.toStdString();
  const int port = out.mid(at + 17).split(' ').first().toInt();
  httplib::Client cli("127.0.0.1", port);
  auto r = cli.Get("/photobook/sMaximum.php?booktype=0&maincode=A");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("TRANSRES="), std::string::npos);
  // The program has to end in an orderly way on this signal: the exit code checked next is 0.
  proc.Signal(SIGTERM);
  EXPECT_EQ(proc.Wait(10000), 0);
}

TEST(StandIn, NamesItsOwnAddressInTextFixtures) {
  ac::test::TempFolder root;
  // The placeholder appears twice, so replacing just the first one would be noticed.
  ASSERT_TRUE(ac::test::WriteFile(root.File("p.xml"), "<a>${SERVICE}/x</a><b>${SERVICE}</b>"));
  ASSERT_TRUE(ac::test::WriteFile(root.File("pic.jpg"), "${SERVICE}"));
  ac::standin::StandInService svc(root.Path().toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  EXPECT_EQ(cli.Get("/p.xml")->body, "<a>" + svc.BaseUrl() + "/x</a><b>" + svc.BaseUrl() + "</b>");
  EXPECT_EQ(cli.Get("/pic.jpg")->body, "${SERVICE}");  // pictures are served as they are
}

// ---- The demo service: every road the program takes in a demo session ----------

namespace {

// What an answer must be: a document with this root element, or a picture,
// a font or a reply text of that kind.
enum class Kind { Xml, Jpeg, Png, Emf, Font, Html, Text };

// Tells the kind of an answer from its own bytes, whatever the header claims. The detail is used
// for Xml and Text alone. When it is empty, Xml accepts any element after the declaration and Text
// accepts any body, even an empty one.
bool IsKind(const std::string& body, Kind kind, const std::string& detail) {
  switch (kind) {
    case Kind::Xml: return body.find("<?xml") != std::string::npos && body.find("<" + detail) != std::string::npos;
    case Kind::Jpeg: return body.size() > 100 && body.compare(0, 3, "\xFF\xD8\xFF") == 0;
    case Kind::Png: return body.size() > 50 && body.compare(0, 4, "\x89PNG") == 0;
    // A metafile's signature stands at offset 40 of its header, so the size is tested before the
    // comparison.
    case Kind::Emf: return body.size() > 44 && body.compare(40, 4, " EMF") == 0;
    // The length is given for the first signature because it begins with a zero byte; without it
    // the string would end there and be empty.
    case Kind::Font: return body.size() > 10000 && (body.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || body.compare(0, 4, "OTTO") == 0);
    case Kind::Html: return body.find("<html") != std::string::npos || body.find("<!DOCTYPE") != std::string::npos;
    case Kind::Text: return body.find(detail) != std::string::npos;
  }
  return false;
}

// Every value of an attribute (or element text, with a closing tag) in a document.
std::vector<std::string> AllOf(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  // Collects the first group of each match, so a pattern must contain a group. No match gives an
  // empty list, and a loop over that checks nothing, which is why some callers test the size
  // first.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// Builds a form with the boundary B, the one Post names in its header. The file part is added only
// if a file name is given. Values go in unescaped, so they must not contain the delimiter.
std::string Form(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& file = {},
                 const std::string& fileName = {}) {
  std::string body = "\r\n";
  for (const auto& [name, value] : fields)
    body += "--B\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  if (!fileName.empty())
    body += "--B\r\nContent-Disposition: form-data; name=\"upfile[0]\"; filename=\"" + fileName +
            "\"\r\nContent-Type: image/jpeg\r\n\r\n" + file + "\r\n";
  return body + "--B--\r\n";
}

class DemoService : public ::testing::Test {
protected:
  // The upload folder is set before the service starts, and the client is made afterwards because
  // the port is known only then.
  void SetUp() override {
    m_svc.SetUploadFolder(m_uploads.Path().toStdString());
    ASSERT_TRUE(m_svc.Start());
    m_cli = std::make_unique<httplib::Client>("127.0.0.1", m_svc.Port());
  }
  // The path of one of the service's own addresses.
  std::string Local(const std::string& url) const {
    // The rfind with position 0 tests for a prefix. An address on another host comes back marked,
    // so the fetch that follows fails with that address in its trace.
    const std::string base = m_svc.BaseUrl();
    return url.rfind(base, 0) == 0 ? url.substr(base.size()) : "<elsewhere> " + url;
  }
  // Fetches the path and checks the answer; returns the body.
  std::string Expect(const std::string& path, Kind kind, const std::string& detail = {}) {
    SCOPED_TRACE(path);
    auto r = m_cli->Get(path);
    // The fatal checks of the test library need a function returning void, so a missing answer is
    // reported here and an empty body returned in place of reading a null result.
    if (!r) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(IsKind(r->body, kind, detail)) << r->body.substr(0, 200);
    // a page reaches a browser as a page, not as its source
    if (kind == Kind::Html) EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    // The placeholder must be gone from whatever is fetched, or the program would be sent to an
    // address that does not exist.
    EXPECT_EQ(r->body.find("${SERVICE}"), std::string::npos);
    return r->body;
  }
  std::string Post(const std::string& path, const std::string& body) {
    // The header names the boundary that Form writes, so bodies passed here should come from Form.
    auto r = m_cli->Post(path, body, "multipart/form-data; boundary=B");
    EXPECT_TRUE(r && r->status == 200) << path;
    return r ? r->body : std::string();
  }

  StandInService m_svc{ac::test::FixturePath("service").toStdString()};
  std::unique_ptr<httplib::Client> m_cli;
  ac::test::TempFolder m_uploads;
};

}  // namespace

TEST_F(DemoService, EveryRoadOfADemoSessionIsServed) {
  // Start, parameters, notices, price list, catalogues of the panels, help,
  // and the order's own calls.
  const struct { const char* path; Kind kind; const char* detail; } roads[] = {
      {"/ksake/ver_chk.txt", Kind::Text, "http"},
      {"/ksake/ResourceUpdate.xml", Kind::Xml, ""},
      {"/photobook/notice_chk.php", Kind::Xml, ""},
      {"/photobook/xml/GuideLineHeight_v2.xml", Kind::Xml, ""},
      {"/photobook/GetNewParameter.php?std=4x6&type=H&covername=skin1&maincode=C", Kind::Xml, "Parameter"},
      {"/photobook/GetParameter.php?sid=1&cid=2&uid=3&mid=4", Kind::Xml, "Parameter"},
      {"/photobook/basket/cover_list_editor_v2.php", Kind::Xml, "result"},
      {"/photobook/getIPAddress.php?uip=1", Kind::Xml, ""},
      {"/photobook/browserInfo.php?uip=1", Kind::Xml, ""},
      {"/photobook/order/sUpdate.php?sid=1", Kind::Text, "TRANSRES=1"},
      // A cover order asks for its cover id and for the earlier order's index copy.
      {"/photobook/GetCoverID.php?sid=1", Kind::Text, "CV"},
      {"/photobook/index_copy.php?uid=1&osession=2&nsession=3", Kind::Text, ""},
      {"/photobook/create_num.php", Kind::Html, ""},
      // the basket page the browser shows after an order
      {"/photobook/basket/list.php?uid=1&mid=2&sid=3", Kind::Html, ""},
      {"/photobook/sMaximum.php?booktype=0&maincode=C", Kind::Text, "TRANSRES="},
      {"/photobook/xml/Layout_new.xml", Kind::Xml, "TemplateData"},
      {"/photobook/xml/Stencilpack.xml", Kind::Xml, ""},
      {"/photobook/xml/ClipArts.xml", Kind::Xml, "ClipArts"},
      {"/photobook/xml/Fonts.xml", Kind::Xml, "Fonts"},
      {"/photobook/images/BackgroundList.xml", Kind::Xml, "Data"},
      {"/photobook/images/FgDownLoadList.xml", Kind::Xml, "Data"},
      {"/photobook/notice.html", Kind::Html, ""},
      {"/photobook/book.html", Kind::Html, ""},
      {"/photobook/inner_editor.html", Kind::Html, ""},
      {"/photobook/help/html/editor_help1.html", Kind::Html, ""},
  };
  // Answers are kept under the full path with its query. A lookup below must repeat the same text,
  // since any other spelling would silently insert an empty document.
  std::map<std::string, std::string> docs;
  for (const auto& r : roads) docs[r.path] = Expect(r.path, r.kind, r.detail);

  // The parameters name the catalogues themselves, on this service.
  const std::string& params = docs["/photobook/GetNewParameter.php?std=4x6&type=H&covername=skin1&maincode=C"];
  // These addresses are taken from the parameters and fetched, so a catalogue that is named but
  // not served fails here.
  for (const char* element : {"URL_ClipArt", "URL_Font", "URL_Mask"})
    for (const std::string& url : AllOf(params, std::string("<") + element + ">([^<]*)<")) Expect(Local(url), Kind::Xml);

  // The book chooser: one card per book type and kind, each with its picture;
  // leather covers with their pictures; every product has layouts.
  const std::string& prices = docs["/photobook/basket/cover_list_editor_v2.php"];
  for (const std::string& kid : AllOf(prices, "kid=\"([0-9]+)\"")) {
    SCOPED_TRACE("kind " + kid);
    EXPECT_TRUE(std::stoi(kid) >= 4 && std::stoi(kid) <= 16) << "the program knows the kinds 4-16 only";
  }
  // A card is identified by size, direction and the book name above it. Inserting the same
  // combination twice fails the test.
  std::set<std::string> cards;
  for (const std::string& item : AllOf(prices, "(<item [^>]*>)")) {
    // The name is the last one in the text before the item, which is the heading the item stands
    // under. A missing attribute makes at(0) throw and so fails the test.
    const std::string card = AllOf(item, "size_text=\"([^\"]*)\"").at(0) + AllOf(item, "direction=\"([^\"]*)\"").at(0) +
                             AllOf(prices.substr(0, prices.find(item)), "name=\"([^\"]*)\" title").back();
    EXPECT_TRUE(cards.insert(card).second) << "a second card " << card;
    EXPECT_NE(std::string("hvr").find(AllOf(item, "direction=\"([^\"]*)\"").at(0)), std::string::npos) << item;
    // The patterns ask for at least one character, so an item with an empty picture attribute is
    // passed over here.
    for (const char* picture : {"img_item", "img_info", "img_thum"})
      for (const std::string& url : AllOf(item, std::string(picture) + "=\"([^\"]+)\"")) Expect(Local(url), Kind::Jpeg);
    // The book type ties the price list to the layout catalogue: a product for 5 needs an info
    // element with booktype 5 there.
    const std::string type = AllOf(item, "book_type=\"([0-9]+)\"").at(0);
    EXPECT_NE(docs["/photobook/xml/Layout_new.xml"].find("<info booktype=\"" + type + "\">"), std::string::npos)
        << "no layouts for book type " << type;
  }
  // The loop above passes when no item has such a picture, so their presence is checked
  // separately.
  EXPECT_FALSE(AllOf(prices, "img_info=\"([^\"]+)\"").empty()) << "the leather covers have their pictures";

  // Stamps, fonts, free materials, backgrounds.
  for (const std::string& stamp : AllOf(docs["/photobook/xml/ClipArts.xml"], ">([^<>]+\\.emf)<"))
    Expect("/photobook/xml/Image/" + stamp, Kind::Emf);
  for (const std::string& font : AllOf(docs["/photobook/xml/Fonts.xml"], "filename=\"([^\"]+)\""))
    Expect("/photobook/xml/" + font, Kind::Font);
  // Each free material needs three files, for example x.jpg, thum_x.jpg and m_x.jpg.
  for (const std::string& name : AllOf(docs["/photobook/images/FgDownLoadList.xml"], ">([^<>]+\\.jpg)<"))
    for (const char* prefix : {"", "thum_", "m_"}) Expect("/photobook/images/fgimage/" + std::string(prefix) + name, Kind::Jpeg);
  for (const char* bg : {"s_sky_h.jpg", "s_sky_v.jpg", "s_sky_r.jpg", "s_bloom_h.jpg", "s_check.jpg", "thum_sky_h.jpg"})
    Expect(std::string("/photobook/images/bgimage/") + bg, Kind::Jpeg);
}

TEST_F(DemoService, TheGalleryServesWholeModelAlbumsOfTheAskedBookType) {
  // For book type 5 the search form sends 6 and the bookmark query 5, and both must lead to albums
  // marked 5.
  for (int bookType = 0; bookType < 12; ++bookType) {
    SCOPED_TRACE("book type " + std::to_string(bookType));
    // The search form counts book types from 1, the bookmark query from 0.
    const std::string list = Post("/photobook/GetOpenAlbumList.php",
                                  Form({{"booktype", std::to_string(bookType + 1)}, {"sort", "1"}, {"pageindex", "1"}}));
    const std::string marks = Post("/photobook/GetUsedBookmarkList.php?booktype=" + std::to_string(bookType),
                                   Form({{"cid[0]", "103"}}));
    // The closing < belongs to the pattern: without it, book type 1 would also match an answer for
    // 10 or 11.
    EXPECT_NE(marks.find("album_103.xml?booktype=" + std::to_string(bookType) + "<"), std::string::npos) << marks;
    const std::vector<std::string> albums = AllOf(list, ">([^<>]+album_[0-9]+\\.xml[^<>]*)</Info>");
    // Fatal, because the first album is fetched by index below.
    ASSERT_EQ(albums.size(), 4u) << list;
    for (const std::string& thumb : AllOf(list, "thumb=\"([^\"]+)\"")) Expect(Local(thumb), Kind::Png);
    const std::string album = Expect(Local(albums[0]), Kind::Xml, "TemplateData");
    EXPECT_NE(album.find("<BookType>" + std::to_string(bookType) + "</BookType>"), std::string::npos);
    // The album is made from a template, and its placeholder must have been filled in.
    EXPECT_EQ(album.find("${ALBUM}"), std::string::npos);
    // Pages are counted by their opening tags.
    EXPECT_GE(AllOf(album, "(<Page )").size(), 2u) << "a cover and spreads";
    for (const std::string& bg : AllOf(album, "<BgImage [^>]*FileName=\"([^\"]+)\""))
      Expect("/photobook/images/bgimage/" + bg, Kind::Jpeg);
    for (const std::string& stamp : AllOf(album, "<ClipArt [^>]*FileName=\"([^\"]+)\""))
      Expect("/photobook/xml/Image/" + stamp, Kind::Emf);
  }
  // An album the gallery does not list is no album.
  auto none = m_cli->Get("/photobook/openalbum/album_999.xml?booktype=0");
  ASSERT_TRUE(none);
  // A made-up album number must give a 404 and not an album built from the template.
  EXPECT_EQ(none->status, 404);
}

TEST_F(DemoService, KeepsTheUploadsAndTheRegistrationOfAnOrder) {
  // Bytes outside plain text, so a conversion on the way to the disk would change them.
  const std::string page(20000, '\xAB');
  const std::string reply = Post("/photobook/upload/upload.php?page=1&dualChk=2&image_count=3",
                                 Form({{"post_value[0]", "u"}, {"post_value[1]", "m"}, {"post_value[2]", "S-1"},
                                       {"img_filesize", std::to_string(page.size())}},
                                      page, "S-1_001.jpg"));
  EXPECT_EQ(reply, "TRANSRES=1");
  // This reply ends with a line break while the upload's does not, and both are compared exactly.
  EXPECT_EQ(Post("/photobook/order/dbupdate.php", Form({{"sid", "S-1"}, {"booktype", "5"}, {"color_id", "0"}})),
            "TRANSRES=1\n");
  // A name from the request never leaves the uploads folder.
  Post("/photobook/upload/upload.php?page=2&dualChk=0",
       Form({{"post_value[2]", "../../x"}}, "bytes", "../../escape.jpg"));
  // The folder is named by post_value[2] and the file by the name sent with it. The registration
  // lands in the same folder through its sid field.
  EXPECT_EQ(ac::test::ReadFile(m_uploads.File("S-1/S-1_001.jpg")).toStdString(), page);
  const QByteArray fields = ac::test::ReadFile(m_uploads.File("S-1/dbupdate.php.txt"));
  EXPECT_TRUE(fields.contains("booktype=5\n")) << fields.toStdString();
  // In the session name the slashes become underscores, so ../../x is one folder called .._.._x.
  // Of the file name only the last part is kept.
  EXPECT_TRUE(QFile::exists(m_uploads.File(".._.._x/escape.jpg")));
  EXPECT_FALSE(QFile::exists(m_uploads.File("../escape.jpg")));
}

// ---- The demo service as a person shows it ----------------------------------------
// Its stamps are drawn pictures (vector metafiles of filled, outlined curves
// in several colours, small files), each design background has its pictures
// and thumbnails for landscape, portrait and square pages, the model-album
// gallery has a real preview for every album, and every new book or order
// opens a session of its own, so that one order never overwrites another's.

namespace {

// Reads four bytes in the machine's own order, which fits the metafile's little-endian numbers on
// a little-endian machine. The copy avoids an unaligned read. The caller must make sure that four
// bytes exist at the offset.
std::uint32_t U32(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The records of a metafile: how many of each kind, and the brush colours.
struct Records {
  // A multiset, because the tests ask how often a kind occurs and not only whether it does.
  std::multiset<std::uint32_t> kinds;
  std::set<std::uint32_t> brushColours;
  bool whole = false;  // walked to its end record, every size in bounds
};

// Steps from record to record by the size each one states. Any break leaves whole false, and what
// was counted up to there is still returned.
Records Walk(const std::string& emf) {
  Records r;
  size_t at = 0;
  // Each record starts with its kind and size, four bytes each, so eight must be left before they
  // are read.
  while (at + 8 <= emf.size()) {
    const std::uint32_t kind = U32(emf, at), size = U32(emf, at + 4);
    // A size below 8 could not be a record, and a size of 0 would keep the loop on the same spot
    // for ever.
    if (size < 8 || size % 4 != 0 || at + size > emf.size()) return r;
    r.kinds.insert(kind);
    // The colour stands at offset 16, after kind, size, handle and style, so a record of 24 bytes
    // is sure to hold it.
    if (kind == 39 && size >= 24) r.brushColours.insert(U32(emf, at + 16));  // EMR_CREATEBRUSHINDIRECT
    at += size;
    if (kind == 14) {  // EMR_EOF
      // The end record must also be the end of the data: bytes after it leave whole false.
      r.whole = at == emf.size();
      return r;
    }
  }
  return r;
}

}  // namespace

TEST_F(DemoService, StampsAreDrawnPicturesInBothCategories) {
  const std::string list = Expect("/photobook/xml/ClipArts.xml", Kind::Xml, "ClipArts");
  for (const char* category : {"花", "動物"}) {
    SCOPED_TRACE(category);
    // Cuts out the text from the category's name to the end of its folder, so stamps of the other
    // category are not counted for this one.
    const size_t from = list.find(std::string("Category=\"") + category + "\"");
    ASSERT_NE(from, std::string::npos);
    const std::string folder = list.substr(from, list.find("</Folder>", from) - from);
    const std::vector<std::string> stamps = AllOf(folder, ">([^<>]+\\.emf)<");
    EXPECT_GE(stamps.size(), 3u);
    for (const std::string& name : stamps) {
      SCOPED_TRACE(name);
      const std::string emf = Expect("/photobook/xml/Image/" + name, Kind::Emf);
      // Covers the header reads below: the frame's left, top, right and bottom stand at 24, 28, 32
      // and 36.
      ASSERT_GT(emf.size(), 108u);
      EXPECT_LT(emf.size(), 8000u) << "a stamp stays a small file";
      const Records r = Walk(emf);
      EXPECT_TRUE(r.whole);
      // Drawn from curves, filled and outlined, in several colours: no test pattern.
      EXPECT_GE(r.kinds.count(88), 2u) << "bezier curves (EMR_POLYBEZIERTO16)";
      // 62 is EMR_FILLPATH and 63 is EMR_STROKEANDFILLPATH. Either one fills a shape, so they are
      // added together.
      EXPECT_GE(r.kinds.count(62) + r.kinds.count(63), 2u) << "filled paths";
      EXPECT_GE(r.brushColours.size(), 3u);
      // A square frame: the stamp's own proportions on the page.
      EXPECT_EQ(U32(emf, 32) - U32(emf, 24), U32(emf, 36) - U32(emf, 28));
    }
  }
}

TEST_F(DemoService, EveryBackgroundComesInEveryShapeOfPage) {
  const std::string list = Expect("/photobook/images/BackgroundList.xml", Kind::Xml, "Data");
  const std::vector<std::string> soft = AllOf(list, "WarpMode=\"4\"[^>]*>([^<]+)<");
  // Without this an empty catalogue, or a changed attribute order, would pass by checking nothing.
  ASSERT_FALSE(soft.empty());
  for (const std::string& name : soft)
    for (const char* shape : {"h", "v", "r"}) {
      SCOPED_TRACE(name + "_" + shape);
      // The catalogue gives the bare name and the file names are built around it: sky in portrait
      // is s_sky_v.jpg, with thum_sky_v.jpg as its thumbnail.
      const std::string picture = Expect("/photobook/images/bgimage/s_" + name + "_" + shape + ".jpg", Kind::Jpeg);
      const std::string thumb = Expect("/photobook/images/bgimage/thum_" + name + "_" + shape + ".jpg", Kind::Jpeg);
      EXPECT_GT(picture.size(), 5000u) << "a picture, not a blank";
      EXPECT_GT(thumb.size(), 300u);
      EXPECT_LT(picture.size(), 60000u) << "small enough for the fixtures";
    }
}

TEST_F(DemoService, EveryGalleryAlbumHasAPreview) {
  const std::string page = Expect("/photobook/inner_editor.html", Kind::Html);
  EXPECT_NE(page.find("openalbum/preview/"), std::string::npos);
  EXPECT_NE(page.find("openalbum/titles.js"), std::string::npos);
  // The titles are a script, so the text is searched for its variable and not parsed.
  const std::string titles = Expect("/photobook/openalbum/titles.js", Kind::Text, "var titles");
  for (int id = 101; id <= 112; ++id) {
    SCOPED_TRACE(id);
    // Looks for the start of an entry such as "101": " and thus for the number as a key with a
    // text after it.
    EXPECT_NE(titles.find("\"" + std::to_string(id) + "\": \""), std::string::npos) << "its title";
    const std::string preview = Expect("/photobook/openalbum/preview/" + std::to_string(id) + ".jpg", Kind::Jpeg);
    EXPECT_GT(preview.size(), 5000u);
    // The size limit tells a drawn picture from an empty one, which compresses to very little.
    EXPECT_GT(Expect("/photobook/openalbum/thumb/" + std::to_string(id) + ".png", Kind::Png).size(), 800u) << "a drawn thumbnail";
  }
}

// Each new book's parameters open a new session; two orders in them keep
// their files apart in the upload folder.
TEST_F(DemoService, EachNewBookHasASessionOfItsOwn) {
  // A set drops duplicates, so three different sessions are needed to reach the size of 3 checked
  // after the loop.
  std::set<std::string> sessions;
  for (int i = 0; i < 3; ++i) {
    const std::string param = Expect("/photobook/GetNewParameter.php", Kind::Xml, "Parameter");
    const std::vector<std::string> sid = AllOf(param, "<NewSessionID>([^<]*)<");
    // Fatal, because the only match is read by index next.
    ASSERT_EQ(sid.size(), 1u);
    EXPECT_EQ(sid[0].rfind("standin-session-", 0), 0u) << sid[0];
    sessions.insert(sid[0]);
  }
  EXPECT_EQ(sessions.size(), 3u);
  // The session id serves as folder name and as file content, so a file that ended up in the wrong
  // folder gives itself away.
  for (const std::string& sid : sessions)
    EXPECT_EQ(Post("/photobook/upload/upload.php", Form({{"post_value[2]", sid}}, sid, "cover.jpg")), "TRANSRES=1");
  // A second loop, after the last upload, so that an order overwriting an earlier one is noticed.
  for (const std::string& sid : sessions)
    EXPECT_EQ(ac::test::ReadFile(m_uploads.File(QString::fromStdString(sid + "/cover.jpg"))).toStdString(), sid);
}
