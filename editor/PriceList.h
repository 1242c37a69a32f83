#pragma once
// The service's price list (the book products: cover kinds with their
// items, one per book size) and what is made of it: the script price.js
// beside the book chooser's page, the sale state and kind of the current
// cover, a material cover's notice and picture. Values from the service are
// written into the script only as escaped JavaScript string literals, and
// picture names reach the disk only through safeChildPath.
#include "services/catalog/Catalog.h"
#include "services/xml/DefaultParam.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace ac {

// The size label of a size name and direction; empty for an unknown size.
QString GetSizeText(const QString& sizeText, QChar direction);
// A whole number with its digits grouped by three with ",", whatever the
// system's locale ("3,400", "-1,000").
QString FormatPriceNumber(long long value);
// The text as the inside of a JavaScript string literal in single or double
// quotes: backslash, quotes, line breaks and control characters escaped.
QString JsStringLiteral(const QString& text);
// The two prices of an item: unit x 16 + base, cut to a whole number.
long long ItemPrice(float base, float unit);

// The picture path the script names for an item picture address.
using PicturePathFor = std::function<QString(const QString& imgItem)>;
// The whole script as written: UTF-8 with a byte-order mark, lines ended
// with CR LF. Empty for an empty list.
QByteArray BuildPriceScript(const PriceKindList& list, const PicturePathFor& picture);
// The local copy of an item picture in filesFolder: "./files/<name>" when it
// is there (downloaded when missing or of another size than the server's),
// else the address itself. An address that is not http(s) or whose name is
// no plain file name gives an empty path.
QString ItemPicturePath(const QString& imgItem, const QString& filesFolder);

class PriceList {
public:
  // Loads the list once (Xml folder, fetched when online) and writes the
  // script; 1 when loaded or already loaded, 0 when it could not be fetched or opened.
  // With tellUser false a list that cannot be had is only logged: the caller
  // says so in its own words.
  int GetPriceInfo(bool tellUser = true);
  // The list fetched from the service again (the order's prices): the list
  // and its copy in the Xml folder take the reply only when it was read
  // whole; the script is written again when the list is next asked for.
  // False, the list as it was, when the reply could not be had or read
  // (only logged: the caller says so in its own words).
  bool Refresh();
  // Writes price.js into bookFolder (pictures into filesFolder); 0 for an empty list.
  static int CreatePriceScript(const PriceKindList& list, const QString& bookFolder, const QString& filesFolder);

  // The act value of the current cover's kind; 0 when none.
  int IsAct(const ST_DEFAULT_PARAM& param) const;
  // The kid of the current cover's kind; 0 when none.
  int GetCoverKid(const ST_DEFAULT_PARAM& param) const;
  // The notice of the current material cover, if it has one (a plain box).
  void LeatherCoverUseCheck(const ST_DEFAULT_PARAM& param);
  // The local picture of the current material cover for its book type,
  // downloaded when needed; empty when there is none.
  QString GetLeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumb);

  PriceKindList m_lstPriceKind;

private:
  // The script still shows the list before its last refresh.
  bool m_scriptStale = false;
};

}  // namespace ac
