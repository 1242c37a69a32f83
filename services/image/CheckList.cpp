/*
 * Runs the picture check over a list of paths on several threads, giving either pass or fail or a
 * PictureState for each file. Paths, drawn flags and verdicts are matched by index.
 */
#include "services/image/CheckList.h"

#include "services/core/WorkerPool.h"
#include "services/image/JpegCheck.h"

namespace ac {

namespace {

// A null or short list reads as false: with three paths and two flags, index 2 is not drawn.
bool Drawn(const std::vector<bool>* drawn, int i) {
  return drawn && std::size_t(i) < drawn->size() && (*drawn)[std::size_t(i)];
}

}  // namespace

bool CheckFiles(const QStringList& paths, std::vector<bool>* verdicts, unsigned threads, const std::atomic<bool>* stop,
                const std::vector<bool>* drawn, const MetafileJudge& metafile) {
  const auto judge = [&](int i) { return CheckPrintedPicture(paths[i], Drawn(drawn, i), metafile); };
  return ParallelAll(int(paths.size()), judge, verdicts, threads, stop);
}

std::vector<PictureState> JudgeFiles(const QStringList& paths, const std::vector<bool>* drawn,
                                         const MetafileJudge& metafile, unsigned threads) {
  // Each index is written by the one thread that judges it.
  std::vector<PictureState> verdicts(std::size_t(paths.size()), PictureState::Unreadable);
  // PictureState elements are separate objects, so no lock is needed; the packed bits of
  // std::vector<bool> would not allow this.
  ParallelFor(
      int(paths.size()),
      [&](int i) { verdicts[std::size_t(i)] = JudgePrintedPicture(paths[i], Drawn(drawn, i), metafile); }, threads);
  return verdicts;
}

}  // namespace ac
