// Device records, identity and state through msStack, SetupAPI and the Winsock name space.
#include "stack/ms_device_info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bt_utils.h"
#include "platform/base/win_error.h"
#include "platform/debug/debug_output.h"
#include "platform/kernel/handle_table.h"
#include "platform/setupapi/setupapi_narrow.h"
#include "platform/text/code_page.h"
#include "platform/text/wide_string.h"
#include "platform/winsock/name_space.h"
#include "stack/ms_conversions.h"
#include "stack/ms_first_radio.h"
#include "stack/ms_le_devices.h"
#include "stack/ms_stack.h"

namespace {

// Answers questions about a remote device and changes its Windows record. Identity takes one of
// two routes: low-energy devices on Windows 8 are searched among the present device nodes, others
// through a Winsock name-space lookup. State flags come from a BLUETOOTH_DEVICE_INFO read on the
// first radio, except for the connection check, which walks the radios itself. Addresses are
// compared in the adapter's byte order, so Windows forms are converted first.
constexpr DWORD kDeviceLookupFlags = LUP_CONTAINERS | LUP_RETURN_NAME | LUP_RETURN_TYPE | LUP_RETURN_ADDR;
// The flags add up as 0x2 + 0x10 + 0x20 + 0x100 = 0x132.
static_assert(kDeviceLookupFlags == 0x132);
constexpr size_t kLookupResultBytes = 1144;
constexpr size_t kMaxSetNameChars = BLUETOOTH_MAX_NAME_SIZE - 1;

// The low-energy path of MsGetDeviceInfo: the friendly name of the present device whose
// hardware identifier carries the address.
BOOL LeDeviceIdentity(const BD_ADDR bda, BD_NAME bdn) {
  const HDEVINFO set = MsOpenLeDeviceList();
  if (set == INVALID_HANDLE_VALUE) {
    OutputDebugStringA("SetupDiGetClassDevs returned INVALID_HANDLE_VALUE.\n");
    return 0;
  }
  BOOL result = 0;
  OutputDebugStringA("Enumerate devices of LE_DEVICE interface class");
  SP_DEVINFO_DATA node{};
  // SetupAPI checks cbSize to recognise the structure, so it must be set before the first
  // enumeration call.
  node.cbSize = sizeof node;
  for (DWORD i = 0;; ++i) {
    OutputDebugStringA("Call SetupDiEnumDeviceInfo");
    if (!SetupDiEnumDeviceInfo(set, i, &node)) {
      OutputDebugStringA("Breaking from loop");
      break;
    }
    OutputDebugStringA("Call SetupDiGetDeviceRegistryPropertyA");
    char hardwareId[LE_HARDWARE_ID_BYTES + 1];
    BD_ADDR found;
    if (!MsReadLeHardwareId(set, &node, hardwareId)) {
      OutputDebugStringA("Continue in loop");
      // A node whose identifier cannot be read is passed over; only the end of the enumeration or
      // a matching address stops the loop.
      continue;
    }
    const bool parsed = MsParseLeHardwareId(hardwareId, found);
    OutputDebugStringA(hardwareId);
    if (!parsed || std::memcmp(found, bda, BD_ADDR_LEN) != 0) {
      OutputDebugStringA("No BDA match");
      continue;
    }
    OutputDebugStringA("BDA match:  Call SetupDiGetDeviceRegistryPropertyA");
    // The name is read into a local buffer first, so bdn stays untouched when the property is
    // missing. The function then returns 0 although the address matched.
    BD_NAME name = {};
    if (SetupDiGetDeviceRegistryPropertyA(set, &node, SPDRP_FRIENDLYNAME, nullptr, name, BD_NAME_LEN, nullptr)) {
      OutputDebugStringA("+SetupDiGetDeviceRegistryPropertyA returns TRUE");
      std::memcpy(bdn, name, BD_NAME_LEN);
      bdn[BD_NAME_LEN - 1] = 0;
      result = 1;
    }
    break;  // one device carries an address
  }
  SetupDiDestroyDeviceInfoList(set);
  OutputDebugStringA("Return from MsGetDeviceInfo");
  return result;
}

// One result of the device lookup, checked before it is read: the address of its first
// address record, its class (the first bytes of the class GUID) and its name.
bool ReadDeviceResult(const WSAQUERYSETW& result, const BD_ADDR bda, DEV_CLASS bdc, BD_NAME bdn) {
  // The address may only be read as a SOCKADDR_BTH once a record exists, its pointer is set and
  // its length covers the whole structure.
  if (result.dwNumberOfCsAddrs == 0 || result.lpcsaBuffer == nullptr ||
      result.lpcsaBuffer->RemoteAddr.lpSockaddr == nullptr ||
      result.lpcsaBuffer->RemoteAddr.iSockaddrLength < static_cast<INT>(sizeof(SOCKADDR_BTH)))
    return false;
  BD_ADDR found;
  SockAddrToBDA(found, reinterpret_cast<const SOCKADDR_BTH*>(result.lpcsaBuffer->RemoteAddr.lpSockaddr));
  if (std::memcmp(found, bda, BD_ADDR_LEN) != 0) return false;
  // Without a class GUID bdc keeps the caller's value, whereas the name below is always reset, so
  // a nameless device gives an empty string.
  if (result.lpServiceClassId != nullptr) ServClassToDC(bdc, result.lpServiceClassId);
  bdn[0] = 0;
  if (result.lpszServiceInstanceName != nullptr && result.lpszServiceInstanceName[0] != 0)
    CBtUtils::BtNativeToUtf8(result.lpszServiceInstanceName, CP_ACP, reinterpret_cast<LPSTR>(bdn), CP_UTF8,
                             static_cast<int>(BD_NAME_LEN));
  return true;
}

BOOL ClassicDeviceIdentity(const BD_ADDR bda, DEV_CLASS bdc, BD_NAME bdn) {
  OutputDebugStringA("Is not Win8 or LE device.");
  OutputDebugStringA("-MsGetDeviceInfo");
  WSAQUERYSETW query{};
  query.dwSize = sizeof query;
  query.dwNameSpace = NS_BTH;
  HANDLE lookup = nullptr;
  if (WSALookupServiceBeginW(&query, kDeviceLookupFlags, &lookup) == 0) {
    // Elements of 8 bytes give the buffer the alignment WSAQUERYSETW needs: 1144 / 8 = 143
    // elements, again 1144 bytes in total.
    std::vector<ULONGLONG> buffer(kLookupResultBytes / sizeof(ULONGLONG));
    auto* result = reinterpret_cast<WSAQUERYSETW*>(buffer.data());
    for (;;) {
      // The call may overwrite length, so the full buffer size is set again on each pass.
      DWORD length = kLookupResultBytes;
      // Any failure ends the search, the normal end of the results included.
      if (WSALookupServiceNextW(lookup, kDeviceLookupFlags, &length, result) != 0) break;
      if (ReadDeviceResult(*result, bda, bdc, bdn)) {
        WSALookupServiceEnd(lookup);
        return 1;
      }
    }
    WSALookupServiceEnd(lookup);
  }
  OutputDebugStringA("-MsGetDeviceInfo");
  return 0;
}

// Device information when loaded: ERROR_GEN_FAILURE when not, else the read's result.
DWORD ReadDeviceInfo(const BD_ADDR bda, BLUETOOTH_DEVICE_INFO* info) {
  if (!MsStackLoaded()) return ERROR_GEN_FAILURE;
  return MsGetDeviceInfoOnFirstRadio(bda, info);
}

// Shared by the authenticated and remembered questions; flag selects the field. A low-energy
// device counts as yes without a read, a failed read returns its own error, and a clear flag gives
// ERROR_NOT_AUTHENTICATED for both questions.
DWORD FlagAnswer(const BD_ADDR bda, BOOL BLUETOOTH_DEVICE_INFO::*flag) {
  if (MsIsLeDevice(bda)) return ERROR_SUCCESS;
  BLUETOOTH_DEVICE_INFO info;
  const DWORD rc = ReadDeviceInfo(bda, &info);
  if (rc != ERROR_SUCCESS) return rc;
  return info.*flag ? ERROR_SUCCESS : ERROR_NOT_AUTHENTICATED;
}

// Builds a fresh record for the address and hands it to Windows. A null szName leaves the name as
// MsInitDeviceInfo set it.
BOOL UpdateRecord(const BD_ADDR bda, LPCWSTR szName) {
  if (!MsStackLoaded()) return 0;
  BLUETOOTH_DEVICE_INFO info;
  MsInitDeviceInfo(bda, &info);
  if (szName != nullptr) {
    size_t n = std::min(zel::text::BoundedLength(szName, kMaxSetNameChars + 1), kMaxSetNameChars);
    // At the limit of 247 characters the last one may be the first half of a surrogate pair. With
    // 0xD83D at index 246, n drops to 246 and the half is left out.
    if (n == kMaxSetNameChars && szName[n - 1] >= 0xD800 && szName[n - 1] <= 0xDBFF) --n;  // keep pairs whole
    std::memcpy(info.szName, szName, n * sizeof(WCHAR));
  }
  return msStack.pUpdateDeviceRecord(&info) == ERROR_SUCCESS ? 1 : 0;
}

}  // namespace

BOOL MSGetDeviceInfo(const BD_ADDR bda, BOOL* pConnected, BOOL* pAuthenticated, BOOL* pRemembered,
                     ULONG* pClassofDevice, BSTR* pDeviceName) {
  // The outputs are cleared before the read, so a caller finds zeros and a null name after a
  // failure. Each pointer may be null when its value is not wanted.
  if (pConnected) *pConnected = 0;
  if (pAuthenticated) *pAuthenticated = 0;
  if (pRemembered) *pRemembered = 0;
  if (pClassofDevice) *pClassofDevice = 0;
  if (pDeviceName) *pDeviceName = nullptr;
  BLUETOOTH_DEVICE_INFO info;
  if (ReadDeviceInfo(bda, &info) != ERROR_SUCCESS) return 0;
  if (pConnected) *pConnected = info.fConnected ? 1 : 0;
  if (pAuthenticated) *pAuthenticated = info.fAuthenticated ? 1 : 0;
  if (pRemembered) *pRemembered = info.fRemembered ? 1 : 0;
  if (pClassofDevice) *pClassofDevice = info.ulClassofDevice;
  if (pDeviceName) {
    // SysAllocString copies up to the first zero, so one is forced into the last element. The
    // caller owns the string and frees it with SysFreeString.
    info.szName[BLUETOOTH_MAX_NAME_SIZE - 1] = 0;
    *pDeviceName = SysAllocString(info.szName);
  }
  return 1;
}

BOOL MsGetDeviceInfo(const BD_ADDR bda, DEV_CLASS bdc, BD_NAME bdn) {
  MsStackLoaded();  // the stack's load starts Winsock for the process, loaded or not
  OutputDebugStringA("+MsGetDeviceInfo");
  // The low-energy route does not fill bdc, so the class keeps whatever the caller put there.
  if (IsWin8() && MsIsLeDevice(bda)) return LeDeviceIdentity(bda, bdn);
  return ClassicDeviceIdentity(bda, bdc, bdn);
}

BOOL MsIsLeDevice(const BD_ADDR bda) { return CBtUtils::IsLeDevice(bda) == 2 ? 1 : 0; }

BOOL IsBleServiceSupported(const BD_ADDR bda, const GUID& guid) { return CBtUtils::IsBleServiceSupported(bda, guid); }

// Asks one radio after another until one knows the device. That radio's answer is final, even when
// it says not connected.
UINT8 MS_IsAclConnectionUp(const BD_ADDR remote_bda) {
  if (!MsStackLoaded()) return 0;
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
  HANDLE radio = nullptr;
  HBLUETOOTH_RADIO_FIND find = msStack.pFindFirstRadio(&params, &radio);
  if (find == nullptr) return 0;
  UINT8 connected = 0;
  bool more = true;
  while (more) {
    // Set up anew for each radio, so that nothing from a failed query carries over to the next.
    BLUETOOTH_DEVICE_INFO info;
    MsInitDeviceInfo(remote_bda, &info);
    const bool known = msStack.pGetDeviceInfo(radio, &info) == ERROR_SUCCESS;
    // Each radio handle is separate from the find handle and is closed before the next one
    // replaces it in radio.
    CloseHandle(radio);
    if (known) {
      connected = info.fConnected ? 1 : 0;
      break;
    }
    more = msStack.pFindNextRadio(find, &radio) != FALSE;
  }
  msStack.pFindRadioClose(find);
  return connected;
}

DWORD MSIsAutenicated(const BD_ADDR bd_addr) { return FlagAnswer(bd_addr, &BLUETOOTH_DEVICE_INFO::fAuthenticated); }

DWORD MSIsRemembered(const BD_ADDR bd_addr) { return FlagAnswer(bd_addr, &BLUETOOTH_DEVICE_INFO::fRemembered); }

// Returns 1 only when Windows reports the removal as successful; an unloaded stack gives 0 as
// well.
BOOL MSUnbond(const BD_ADDR bda) {
  if (!MsStackLoaded()) return 0;
  BLUETOOTH_ADDRESS address;
  BDAToBthAddr(&address, bda);
  return msStack.pRemoveDevice(&address) == ERROR_SUCCESS ? 1 : 0;
}

BOOL MSResolveName(const BD_ADDR rem_bda) { return UpdateRecord(rem_bda, nullptr); }

BOOL MSSetRemoteDeviceName(const BD_ADDR rem_bda, LPCWSTR szName) { return UpdateRecord(rem_bda, szName); }
