// CBtUtils: the static helpers every subsystem uses: the Windows version class, address, UUID
// and GUID conversions, starting helper programs, device and policy tests, text conversion.
#pragma once

#include <atomic>

#include "core/bt_types.h"
#include "platform/base/win_types.h"

enum PLATFORM_TYPE : int {
  PLATFORM_UNKNOWN = 0,
  PLATFORM_WIN95 = 1,   // and any 9x version not listed
  PLATFORM_WIN98 = 2,   // 4.10
  PLATFORM_WINME = 3,   // 4.90
  PLATFORM_WINNT4 = 4,
  PLATFORM_WIN2000 = 5,
  PLATFORM_WINXP = 6,   // 5.1 and later 5.x
  PLATFORM_VISTA = 7,   // 6.0
  PLATFORM_WIN7 = 8,    // 6.1
  PLATFORM_WIN8 = 9,    // 6.2 and later
};

// The most a helper program's path and arguments may hold together.
inline constexpr size_t RUN_EXE_MAX_COMMAND_CHARS = 512;
// ExpandPath's limits for one %NAME% reference and its value.
inline constexpr size_t EXPAND_PATH_MAX_NAME_CHARS = 64;
inline constexpr size_t EXPAND_PATH_MAX_VALUE_CHARS = 260;

class CBtUtils {
 public:
  // The last result of GetPlatformType; shared by every thread.
  static inline std::atomic<PLATFORM_TYPE> m_platformType{PLATFORM_UNKNOWN};

  // Platform.
  static PLATFORM_TYPE GetPlatformType();
  static BOOL IsOSWin7();             // at least 6.1 (major, minor, service pack)
  static BOOL IsOSWin8();             // at least 6.2
  static BOOL IsOSWin8_1orHigher();   // at least 6.3
  static BOOL IsWin10();              // at least 6.4
  static BOOL IsOSVistaSP1OrLower();  // 6.0 with service pack 1 at most
  static BOOL IsOSVistaOrWin7Server();
  static BOOL IsWin7HelpEnabled();
  static BOOL IsLowPowerRequired();   // the user is in France or China

  // Addresses. Texts are six upper-case hex bytes joined by ":".
  static void BDAddr2CString(WString& strOut, const BD_ADDR bda);
  // 0 when all six bytes were read, else 1 with bda untouched.
  static int CString2BdAddr(LPCWSTR szText, BD_ADDR bda);
  // Twelve hex digits of either case, nothing between them: 1, else 0 with bda untouched.
  static int AsciiToBda(LPCSTR szText, BD_ADDR bda);
  static BOOL IsAddrEqual(const BD_ADDR a, const BD_ADDR b);
  static void BDAToBthAddr(BLUETOOTH_ADDRESS* pBthAddr, const BD_ADDR bda);

  // UUIDs and GUIDs on the Bluetooth base UUID.
  static void MapUuidToGuid(const tBT_UUID& uuid, GUID* pGuid);
  static void MapUuidToGuid(UINT32 uuid32, GUID* pGuid);
  static void MapGuidToUuid(const GUID& guid, tBT_UUID* pUuid);
  static UINT32 MapGuidToUuid(const GUID& guid);  // 0 for a GUID off the base
  static BOOL IsBaseGuid(const GUID& guid);
  static BOOL btm_sec_are_all_trusted(const UINT32 trustedMask[2]);

  // Programs. The results are nonzero when the program was started. Paths must be full
  // paths of existing files; a path that cannot be quoted starts nothing.
  static BOOL RunDLLCommandAndWait(LPCWSTR pCommand, LPCWSTR pDLLPath, DWORD dwWait, BOOL b16bit);
  // *pExitCode: the program's exit code when it ended within dwWait, else STILL_ACTIVE.
  static BOOL RunExeAndWait(LPCWSTR pExePath, LPCWSTR pArguments, DWORD dwWait, DWORD* pExitCode);
  // Opens the control-panel applet's service (bService) or application page for tUUID.
  // A name holding a double quote or a comma, which would change the applet's arguments,
  // opens nothing.
  static void ConfigureServiceOrApp(BOOL bService, UINT32 tUUID, LPCWSTR szName);
  // The first running process with that executable file name (any case), or NULL.
  static HANDLE OpenProcessByName(LPCWSTR name, DWORD dwAccess);
  // Expands %NAME% references into pszOutpath (cchOutpath characters with the NUL): 1, or 0
  // with the output empty.
  static int ExpandPath(LPCWSTR pszInpath, LPWSTR pszOutpath, size_t cchOutpath);

  // Text. At most maxNativeLen wide characters with the NUL (a longer text is cut at a
  // character boundary); the result is the bytes written with the NUL, 0 with the output
  // empty when nothing converts. nativeCodePage is not used.
  static int BtUtf8ToNative(LPCSTR pUtf8In, UINT utf8CodePage, LPWSTR pNativeOut, UINT nativeCodePage,
                            int maxNativeLen);
  // At most maxUtf8Len bytes with the NUL, cut at a character boundary; empty when nothing
  // converts. nativeCodePage is not used.
  static void BtNativeToUtf8(LPCWSTR pNativeIn, UINT nativeCodePage, LPSTR pUtf8Out, UINT utf8CodePage,
                             int maxUtf8Len);

  // Devices.
  // 2: a present low-energy device interface carries the address; 1: the device's registry
  // record marks it as low energy; 0 otherwise.
  static int IsLeDevice(const BD_ADDR bda);
  static BOOL IsGATT(const BD_ADDR bda);
  static BOOL IsBleServiceSupported(const BD_ADDR bda, const GUID& serviceGuid);
  static BOOL IsFindMeSupported(const BD_ADDR bda);
  static BOOL IsProxSupported(const BD_ADDR bda);
  static BOOL IsBtRadioOn();  // TRUE when the radio driver is absent
  static BOOL IsZelSerialBusInstalled();

  // Proximity lock.
  // The administrator's policy: whether this device may be used for proximity locking, and
  // whether locking and unlocking are allowed at all.
  static BOOL CheckITManagerProxSettings(const BD_ADDR m_bda, BOOL* pbLockAllowed, BOOL* pbUnlockAllowed);
  // 1 with both answers, or 0 (both FALSE) when the policy excludes the device or the general
  // settings cannot be read.
  static int GetProximityLockState(const BD_ADDR bda, BOOL bUsingBLE, BOOL* bLockAllowed, BOOL* bUnlockAllowed);
  static int GetCustomProximityLockState(DWORD* dwDisallowLock, DWORD* dwDisallowUnlock);
};
