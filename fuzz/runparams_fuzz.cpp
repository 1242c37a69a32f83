// Outside text the start reads: the command line of the service's web page
// (the packed query of -scheme_param) and the service's version file. A
// service address is kept only on the service host, and the updater gets at
// most the two fields as they stand.
#include "fuzz/FuzzService.h"
#include "keepsake/shell/RunParams.h"
#include "keepsake/shell/ServiceCheck.h"
#include "services/net/ServiceAddress.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ac::fuzz::InstallLocalService();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);
  ac::RunParams params;
  ac::GetParameter({QStringLiteral("albumcraft"), QStringLiteral("-scheme_param"), text}, params);
  if (!params.m_strURL.isEmpty() && !ac::IsServiceHostUrl(params.m_strURL)) __builtin_trap();
  ac::RunParams split;
  ac::GetParameter(QStringList{QStringLiteral("albumcraft")} + text.split(u' '), split);
  if (!split.m_strURL.isEmpty() && !ac::IsServiceHostUrl(split.m_strURL)) __builtin_trap();
  ac::ServiceVersion version;
  if (ac::ParseServiceVersion(bytes, &version)) {
    if (ac::UpdaterArguments(version).size() > 2) __builtin_trap();
    const QString accepted = ac::AcceptParamURL(version.paramURL);
    if (!accepted.isEmpty() && !ac::IsServiceHostUrl(accepted)) __builtin_trap();
  }
  return 0;
}
