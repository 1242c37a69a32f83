#include "services/image/CheckList.h"

#include "services/core/WorkerPool.h"
#include "services/image/JpegCheck.h"

namespace ac {

bool CheckFiles(const QStringList& paths, std::vector<bool>* verdicts, unsigned threads, const std::atomic<bool>* stop,
                const std::vector<bool>* drawn, const MetafileJudge& metafile) {
  const auto judge = [&](int i) {
    const bool picture = drawn && std::size_t(i) < drawn->size() && (*drawn)[std::size_t(i)];
    return CheckPrintedPicture(paths[i], picture, metafile);
  };
  return ParallelAll(int(paths.size()), judge, verdicts, threads, stop);
}

}  // namespace ac
