// The order's exchanges with the service host against the stand-in: the
// login check and its basket page, the address and browser queries, the
// book-type update with its reply rule, URL encoding and the https rule.
#include "services/queries/OrderQueries.h"

#include "services/catalog/Catalog.h"
#include "services/core/DataPath.h"
#include "tests/shell/ShellTestSupport.h"

#include <QUrlQuery>

using ac::standin::Canned;
using ac::standin::Failure;

namespace {

class OrderQueries : public ac::test::ShellTest {
protected:
  // The ids carry a space, an ampersand and a hash on purpose: unescaped, the ampersand would end
  // the uid value early and the hash would turn the rest of the query into a fragment. Cover type
  // 1 is the case in which the cover name is sent.
  ST_DEFAULT_PARAM Param() {
    ST_DEFAULT_PARAM p;
    p.m_strUniqueID = QStringLiteral("U 1&2");
    p.m_strMemberID = QStringLiteral("M#7");
    p.m_strNewSessionID = QStringLiteral("SESSION-4711");
    p.m_strURL_DBUpdate = Base() + QStringLiteral("/photobook/order/dbupdate.php");
    p.m_dwBookType = 3;
    p.m_strCoverName = QStringLiteral("oak brown");
    p.m_chCoverCode = QChar(u'F');
    p.m_dwCoverType = 1;
    return p;
  }
  // Matches the path exactly, without the query, and returns copies in the order recorded.
  // Requests add up during a test, so a second check for exactly one request to the same path
  // needs ClearRequests() first.
  std::vector<ac::standin::RecordedRequest> RequestsTo(const std::string& path) {
    std::vector<ac::standin::RecordedRequest> out;
    for (const auto& r : m_service->Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
};

TEST_F(OrderQueries, BasketPageStaysOnTheServiceHost) {
  struct Case {
    const char* name;
    QString path;
    bool accepted;
  };
  const Case cases[] = {
      {"a path", "photobook/basket/index.php", true},
      {"a rooted path", "/photobook/basket/index.php", true},
      {"the service's own full address", Base() + "/photobook/basket/index.php", true},
      {"another host", "http://elsewhere.example/basket.php", false},
      {"another host by user info", "http://127.0.0.1@elsewhere.example/basket.php", false},
      {"a query of its own", "basket.php?next=http://elsewhere.example", false},
      {"a blank inside", "bas ket.php", false},
      {"a backslash", "\\\\elsewhere.example\\basket", false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString url = ac::BasketPageUrl(c.path, "U 1&2", "M#7", "S=1");
    // A refused path gives an empty address, so there is no query to take apart.
    if (!c.accepted) {
      EXPECT_TRUE(url.isEmpty()) << url.toStdString();
      continue;
    }
    EXPECT_TRUE(ac::IsOnServiceHost(url));
    EXPECT_TRUE(url.startsWith(Base() + "/photobook/basket/index.php?")) << url.toStdString();
    // The values are compared after decoding, so this checks what the receiver would read and not
    // how it was escaped.
    const QUrlQuery q(QUrl(url).query());
    EXPECT_EQ(q.queryItemValue("uid", QUrl::FullyDecoded), "U 1&2");
    EXPECT_EQ(q.queryItemValue("mid", QUrl::FullyDecoded), "M#7");
    EXPECT_EQ(q.queryItemValue("sid", QUrl::FullyDecoded), "S=1");
  }
}

TEST_F(OrderQueries, LoginCheckSetsTheBasketOnlyForAGoodReply) {
  struct Case {
    const char* name;
    std::string reply;
    int status;
    int result;
    bool message;  // text 116
  };
  const std::string ok =
      "<?xml version=\"1.0\"?><Data><ResultCode>0000</ResultCode><MemberID>m</MemberID>"
      "<BasketURL>photobook/basket/index.php</BasketURL></Data>";
  // The refused login still names a basket, and the basket elsewhere comes with code 0000: neither
  // a basket nor a good code is enough alone. Only the failed fetch is expected to give a message.
  const Case cases[] = {
      {"accepted", ok, 200, 1, false},
      {"refused login", "<Data><ResultCode>0001</ResultCode><BasketURL>x.php</BasketURL></Data>", 200, 0, false},
      {"basket elsewhere",
       "<Data><ResultCode>0000</ResultCode><BasketURL>https://evil.example/b.php</BasketURL></Data>", 200, 0, false},
      {"no Data root", "<Other/>", 200, 0, false},
      {"server error", "", 500, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the check of shown messages at the end sees this case's
    // alone.
    m_prompter.Clear();
    m_service->SetCanned("/photobook/z_logincheck_xml.php", Canned{c.status, c.reply, "text/xml"});
    // Two marks with opposite rules: the basket must keep its old value unless the login is
    // accepted, while the failure text must be replaced every time, by text 116 or by nothing.
    QString basket = QStringLiteral("kept");
    QString failure = QStringLiteral("before");
    EXPECT_EQ(ac::SetUploadInfo(Param(), Home(), &basket, &failure), c.result);
    if (c.result)
      EXPECT_TRUE(basket.startsWith(Base() + "/photobook/basket/index.php?uid=U%201%262&mid=M%237&sid=SESSION-4711"))
          << basket.toStdString();
    else
      EXPECT_EQ(basket, "kept");
    // the failed fetch is left for the caller to tell; nothing is shown here
    EXPECT_EQ(failure.startsWith(ac::test::TextHead(116)), c.message) << failure.toStdString();
    if (!c.message) EXPECT_TRUE(failure.isEmpty());
    for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.startsWith(ac::test::TextHead(116)));
  }
}

TEST_F(OrderQueries, AddressAndBrowserQueries) {
  m_service->SetCanned("/photobook/getIPAddress.php",
                       Canned{200, "<Parameter><IPAddress>203.0.113.9</IPAddress></Parameter>", "text/xml"});
  EXPECT_EQ(ac::GetIPAddress(Home()), "203.0.113.9");
  auto asked = RequestsTo("/photobook/getIPAddress.php");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(asked[0].query).startsWith("uip="));

  // The browser query sends the address the service reported; fields the
  // reply leaves out keep the defaults.
  ST_XML_BROWSERINFO browser;
  ac::DefaultBrowserInfo(&browser);
  EXPECT_TRUE(ac::IsDefaultBrowser(browser));
  EXPECT_EQ(ac::GetBrowserInfo(Home(), &browser), 1);
  asked = RequestsTo("/photobook/browserInfo.php");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].query, "uip=203.0.113.9");
  EXPECT_EQ(browser.strAgent, "Firefox");
  EXPECT_EQ(browser.strProgID, "FirefoxURL");
  EXPECT_TRUE(ac::IsDefaultBrowser(browser));  // the fixture names no key

  m_service->SetCanned("/photobook/browserInfo.php",
                       Canned{200, "<Parameter><SubKey>firefox</SubKey></Parameter>", "text/xml"});
  // The same record goes in again, and a reply with nothing but a SubKey is enough to make it no
  // longer the default. The agent and ProgID read earlier did not do that.
  EXPECT_EQ(ac::GetBrowserInfo(Home(), &browser), 1);
  EXPECT_FALSE(ac::IsDefaultBrowser(browser));

  // A garbage reply leaves the record as it was.
  ST_XML_BROWSERINFO before;
  ac::DefaultBrowserInfo(&before);
  ST_XML_BROWSERINFO after = before;
  m_service->Script("/photobook/browserInfo.php", Failure{.garbage = true});
  EXPECT_EQ(ac::GetBrowserInfo(Home(), &after), 0);
  EXPECT_EQ(after.strSubKey, before.strSubKey);

  GoOffline();
  EXPECT_TRUE(ac::GetIPAddress(Home()).isEmpty());
  EXPECT_EQ(ac::GetBrowserInfo(Home(), &after), 0);
}

TEST_F(OrderQueries, BookTypeUpdateAddress) {
  // The last part of the path, dbupdate.php, gives way to sUpdate.php in the same folder. The
  // number 123456 goes out as dummy=123456d, with a letter d after it.
  EXPECT_EQ(ac::BookTypeUpdateUrl(Base() + "/photobook/order/dbupdate.php", "S 1", 3, "oak&brown", QChar(u'F'), 123456),
            Base() + "/photobook/order/sUpdate.php?sid=S%201&booktype=3&covername=oak%26brown&maincode=F&dummy=123456d");
  // An update address on the service host follows an https service.
  ac::SetServiceBase("https://127.0.0.1:8443");
  // The http address without a port takes both the scheme and port 8443 from the service base. An
  // empty cover name still keeps its key in the query.
  EXPECT_EQ(ac::BookTypeUpdateUrl("http://127.0.0.1/photobook/order/dbupdate.php", "S", 0, "", QChar(u'C'), 7),
            "https://127.0.0.1:8443/photobook/order/sUpdate.php?sid=S&booktype=0&covername=&maincode=C&dummy=7d");
  // Another host stays as written.
  EXPECT_TRUE(ac::BookTypeUpdateUrl("http://other.example/a/dbupdate.php", "S", 0, "", QChar(u'C'), 7)
                  .startsWith("http://other.example/a/sUpdate.php?"));
}

TEST_F(OrderQueries, BookTypeUpdateReplyRule) {
  struct Case {
    const char* reply;
    bool accepted;
  };
  // The mark counts in either case and anywhere in the reply, followed by = or : and then a 1.
  // What comes after the 1 does not matter, so "TRANSRES=1x" passes, while a reply that ends at
  // the mark or at the separator is refused.
  const Case cases[] = {
      {"TRANSRES=1", true},  {"transres=1", true},        {"xx TRANSRES:1 yy", true},
      {"TRANSRES=0", false}, {"TRANSRES=", false},        {"TRANSRES", false},
      {"", false},           {"OK", false},               {"TRANSRES=1x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ac::BookTypeUpdateAccepted(QString::fromLatin1(c.reply)), c.accepted) << c.reply;
}

TEST_F(OrderQueries, BookTypeUpdateAgainstTheService) {
  ST_DEFAULT_PARAM p = Param();
  EXPECT_EQ(ac::CallDBUpdateBookType(p), 1);
  auto asked = RequestsTo("/photobook/order/sUpdate.php");
  ASSERT_EQ(asked.size(), 1u);
  const QString query = QString::fromStdString(asked[0].query);
  // The dummy value is not fixed here, so the query is checked up to it and then for its closing
  // d.
  EXPECT_TRUE(query.startsWith("sid=SESSION-4711&booktype=3&covername=oak%20brown&maincode=F&dummy=")) << query.toStdString();
  EXPECT_TRUE(query.endsWith("d"));

  // Another cover type sends no cover name.
  p.m_dwCoverType = 0;
  m_service->ClearRequests();
  EXPECT_EQ(ac::CallDBUpdateBookType(p), 1);
  asked = RequestsTo("/photobook/order/sUpdate.php");
  ASSERT_EQ(asked.size(), 1u);
  // The parameter still holds "oak brown"; the cover type alone empties the value, and the key
  // stays.
  EXPECT_NE(asked[0].query.find("&covername=&"), std::string::npos);

  for (const Failure& f : {Failure{.status = 500}, Failure{.garbage = true}, Failure{.empty = true}}) {
    // Each failure is scripted for one request, so it is used up by the call below and does not
    // reach the next round.
    m_service->Script("/photobook/order/sUpdate.php", f, 1);
    EXPECT_EQ(ac::CallDBUpdateBookType(p), 0);
  }
  // A reply that arrives properly with status 200 still counts as failure when its result is 0.
  m_service->SetCanned("/photobook/order/sUpdate.php", Canned{200, "transres=0"});
  EXPECT_EQ(ac::CallDBUpdateBookType(p), 0);
  GoOffline();
  EXPECT_EQ(ac::CallDBUpdateBookType(p), 0);
}

}  // namespace
