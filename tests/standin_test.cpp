/*
 * Runs a StandInService over a temporary folder and talks to it through a real HTTP client on the
 * port it reports after Start. One test checks the files it serves and the requests it records,
 * the other the failures scripted for a path. Script is called just before the request it should
 * disturb.
 */
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>
#include <httplib.h>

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
  // Refused requests are recorded too: three GETs, two of them answered 404, then the POST at
  // index 3.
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
  // A cut may reach the client as an error or as a short body; either passes, as long as the full
  // 100000 bytes don't arrive.
  EXPECT_TRUE(!cut || cut->body.size() < 100000);
  svc.Script("/f.txt", Failure{.drop = true}, 1);
  auto dropped = cli.Get("/f.txt");
  EXPECT_TRUE(!dropped || dropped->body.empty());
  svc.Script("/f.txt", Failure{.empty = true}, 1);
  EXPECT_EQ(cli.Get("/f.txt")->body, "");
}
