#pragma once
// The service's parameters of a book (by default a short soft-cover book of
// type 6), as the stand-in answers GetParameter.php and GetNewParameter.php
// in the order journeys: the given sessions, the stand-in's own addresses.
#include "services/xml/DefaultParam.h"

#include <QString>

namespace ac::test {

// The book the parameters name: its type, its cover (name, code letter,
// colour) and, for a cover order, its page count.
struct OrderBook {
  int bookType = 6;
  QString coverName = QStringLiteral("skin1");
  QChar coverCode = u'C';
  int colorId = 0;
  int pageCnt = 0;
};

inline QString OrderParameterXml(const QString& base, const QString& newSession, const QString& oldSession,
                                 const OrderBook& book) {
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameter>"
      "<UniqueID>standin-unique-0001</UniqueID><NewSessionID>${NEW}</NewSessionID>"
      "<URL_Server>${SERVICE}/photobook/</URL_Server>"
      "<URL_Upload>${SERVICE}/photobook/upload/upload.php</URL_Upload>"
      "<URL_DBUpdate>${SERVICE}/photobook/order/dbupdate.php</URL_DBUpdate>"
      "<PageMax>60</PageMax><PageMin>4</PageMin><BookType>${TYPE}</BookType>"
      "<URL_Image>${SERVICE}/photobook/images/</URL_Image>"
      "<URL_ClipArt>${SERVICE}/photobook/xml/ClipArts.xml</URL_ClipArt>"
      "<URL_Font>${SERVICE}/photobook/xml/Fonts.xml</URL_Font><URL_Mask>${SERVICE}/photobook/xml/Stencilpack.xml</URL_Mask>"
      "<CoverName>${COVER}</CoverName><ColorID>${COLOR}</ColorID><MainCode>${CODE}</MainCode><PageCnt>${PAGES}</PageCnt>"
      "<OldSessionID>${OLD}</OldSessionID><LogPeriod>5</LogPeriod><MemberID>standin-member-0001</MemberID>"
      "<URL_Template></URL_Template></Parameter>\n");
  xml.replace(QStringLiteral("${NEW}"), newSession);
  xml.replace(QStringLiteral("${OLD}"), oldSession);
  xml.replace(QStringLiteral("${TYPE}"), QString::number(book.bookType));
  xml.replace(QStringLiteral("${COVER}"), book.coverName);
  xml.replace(QStringLiteral("${COLOR}"), QString::number(book.colorId));
  xml.replace(QStringLiteral("${CODE}"), QString(book.coverCode));
  xml.replace(QStringLiteral("${PAGES}"), QString::number(book.pageCnt));
  return xml.replace(QStringLiteral("${SERVICE}"), base);
}

// The short soft-cover book of type 6.
inline QString OrderParameterXml(const QString& base, const QString& newSession, const QString& oldSession = {}) {
  return OrderParameterXml(base, newSession, oldSession, OrderBook{});
}

// The same book in the program's parameters: type 6, soft cover C skin1, 4 to 60 pages.
inline void SetShortSoftCoverBook(ST_DEFAULT_PARAM& p) {
  p.m_dwBookType = 6;
  p.m_chCoverCode = u'C';
  p.m_strCoverName = QStringLiteral("skin1");
  p.m_dwPageMin = 4;
  p.m_dwPageMax = 60;
}

}  // namespace ac::test
