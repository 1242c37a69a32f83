#pragma once
// The order files' check over a whole list, on the worker pool.
#include "services/image/JpegCheck.h"

#include <QStringList>

#include <atomic>
#include <vector>

namespace ac {

// Checks every file as CheckFile does, several at once (threads as
// ParallelFor takes them); a file whose (*drawn)[i] is true (a clip art or
// background picture a page prints) as CheckDrawnPicture does; a metafile
// by metafile, when one is given (CheckPrintedPicture), on the same pool.
// (*verdicts)[i] is the verdict of paths[i]; files not yet begun when *stop
// is set fail. True when every file passes.
bool CheckFiles(const QStringList& paths, std::vector<bool>* verdicts = nullptr, unsigned threads = 0,
                const std::atomic<bool>* stop = nullptr, const std::vector<bool>* drawn = nullptr,
                const MetafileJudge& metafile = {});
// The same check giving each file's verdict (JudgePrintedPicture's), in the
// order of paths. Tells nobody: the caller, which may wait for the pool on
// the application's thread, tells the customer what the verdicts hold.
std::vector<PictureState> JudgeFiles(const QStringList& paths, const std::vector<bool>* drawn,
                                         const MetafileJudge& metafile, unsigned threads = 0);

}  // namespace ac
