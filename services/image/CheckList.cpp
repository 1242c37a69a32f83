#include "services/image/CheckList.h"

#include "services/core/WorkerPool.h"
#include "services/image/JpegCheck.h"

namespace ac {

bool CheckFiles(const QStringList& paths, std::vector<bool>* verdicts, unsigned threads, const std::atomic<bool>* stop) {
  return ParallelAll(int(paths.size()), [&](int i) { return CheckFile(paths[i]); }, verdicts, threads, stop);
}

}  // namespace ac
