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
  virtual ST_DEFAULT_PARAM* DefaultParam() = 0;  // UniqueID, NewSessionID, MemberID
  virtual void SetLoginFlag(int login) = 0;       // marks the run's login (editor/LoginState.h)
  virtual void SetBasketURL(const QString& url) = 0;
};
