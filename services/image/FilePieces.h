#pragma once
// A picture file read piece by piece, for its decoders and for the walks
// that judge its structure without decoding it (a JPEG's markers, a PNG's
// chunks): pieces of kFilePieceBytes read straight into a buffer each
// thread keeps for its next file.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace ac {

inline constexpr std::size_t kFilePieceBytes = 256 * 1024;

// The buffer of kFilePieceBytes of the calling thread, or a new one while
// the thread's is in use (a decode that runs another's work between its
// rows).
class PieceBuffer {
public:
  PieceBuffer();
  ~PieceBuffer();
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;
  unsigned char* data() const { return m_data; }

private:
  unsigned char* m_data = nullptr;
  bool* m_held = nullptr;
  std::vector<unsigned char> m_own;
};

// A file of size bytes read in order through buffer (kFilePieceBytes), by
// positioned reads: the descriptor's own position is left as it is.
class FilePieces {
public:
  FilePieces(int fd, long long size, unsigned char* buffer) : m_fd(fd), m_size(size), m_buffer(buffer) {}
  // The next byte; -1 at the end of the file or a read error.
  int Next() {
    if (m_at == m_end && !Fill()) return -1;
    return m_buffer[m_at++];
  }
  // Moves past the next byte of that value; false when the file ends first.
  bool PastNext(unsigned char value);
  // Skips count bytes; false when the file ends before they do.
  bool Skip(long long count);
  // The next n bytes handed to use(bytes, count) in the pieces they lie in;
  // false when the file ends or cannot be read before them.
  template <typename Use>
  bool Pass(long long n, Use&& use) {
    while (n > 0) {
      if (m_at == m_end && !Fill()) return false;
      const std::size_t piece = std::size_t(std::min<long long>(n, static_cast<long long>(m_end - m_at)));
      use(static_cast<const unsigned char*>(m_buffer + m_at), piece);
      m_at += piece;
      n -= static_cast<long long>(piece);
    }
    return true;
  }
  // The next n bytes copied into into; false as for Pass.
  bool Read(unsigned char* into, std::size_t n);
  // A read failed (not only the file's end).
  bool Failed() const { return m_failed; }

private:
  bool Fill();

  int m_fd;
  long long m_size;
  unsigned char* m_buffer;
  long long m_offset = 0;  // of the next read
  std::size_t m_at = 0, m_end = 0;
  bool m_failed = false;
};

}  // namespace ac
