#include "services/image/PictureVerdict.h"

namespace ac {

const char* PictureStateWord(PictureState s) {
  switch (s) {
    case PictureState::Whole: return "whole";
    case PictureState::Missing: return "missing";
    case PictureState::Unreadable: return "unreadable";
    case PictureState::Cut: return "cut short";
    case PictureState::TooLarge: return "too large";
    case PictureState::OutOfTime: return "out of time";
  }
  return "?";
}

}  // namespace ac
