#pragma once
// What the member login (ui/dialogs/LoginDlg) reads and writes of the album
// editor: the default parameters it fills with the member's identifiers, the
// logged-in flag and the basket address. The editing session and the order
// road implement it.
#include "services/xml/DefaultParam.h"

#include <QString>

class ILoginEditor {
public:
  virtual ~ILoginEditor() = default;
  // The open book's parameters (UniqueID, NewSessionID, MemberID); null without a book.
  virtual const ST_DEFAULT_PARAM* DefaultParam() const = 0;
  // The member who logged in, kept in the open book's parameters.
  virtual void SetMemberID(const QString& memberID) = 0;
  virtual void SetLoginFlag(int login) = 0;       // marks the run's login (editor/LoginState.h)
  virtual void SetBasketURL(const QString& url) = 0;
};
