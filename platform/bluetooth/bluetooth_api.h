// The operating system's Bluetooth API as its library exports it: radios, device records and
// searches, device selection, installed services and authentication. Callers reach these through
// the module table ("bthprops.cpl", or "irprops.cpl" on older systems) with GetProcAddress; the
// answers come from the simulated world.
#pragma once

#include "platform/base/win_types.h"

inline constexpr size_t BLUETOOTH_MAX_NAME_SIZE = 248;
inline constexpr size_t BLUETOOTH_MAX_PASSKEY_SIZE = 16;

// Find and registration handles live in the kernel handle table.
using HBLUETOOTH_RADIO_FIND = HANDLE;
using HBLUETOOTH_DEVICE_FIND = HANDLE;
using HBLUETOOTH_AUTHENTICATION_REGISTRATION = HANDLE;

struct BLUETOOTH_FIND_RADIO_PARAMS {
  DWORD dwSize;
};
static_assert(sizeof(BLUETOOTH_FIND_RADIO_PARAMS) == 4);

struct BLUETOOTH_RADIO_INFO {
  DWORD dwSize;
  BLUETOOTH_ADDRESS address;
  WCHAR szName[BLUETOOTH_MAX_NAME_SIZE];
  ULONG ulClassofDevice;
  USHORT lmpSubversion;
  USHORT manufacturer;
};
using PBLUETOOTH_RADIO_INFO = BLUETOOTH_RADIO_INFO*;
static_assert(sizeof(BLUETOOTH_RADIO_INFO) == 520);

struct BLUETOOTH_DEVICE_INFO {
  DWORD dwSize;
  BLUETOOTH_ADDRESS Address;
  ULONG ulClassofDevice;
  BOOL fConnected;
  BOOL fRemembered;
  BOOL fAuthenticated;
  SYSTEMTIME stLastSeen;
  SYSTEMTIME stLastUsed;
  WCHAR szName[BLUETOOTH_MAX_NAME_SIZE];
};
using PBLUETOOTH_DEVICE_INFO = BLUETOOTH_DEVICE_INFO*;
static_assert(sizeof(BLUETOOTH_DEVICE_INFO) == 560);

// A device is returned when it is in any of the categories asked for.
struct BLUETOOTH_DEVICE_SEARCH_PARAMS {
  DWORD dwSize;
  BOOL fReturnAuthenticated;
  BOOL fReturnRemembered;
  BOOL fReturnUnknown;
  BOOL fReturnConnected;
  BOOL fIssueInquiry;
  UCHAR cTimeoutMultiplier;
  HANDLE hRadio;  // NULL: every radio
};
static_assert(sizeof(BLUETOOTH_DEVICE_SEARCH_PARAMS) == 40);

// The selection dialog offers a device only when this answers TRUE for it.
using PFN_DEVICE_CALLBACK = BOOL (*)(LPVOID pvParam, const BLUETOOTH_DEVICE_INFO* pDevice);

struct BLUETOOTH_COD_PAIRS {
  ULONG ulCODMask;
  LPCWSTR pcszDescription;
};

struct BLUETOOTH_SELECT_DEVICE_PARAMS {
  DWORD dwSize;
  ULONG cNumOfClasses;
  BLUETOOTH_COD_PAIRS* prgClassOfDevices;
  LPWSTR pszInfo;
  HWND hwndParent;
  BOOL fForceAuthentication;
  BOOL fShowAuthenticated;
  BOOL fShowRemembered;
  BOOL fShowUnknown;
  BOOL fAddNewDeviceWizard;
  BOOL fSkipServicesPage;
  PFN_DEVICE_CALLBACK pfnDeviceCallback;
  LPVOID pvParam;
  DWORD cNumDevices;  // in: how many may be chosen (0: any number); out: how many were
  PBLUETOOTH_DEVICE_INFO pDevices;  // out: freed with BluetoothSelectDevicesFree
};
static_assert(sizeof(BLUETOOTH_SELECT_DEVICE_PARAMS) == 88);

inline constexpr DWORD BLUETOOTH_SERVICE_DISABLE = 0x00;
inline constexpr DWORD BLUETOOTH_SERVICE_ENABLE = 0x01;

enum BLUETOOTH_AUTHENTICATION_METHOD : int {
  BLUETOOTH_AUTHENTICATION_METHOD_LEGACY = 1,
  BLUETOOTH_AUTHENTICATION_METHOD_OOB = 2,
  BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON = 3,
  BLUETOOTH_AUTHENTICATION_METHOD_PASSKEY_NOTIFICATION = 4,
  BLUETOOTH_AUTHENTICATION_METHOD_PASSKEY = 5,
};

enum BLUETOOTH_IO_CAPABILITY : int {
  BLUETOOTH_IO_CAPABILITY_DISPLAYONLY = 0,
  BLUETOOTH_IO_CAPABILITY_DISPLAYYESNO = 1,
  BLUETOOTH_IO_CAPABILITY_KEYBOARDONLY = 2,
  BLUETOOTH_IO_CAPABILITY_NOINPUTNOOUTPUT = 3,
  BLUETOOTH_IO_CAPABILITY_UNDEFINED = 0xff,
};

enum AUTHENTICATION_REQUIREMENTS : int {
  MITMProtectionNotRequired = 0,
  MITMProtectionRequired = 1,
  MITMProtectionNotRequiredBonding = 2,
  MITMProtectionRequiredBonding = 3,
  MITMProtectionNotRequiredGeneralBonding = 4,
  MITMProtectionRequiredGeneralBonding = 5,
  MITMProtectionNotDefined = 0xff,
};
using BLUETOOTH_AUTHENTICATION_REQUIREMENTS = AUTHENTICATION_REQUIREMENTS;

struct BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS {
  BLUETOOTH_DEVICE_INFO deviceInfo;
  BLUETOOTH_AUTHENTICATION_METHOD authenticationMethod;
  BLUETOOTH_IO_CAPABILITY ioCapability;
  BLUETOOTH_AUTHENTICATION_REQUIREMENTS authenticationRequirements;
  union {
    ULONG Numeric_Value;
    ULONG Passkey;
  };
};
using PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS = BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS*;
static_assert(sizeof(BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS) == 576);

struct BLUETOOTH_PIN_INFO {
  UCHAR pin[BLUETOOTH_MAX_PASSKEY_SIZE];
  UCHAR pinLength;
};
struct BLUETOOTH_OOB_DATA_INFO {
  UCHAR C[16];
  UCHAR R[16];
};
using PBLUETOOTH_OOB_DATA_INFO = BLUETOOTH_OOB_DATA_INFO*;
struct BLUETOOTH_NUMERIC_COMPARISON_INFO {
  ULONG NumericValue;
};
struct BLUETOOTH_PASSKEY_INFO {
  ULONG passkey;
};

struct BLUETOOTH_AUTHENTICATE_RESPONSE {
  BLUETOOTH_ADDRESS bthAddressRemote;
  BLUETOOTH_AUTHENTICATION_METHOD authMethod;
  union {
    BLUETOOTH_PIN_INFO pinInfo;
    BLUETOOTH_OOB_DATA_INFO oobInfo;
    BLUETOOTH_NUMERIC_COMPARISON_INFO numericCompInfo;
    BLUETOOTH_PASSKEY_INFO passkeyInfo;
  };
  UCHAR negativeResponse;
};
using PBLUETOOTH_AUTHENTICATE_RESPONSE = BLUETOOTH_AUTHENTICATE_RESPONSE*;
static_assert(sizeof(BLUETOOTH_AUTHENTICATE_RESPONSE) == 48);

// The handlers run on the stack's own threads; their results are not used.
using PFN_AUTHENTICATION_CALLBACK = BOOL (*)(LPVOID pvParam, PBLUETOOTH_DEVICE_INFO pDevice);
using PFN_AUTHENTICATION_CALLBACK_EX = BOOL (*)(LPVOID pvParam,
                                                PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS pAuthCallbackParams);

// Radios. The world has at most one; a radio that is switched off is not found. A radio handle
// is a device handle (DeviceIoControl, RegisterDeviceNotificationW) the caller closes.
// Records with a wrong dwSize fail with ERROR_REVISION_MISMATCH throughout.
HBLUETOOTH_RADIO_FIND BluetoothFindFirstRadio(const BLUETOOTH_FIND_RADIO_PARAMS* pbtfrp, HANDLE* phRadio);
BOOL BluetoothFindNextRadio(HBLUETOOTH_RADIO_FIND hFind, HANDLE* phRadio);
BOOL BluetoothFindRadioClose(HBLUETOOTH_RADIO_FIND hFind);
DWORD BluetoothGetRadioInfo(HANDLE hRadio, PBLUETOOTH_RADIO_INFO pRadioInfo);
// A NULL radio means every radio. Discovery can only be on while incoming connections are
// allowed: enabling it otherwise fails, and refusing connections turns it off.
BOOL BluetoothIsDiscoverable(HANDLE hRadio);
BOOL BluetoothEnableDiscovery(HANDLE hRadio, BOOL fEnabled);
BOOL BluetoothIsConnectable(HANDLE hRadio);
BOOL BluetoothEnableIncomingConnections(HANDLE hRadio, BOOL fEnabled);
// Version 1.0 everywhere, 2.0 from Windows Vista (6.0) on.
BOOL BluetoothIsVersionAvailable(UCHAR MajorVersion, UCHAR MinorVersion);

// Classic device records (low-energy devices are listed through SetupAPI, not here).
HBLUETOOTH_DEVICE_FIND BluetoothFindFirstDevice(const BLUETOOTH_DEVICE_SEARCH_PARAMS* pbtsp,
                                                BLUETOOTH_DEVICE_INFO* pbtdi);
BOOL BluetoothFindNextDevice(HBLUETOOTH_DEVICE_FIND hFind, BLUETOOTH_DEVICE_INFO* pbtdi);
BOOL BluetoothFindDeviceClose(HBLUETOOTH_DEVICE_FIND hFind);
// ERROR_NOT_FOUND for a device the stack does not know.
DWORD BluetoothGetDeviceInfo(HANDLE hRadio, BLUETOOTH_DEVICE_INFO* pbtdi);
// Sets the device's name when the record carries one; an empty name keeps the device's own.
DWORD BluetoothUpdateDeviceRecord(const BLUETOOTH_DEVICE_INFO* pbtdi);
// Forgets the device's pairing; ERROR_NOT_FOUND unless it was paired or remembered.
DWORD BluetoothRemoveDevice(const BLUETOOTH_ADDRESS* pAddress);

// The selection dialog goes to the current presenter: the devices offered are its radio
// buttons (ids from 1 in the order listed), and IDOK with a radio chooses that device.
// Class-of-device filters are not modelled (ERROR_NOT_SUPPORTED). FALSE with ERROR_CANCELLED
// when nothing was chosen.
BOOL BluetoothSelectDevices(BLUETOOTH_SELECT_DEVICE_PARAMS* pbtsdp);
BOOL BluetoothSelectDevicesFree(BLUETOOTH_SELECT_DEVICE_PARAMS* pbtsdp);

// The services enabled for the device. With too small a count or no list, ERROR_MORE_DATA
// and the number needed.
DWORD BluetoothEnumerateInstalledServices(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* pbtdi,
                                          DWORD* pcServiceInout, GUID* pGuidServices);
// ERROR_SERVICE_DOES_NOT_EXIST for a service the device does not offer.
DWORD BluetoothSetServiceState(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* pbtdi, const GUID* pGuidService,
                               DWORD dwServiceFlags);

// Authentication. A registration (for one device, or every device when pbtdi is NULL) hears
// the pairing requests of the world; the newest registration that can handle a request's
// method gets it (the legacy form hears legacy requests only). A handler answers with one of
// the response calls while it runs; ERROR_CANCELLED when no request of that device is waiting.
DWORD BluetoothRegisterForAuthentication(const BLUETOOTH_DEVICE_INFO* pbtdi,
                                         HBLUETOOTH_AUTHENTICATION_REGISTRATION* phRegHandle,
                                         PFN_AUTHENTICATION_CALLBACK pfnCallback, PVOID pvParam);
DWORD BluetoothRegisterForAuthenticationEx(const BLUETOOTH_DEVICE_INFO* pbtdiIn,
                                           HBLUETOOTH_AUTHENTICATION_REGISTRATION* phRegHandleOut,
                                           PFN_AUTHENTICATION_CALLBACK_EX pfnCallbackIn, PVOID pvParam);
// Returns when no handler of the registration is running (unless called from inside one).
BOOL BluetoothUnregisterAuthentication(HBLUETOOTH_AUTHENTICATION_REGISTRATION hRegHandle);
// The record's authenticated flag carries the answer: set, with a PIN of 1 to 16 characters,
// accepts; clear, or no PIN, refuses.
DWORD BluetoothSendAuthenticationResponse(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* pbtdi, LPCWSTR pszPasskey);
DWORD BluetoothSendAuthenticationResponseEx(HANDLE hRadioIn, PBLUETOOTH_AUTHENTICATE_RESPONSE pauthResponse);
// Pairs with the device: with a PIN the stack answers itself; otherwise a registration hears the
// request, or, with none, the user is asked (a task dialog through the presenter, IDOK pairs).
// ERROR_NO_MORE_ITEMS when already paired, ERROR_NOT_AUTHENTICATED when the pairing was refused,
// ERROR_CANCELLED when the user cancelled.
DWORD BluetoothAuthenticateDevice(HWND hwndParent, HANDLE hRadio, BLUETOOTH_DEVICE_INFO* pbtbi, LPWSTR pszPasskey,
                                  ULONG ulPasskeyLength);
// Devices before core 2.1 (LMP version below 4) pair by PIN, later ones by numeric comparison,
// and by out-of-band data when that is given.
DWORD BluetoothAuthenticateDeviceEx(HWND hwndParentIn, HANDLE hRadioIn, BLUETOOTH_DEVICE_INFO* pbtdiInout,
                                    PBLUETOOTH_OOB_DATA_INFO pbtOobData,
                                    AUTHENTICATION_REQUIREMENTS authenticationRequirement);
