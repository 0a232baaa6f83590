// The dialer's reply parser: lines, the final result codes, the information line. Everything
// the modem sends is outside input: storage stops at the buffers' limits while the final
// "OK" or "ERROR" is still recognised on the line it ends.
#include <strings.h>

#include <cstring>

#include "core/trace.h"
#include "dialup/dialer.h"
#include "dialup/modem_io.h"
#include "platform/kernel/sync.h"

namespace {

// sscResult: the final result prefixes, compared without regard to case.
constexpr const char* sscResult[] = {"OK\r", "ERROR\r"};
constexpr int kOk = 0;
constexpr int kError = 1;

int _strcmplist(const char* line, size_t length) {
  for (int i = 0; i < 2; ++i) {
    const size_t n = std::strlen(sscResult[i]);
    if (length >= n && strncasecmp(line, sscResult[i], n) == 0) return i;
  }
  return -1;
}

}  // namespace

void CDialer::ResetParser() {
  std::lock_guard<std::mutex> g(m_lock);
  m_ok = false;
  m_textLength = 0;
  m_lineCount = 0;
  m_storedLines = 0;
  m_lineStarts[0] = 0;
  m_text[0] = '\0';
  m_infoLine[0] = '\0';
  m_allLines[0] = '\0';
  m_storing = true;
  m_lineLength = 0;
  m_lastChar = '\0';
  ResetEvent(m_hAnswer);
}

std::string CDialer::Line(size_t index) const {
  const char* start = m_text + m_lineStarts[index];
  return std::string(start, strnlen(start, kTextBytes - m_lineStarts[index]));
}

void CDialer::FinishOkLine() {
  // Lines before the OK line that are wholly stored; line 0 (the echo) is never the
  // information line.
  const size_t okIndex = m_lineCount - 1;
  const size_t stored = std::min(okIndex, m_storedLines);
  m_infoLine[0] = '\0';
  for (size_t i = stored; i-- > 1;) {
    const std::string line = Line(i);
    if (line.size() > 1) {
      const size_t n = std::min(line.size(), kLineBytes - 1);
      std::memcpy(m_infoLine, line.data(), n);
      m_infoLine[n] = '\0';
      break;
    }
  }
  size_t used = std::strlen(m_allLines);
  for (size_t i = 0; i < stored; ++i) {
    const std::string line = Line(i);
    if (line.size() <= 1) continue;
    const size_t n = std::min(line.size(), kLineBytes - 1 - used);
    std::memcpy(m_allLines + used, line.data(), n);
    used += n;
    m_allLines[used] = '\0';
  }
}

void CDialer::FireChar(char c) {
  std::lock_guard<std::mutex> g(m_lock);
  if (c == '\n' && m_lineLength > 0 && m_lastChar == '\r') {
    const int result = _strcmplist(m_lineHead, std::min(m_lineLength, sizeof m_lineHead));
    if (m_storing) {
      ++m_storedLines;
      ++m_textLength;  // past the line's zero byte
      if (m_lineCount + 1 >= kMaxLines || m_textLength >= kTextBytes - 1) {
        m_storing = false;
      } else {
        m_lineStarts[m_lineCount + 1] = m_textLength;
        m_text[m_textLength] = '\0';
      }
    }
    ++m_lineCount;
    m_lineLength = 0;
    m_lastChar = '\0';
    if (result == kError) {
      SetEvent(m_hAnswer);
    } else if (result == kOk) {
      m_ok = true;
      FinishOkLine();
      SetEvent(m_hAnswer);
    }
    return;
  }
  if (m_lineLength < sizeof m_lineHead) m_lineHead[m_lineLength] = c;
  ++m_lineLength;
  m_lastChar = c;
  if (!m_storing) return;
  if (m_textLength + 1 >= kTextBytes) {
    m_storing = false;
    return;
  }
  m_text[m_textLength++] = c;
  m_text[m_textLength] = '\0';
}

int CDialer::WaitAnswer(DWORD nTimeout) {
  const DWORD result = WaitWithMessageLoop(m_hAnswer, nTimeout);
  if (result != 0) {
    ZelTrace("** Err CDialer::WaitAnswer (%d) returns 0x%x\n", nTimeout, result);
    return -1;
  }
  std::lock_guard<std::mutex> g(m_lock);
  return m_ok ? 0 : 1;
}

std::string CDialer::InfoLine() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_infoLine;
}

std::string CDialer::AllLines() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_allLines;
}

std::string CDialer::ReceivedText() const {
  std::lock_guard<std::mutex> g(m_lock);
  std::string text;
  for (size_t i = 0; i < m_textLength; ++i)
    if (m_text[i] != '\0') text += m_text[i];
  return text;
}

size_t CDialer::LineCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_lineCount;
}
