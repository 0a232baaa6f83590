// Remote access dialling: a phone-book entry dialled through its modem, at once (RasDialW
// without a notifier), on a thread of its own with a notifier, or from the dial dialog shown
// by the presenter; hanging up; a connection's status.
//
// A dial opens the COM port of the modem whose name the entry holds, sends the modem's
// "UserInit" and "ATD" with the number, and after CONNECT authenticates with the user name
// and password ("PAP <hex user> <hex password>", answered "AUTH OK" or "AUTH FAILED"). The
// connection keeps the port open until it ends. Errors: ERROR_CANNOT_FIND_PHONEBOOK_ENTRY,
// ERROR_DEVICE_DOES_NOT_EXIST (no such modem), ERROR_DEVICE_NOT_AVAILABLE (its port cannot
// be opened), ERROR_FROM_DEVICE (ERROR to a command), ERROR_PORT_OR_DEVICE (no answer in
// time), ERROR_LINE_BUSY, ERROR_NO_ANSWER, ERROR_NO_CARRIER, ERROR_NO_DIALTONE,
// ERROR_AUTHENTICATION_FAILURE, ERROR_USER_DISCONNECTION (hung up while dialling). The
// world's fault "ras.dial.error" (an integer) makes every dial fail with that error without
// reaching the modem; 0 is the user cancelling the dial dialog.
#pragma once

#include "platform/base/win_types.h"
#include "platform/ras/ras.h"
#include "platform/ras/ras_phonebook.h"

inline constexpr DWORD ERROR_DEVICE_DOES_NOT_EXIST = 608;
inline constexpr DWORD ERROR_USER_DISCONNECTION = 631;
inline constexpr DWORD ERROR_FROM_DEVICE = 651;
inline constexpr DWORD ERROR_LINE_BUSY = 676;
inline constexpr DWORD ERROR_NO_ANSWER = 678;
inline constexpr DWORD ERROR_NO_CARRIER = 679;
inline constexpr DWORD ERROR_NO_DIALTONE = 680;
inline constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
inline constexpr DWORD ERROR_PORT_OR_DEVICE = 692;
inline constexpr DWORD ERROR_DEVICE_NOT_AVAILABLE = 797;

enum RASCONNSTATE : DWORD {
  RASCS_OpenPort = 0,
  RASCS_PortOpened = 1,
  RASCS_ConnectDevice = 2,
  RASCS_DeviceConnected = 3,
  RASCS_AllDevicesConnected = 4,
  RASCS_Authenticate = 5,
  RASCS_Authenticated = 14,
  RASCS_Connected = 0x2000,
  RASCS_Disconnected = 0x2001,
};

// The message number notifiers of type 0 get (the registered "RasDialEvent").
inline constexpr UINT WM_RASDIALEVENT = 0xCCCD;
using RASDIALFUNC = void (*)(UINT unMsg, RASCONNSTATE rasconnstate, DWORD dwError);

inline constexpr DWORD RASDDFLAG_PositionDlg = 0x00000001;

#pragma pack(push, 4)
struct RASCONNSTATUSW {
  DWORD dwSize;
  RASCONNSTATE rasconnstate;
  DWORD dwError;
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
};

struct RASDIALDLG {
  DWORD dwSize;
  HWND hwndOwner;
  DWORD dwFlags;
  LONG xDlg;
  LONG yDlg;
  DWORD dwSubEntry;
  DWORD dwError;
  ULONG_PTR reserved;
  ULONG_PTR reserved2;
};
#pragma pack(pop)
static_assert(sizeof(RASCONNSTATUSW) == 564);
static_assert(sizeof(RASDIALDLG) == 48);

// lpRasDialParams names the entry; an empty szPhoneNumber dials the entry's own number, and
// the user name and password are the ones sent. Without a notifier the call returns when the
// dial has ended, with *lphRasConn the connection (or null) and the dial's error. With a
// notifier of type 0 it returns at once with the handle (ERROR_SUCCESS); the dial runs on its
// own thread and the notifier hears each state, the last one RASCS_Connected or
// RASCS_Disconnected with the error. A failed dial's handle still needs RasHangUpW.
DWORD RasDialW(const void* lpRasDialExtensions, LPCWSTR lpszPhonebook, const RASDIALPARAMSW* lpRasDialParams,
               DWORD dwNotifierType, void* lpvNotifier, HRASCONN* lphRasConn);
// Ends the connection or the dial (waiting for its thread) and forgets the handle;
// ERROR_INVALID_HANDLE for a handle RAS does not know.
DWORD RasHangUpW(HRASCONN hrasconn);
// ERROR_INVALID_HANDLE once the handle is hung up or was never given.
DWORD RasGetConnectStatusW(HRASCONN hrasconn, RASCONNSTATUSW* lprasconnstatus);
// Shows the dial dialog when the entry previews its number or its user name and password
// (else dials at once) and dials the entry with its stored credentials. FALSE with dwError 0
// when the user cancels, FALSE with the dial's error when it fails; TRUE when connected.
BOOL RasDialDlgW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, LPCWSTR lpszPhoneNumber, RASDIALDLG* lpInfo);

namespace zel::ras {

inline constexpr char kDialErrorFault[] = "ras.dial.error";
// The dial dialog's template id (the system's own dialog) and its controls.
inline constexpr UINT kDialDialogTemplate = 0x5244;
inline constexpr int kDialUserNameControl = 1001;
inline constexpr int kDialPasswordControl = 1002;
inline constexpr int kDialNumberControl = 1003;

// Every dial still running is hung up and waited for; the phone book, connections and
// handles are forgotten (tests).
void ResetDialling();

}  // namespace zel::ras
