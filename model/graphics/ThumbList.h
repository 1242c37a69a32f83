#pragma once
// Thumbnails for a whole list of pictures, on the worker pool.
#include <QStringList>

#include <atomic>
#include <vector>

namespace ac {

// Replaces every picture file by its thumbnail as CreateThumbImage does,
// several at once (threads as ParallelFor takes them). (*verdicts)[i] tells
// whether paths[i] was replaced; files not yet begun when *stop is set stay
// as they are. True when every file was replaced.
bool CreateThumbImages(const QStringList& paths, std::vector<bool>* verdicts = nullptr, unsigned threads = 0,
                       const std::atomic<bool>* stop = nullptr);

}  // namespace ac
