/*
 * Reads a file in order through one buffer that Fill() replaces once its bytes are used up. The
 * unread bytes lie from m_at to m_end, and m_offset is where the next read starts, already past
 * them.
 */
#include "services/image/FilePieces.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace ac {

PieceBuffer::PieceBuffer() {
  thread_local std::vector<unsigned char> kept;
  thread_local bool inUse = false;
  if (!inUse) {
    inUse = true;
    // Stays null for a nested buffer, whose end must not release the thread's kept one.
    m_held = &inUse;
    if (kept.empty()) kept.resize(kFilePieceBytes);
    m_data = kept.data();
  } else {
    m_own.resize(kFilePieceBytes);
    m_data = m_own.data();
  }
}

PieceBuffer::~PieceBuffer() {
  if (m_held) *m_held = false;
}

bool FilePieces::PastNext(unsigned char value) {
  for (;;) {
    const void* found = std::memchr(m_buffer + m_at, value, m_end - m_at);
    if (found) {
      m_at = std::size_t(static_cast<const unsigned char*>(found) - m_buffer) + 1;
      return true;
    }
    m_at = m_end;
    if (!Fill()) return false;
  }
}

bool FilePieces::Skip(long long count) {
  const long long held = static_cast<long long>(m_end - m_at);
  if (count <= held) {
    m_at += std::size_t(count);
    return true;
  }
  m_at = m_end;
  // Nothing is read: with 100 bytes held, skipping 300 moves the offset by 200. Landing exactly on
  // the size still succeeds.
  m_offset += count - held;
  return m_offset <= m_size;
}

bool FilePieces::Read(unsigned char* into, std::size_t n) {
  return Pass(static_cast<long long>(n), [&into](const unsigned char* p, std::size_t k) {
    std::memcpy(into, p, k);
    into += k;
  });
}

bool FilePieces::Fill() {
  if (m_offset >= m_size) return false;
  ssize_t got;
  do {
    got = ::pread(m_fd, m_buffer, kFilePieceBytes, off_t(m_offset));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // Zero bytes before m_size counts as the file's end, not as a failure.
    m_failed = got < 0;
    return false;
  }
  m_offset += got;
  m_at = 0;
  m_end = std::size_t(got);
  return true;
}

}  // namespace ac
