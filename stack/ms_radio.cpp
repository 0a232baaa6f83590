// Radio presence and the radio search, over msStack.
#include "stack/ms_radio.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/winsock/winsock.h"
#include "stack/ms_first_radio.h"
#include "stack/ms_stack.h"
#include "stack/ms_trace.h"

// Answers presence questions and hands out radio handles through the entry points in msStack. Each
// function asks MsStackLoaded first, because that call performs the load and the function pointers
// are null without it.
BOOL MSIsStackInstalled() {
  if (!MsStackLoaded()) return 0;
  WSADATA data;
  // Winsock counts its starts per process, so this start and the clean-up below balance each other
  // and leave the one msStack holds in force.
  WSAStartup(MAKEWORD(1, 1), &data);
  const SOCKET s = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  const BOOL installed = s != INVALID_SOCKET ? 1 : 0;
  if (s != INVALID_SOCKET) closesocket(s);
  WSACleanup();
  return installed;
}

BOOL MSIsRadioUp() {
  if (!MsStackLoaded()) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  CMsFirstRadio radio;
  return radio.Found() ? 1 : 0;
}

HBLUETOOTH_RADIO_FIND MSBluetoothFindFirstRadio(HANDLE* h) {
  *h = INVALID_HANDLE_VALUE;
  // *h is already invalid here, so a caller that ignores the null result holds no stale handle.
  if (!MsStackLoaded()) {
    MsTrace("***** MSBluetoothFindFirstRadio: stack is not loaded");
    return nullptr;
  }
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
  return msStack.pFindFirstRadio(&params, h);
}

void MsBluetoothFindRadioClose(HBLUETOOTH_RADIO_FIND hf) {
  if (!MsStackLoaded()) {
    MsTrace("***** MsBluetoothFindRadioClose: stack is not loaded");
    return;
  }
  msStack.pFindRadioClose(hf);
}

HANDLE MSGetDriverHandle() {
  if (!MsStackLoaded()) return INVALID_HANDLE_VALUE;
  CMsFirstRadio radio;
  return radio.Found() ? radio.ReleaseRadio() : INVALID_HANDLE_VALUE;
}
