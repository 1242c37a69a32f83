#pragma once
// Stand-ins for the album's page list, the progress window and message boxes in tests.
#include "platform/Prompter.h"
#include "services/files/FolderSize.h"
#include "services/files/PageList.h"
#include "services/core/Progress.h"

#include <utility>
#include <vector>

namespace ac::test {

class FakePages : public ac::IPageList {
public:
  FakePages() = default;
  explicit FakePages(std::vector<ac::PhotoObjectRef> photos) : m_photos(std::move(photos)) {}
  void ForEachPhoto(const std::function<bool(const ac::PhotoObjectRef&)>& visit) const override {
    for (const auto& p : m_photos)
      if (!visit(p)) return;
  }
  std::vector<ac::PhotoObjectRef> m_photos;
};

// Records every step; `onStep` may act on the calls (to disturb a running write).
class RecordingProgress : public ac::IProgress {
public:
  void Step(int mode, int value) override {
    calls.emplace_back(mode, value);
    if (onStep) onStep(mode, value);
  }
  int Count(int mode) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == mode;
    return n;
  }
  std::vector<std::pair<int, int>> calls;
  std::function<void(int, int)> onStep;
};

// Scripted message boxes for the life of the object.
class ScopedPrompts {
public:
  ScopedPrompts() { ac::SetPrompter(&m_p); }
  ~ScopedPrompts() { ac::SetPrompter(nullptr); }
  size_t Count() const { return m_p.Messages().size(); }
  QString Last() const { return m_p.Messages().empty() ? QString() : m_p.Messages().back().text; }

private:
  ac::ScriptedPrompter m_p;
};

// Every disk has the given bytes free for the life of the object.
class ScopedDiskFree {
public:
  explicit ScopedDiskFree(uint64_t bytes) {
    ac::SetDiskFreeQuery([bytes](const QString&, uint64_t& free) {
      free = bytes;
      return true;
    });
  }
  ~ScopedDiskFree() { ac::SetDiskFreeQuery(nullptr); }
  ScopedDiskFree(const ScopedDiskFree&) = delete;
  ScopedDiskFree& operator=(const ScopedDiskFree&) = delete;
};

// Every disk has a tebibyte free for the life of the object.
class ScopedLargeDisk {
public:
  ScopedLargeDisk() {
    ac::SetDiskFreeQuery([](const QString&, uint64_t& free) {
      free = uint64_t(1) << 40;
      return true;
    });
  }
  ~ScopedLargeDisk() { ac::SetDiskFreeQuery(nullptr); }
  ScopedLargeDisk(const ScopedLargeDisk&) = delete;
  ScopedLargeDisk& operator=(const ScopedLargeDisk&) = delete;
};

}  // namespace ac::test
