// The first radio of the Windows stack and device information read on it.
#include "stack/ms_first_radio.h"

#include <cstring>

#include "platform/kernel/handle_table.h"
#include "stack/ms_conversions.h"
#include "stack/ms_stack.h"

// Finds the first radio, holds its handle and the search handle for the life of the object, and
// reads device records through it. MsGetDeviceInfoOnFirstRadio searches anew on each call and
// closes both handles on return.
CMsFirstRadio::CMsFirstRadio() {
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
  HANDLE radio = nullptr;
  m_hFind = msStack.pFindFirstRadio(&params, &radio);
  // The error is read straight after the failed search, before another call can replace it.
  if (m_hFind == nullptr)
    m_dwError = GetLastError();
  else
    m_hRadio = radio;
}

CMsFirstRadio::~CMsFirstRadio() {
  if (m_hRadio != nullptr) CloseHandle(m_hRadio);
  if (m_hFind != nullptr) msStack.pFindRadioClose(m_hFind);
}

HANDLE CMsFirstRadio::ReleaseRadio() {
  HANDLE radio = m_hRadio;
  // Clearing the member keeps the destructor from closing a handle the caller now owns; Found()
  // answers false from here on.
  m_hRadio = nullptr;
  return radio;
}

void MsInitDeviceInfo(const BD_ADDR bda, BLUETOOTH_DEVICE_INFO* info) {
  std::memset(info, 0, sizeof *info);
  info->dwSize = sizeof *info;
  BDAToBthAddr(&info->Address, bda);
}

DWORD MsGetDeviceInfoOnFirstRadio(const BD_ADDR bda, BLUETOOTH_DEVICE_INFO* info) {
  MsInitDeviceInfo(bda, info);
  CMsFirstRadio radio;
  if (!radio.Found()) return radio.Error();
  return msStack.pGetDeviceInfo(radio.Radio(), info);
}
