// A read-only stream over a text for the PIM reader tests: it can fail once the text is used
// up, and it counts its reads and the reads made without the stream's lock held.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace pimtest {

class ScriptedStream {
 public:
  // failAtEnd: every read after the text fails with EIO; at most kMostFailures times, then the
  // stream ends, so a reader that ignores errors still stops.
  ScriptedStream(std::string text, bool failAtEnd);
  ~ScriptedStream();
  ScriptedStream(const ScriptedStream&) = delete;
  ScriptedStream& operator=(const ScriptedStream&) = delete;

  static constexpr int kMostFailures = 50;

  FILE* File() const { return m_file; }
  int FailedReads() const { return m_failedReads; }
  int Reads() const { return m_reads; }
  // Reads during which another thread could take the stream's lock.
  int ReadsWithoutLock() const { return m_readsWithoutLock; }
  // Every read also checks the lock (a helper thread per read).
  void CheckLockOnEveryRead() { m_checkLock = true; }

 private:
  static ssize_t Read(void* cookie, char* buffer, size_t size);
  std::string m_text;
  size_t m_offset = 0;
  bool m_failAtEnd;
  bool m_checkLock = false;
  int m_failedReads = 0;
  int m_reads = 0;
  int m_readsWithoutLock = 0;
  FILE* m_file = nullptr;
};

}  // namespace pimtest
