// The scripted stream: a cookie stream over the text.
#include "tests/pim/scripted_stream.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace pimtest {

ScriptedStream::ScriptedStream(std::string text, bool failAtEnd) : m_text(std::move(text)), m_failAtEnd(failAtEnd) {
  cookie_io_functions_t functions{};
  functions.read = &ScriptedStream::Read;
  m_file = fopencookie(this, "r", functions);
}

ScriptedStream::~ScriptedStream() {
  if (m_file != nullptr) std::fclose(m_file);
}

ssize_t ScriptedStream::Read(void* cookie, char* buffer, size_t size) {
  auto* self = static_cast<ScriptedStream*>(cookie);
  ++self->m_reads;
  if (self->m_checkLock) {
    // The stream's lock is recursive: only another thread can tell whether it is held.
    bool unlocked = false;
    std::thread probe([self, &unlocked] {
      unlocked = ftrylockfile(self->m_file) == 0;
      if (unlocked) funlockfile(self->m_file);
    });
    probe.join();
    if (unlocked) ++self->m_readsWithoutLock;
  }
  const size_t left = self->m_text.size() - self->m_offset;
  if (left == 0 && self->m_failAtEnd && self->m_failedReads < kMostFailures) {
    ++self->m_failedReads;
    errno = EIO;
    return -1;
  }
  const size_t n = left < size ? left : size;
  std::memcpy(buffer, self->m_text.data() + self->m_offset, n);
  self->m_offset += n;
  return static_cast<ssize_t>(n);
}

}  // namespace pimtest
