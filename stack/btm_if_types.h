// The data forms of the kernel stack driver client (BTM_IF): status values, the callbacks that
// event records reach, and the records built from events for them.
#pragma once

#include <cstddef>

#include "core/bt_types.h"
#include "platform/base/win_types.h"
#include "stack/ms_types.h"

// 8-bit results of the client's operations.
inline constexpr UINT8 BTM_IF_SUCCESS = 0;
inline constexpr UINT8 BTM_IF_CMD_STARTED = 1;
inline constexpr UINT8 BTM_IF_BUSY = 2;
inline constexpr UINT8 BTM_IF_NO_RESOURCES = 3;
inline constexpr UINT8 BTM_IF_ILLEGAL_VALUE = 5;
inline constexpr UINT8 BTM_IF_WRONG_MODE = 6;
inline constexpr UINT8 BTM_IF_REQUEST_FAILED = 9;
inline constexpr UINT8 BTM_IF_VERSION_FAILED = 10;
inline constexpr UINT8 BTM_IF_DEVICE_NOT_UP = 12;
inline constexpr UINT16 BTM_IF_UNKNOWN_16 = 65535;

// SCO indexes: 0-2 driver links, 3-5 audio-device control blocks (slot + 3), 6 a request for any
// address. A failed creation answers BTM_INVALID_SCO_INDEX, which no SCO operation accepts.
inline constexpr UINT16 BTM_MAX_DRIVER_SCO = 3;
inline constexpr UINT16 BTM_FIRST_MS_SCO_INDEX = 3;
inline constexpr UINT16 BTM_ANY_SCO_INDEX = 6;
inline constexpr UINT16 BTM_INVALID_SCO_INDEX = 0xFFFF;

inline constexpr size_t BTM_INQ_PARMS_BYTES = 11;
inline constexpr size_t BTM_INQ_RESULT_BYTES = 1232;
inline constexpr size_t BTM_INQ_NAME_BYTES = 248;
inline constexpr size_t BTM_INQ_DATA_BYTES = 240;
inline constexpr size_t BTM_PRESENT_DATA_BYTES = 497;  // what a 509-byte event holds from 12

// The inquiry parameters: mode (0), duration in 1.28 s units (1), maximum responses (2), filter
// type (3) and filter condition (4 to 10); passed to the driver as bytes.
struct tBTM_INQ_PARMS {
  UINT8 bytes[BTM_INQ_PARMS_BYTES];
};
inline constexpr size_t BTM_INQ_DURATION_BYTE = 1;

#pragma pack(push, 1)
// Event 4, and the Windows-stack inquiry results.
struct tBTM_INQ_RESULT {
  UINT8 reserved0[2];
  BD_ADDR remote_bd_addr;                  // 2
  DEV_CLASS dev_class;                     // 8
  UINT8 reserved11[7];
  UINT16 name_len;                         // 18, at most 248
  UINT8 remote_name[BTM_INQ_NAME_BYTES + 1];  // 20, NUL-terminated
  UINT8 page_scan_rep_mode;                // 269
  UINT8 reserved270;
  UINT8 rssi;                              // 271
  UINT8 eir[BTM_INQ_DATA_BYTES];           // 272
  UINT8 reserved512[BTM_INQ_RESULT_BYTES - 512];
};
static_assert(sizeof(tBTM_INQ_RESULT) == BTM_INQ_RESULT_BYTES);
static_assert(offsetof(tBTM_INQ_RESULT, name_len) == 18 && offsetof(tBTM_INQ_RESULT, rssi) == 271);

// Event 6: one result of one inquiry.
struct tBTM_INQ_INFO {
  UINT16 name_len;             // 0
  BD_ADDR remote_bd_addr;      // 2
  UINT16 clock_offset;         // 8
  UINT8 page_scan_rep_mode;    // 10
  DEV_CLASS dev_class;         // 11
  UINT8 reserved14[2];
  UINT8 rssi;                  // 16
  UINT8 reserved17[3];
  UINT8 name[BTM_INQ_DATA_BYTES];  // 20
};
static_assert(sizeof(tBTM_INQ_INFO) == 260 && offsetof(tBTM_INQ_INFO, rssi) == 16);

// Event 5: inquiry complete.
struct tBTM_INQ_CMPL {
  UINT8 status;
  UINT8 num_resp;
};

// Event 7: the remote-device-present answer; data_len is at most BTM_PRESENT_DATA_BYTES.
struct tBTM_REMOTE_PRESENT {
  UINT16 status;
  UINT16 data_len;
  UINT8 data[BTM_PRESENT_DATA_BYTES];
};
#pragma pack(pop)

struct tBTM_VERSION_INFO {
  UINT8 hci_version;
  UINT16 hci_revision;
  UINT8 lmp_version;
  UINT16 manufacturer;
  UINT16 lmp_subversion;
};

// Device events carry pointers to the address, class and name fields of the event record.
using tBTM_DEV_STATUS_CB = void (*)(UINT8 status);  // 0 up (detected, enabled), 1 down
using tBTM_DEV_RECORD_CB = void (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, BYTE* data, UINT8 value);
using tBTM_INQ_RESULTS_CB = void (*)(tBTM_INQ_RESULT* result, UINT8 value);
using tBTM_INQ_INFO_CB = void (*)(tBTM_INQ_INFO* info);
using tBTM_CMPL_CB = void (*)(void* record);  // tBTM_INQ_CMPL or tBTM_REMOTE_PRESENT
using tBTM_AUTHORIZE_CB = UINT8 (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, BYTE* data, UINT8 b365,
                                    UINT8 b366);
using tBTM_PIN_CB = UINT8 (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name);
using tBTM_LINK_KEY_CB = UINT8 (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, BYTE* link_key, UINT8 key_type);
using tBTM_AUTH_COMPLETE_CB = UINT8 (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, UINT32 result);
using tBTM_SEC_EVENT_CB = void (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name);
using tBTM_SEC_VALUE_CB = void (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, UINT32 value);  // 32, 33
using tBTM_SEC_BYTE_CB = void (*)(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, UINT8 value);    // 34
using tBTM_SCO_CB = void (*)(UINT16 sco_inx);
using tBTM_SCO_IND_CB = void (*)(UINT16 value);
// LAN access up/down (17, 18) and connection status of a server (23): address, UUID, a 16-bit
// value, 1 up / 0 down, server.
using tBTM_CONN_CB = void (*)(BYTE* bd_addr, UINT16 uuid, UINT16 value, UINT8 up, UINT16 server);
using tBTM_DISCONN_CB = void (*)(BYTE* bd_addr, UINT16 value, UINT32 status);  // 23, server 0
using tBTM_CONN_RECORD_CB = void (*)(BYTE* bd_addr, UINT16 value, UINT8 byte16, BYTE* data18, BYTE* data34,
                                     UINT8 up);
using tBTM_STATS_CB = void (*)(BYTE* bd_addr, UINT16 value14, UINT16 value16, UINT8 byte18);
using tBTM_POWER_CB = void (*)(UINT8 state);
using tBTM_ROLE_CB = void (*)(BYTE* bd_addr, UINT8 role);
using tBTM_ESCO_CB = void (*)(UINT8 event, BYTE* data);
using tBTM_VOICE_DEMAND_CB = void (*)(BYTE* bd_addr, UINT8 b14, UINT8 b15, UINT8 b16);
using tBTM_VOLUME_CB = void (*)(UINT8 b10, UINT8 b11);
using tBTM_VOLUME_LEVEL_CB = void (*)(UINT32 v1, UINT32 v2, UINT32 v3, UINT32 v4);
using tBTM_RESET_CB = void (*)(UINT8 status);
using tBTM_ROLE_SWITCH_CB = void (*)(void* result);

// The security application's twelve callbacks, in this order.
struct tBTM_APPL_INFO {
  tBTM_AUTHORIZE_CB p_authorize_callback;      // 0: event 8
  tBTM_PIN_CB p_pin_callback;                  // 1: event 9
  void* p_kept2;
  void* p_kept3;
  tBTM_AUTH_COMPLETE_CB p_auth_complete_callback;  // 4: event 11
  tBTM_SEC_EVENT_CB p_sec_event_callback;          // 5: event 12
  void* p_kept6;
  void* p_kept7;
  void* p_kept8;
  tBTM_SEC_VALUE_CB p_event32_callback;  // 9
  tBTM_SEC_VALUE_CB p_event33_callback;  // 10
  tBTM_SEC_BYTE_CB p_event34_callback;   // 11
};

// The service security table's entries (64 of them).
struct tBTM_SEC_SERV_REC {
  UINT32 kind;
  UINT32 value2;
  UINT32 key;
  UINT16 first_state;
  UINT16 second_state;
  UINT32 value5;
  UINT32 value6;
  UINT16 security_flags;
  UINT8 service_id;
  char service_name[101];
};
inline constexpr size_t BTM_SEC_MAX_SERVICE_RECORDS = 64;
