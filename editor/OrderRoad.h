#pragma once
// The order road: from the finished album to an order. MakeBook checks the
// album page by page, refreshes the book's parameters, registers the book
// type, saves unsaved work, logs the user in when needed, checks every
// printed photo, freezes the pages into the composition job, has the
// composition shown and hands the result to the browser plug-in or the
// user's browser. Everything that needs a window or another part of the
// program (the login and composition windows, the save, the plug-in link,
// the parameter refresh) is a call of IOrderRoadHost; messages go through
// the prompter. The road is the login's editor (ILoginEditor): the login
// it asks for writes the member and the basket page here, and marks the
// run's login (LoginState, the session's) logged in. The small editor
// operations the composition and the tool bar use (page count limit, open
// flag, photo count, book title) live here too.
#include "editor/EditorState.h"
#include "editor/LoginEditor.h"
#include "editor/LoginState.h"

#include <QString>

struct ST_XML_BROWSERINFO;

namespace ac {

struct CompositionJob;

// How the composition window ended: ok when it was accepted and every file
// went up; else the failed upload's code (kUploadOk when none failed).
struct CompositionEnd {
  bool ok = false;
  int uploadCode = 0;
};

// What the road needs beyond the editor's pages. The service calls have
// bodies that reach the service and the file system; the program's view
// implements the window calls.
class IOrderRoadHost {
public:
  virtual ~IOrderRoadHost() = default;
  virtual bool Online();
  // Switches the editor's drawing off and on again (repainting it and the dock palette).
  virtual void SetRedraw(bool on) = 0;
  // Shows a page in the editor (the page list's switch).
  virtual void ShowPage(CCartItem* page) = 0;
  // The book type is still sold (the price list's act flag).
  virtual bool IsAct() = 0;
  // The browser plug-in's process is alive.
  virtual bool PluginRunning() = 0;
  // The parameter refresh before an order, into params (a copy of the open
  // book's, which take them when it succeeds); shows its own messages.
  virtual bool UpdateDefaultParam(ST_DEFAULT_PARAM& params) = 0;
  // The service's price list fetched again with the parameters (a book made
  // offline was priced from an earlier run's list); the page panel's summary
  // then shows the price that stands. False, the list as it was, when it
  // could not be had (only logged).
  virtual bool RefreshPriceList() = 0;
  // The order's price of the open book from the price list as it stands,
  // as the summary shows it ("8,960"); empty when the list names none.
  virtual QString OrderPrice() = 0;
  virtual bool UpdateBookType(const ST_DEFAULT_PARAM& param);
  // 1 saved, 0 failed (the customer was told why), 2 cancelled.
  virtual int SaveUserData() = 0;
  // The saved or opened work's name (empty: none), once the save is done.
  virtual QString WorkName() = 0;
  // The modal login dialog over the editor it logs in for; true for OK.
  virtual bool Login(ILoginEditor& editor) = 0;
  // The login check of the service (services/queries/OrderQueries.h); the
  // words of a failed fetch (text 116) go to *failure, which the road tells
  // once however often it asks.
  virtual bool SetUploadInfo(const ST_DEFAULT_PARAM& param, QString* basketUrl, QString* failure);
  virtual bool GetBrowserInfo(ST_XML_BROWSERINFO* browser);
  // Shows the modal composition window, which runs the job.
  virtual CompositionEnd ShowComposition(CompositionJob job) = 0;
  // The plug-in hears of a failed upload (4 a local file, 5 any other failure).
  virtual void SendUploadFailed(int event) = 0;
  // The editor's text fitting test: the text, measured on its page and
  // turned by its angle, lies inside area less the page's bleed margins.
  virtual bool TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) = 0;
  // Opens an address in the user's browser.
  virtual void OpenUrl(const QString& url, const QString& browserKey);
  // The order-done event (6) to the plug-in.
  virtual void SendOrderDone() = 0;
  // Marks the order as sent for the program's end.
  virtual void SetOrderSent() = 0;
  // Posts the close of the main window.
  virtual void CloseProgram() = 0;
};

// The program's situation at the order.
struct OrderRoadContext {
  std::uint32_t runType = 1;  // 1 stand-alone, 2 with run parameters, 8 bit: one cover
  QString workFolder;         // the album's work folder
  QString backupFolder;       // where ordered work is kept
};

// Where MakeBook ended.
enum class OrderRoadEnd {
  kOffline, kNotSold, kSpineCorrected, kPagesChanged, kCheckFailed, kBadBookType, kParamFailed, kPriceDeclined, kNoPages,
  kTooFewPages, kTooManyPages, kBookTypeFailed, kSaveFailed, kSaveCancelled, kLoginCancelled,
  kCompositionCancelled, kSentToBrowser, kSentToPlugin,
};

class OrderRoad : public ILoginEditor {
public:
  // login: the run's login, which the road asks and its own login marks.
  OrderRoad(EditorState& editor, IOrderRoadHost& host, LoginState& login)
      : m_editor(editor), m_host(host), m_login(login) {}

  OrderRoadEnd MakeBook(const OrderRoadContext& context);
  // The composition into folder: every printed photo checked (broken ones
  // marked and their pages named, nothing composed), the pages frozen into
  // the job, the window shown; true when it ended with every file sent.
  bool Compose(const QString& folder, const OrderRoadContext& context);

  // The page checks; false stops the road (messages shown inside).
  bool CheckCartItemData();
  bool CheckImageObjectListData(ImageObjList* list, const QString& label);
  // The empty photo frames of the checked pages (each with its spread number):
  // one message names every page holding one (text 279), their frames go to
  // the end of their lists and the first such page is shown; false then.
  bool CheckEmptyFrames(const std::vector<std::pair<CCartItem*, int>>& pages);
  bool CheckTextObjectListData(CCartItem* page, const QString& label, RECT area);
  static bool CheckBackground(CImageObj* background, const QString& label);
  // Page count against PageMax (text 272 when over).
  bool CheckMaxPage();
  int GetOpenFlag() const;
  unsigned GetMaxImageCount() const;
  QString GetBookTitle() const;

  // The page's label in messages; ordinal is the spread's number (from 1).
  static QString PageLabel(const CCartItem* page, int ordinal);
  // The labels of a page's left and right backgrounds.
  static QString BackgroundLabel(const CCartItem* page, int ordinal, bool left);
  // The text of the blank-page question's list, from the blank front cover
  // and the runs of blank spreads (first page, last page).
  static QString BlankPagesText(bool coverBlank, const std::vector<std::pair<int, int>>& runs);
  static bool IsBlankPage(const CCartItem* page);

  // ILoginEditor: the order's login writes the member into the parameters,
  // the run's login and a basket page on the service host here.
  const ST_DEFAULT_PARAM* DefaultParam() const override { return m_editor.DefaultParam(); }
  void SetMemberID(const QString& memberID) override;
  void SetLoginFlag(int login) override { m_login.SetLoggedIn(login, m_editor.DefaultParam()); }
  void SetBasketURL(const QString& url) override;

  // Another book stands in the editor: its reddish photos are warned of at
  // its first order again.
  void OnAnotherBook() { m_reddishTold = false; }

  // The basket page address the login check found (empty until then).
  QString m_strBasketURL;

private:
  void Stop();
  // The parameters and the price list brought up to date before anything is
  // sent; false stops the road (the customer was told, or declined a new price).
  bool RefreshForOrder(const ST_DEFAULT_PARAM& param, OrderRoadEnd* end);
  EditorState& m_editor;
  IOrderRoadHost& m_host;
  LoginState& m_login;
  // The reddish photos' warning was shown for the open book (once a book:
  // an order tried again after a failure does not show it again).
  bool m_reddishTold = false;
};

// Rectangle tests for an object rotated by angle about centre.
bool IsRectInside(float angle, const RECT& rect, const RECT& area, POINT centre);
bool IsRectOverlap(float angle, const RECT& rect, const RECT& area, POINT centre);

}  // namespace ac
