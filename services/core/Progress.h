#pragma once
// What long file operations need of a progress window: a step forward or an
// absolute position. The album view's progress window implements it; tests
// record the calls.
namespace ac {

class IProgress {
public:
  enum Mode { Advance = 0, SetPosition = 1 };
  virtual ~IProgress() = default;
  // Advance: one step forward (value unused). SetPosition: the bar to value
  // (a percentage for the archive reader and the folder copy; 0 resets).
  virtual void Step(int mode, int value = 0) = 0;
};

}  // namespace ac
