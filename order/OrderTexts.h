#pragma once
// The texts the composition window shows for the worker's reports.
#include "order/CompositionWorker.h"

#include <QString>

namespace ac {

// The message of an upload failure (codes 1 to 5, anything else text 318).
// error: the recorded error text (may be empty); fileName: the local file's name.
QString UploadErrorText(int code, const QString& error, const QString& fileName);
// The message of a failed composition: text 290 around the failure's text,
// preceded by the upload's message when an upload failed.
QString CompositionErrorText(const CompositionResult& result, const QString& fileName = {});
// "%02d 時 %02d 分 %02d 秒" when there are hours, else "%02d 分 %02d 秒".
QString RemainingTimeText(int seconds);
// "( %d%% )" of the progress, at most 100.
int ProgressPercent(const CompositionProgress& p);

}  // namespace ac
