#pragma once
// The texts the composition window shows for the worker's reports.
#include "order/CompositionWorker.h"

#include <QString>
#include <QStringList>

namespace ac {

// The message of an upload failure (codes 1 to 5, anything else text 318).
// error: the recorded error text (may be empty); fileName: the local file's name.
QString UploadErrorText(int code, const QString& error, const QString& fileName);
// The message of a failed composition, always in our own words (the
// result's message, which may hold a library's words, goes to the log
// only): text 359 when the system was offline; when a file could not be
// written for a full disk, that the disk is full, the folder on it and that
// the book is kept; when the connection failed
// on the way, that it failed, that the book is kept and to order again;
// when the service refused a file twice (code 5), that it could not take
// the order now, that the book is kept and to order again later; else text
// 290 around the failure's text, preceded by the upload's message (with the
// failed file's name) when an upload failed.
QString CompositionErrorText(const CompositionResult& result);
// The messages of a registration that did not go through, in the order
// they are shown: offline, text 359 then 313; a connection that failed on
// the way, that it failed and to order again; an error status, that the
// service could not take the order now and to order again later; refused
// in the reply, text 313.
QStringList RegistrationErrorTexts(RegistrationOutcome outcome);
// "%02d 時 %02d 分 %02d 秒" when there are hours, else "%02d 分 %02d 秒".
QString RemainingTimeText(int seconds);
// "( %d%% )" of the progress, at most 100.
int ProgressPercent(const CompositionProgress& p);

}  // namespace ac
