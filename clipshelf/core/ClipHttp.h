#pragma once
// The one way the picker asks the service: the program's agent, redirects
// only on the same host, 20-second connect and receive time-outs (as the
// picker always had), and the size limit of the kind of file.
#include "services/net/HttpTransfer.h"

#include <QString>

namespace ac {

http::Request ClipRequest(const QString& url, http::FileKind kind);
// Why a reply is no usable answer (a failed transfer or a status other
// than 200), or an empty string for a good one.
QString ClipReplyFailure(const QString& url, const http::Result& reply);

}  // namespace ac
