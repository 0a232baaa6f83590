// The SDP requests of the stack driver "\\.\ZELKRNL": control codes, request sizes, reply
// offsets and the driver's statuses, shared by the driver's stand-in and its client. Every
// request is buffered; every reply fills a 1028-byte buffer and starts with a 16-bit status;
// numbers are little-endian and packed.
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/device.h"

constexpr DWORD SdpDriverCode(DWORD function) { return CTL_CODE(0x2A, function, METHOD_BUFFERED, FILE_ANY_ACCESS); }

inline constexpr DWORD IOCTL_SDP_ADD_ADDITION_PROTO_LISTS = SdpDriverCode(0x17F);
inline constexpr DWORD IOCTL_SDP_START_SEARCH = SdpDriverCode(0x180);
inline constexpr DWORD IOCTL_SDP_CREATE_RECORD = SdpDriverCode(0x181);
inline constexpr DWORD IOCTL_SDP_DELETE_RECORD = SdpDriverCode(0x182);
inline constexpr DWORD IOCTL_SDP_ADD_ATTRIBUTE = SdpDriverCode(0x183);
inline constexpr DWORD IOCTL_SDP_ADD_SEQUENCE = SdpDriverCode(0x184);
inline constexpr DWORD IOCTL_SDP_ADD_UUID_SEQUENCE = SdpDriverCode(0x185);
inline constexpr DWORD IOCTL_SDP_ADD_PROTOCOL_LIST = SdpDriverCode(0x186);
inline constexpr DWORD IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST = SdpDriverCode(0x187);
inline constexpr DWORD IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST = SdpDriverCode(0x188);
inline constexpr DWORD IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST = SdpDriverCode(0x189);
inline constexpr DWORD IOCTL_SDP_DELETE_ATTRIBUTE = SdpDriverCode(0x18A);
inline constexpr DWORD IOCTL_SDP_SET_TRACE_LEVEL = SdpDriverCode(0x18B);
inline constexpr DWORD IOCTL_SDP_READ_NEXT_RECORD = SdpDriverCode(0x18C);
inline constexpr DWORD IOCTL_SDP_READ_ATTRIBUTE = SdpDriverCode(0x18D);
inline constexpr DWORD IOCTL_SDP_RELEASE_SEARCH = SdpDriverCode(0x18E);
inline constexpr DWORD IOCTL_SDP_WAIT_FOR_SEARCH = SdpDriverCode(0x18F);
static_assert(IOCTL_SDP_ADD_ADDITION_PROTO_LISTS == 0x2A05FC);
static_assert(IOCTL_SDP_START_SEARCH == 0x2A0600);
static_assert(IOCTL_SDP_CREATE_RECORD == 0x2A0604);
static_assert(IOCTL_SDP_DELETE_RECORD == 0x2A0608);
static_assert(IOCTL_SDP_ADD_ATTRIBUTE == 0x2A060C);
static_assert(IOCTL_SDP_ADD_SEQUENCE == 0x2A0610);
static_assert(IOCTL_SDP_ADD_UUID_SEQUENCE == 0x2A0614);
static_assert(IOCTL_SDP_ADD_PROTOCOL_LIST == 0x2A0618);
static_assert(IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST == 0x2A061C);
static_assert(IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST == 0x2A0620);
static_assert(IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST == 0x2A0624);
static_assert(IOCTL_SDP_DELETE_ATTRIBUTE == 0x2A0628);
static_assert(IOCTL_SDP_SET_TRACE_LEVEL == 0x2A062C);
static_assert(IOCTL_SDP_READ_NEXT_RECORD == 0x2A0630);
static_assert(IOCTL_SDP_READ_ATTRIBUTE == 0x2A0634);
static_assert(IOCTL_SDP_RELEASE_SEARCH == 0x2A0638);
static_assert(IOCTL_SDP_WAIT_FOR_SEARCH == 0x2A063C);

inline constexpr DWORD SDP_DRIVER_REPLY_BYTES = 1028;
// At most this many elements, UUIDs or lists in one builder request.
inline constexpr WORD SDP_DRIVER_MAX_LIST_ITEMS = 10;
inline constexpr DWORD SDP_DRIVER_MAX_ATTR_LEN = 496;
inline constexpr WORD SDP_DRIVER_SEARCHES = 4;

// Request sizes (the start search and add attribute requests vary with their contents).
inline constexpr DWORD SDP_ADD_ADDITION_PROTO_LISTS_BYTES = 206;
inline constexpr DWORD SDP_START_SEARCH_HEADER_BYTES = 15;  // then 18 per UUID and 2 per attribute id
inline constexpr DWORD SDP_START_SEARCH_UUID_BYTES = 18;
inline constexpr DWORD SDP_START_SEARCH_FIXED_BYTES = 335;  // the form of drivers up to 0x10314
inline constexpr WORD SDP_START_SEARCH_FIXED_FILTERS = 16;
inline constexpr DWORD SDP_DRIVER_VARIABLE_SEARCH_VERSION = 0x10315;  // the first that takes the variable form
inline constexpr DWORD SDP_CREATE_RECORD_BYTES = 19;
inline constexpr DWORD SDP_HANDLE_BYTES = 4;  // delete record
inline constexpr DWORD SDP_ADD_ATTRIBUTE_HEADER_BYTES = 11;  // then the value
inline constexpr DWORD SDP_ADD_SEQUENCE_BYTES = 2578;
inline constexpr DWORD SDP_SEQUENCE_ELEMENT_BYTES = 255;
inline constexpr DWORD SDP_ADD_UUID_SEQUENCE_BYTES = 28;
inline constexpr DWORD SDP_ADD_PROTOCOL_LIST_BYTES = 66;
inline constexpr DWORD SDP_ADD_PROFILE_DESCRIPTOR_LIST_BYTES = 8;
inline constexpr DWORD SDP_ADD_LANGUAGE_BASE_BYTES = 10;
inline constexpr DWORD SDP_ADD_SERVICE_CLASS_ID_LIST_BYTES = 26;
inline constexpr DWORD SDP_DELETE_ATTRIBUTE_BYTES = 6;
inline constexpr DWORD SDP_SET_TRACE_LEVEL_BYTES = 1;
inline constexpr DWORD SDP_READ_NEXT_RECORD_BYTES = 10;
inline constexpr DWORD SDP_READ_ATTRIBUTE_BYTES = 8;
inline constexpr DWORD SDP_SEARCH_INDEX_BYTES = 2;  // release and wait

// Reply offsets.
inline constexpr DWORD SDP_REPLY_STATUS = 0;
inline constexpr DWORD SDP_REPLY_SEARCH_INDEX = 2;  // start search, wait
inline constexpr DWORD SDP_REPLY_RECORD_HANDLE = 4;  // create record
inline constexpr DWORD SDP_REPLY_RECORD_COOKIE = 8;
inline constexpr DWORD SDP_REPLY_FIRST_ATTR_COOKIE = 16;
inline constexpr DWORD SDP_REPLY_NEXT_ATTR_COOKIE = 16;
inline constexpr DWORD SDP_REPLY_ATTR_ID = 24;
inline constexpr DWORD SDP_REPLY_ATTR_LEN_TYPE = 26;
inline constexpr DWORD SDP_REPLY_ATTR_VALUE = 28;

// Driver statuses. A finished search ends with its own final status instead: 0 (records
// found), 0xFFF0 (none) or 0xFFF4 (records found, not all of them).
inline constexpr WORD SDP_DRIVER_OK = 0x0000;
inline constexpr WORD SDP_DRIVER_NOT_FOUND = 0x0001;  // no such record, attribute, search or cookie
inline constexpr WORD SDP_DRIVER_FULL = 0x0002;  // no room for another record, attribute or search
inline constexpr WORD SDP_DRIVER_BAD_VALUE = 0x0003;  // a count, length or type the request cannot carry
inline constexpr WORD SDP_DRIVER_RADIO_OFF = 0x0004;
inline constexpr WORD SDP_DRIVER_VALUE_TOO_LONG = 0x0005;  // the value does not fit the reply
inline constexpr WORD SDP_DRIVER_SEARCH_RUNNING = 0x0006;  // records are read once the search ended
inline constexpr WORD SDP_DRIVER_NOT_FINISHED = 0x1000;  // the answer to a wait that ran out
inline constexpr WORD SDP_DRIVER_DEVICE_UNREACHABLE = 0xFFF3;  // a search's end when the device does not answer
