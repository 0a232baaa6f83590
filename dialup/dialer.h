// CDialer: the AT dialer over the modem port. It splits what the modem sends into lines,
// recognises the final "OK" and "ERROR", and queries, voice-dials and hangs up the phone. One
// object per dial-up operation; the caller's window messages keep being dispatched while it
// waits.
#pragma once

#include <mutex>
#include <string>

#include "dialup/modem_manager.h"
#include "dialup/provider.h"
#include "dialup/provider_settings.h"

inline constexpr char sczPathToModemFolder[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}";
inline constexpr char sczPathToModemFolderNNNN[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}\\%0.4d";

class CDialer : public ICommunication {
 public:
  static constexpr size_t kTextBytes = 4096;
  static constexpr size_t kLineBytes = 1024;
  static constexpr size_t kMaxLines = 100;
  static constexpr size_t kUserInitBytes = 260;
  static constexpr DWORD kAtTries = 10;
  static constexpr DWORD kAtWaitMs = 2'000;
  static constexpr DWORD kCommandWaitMs = 30'000;
  static constexpr DWORD kDialWaitMs = 60'000;
  static constexpr DWORD kOpenPauseMs = 1'000;
  static constexpr size_t kMaxDialChars = 32;

  CDialer();
  ~CDialer();
  CDialer(const CDialer&) = delete;
  CDialer& operator=(const CDialer&) = delete;

  // 0 GSM operator found, 1 not found, 2 CDMA phone, 3 port cannot be opened, negative failure.
  HRESULT QueryModem(const char* portName, DWORD* pdwNumEntry, sProvider* psProvider);
  // 0 dialled, 3 port cannot be opened, 4 the phone answered "ERROR", negative failure.
  HRESULT DialModem(const char* portName, const char* phoneNumber, BOOL* pbCDMA);
  HRESULT HangupModem(const char* portName, BOOL bCDMA);

  char* GetGMM(char* buf, size_t lnBuf);
  bool IsCDMA(bool bDialingVoice);
  int GetOperator();  // the numeric operator; 0 not recognised; -1 no operator query
  // The index of the modem instance whose "UserInit" now holds the string, or -1.
  int saveModemSetting(DWORD dwPortNumber, const char* sczInitializeModemString);
  void restoreModemSetting();
  // "APN" of providers.ini's section named by the number; empty when none. buf: MAX_PATH.
  char* GetAPN(int nNetworkNumber, char* buf);

  // The parser, for the reader thread and the caller's thread alike.
  void ResetParser();
  int WaitAnswer(DWORD nTimeout);  // 0 "OK", 1 "ERROR", -1 no answer in time
  void FireChar(char c) override;
  std::string InfoLine() const;
  std::string AllLines() const;
  std::string ReceivedText() const;  // the stored lines, each with its CR, without the NULs
  size_t LineCount() const;

 private:
  // Opens the port, waits pauseMs for the modem to settle and starts the reader and writer;
  // closed again when they cannot start. Traces the failing step under the operation's name.
  HRESULT OpenPort(const char* operation, const char* portName, DWORD pauseMs);
  HRESULT Send(const char* command);
  int Command(const char* command, DWORD timeout);  // ResetParser, send, WaitAnswer
  void FinishOkLine();  // m_lock held
  std::string Line(size_t index) const;  // m_lock held

  cModemManager m_modem;
  cProviderSettingsXML m_providers;
  char m_savedUserInit[kUserInitBytes] = {};
  int m_modemIndex = -1;
  HANDLE m_hAnswer;

  mutable std::mutex m_lock;  // the parser: FireChar on the reader, the rest on the caller
  char m_text[kTextBytes] = {};
  size_t m_textLength = 0;
  bool m_storing = true;  // false once a limit was reached: lines are still recognised
  char m_infoLine[kLineBytes] = {};
  char m_allLines[kLineBytes] = {};
  size_t m_lineStarts[kMaxLines] = {};
  bool m_ok = false;
  size_t m_lineCount = 0;
  size_t m_storedLines = 0;  // complete lines wholly in the text
  char m_lineHead[8] = {};  // the current line's first characters, stored or not
  size_t m_lineLength = 0;
  char m_lastChar = '\0';
};

// "%0.5d" of the number, digits d1..d5 read back as d3 d2 d1 d5 d4 (samsung phones).
int InvertID(int NumProv);
