#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <optional>

using ac::standin::Failure;
using ac::standin::StandInService;

TEST(StandIn, ServesFixturesAndRecords) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("photobook/xml/a.xml"), "<a/>"));
  StandInService svc(root.Path().toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  auto r = cli.Get("/photobook/xml/a.xml?sid=1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "<a/>");
  auto missing = cli.Get("/nope");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  auto escape = cli.Get("/../etc/passwd");
  ASSERT_TRUE(escape);
  EXPECT_EQ(escape->status, 404);
  auto post = cli.Post("/up", "body-bytes", "text/plain");
  ASSERT_TRUE(post);
  const auto rq = svc.Requests();
  ASSERT_EQ(rq.size(), 4u);
  EXPECT_EQ(rq[0].query, "sid=1");
  EXPECT_EQ(rq[3].method, "POST");
  EXPECT_EQ(rq[3].body, "body-bytes");
}

TEST(StandIn, ScriptedFailures) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("f.txt"), std::string(100000, 'x').c_str()));
  StandInService svc(root.Path().toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  cli.set_read_timeout(5, 0);
  svc.Script("/f.txt", Failure{.status = 500}, 1);
  auto r = cli.Get("/f.txt");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(cli.Get("/f.txt")->status, 200);  // once only
  svc.Script("/f.txt", Failure{.dropAfterBytes = 1000}, 1);
  auto cut = cli.Get("/f.txt");
  EXPECT_TRUE(!cut || cut->body.size() < 100000);
  svc.Script("/f.txt", Failure{.drop = true}, 1);
  auto dropped = cli.Get("/f.txt");
  EXPECT_TRUE(!dropped || dropped->body.empty());
  svc.Script("/f.txt", Failure{.empty = true}, 1);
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
  EXPECT_EQ(rq[0].body, body);
  EXPECT_EQ(rq[0].Header("Content-Type"), "multipart/form-data; boundary=B");
}

TEST(StandIn, ParsesMultipartForms) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* body;
    std::optional<Fields> fields;
  };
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
  EXPECT_EQ(ac::standin::MultipartBoundary("multipart/form-data; boundary=\"x y\""), "x y");
  EXPECT_EQ(ac::standin::MultipartBoundary("text/plain; boundary=x"), "");
}

TEST(StandIn, AnswersByQueryAndRedirects) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("secret.txt"), "secret"));
  StandInService svc(root.File("sub").toStdString());
  ASSERT_TRUE(ac::test::WriteFile(root.File("sub/q.php"), "default"));
  ASSERT_TRUE(ac::test::WriteFile(root.File("sub/q.php@a=1&b=2"), "exact"));
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  EXPECT_EQ(cli.Get("/q.php?a=1&b=2")->body, "exact");
  EXPECT_EQ(cli.Get("/q.php?a=2")->body, "default");
  EXPECT_EQ(cli.Get("/q.php")->body, "default");
  // A query never leads out of the fixture folder.
  EXPECT_EQ(cli.Get("/q.php?/../../secret.txt")->body, "default");
  svc.Script("/q.php", Failure{.redirectTo = "/q.php?a=1&b=2"}, 1);
  auto moved = cli.Get("/q.php");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 302);
  EXPECT_EQ(moved->get_header_value("Location"), "/q.php?a=1&b=2");
}

TEST(StandIn, JudgesTheUsedMaterialReport) {
  StandInService svc;
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  const std::string type = "multipart/form-data; boundary=---------------------------0l65b55c016";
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
  auto form = [](const char* id, const char* pwd) {
    std::string body;
    for (const auto& [name, value] : {std::pair{"id", id}, std::pair{"pwd", pwd}, std::pair{"mid", ""}})
      body += std::string("--B\r\nContent-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" + value + "\r\n";
    return body + "--B--\r\n";
  };
  struct Case {
    const char* name;
    bool post;
    std::string body;
    const char* code;
    const char* member;
  };
  const Case cases[] = {
      {"member", true, form("me@example.jp", "pass"), "0000", "DEMO-MEMBER"},
      {"wrong password", true, form("me@example.jp", "wrong"), "5555", ""},
      {"no membership", true, form("", ""), "0000", ""},
      {"not a form", true, "id=me&pwd=pass&mid=", "5555", ""},
      {"credentials in the query", false, "", "5555", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = c.post ? cli.Post("/photobook/z_logincheck_xml.php", c.body, c.body.rfind("--B", 0) == 0 ? type : "text/plain")
                    : cli.Get("/photobook/z_logincheck_xml.php?aWQ9bWUmcHdkPXBhc3MmbWlkPQ==");
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find(std::string("<ResultCode>") + c.code + "</ResultCode>"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(std::string("<MemberID>") + c.member + "</MemberID>"), std::string::npos) << r->body;
  }
}

TEST(StandIn, StartsByHand) {
  QProcess proc;
  proc.start(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/tools/albumcraft-standin"),
             {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"),
              ac::test::FixturePath(QStringLiteral("service"))});
  ASSERT_TRUE(proc.waitForStarted(10000));
  QByteArray out;
  while (!out.contains('\n') && proc.waitForReadyRead(10000)) out += proc.readAllStandardOutput();
  const auto at = out.indexOf("http://127.0.0.1:");
  ASSERT_GE(at, 0) << out.toStdString();
  const int port = out.mid(at + 17).split(' ').first().toInt();
  httplib::Client cli("127.0.0.1", port);
  auto r = cli.Get("/photobook/sMaximum.php?booktype=0&maincode=A");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("TRANSRES="), std::string::npos);
  proc.terminate();
  EXPECT_TRUE(proc.waitForFinished(10000));
  EXPECT_EQ(proc.exitCode(), 0);
}

TEST(StandIn, NamesItsOwnAddressInTextFixtures) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("p.xml"), "<a>${SERVICE}/x</a><b>${SERVICE}</b>"));
  ASSERT_TRUE(ac::test::WriteFile(root.File("pic.jpg"), "${SERVICE}"));
  ac::standin::StandInService svc(root.Path().toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  EXPECT_EQ(cli.Get("/p.xml")->body, "<a>" + svc.BaseUrl() + "/x</a><b>" + svc.BaseUrl() + "</b>");
  EXPECT_EQ(cli.Get("/pic.jpg")->body, "${SERVICE}");  // pictures are served as they are
}

TEST(StandIn, EveryRequestOfTheStartHasAFixture) {
  ac::standin::StandInService svc(ac::test::FixturePath("service").toStdString());
  ASSERT_TRUE(svc.Start());
  httplib::Client cli("127.0.0.1", svc.Port());
  for (const char* path :
       {"/ksake/ver_chk.txt", "/ksake/ResourceUpdate.xml", "/photobook/notice_chk.php",
        "/photobook/xml/GuideLineHeight_v2.xml", "/photobook/GetNewParameter.php?std=4x6&type=H&covername=skin1&maincode=C",
        "/photobook/GetParameter.php?sid=1&cid=2&uid=3&mid=4", "/photobook/basket/cover_list_editor_v2.php",
        "/photobook/z_logincheck_xml.php", "/photobook/getIPAddress.php?uip=1", "/photobook/browserInfo.php?uip=1",
        "/photobook/order/sUpdate.php?sid=1", "/photobook/create_num.php", "/photobook/xml/ClipArts.xml"}) {
    SCOPED_TRACE(path);
    auto r = cli.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.find("${SERVICE}"), std::string::npos);
  }
}
