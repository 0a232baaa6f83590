// CBTDevCfg: the device record, HKEY_LOCAL_MACHINE "Software\Veltrix\BTConfig\Devices" \ the
// device address, and the single-value reads and writes of that record.
#pragma once

#include <span>

#include "config/device_address.h"
#include "config/settings_base.h"
#include "platform/base/win_types.h"

inline constexpr size_t BD_NAME_LEN = 248;
inline constexpr size_t DEV_CLASS_LEN = 3;
inline constexpr size_t LINK_KEY_LEN = 16;
inline constexpr size_t PAIRED_USER_NAME_CHARS = 258;

// The record's values, in a plain structure so that one table can describe every value by
// its offset (see DevRecordValueTable).
struct BTDevRecordValues {
  char m_szName[BD_NAME_LEN] = {};  // UTF-8
  BYTE m_abDevClass[DEV_CLASS_LEN] = {};
  BYTE m_abFeatures[8] = {};
  DWORD m_dwTimeStamp = 0;
  char m_szFTPAuthorizationExpires[260] = {};
  char m_szOPPAuthorizationExpires[260] = {};
  char m_szBIPAuthorizationExpires[260] = {};
  char m_szBPPAuthorizationExpires[260] = {};
  DWORD m_dwDoNotAutoConfigure = 0;
  BYTE m_abLinkKey[LINK_KEY_LEN] = {};
  WCHAR m_szPairedUserName[PAIRED_USER_NAME_CHARS] = {};
  DWORD m_dwAllowWakeup = 0;
  DWORD m_dwHidDisabled = 0;
  DWORD m_dwDefaultAudio = 0;
  DWORD m_dwManufacturer = 0xFFFFFFFF;
  DWORD m_dwLmpVersion = 0;
  DWORD m_dwLmpSubVersion = 0;
  DWORD m_dwQNTRStack = 0;
  WCHAR m_szCode[260] = {};
  char m_szRemoteName[BD_NAME_LEN] = {};  // UTF-8
  DWORD m_dwHandsfreeCfg = 2;
  DWORD m_dwConnectHfIfAvConnected = 0;
  DWORD m_dwHandsFreeVersion = 0;
  DWORD m_dwPopUpGenForAccessPIM = 0;
  DWORD m_dwShowUI = 1;
  DWORD m_dwDisableCallNumber = 0;
  DWORD m_dwManualDun = 0;
  DWORD m_dwDesktopShortcutRemovedByZEL = 1;
  DWORD m_dwProgramFilesShortcutRemovedByZEL = 1;
  DWORD m_dwPIMSyncInit = 0;
  DWORD m_dwPIMAcceptBizcard = 0;
  DWORD m_dwPIMAcceptCalendarItems = 0;
  DWORD m_dwPIMAcceptEmailMessages = 0;
  DWORD m_dwPIMAcceptNotes = 0;
  DWORD m_dwAllowHFCalls = 1;
  WCHAR m_szIconPath[260] = {};
  DWORD m_dwVoiceRecognitionEnabled = 0;
  DWORD m_dwSupportQuintaraFeatures = 0;
  DWORD m_dwQuintaraFeatures = 0;
  DWORD m_dwConnectMapAtStartup = 0;
  DWORD m_dwConnectHeadset = 3;
  DWORD m_dwNeedSCO = 1;
  DWORD m_dwPairedAsHID = 0;
  DWORD m_dwHidHost = 1;
  WCHAR m_szRASEntryUserName[260] = {};
  WCHAR m_szRASEntryPassword[260] = {};
  WCHAR m_szRASEntryPhoneNumber[260] = {};
  WCHAR m_szRASEntryModemString[260] = {};
  DWORD m_dwRASEntryRequestResult = 0;
};

// How one value of the record is stored.
enum class DevValueKind {
  Dword,           // REG_DWORD
  Flag,            // REG_DWORD, read as 0 or 1
  ByteText,        // REG_BINARY: the text's bytes and one NUL
  WideTextBinary,  // REG_BINARY: the wide text and its NUL
  WideString,      // REG_SZ
  Binary,          // REG_BINARY of the field's full width
  LinkKey,         // "LinkKey", written with "PairedUserName" (see CBTDevCfg::PutAll)
  PairedUserName,  // REG_BINARY wide text, written only with a link key
};

struct DevValueDescriptor {
  LPCWSTR szName;
  DevValueKind kind;
  size_t offset;  // into BTDevRecordValues
  size_t size;    // bytes
  bool fSecret;   // never shown or traced
};

// Every value of the record in the order PutAll writes them.
std::span<const DevValueDescriptor> DevRecordValueTable();

class CBTDevCfg : public CBTCfg, public BTDevRecordValues {
 public:
  // szAddress: the key name, "%02x:%02x:%02x:%02x:%02x:%02x". Text that is not an address
  // makes Read and Save answer ERROR_INVALID_NAME.
  explicit CBTDevCfg(LPCWSTR szAddress);
  CBTDevCfg(LPCWSTR szAddress, const BYTE* pbDevClass, const char* pszName);

  // Forms an empty key name from the address first.
  DWORD Save() override;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  bool IsPIMSyncInitialized() const { return m_dwPIMSyncInit == 1; }
  // Takes a new device name (248 bytes); true when the stored names changed.
  bool UpdateName(const char* pszName);
  // Puts a new name into the field that is shown ("RemoteName", else "Name"); true when it changed.
  bool UpdateDisplayName(const char* pszName);

  // The DWORD value of the record of pbAddress, 0 when the record or value is missing or
  // is not a 4-byte REG_DWORD.
  static DWORD ReadDwordValue(const BYTE* pbAddress, LPCWSTR szValueName);

  BYTE m_bdAddr[BD_ADDR_LEN] = {};
  bool m_fLinkKeyPresent = false;
};

// Reads a REG_BINARY value of the record into pbBuffer; returns cbBuffer when it exists with
// at least one byte and fits, else 0 (the buffer untouched).
DWORD ReadDeviceBinaryValue(const BYTE* pbAddress, LPCWSTR szValueName, BYTE* pbBuffer, DWORD cbBuffer);
// Writes a REG_DWORD into the existing record; the error of the open, else of the write.
DWORD WriteDeviceDwordValue(const BYTE* pbAddress, LPCWSTR szValueName, DWORD dwValue);
