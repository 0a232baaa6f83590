// BtFileFindW: a wide-character file finder that reads one entry ahead: after each
// FindNextFile the entry found by the previous call is current.
#pragma once

#include <ctime>
#include <memory>

#include "platform/base/win_types.h"
#include "platform/file/find_data_narrow.h"
#include "platform/file/find_file.h"

class BtFileFindW {
 public:
  BtFileFindW() = default;
  virtual ~BtFileFindW();
  BtFileFindW(const BtFileFindW&) = delete;
  BtFileFindW& operator=(const BtFileFindW&) = delete;

  // NULL without a current entry.
  virtual LPCWSTR GetFileName() const;
  // The root, one "\" unless the root ends in "\" or "/", and the name; empty without a
  // current entry.
  virtual WString GetFilePath() const;
  virtual WString GetFileTitle() const;  // the name without its extension
  virtual WString GetFileURL() const;    // "file://" and the path
  virtual WString GetRoot() const;
  // The local time value of the time (0 before 1900); FALSE without a current entry.
  virtual BOOL GetLastWriteTime(time_t& refTime) const;
  virtual BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;  // FALSE for a NULL argument too
  virtual BOOL GetLastAccessTime(time_t& refTime) const;
  virtual BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetCreationTime(time_t& refTime) const;
  virtual BOOL GetCreationTime(FILETIME* pTimeStamp) const;
  virtual BOOL MatchesMask(DWORD dwMask) const;  // 0 without a current entry
  virtual BOOL IsDots() const;                   // a folder named "." or ".."
  // Starts a search (NULL means "*.*"); the root becomes the full path of the pattern cut at
  // its last separator. FALSE with the search's error, or ERROR_INVALID_NAME when the pattern
  // has no full path.
  virtual BOOL FindFile(LPCWSTR pszName = nullptr);
  // Makes the entry read ahead current and reads the next; FALSE when there is no next (the
  // entry just made current is still valid) or no search.
  virtual BOOL FindNextFile();

  void Close();
  DWORD GetLength() const;  // low 32 bits of the current entry's size
  BOOL IsDirectory() const;

 protected:
  virtual void CloseContext();

 private:
  std::unique_ptr<WIN32_FIND_DATAW> m_pFoundInfo;
  std::unique_ptr<WIN32_FIND_DATAW> m_pNextInfo;
  HANDLE m_hContext = nullptr;
  WString m_strRoot;
  WCHAR m_chDirSeparator = u'\\';
};

// Attributes, times and size are copied; the name goes through the ANSI code page (cut to
// fit, never past the buffer).
void FindDataWideToNarrow(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* narrow);
void FindDataNarrowToWide(const WIN32_FIND_DATAA& narrow, WIN32_FIND_DATAW* wide);
