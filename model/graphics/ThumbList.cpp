/*
 * Hands each path to CreateThumbImage through ParallelAll; the lambda turns its 1-or-0 result into
 * the verdict gathered for that index.
 */
#include "model/graphics/ThumbList.h"

#include "model/graphics/ImageHelpers.h"
#include "services/core/WorkerPool.h"

namespace ac {

bool CreateThumbImages(const QStringList& paths, std::vector<bool>* verdicts, unsigned threads,
                       const std::atomic<bool>* stop) {
  return ParallelAll(int(paths.size()), [&](int i) { return CreateThumbImage(paths[i]) == 1; }, verdicts, threads,
                     stop);
}

}  // namespace ac
