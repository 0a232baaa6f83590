// Service discovery over the Windows stack's Winsock name space: a device's records into a
// discovery database, the service name of one service class, and a refresh of the stack's
// SDP cache of a device.
#pragma once

#include "stack/sdp_types.h"

// Fills p_db with every record of the device that Windows reports (all records carry the
// L2CAP UUID, which is what is asked for), from the stack's cache when bFromCache is non-zero.
// p_cb, when given, receives SDP_STATUS_OK (records stored), SDP_STATUS_NO_RECORD (none, or
// the device has no service: WSASERVICE_NOT_FOUND) or SDP_STATUS_FAILED. TRUE unless the
// lookup failed. Malformed records are not counted; what they stored before the fault stays.
BOOL MsServiceDiscovery(const BD_ADDR rem_bda, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, BOOL bFromCache);

// The service name (attribute 0x0100, a text) of the first cached record of the device whose
// service class list holds the 16-bit uuid. At most capacity - 1 bytes (the capacity is
// *pdwServiceNameLen, at least 1) are copied, followed by a NUL; the length copied is stored
// back. TRUE with the buffer untouched when that record has no text name; FALSE when the
// discovery fails, no record has the class ("CZelApplExtDlg::GetServiceNameFromSDP: service
// not found\n" is traced), or the arguments are unusable.
BOOL MsGetServiceNameFromSDP(const BD_ADDR bda, UINT16 uuid, char* szServiceName, DWORD* pdwServiceNameLen);

// Asks the device for its records again, so the stack's cache is fresh; the records are not
// kept. A lookup that finds no service twice (WSASERVICE_NOT_FOUND) counts as done.
BOOL MsPerformSDP(const BD_ADDR rem_bda);
