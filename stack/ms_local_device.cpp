// Local radio identity and versions: Winsock for the address, the radio information for name,
// class and manufacturer, and the radio's I/O controls for the versions.
#include "stack/ms_local_device.h"

#include <atomic>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bth_records.h"
#include "platform/debug/debug_output.h"
#include "platform/text/code_page.h"
#include "platform/text/wide_string.h"
#include "platform/winsock/winsock.h"
#include "stack/ms_conversions.h"
#include "stack/ms_first_radio.h"
#include "stack/ms_stack.h"

namespace {

// The class of the last successful read, shared by every thread.
std::atomic<ULONG> g_dev_class{0};

// Answers questions about the local radio by three routes: a bound RFCOMM socket reveals the
// address, the radio information record gives name, class and manufacturer, and I/O controls give
// the versions. Functions that need a radio open the first one anew and release it before they
// return. The loaded test has to come before a CMsFirstRadio is built, because its constructor
// calls through msStack. The only state shared between calls is the last class read, held in an
// atomic.
DWORD ReadRadioInfo(BLUETOOTH_RADIO_INFO* info) {
  if (!MsStackLoaded()) return ERROR_GEN_FAILURE;
  CMsFirstRadio radio;
  if (!radio.Found()) return radio.Error();
  std::memset(info, 0, sizeof *info);
  info->dwSize = sizeof *info;
  return msStack.pGetRadioInfo(radio.Radio(), info);
}

// Closes the socket and ends the Winsock use of the call.
BOOL EndLocalAddressRead(SOCKET s, BOOL result) {
  closesocket(s);
  WSACleanup();
  return result;
}

}  // namespace

BOOL MSReadLocalBDA(BD_ADDR bda) {
  if (!MsStackLoaded()) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  // Only the presence of a radio matters here; the temporary closes its handles at the end of this
  // condition.
  if (!CMsFirstRadio().Found()) return 0;
  WSADATA data;
  WSAStartup(MAKEWORD(1, 1), &data);
  const SOCKET s = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  if (s == INVALID_SOCKET) {
    WSACleanup();
    return 0;
  }
  // Address and port stay zero, which leaves the choice of the local radio to bind; getsockname
  // then overwrites the same structure with the address that was bound.
  SOCKADDR_BTH address{};
  address.addressFamily = AF_BTH;
  if (bind(s, reinterpret_cast<SOCKADDR*>(&address), sizeof address) == SOCKET_ERROR) {
    OutputDebugStringA("MSReadLocalBDA: bind failed.\n");
    return EndLocalAddressRead(s, 0);
  }
  int length = sizeof address;
  if (getsockname(s, reinterpret_cast<SOCKADDR*>(&address), &length) == SOCKET_ERROR) {
    OutputDebugStringA("MSReadLocalBDA: getsockname failed.\n");
    return EndLocalAddressRead(s, 0);
  }
  // The address is already in the local structure, so the socket can go before the conversion.
  EndLocalAddressRead(s, 1);
  if (bda != nullptr) SockAddrToBDA(bda, &address);
  return 1;
}

DWORD MSReadLocalDeviceName(BD_NAME pLocalName) {
  BLUETOOTH_RADIO_INFO info;
  const DWORD rc = ReadRadioInfo(&info);
  if (rc != ERROR_SUCCESS) return rc;
  // The length is bounded by the field, so a name without a terminator is not read past its end.
  const std::string name =
      zel::text::WideToAnsi(std::u16string_view(info.szName, zel::text::BoundedLength(info.szName, BLUETOOTH_MAX_NAME_SIZE)));
  // The limit is applied again after the conversion, because one wide character can become more
  // than one ANSI byte: 200 double-byte characters make 400 bytes, of which 247 are kept.
  const size_t n = std::min(name.size(), BD_NAME_LEN - 1);
  std::memcpy(pLocalName, name.data(), n);
  pLocalName[n] = 0;
  return ERROR_SUCCESS;
}

BYTE* MSReadDeviceClass() {
  // One buffer per thread lets the function return a pointer that nobody frees; the next call on
  // the same thread overwrites it.
  thread_local DEV_CLASS t_devClass;
  BLUETOOTH_RADIO_INFO info;
  // A failed read leaves the stored class alone, so the caller gets the last known one, or class 0
  // when no read has succeeded yet.
  if (ReadRadioInfo(&info) == ERROR_SUCCESS) g_dev_class.store(info.ulClassofDevice);
  BthCodToDC(t_devClass, g_dev_class.load());
  return t_devClass;
}

UINT16 MSGetDeviceMfgId() {
  BLUETOOTH_RADIO_INFO info;
  // An answer of 0 also stands for a failed read, so it cannot be told from a manufacturer number
  // of 0.
  return ReadRadioInfo(&info) == ERROR_SUCCESS ? info.manufacturer : 0;
}

BOOL MSGetLocalDeviceVersionInfo(tDEV_VER_INFO* pDevVerInfo) {
  if (!MsStackLoaded() || pDevVerInfo == nullptr) return 0;
  CMsFirstRadio radio;
  if (!radio.Found()) return 0;
  BTH_LOCAL_RADIO_INFO info{};
  DWORD returned = 0;
  if (!DeviceIoControl(radio.Radio(), IOCTL_BTH_GET_LOCAL_INFO, nullptr, 0, &info, sizeof info, &returned, nullptr))
    return 0;
  // The caller's record is written only after the I/O control succeeded; on failure it keeps its
  // old contents.
  pDevVerInfo->hci_revision = info.hciRevision;
  pDevVerInfo->hci_version = info.hciVersion;
  pDevVerInfo->lmp_subversion = info.radioInfo.lmpSubversion;
  pDevVerInfo->lmp_version = info.radioInfo.lmpVersion;
  pDevVerInfo->manufacturer = info.radioInfo.mfg;
  return 1;
}

BOOL MSGetRemoteDeviceVersionInfo(const BD_ADDR bda, tDEV_VER_INFO* pDevVerInfo) {
  if (!MsStackLoaded() || bda == nullptr || pDevVerInfo == nullptr) return 0;
  CMsFirstRadio radio;
  if (!radio.Found()) return 0;
  BLUETOOTH_ADDRESS address;
  BDAToBthAddr(&address, bda);
  BTH_RADIO_INFO info{};
  DWORD returned = 0;
  // The input is the bare 64-bit Windows address, not the whole address structure. On success the
  // two HCI fields of the caller's record keep whatever they held.
  if (!DeviceIoControl(radio.Radio(), IOCTL_BTH_GET_RADIO_INFO, &address.ullLong, sizeof address.ullLong, &info,
                       sizeof info, &returned, nullptr))
    return 0;
  pDevVerInfo->lmp_subversion = info.lmpSubversion;
  pDevVerInfo->lmp_version = info.lmpVersion;
  pDevVerInfo->manufacturer = info.mfg;
  return 1;
}

BOOL MSBluetoothIsVersionAvailable(UCHAR MajorVersion, UCHAR MinorVersion) {
  // This entry point is tested on its own, so a loaded stack without it answers 0 instead of
  // calling through null.
  if (!MsStackLoaded() || msStack.pIsVersionAvailable == nullptr) return 0;
  return msStack.pIsVersionAvailable(MajorVersion, MinorVersion);
}
