// The error record's texts: the system's for Windows errors, RAS's for its own.
#include "dialup/ras_ctrl.h"

#include "platform/base/last_error.h"
#include "platform/system/system_messages.h"

namespace {
constexpr DWORD kMessageChars = 1024;
constexpr size_t kLineEndChars = 2;
}  // namespace

void CRASCtrlError::Clear() {
  m_dwCode = 0;
  m_strText.clear();
  m_strCategory.clear();
}

void CRASCtrlError::SetWindowsError(DWORD code) {
  m_dwCode = code;
  m_strCategory = kGeneralError;
  WCHAR text[kMessageChars] = {};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, kMessageChars,
                     nullptr);
  if (length == 0) {
    m_dwCode = GetLastError();
    m_strText = u"Cannot get buffer for error message!";
    return;
  }
  m_strText.assign(text, length);
  // The line end goes; a text shorter than it is kept as it is.
  if (m_strText.size() >= kLineEndChars && m_strText.ends_with(u"\r\n"))
    m_strText.resize(m_strText.size() - kLineEndChars);
}

void CRASCtrlError::SetRasError(DWORD code, CRASInterface& ras) {
  m_dwCode = code;
  m_strCategory.clear();
  WCHAR text[kRasTextChars] = {};
  m_strText = ras.m_pRasGetErrorString != nullptr && ras.m_pRasGetErrorString(code, text, kRasTextChars) == 0
                  ? WString(text)
                  : WString();
}
