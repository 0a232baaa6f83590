// Inquiry, scan modes and the device callbacks of the driver client. On the Windows stack an
// inquiry runs as a device lookup of the Winsock name space on a thread of its own.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

// Status: 1 started (0, or 2 adopted while no completion is pending) on the driver; on the
// Windows stack 0 started, 2 one is running already, 3 no thread, 6 radio not up.
UINT8 BTM_StartInquiry(const tBTM_INQ_PARMS* p_inqparms, tBTM_INQ_INFO_CB p_results_cb, tBTM_CMPL_CB p_cmpl_cb);
UINT8 BTM_CancelInquiry();
// The Windows-stack inquiry: whether one runs, and a wait for its end (WAIT_OBJECT_0 or
// WAIT_TIMEOUT).
bool BTM_IsInquiryActive();
DWORD BTM_WaitInquiryDone(DWORD milliseconds);
// The Windows stack's cache only: the completion callback is called; the unresolved names are
// counted.
void BTM_InquiryFromCache(tBTM_CMPL_CB p_cmpl_cb);
int BTM_CountUnresolvedInCache();

// 0; 2 when one is registered already.
UINT8 BTM_RegisterInqResultsCallback(tBTM_INQ_RESULTS_CB p_cb);
UINT8 BTM_RegisterDevRecordCallback(tBTM_DEV_RECORD_CB p_cb);
// The previous callback.
tBTM_DEV_STATUS_CB BTM_SetDeviceStatusCallback(tBTM_DEV_STATUS_CB p_cb);
void BTM_SetConnectionCallback(tBTM_CONN_CB p_cb);
void BTM_SetDisconnectCallback(tBTM_DISCONN_CB p_cb);
void BTM_SetConnectionRecordCallback(tBTM_CONN_RECORD_CB p_cb);
void BTM_SetStatisticsCallback(tBTM_STATS_CB p_cb);
void BTM_SetPowerCallback(tBTM_POWER_CB p_cb);
void BTM_SetRoleCallback(tBTM_ROLE_CB p_cb);

// Sent as arguments 1, 3, 4, 5, 7, 8, 2, 6; 0 when the driver is not open.
UINT8 BTM_SetDiscoverability(UINT16 a1, UINT16 a2, UINT16 a3, UINT16 a4, UINT16 a5, UINT16 a6, UINT16 a7, UINT16 a8);
// The mode: the Windows stack's answer, or the driver's when that is 0.
UINT16 BTM_ReadDiscoverability(UINT16* p_window, UINT16* p_interval);
UINT16 BTM_ReadConnectability(UINT16* p_window, UINT16* p_interval);
bool BTM_SetConnectability(UINT16 page_mode);  // the Windows stack only; false
// Status; 1 registers the one-shot answer callback.
UINT8 BTM_IsRemoteDevicePresent(const BD_ADDR bd_addr, tBTM_CMPL_CB p_cb);
