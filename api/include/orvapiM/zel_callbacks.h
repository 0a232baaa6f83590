// The callback types of orvapiM. Each is raised on the thread of the event that causes it
// (the stack server's threads, the device window's thread, an instance's dial-up thread) and
// gets back, unchanged, the user data its caller registered with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvapiM/zel_types.h"

namespace orvapiM {

// Names the callable types through which the library reports its events. User data, where a type
// has it, comes last, except in _OnServiceStatusChange, where the status follows it. Strings and
// vectors arrive by reference, so a listener that needs them after it returns should copy them.
// Only _onDialupDisableAutoConnectConfirm returns a value, so its raiser needs an answer before
// going on. Aliases with equal signatures are one type: the compiler will not notice a paired
// callback passed as a pre-paired one, nor a sync abort callback passed as a send completion.
// Calling an empty std::function throws, so test it first.
class ZELPIMObject;
// Declaring the two object classes by name is enough here, because a shared_ptr to an incomplete
// type can be named, passed and copied; code that reads an object's members needs its full
// definition. The parse callbacks receive the shared_ptr by value, so a listener may keep it and
// the object outlives the call. A listener that stores it on another thread shares the object
// itself, not a copy, and the pointer's counting does not guard the members.
class ZELVCalObject;

using _OnServiceStatusChange = std::function<void(BDAddress bda, const UserData& userData, std::int32_t lStatus)>;
using _onDeviceChange = std::function<void(const UserData& userData)>;
using _onDeviceUpdate = std::function<void()>;
using _onAdapterUpdate = std::function<void(bool isOn)>;
using _OnDevicePairedCallback = std::function<void()>;
using _OnDevicePrePairedCallback = std::function<void()>;
using _OnCtrlShiftOneCallback = std::function<void()>;
using _OnHidConnectDisconnectCallback = std::function<void(bool bConnected, const UserData& userData)>;
using _onVRResetConfigCallback = std::function<void(const UserData& userData)>;
using _VRStatus =
    std::function<void(std::int32_t lStatus, const std::u16string& strStatusData, const UserData& userData)>;
using _BackupStatus = std::function<void(BDAddress bda, std::uint32_t dwObjectType, std::uint32_t dwCurrent,
                                         std::uint32_t nTotal, const UserData& userData)>;
using _BackupObjectStatus = std::function<void(BDAddress bda, std::uint32_t dwObjectType, std::uint32_t nAction,
                                               const std::u16string& strObjectName, const UserData& userData)>;
using _ObjectParseCallback =
    std::function<void(BDAddress bda, std::shared_ptr<ZELPIMObject> zelPIMObject, const UserData& userData)>;
using _ObjectParseVCalCallback =
    std::function<void(BDAddress bda, std::shared_ptr<ZELVCalObject> zelVCalObject, const UserData& userData)>;
using _onSyncProgressCallback = std::function<void(BDAddress bda, std::int32_t lDataType, std::int32_t lCurrent,
                                                   std::int32_t lTotal, std::int32_t lError, const UserData& userData)>;
using _onSyncSynchronizeCallback = std::function<void(BDAddress bdAddr, std::int32_t lError, const UserData& userData)>;
using _onSyncAbortCallback = std::function<void(BDAddress bdAddr, std::int32_t lError, const UserData& userData)>;
using _onSyncObjectCallback = std::function<void(BDAddress bdAddr, std::int32_t lDataType, std::int32_t lAction,
                                                 const std::u16string& strObjName, const UserData& userData)>;
using _onFTPRefresh =
    std::function<void(BDAddress bdAddr, std::uint32_t dwCurrentFolderID, const std::vector<std::uint32_t>& folderIDs,
                       const std::vector<std::u16string>& folderNames, const UserData& userData)>;
using _onFTPSendCompletion = std::function<void(BDAddress bdAddr, std::int32_t lError, const UserData& userData)>;
using _onMAPStateChangeCallback =
    std::function<void(BDAddress bda, std::uint32_t cod, const std::u16string& strBdName, std::int32_t Handle,
                       std::int32_t Status, const UserData& userData)>;
using _onMAPMsgNotifyCallback =
    std::function<void(std::int32_t lHandle, std::int32_t lStatus, std::int32_t lValue1, std::int32_t lValue2,
                       const std::u16string& lpSender, const UserData& userData)>;
using _onMAPReadMsgCompleteCallback = std::function<void(
    std::int32_t lHandle, std::int32_t lIndex, const std::u16string& lpSender, const std::u16string& lpMsg,
    const std::u16string& lpTime, const std::u16string& lpName, std::int32_t lMsgStatus, const UserData& userData)>;
using _onDialupDisableAutoConnectConfirm = std::function<bool(const UserData& userData)>;

}  // namespace orvapiM
