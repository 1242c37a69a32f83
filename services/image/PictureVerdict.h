#pragma once
// The one verdict on a picture file, whichever road read it: the decoders
// and the checks return it, a picture object keeps it (CImageObj::State) and
// every view draws from it.
#include <cstdint>

namespace ac {

enum class PictureState : std::uint8_t {
  Whole,       // read whole
  Missing,     // the file is not there
  Unreadable,  // there, but broken before any row, or of a kind the program does not read
  Cut,         // the file (or a picture record in a metafile) ends or breaks after some of its rows
  TooLarge,    // beyond the limits of a decode or the decode budget
  OutOfTime,   // a metafile whose playback stopped at its time
};
inline constexpr int kPictureStates = 6;

// A picture without a picture to draw (shown as missing where it stands).
inline bool ShownAsMissing(PictureState s) {
  return s == PictureState::Missing || s == PictureState::Unreadable || s == PictureState::TooLarge;
}

// The state in a word, for the log.
const char* PictureStateWord(PictureState s);

}  // namespace ac
