#pragma once
// The one verdict on a picture file, whichever road read it: the decoders
// and the checks return it, a picture object keeps it (CImageObj::State) and
// every view draws from it, with the stamp of the file it was found of.
#include <QString>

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

// What identifies a file's content between two looks at it (a verdict is of
// the file as it stood then).
struct FileStamp {
  qint64 size = -1;
  qint64 modifiedNs = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool valid() const { return size >= 0; }
  bool operator==(const FileStamp& o) const {
    return size == o.size && modifiedNs == o.modifiedNs && inode == o.inode && device == o.device;
  }
  static FileStamp Of(const QString& path);  // invalid when the file cannot be looked at
};

// The state in a word, for the log.
const char* PictureStateWord(PictureState s);

}  // namespace ac
