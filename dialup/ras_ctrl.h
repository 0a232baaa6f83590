// CRASCtrl: the native dial-up layer over the remote access libraries, loaded at run time:
// phone-book entries listed, created for a modem or a serial cable and adjusted, their dial
// parameters read, dialled with a notifier, hung up, and the system's dial dialog. Failures
// keep an error record (code, text, category) and answer false.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/dll_interface.h"
#include "platform/ras/ras_dial.h"
#include "platform/ras/ras_phonebook.h"

// The error record: a Windows error (category "General_Error") or a RAS error.
class CRASCtrlError {
 public:
  static constexpr char16_t kGeneralError[] = u"General_Error";
  static constexpr DWORD kRasTextChars = 256;

  void Clear();
  // The system's text of the code, without its line end.
  void SetWindowsError(DWORD code);
  // RasGetErrorStringW's text through the loaded library (empty when it cannot give one).
  void SetRasError(DWORD code, class CRASInterface& ras);

  DWORD m_dwCode = 0;
  WString m_strText;
  WString m_strCategory;
};

class CRASInterface : public DLLInterface {
 public:
  using RasEnumEntriesFn = DWORD (*)(LPCWSTR, LPCWSTR, RASENTRYNAMEW*, LPDWORD, LPDWORD);
  using RasEnumConnectionsFn = DWORD (*)(RASCONNW*, LPDWORD, LPDWORD);
  using RasDialFn = DWORD (*)(const void*, LPCWSTR, const RASDIALPARAMSW*, DWORD, void*, HRASCONN*);
  using RasHangUpFn = DWORD (*)(HRASCONN);
  using RasGetConnectStatusFn = DWORD (*)(HRASCONN, RASCONNSTATUSW*);
  using RasGetEntryDialParamsFn = DWORD (*)(LPCWSTR, RASDIALPARAMSW*, BOOL*);
  using RasGetEntryPropertiesFn = DWORD (*)(LPCWSTR, LPCWSTR, RASENTRYW*, LPDWORD, LPBYTE, LPDWORD);
  using RasSetEntryPropertiesFn = DWORD (*)(LPCWSTR, LPCWSTR, const RASENTRYW*, DWORD, LPBYTE, DWORD);
  using RasCreatePhonebookEntryFn = DWORD (*)(HWND, LPCWSTR);
  using RasGetErrorStringFn = DWORD (*)(UINT, LPWSTR, DWORD);

  CRASInterface();
  bool Load() override;
  bool Unload() override;

  bool m_fAllFound = false;
  RasEnumEntriesFn m_pRasEnumEntries = nullptr;
  RasEnumConnectionsFn m_pRasEnumConnections = nullptr;
  RasDialFn m_pRasDial = nullptr;
  RasHangUpFn m_pRasHangUp = nullptr;
  RasGetConnectStatusFn m_pRasGetConnectStatus = nullptr;
  RasGetEntryDialParamsFn m_pRasGetEntryDialParams = nullptr;
  RasGetEntryPropertiesFn m_pRasGetEntryProperties = nullptr;
  RasSetEntryPropertiesFn m_pRasSetEntryProperties = nullptr;
  RasCreatePhonebookEntryFn m_pRasCreatePhonebookEntry = nullptr;
  RasGetErrorStringFn m_pRasGetErrorString = nullptr;
};

class CRASDlgInterface : public DLLInterface {
 public:
  using RasDialDlgFn = BOOL (*)(LPCWSTR, LPCWSTR, LPCWSTR, RASDIALDLG*);

  CRASDlgInterface();
  bool Load() override;
  bool Unload() override;

  RasDialDlgFn m_pRasDialDlg = nullptr;
};

// Where the dial notifications go: message, connection state, error, and the context given.
using RASCTRL_NOTIFY = void (*)(void* context, UINT message, RASCONNSTATE state, DWORD error);

class CRASCtrl {
 public:
  // An entry point the library does not export answers this.
  static constexpr DWORD kMissingEntryPoint = 12;
  static constexpr int kModemEntryChecks = 10;
  static constexpr DWORD kModemEntryCheckPauseMs = 1'000;
  static constexpr DWORD kHangUpLimitMs = 3'000;

  CRASCtrl() = default;
  ~CRASCtrl();
  CRASCtrl(const CRASCtrl&) = delete;
  CRASCtrl& operator=(const CRASCtrl&) = delete;

  bool Load();
  bool Unload();
  bool EnumEntries(DWORD* count);
  // Empty for an index outside the list.
  WString GetEntryName(DWORD index) const;
  bool GetEntryDeviceName(const WString& entry, WString* deviceName);
  bool SetEntryDeviceName(const WString& entry, const WString& deviceName);
  // Each buffer may be null; capacities in characters with the terminator.
  bool GetEntryDialParams(const WString& entry, LPWSTR user, DWORD userChars, LPWSTR password, DWORD passwordChars,
                          LPWSTR number, DWORD numberChars);
  bool CreateModemEntry(const WString& entry, const WString& modemName, LPCWSTR number, bool useWizard);
  bool CreateSerialEntry(const WString& entry, const WString& deviceName);
  bool Dial(const WString& entry, const WString& user, const WString& password, HRASCONN* connection);
  // The notifications of the dials that follow; shared by every CRASCtrl of the process.
  static void SetDialNotify(RASCTRL_NOTIFY callback, void* context);
  // Hangs up and waits (at most kHangUpLimitMs) until RAS no longer knows the handle. True.
  bool HangUp(HRASCONN connection);
  // The dial dialog's result.
  DWORD DialDlg(const WString& entry, LPCWSTR number);

  DWORD ErrorCode() const { return m_error.m_dwCode; }
  const WString& ErrorText() const { return m_error.m_strText; }
  DWORD EntryCount() const { return m_dwEntryCount; }

 private:
  // The entry point through the table; kMissingEntryPoint when not loaded or not exported.
  template <class Fn, class... Args>
  DWORD Call(Fn fn, Args... args) {
    return fn != nullptr ? fn(args...) : kMissingEntryPoint;
  }
  DWORD EntrySize() const;
  RASENTRYW BaseEntry(DWORD options, const WString& deviceType, const WString& deviceName) const;
  bool WriteEntry(const WString& entry, const RASENTRYW& properties);
  static void DialNotifier(UINT message, RASCONNSTATE state, DWORD error);

  CRASCtrlError m_error;
  CRASDlgInterface m_dialogs;
  CRASInterface m_ras;
  bool m_fLoaded = false;
  std::vector<WString> m_entryNames;
  DWORD m_dwEntryCount = 0;
};
