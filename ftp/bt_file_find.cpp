// BtFileFindW and the narrow/wide find-record conversions.
#include "ftp/bt_file_find.h"

#include <cstring>
#include <string_view>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/crt_path.h"
#include "platform/file/file_types.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"

namespace {

// A FILETIME counts 100 ns steps, so 10,000,000 of them make one second.
constexpr ULONGLONG kFileTimeUnitsPerSecond = 10'000'000;

// The Unix time of a file time; 0 when its local year is before 1900.
BOOL TimeValueOf(const FILETIME& ft, time_t& refTime) {
  // The local time serves only the year test; the value stored below comes from ft itself, with no
  // zone shift. If either conversion fails, refTime is left untouched.
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return FALSE;
  if (st.wYear < 1900) {
    refTime = 0;
    return TRUE;
  }
  // The subtraction is signed so that a time before 1970 comes out negative instead of wrapping to
  // a huge count.
  const auto units = static_cast<LONGLONG>(zel::kernel::FileTimeValue(ft)) -
                     static_cast<LONGLONG>(zel::kernel::kUnixEpochAsFileTime);
  // Division drops the fraction toward zero: 25,000,000 units give 2, and -15,000,000 give -1.
  refTime = static_cast<time_t>(units / static_cast<LONGLONG>(kFileTimeUnitsPerSecond));
  return TRUE;
}

template <size_t M, size_t N>
void CopyNarrowName(const WCHAR (&wide)[M], CHAR (&out)[N]) {
  const std::string narrow = zel::text::WideToAnsi(std::u16string_view(wide, zel::text::BoundedLength(wide, M)));
  // One byte is kept for the terminator: with N = 14, a 13-byte name fits whole and a 14-byte one
  // is cut to 13.
  const size_t length = narrow.size() < N ? narrow.size() : N - 1;
  std::memcpy(out, narrow.data(), length);
  out[length] = 0;
}

template <size_t M, size_t N>
void CopyWideName(const CHAR (&narrow)[M], WCHAR (&out)[N]) {
  const std::u16string wide = zel::text::AnsiToWide(std::string_view(narrow, zel::text::BoundedLength(narrow, M)));
  size_t length = wide.size() < N ? wide.size() : N - 1;
  // A cut may fall inside a surrogate pair, so a high half left at the end is dropped too. With N
  // = 14 and 20 units, length starts at 13 and becomes 12 if wide[12] is 0xD83D. An uncut name is
  // not altered.
  if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
  std::memcpy(out, wide.data(), length * sizeof(WCHAR));
  out[length] = 0;
}

// A template because the narrow and wide records share these field names but are unrelated types;
// the callers convert the two name arrays separately.
template <class From, class To>
void CopyFindFields(const From& from, To* to) {
  to->dwFileAttributes = from.dwFileAttributes;
  to->ftCreationTime = from.ftCreationTime;
  to->ftLastAccessTime = from.ftLastAccessTime;
  to->ftLastWriteTime = from.ftLastWriteTime;
  to->nFileSizeHigh = from.nFileSizeHigh;
  to->nFileSizeLow = from.nFileSizeLow;
  to->dwReserved0 = from.dwReserved0;
  to->dwReserved1 = from.dwReserved1;
}

}  // namespace

// During destruction the virtual CloseContext resolves to this class's version, so a derived class
// that overrides it must call Close in its own destructor.
BtFileFindW::~BtFileFindW() { Close(); }

// The pointer leads into the current record: copy the name if it must outlive the next
// FindNextFile, FindFile or Close.
LPCWSTR BtFileFindW::GetFileName() const { return m_pFoundInfo ? m_pFoundInfo->cFileName : nullptr; }

WString BtFileFindW::GetFilePath() const {
  if (!m_pFoundInfo) return WString();
  WString path = m_strRoot;
  // FindFile cuts the separator off, so a search of "C:\*.*" has the root "C:" and needs it put
  // back here.
  if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) path += m_chDirSeparator;
  return path + m_pFoundInfo->cFileName;
}

WString BtFileFindW::GetFileTitle() const {
  if (!m_pFoundInfo) return WString();
  WCHAR title[MAX_PATH];
  if (_wsplitpath_s(m_pFoundInfo->cFileName, nullptr, 0, nullptr, 0, title, MAX_PATH, nullptr, 0) != 0)
    return WString();
  return title;
}

WString BtFileFindW::GetFileURL() const {
  if (!m_pFoundInfo) return WString();
  return u"file://" + GetFilePath();
}

WString BtFileFindW::GetRoot() const { return m_strRoot; }

BOOL BtFileFindW::GetLastWriteTime(time_t& refTime) const {
  return m_pFoundInfo ? TimeValueOf(m_pFoundInfo->ftLastWriteTime, refTime) : FALSE;
}
BOOL BtFileFindW::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastWriteTime;
  return TRUE;
}
BOOL BtFileFindW::GetLastAccessTime(time_t& refTime) const {
  return m_pFoundInfo ? TimeValueOf(m_pFoundInfo->ftLastAccessTime, refTime) : FALSE;
}
BOOL BtFileFindW::GetLastAccessTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastAccessTime;
  return TRUE;
}
BOOL BtFileFindW::GetCreationTime(time_t& refTime) const {
  return m_pFoundInfo ? TimeValueOf(m_pFoundInfo->ftCreationTime, refTime) : FALSE;
}
BOOL BtFileFindW::GetCreationTime(FILETIME* pTimeStamp) const {
  if (!m_pFoundInfo || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftCreationTime;
  return TRUE;
}

BOOL BtFileFindW::MatchesMask(DWORD dwMask) const {
  // One shared bit is enough, so a mask of several attributes means "has at least one of them"; a
  // zero mask gives FALSE.
  return m_pFoundInfo && (m_pFoundInfo->dwFileAttributes & dwMask) != 0 ? TRUE : FALSE;
}

BOOL BtFileFindW::IsDots() const {
  if (!m_pFoundInfo || !IsDirectory()) return FALSE;
  const std::u16string_view name(m_pFoundInfo->cFileName);
  return name == u"." || name == u"..";
}

BOOL BtFileFindW::FindFile(LPCWSTR pszName) {
  Close();
  m_pNextInfo = std::make_unique<WIN32_FIND_DATAW>();
  if (pszName == nullptr) pszName = u"*.*";
  // The record starts zeroed, so stopping at MAX_PATH - 1 units leaves a terminator in place.
  const size_t nameLength = zel::text::BoundedLength(pszName, MAX_PATH - 1);
  std::memcpy(m_pNextInfo->cFileName, pszName, nameLength * sizeof(WCHAR));
  m_hContext = FindFirstFileW(pszName, m_pNextInfo.get());
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // Saved first, as the cleanup in Close could change the thread's last error.
    const DWORD error = GetLastError();
    Close();
    SetLastError(error);
    return FALSE;
  }
  WCHAR fullPath[MAX_PATH];
  if (_wfullpath(fullPath, pszName, MAX_PATH) == nullptr) {
    Close();
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  m_strRoot = fullPath;
  const size_t lastSeparator = m_strRoot.find_last_of(u"\\/");
  if (lastSeparator != WString::npos) m_strRoot.resize(lastSeparator);
  // The first entry is only read ahead at this point: the getters have nothing current until
  // FindNextFile is called.
  return TRUE;
}

BOOL BtFileFindW::FindNextFile() {
  if (m_hContext == nullptr) return FALSE;
  if (!m_pFoundInfo) m_pFoundInfo = std::make_unique<WIN32_FIND_DATAW>();
  // The two records trade places, so the entry read ahead becomes current and the old buffer takes
  // the next read. With a single match the first call returns FALSE yet makes that match current,
  // so a loop must handle the entry before it acts on the result, and stop after FALSE.
  m_pFoundInfo.swap(m_pNextInfo);
  return FindNextFileW(m_hContext, m_pNextInfo.get());
}

void BtFileFindW::Close() {
  m_pFoundInfo.reset();
  m_pNextInfo.reset();
  // Null means no search and INVALID_HANDLE_VALUE a failed start; neither is passed to
  // CloseContext. Nulling the handle makes a repeated Close harmless.
  if (m_hContext != nullptr) {
    if (m_hContext != INVALID_HANDLE_VALUE) CloseContext();
    m_hContext = nullptr;
  }
}

void BtFileFindW::CloseContext() { FindClose(m_hContext); }

// A 5 GiB file (5,368,709,120 bytes) yields 1,073,741,824 here.
DWORD BtFileFindW::GetLength() const { return m_pFoundInfo ? m_pFoundInfo->nFileSizeLow : 0; }

BOOL BtFileFindW::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }

void FindDataWideToNarrow(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* narrow) {
  if (narrow == nullptr) return;
  CopyFindFields(wide, narrow);
  // The template takes both array sizes from the arguments, so the long and the short name are
  // each cut to their own buffer.
  CopyNarrowName(wide.cFileName, narrow->cFileName);
  CopyNarrowName(wide.cAlternateFileName, narrow->cAlternateFileName);
}

void FindDataNarrowToWide(const WIN32_FIND_DATAA& narrow, WIN32_FIND_DATAW* wide) {
  if (wide == nullptr) return;
  CopyFindFields(narrow, wide);
  CopyWideName(narrow.cFileName, wide->cFileName);
  CopyWideName(narrow.cAlternateFileName, wide->cAlternateFileName);
}
