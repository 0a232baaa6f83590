// The stack server's table of requests and of the events it raises, as the SDK names them.
// A new request or event is one line here plus its handler.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

#define SIM_STACK_OPERATIONS(X) \
  X(ConnectToServer)            \
  X(SetCallback)                \
  X(ClearCallback)              \
  X(ClearAllCallbacks)          \
  X(GapGetApplicationState)     \
  X(GapGetServiceState)         \
  X(GapGetConnectionStats)      \
  X(GapGetAvailableServices)    \
  X(GapGetAvailableServicesEx)  \
  X(GapStartServiceDiscovery)   \
  X(GapStartDiscovery)          \
  X(GapGetActiveConnections)    \
  X(BtmResetConfiguration)      \
  X(HAG_ConnectHeadsetUuid)     \
  X(HAG_DisconnectHeadset)      \
  X(HSP_ConnectGatewayUuid)     \
  X(HSP_DisconnectGateway)      \
  X(VdpConnectToSource)         \
  X(VdpDisconnect)              \
  X(VdpGetState)                \
  X(HidDeviceConnect)           \
  X(HidDeviceDisonnect)         \
  X(BusGetActiveSyncState)      \
  X(BusGetSupportedFeatures)    \
  X(BusStartActiveSync)         \
  X(BusStopActiveSync)          \
  X(LapCreateConnection)        \
  X(LapDisconnect)              \
  X(PerformVROperation)

#define SIM_STACK_EVENTS(X) \
  X(HeadsetGatewayStatus)   \
  X(HeadsetStatus)          \
  X(LocalServiceState)      \
  X(MapStatus)              \
  X(MapMessageNotify)       \
  X(MapReadComplete)        \
  X(LapState)               \
  X(ActiveSyncState)        \
  X(BusResponse)            \
  X(HidDeviceState)         \
  X(VdpStatus)              \
  X(ConfigReset)            \
  X(VrStatus)               \
  X(DiscoveryEvent)         \
  X(StackState)             \
  X(FtpOpenResponse)        \
  X(FtpCloseResponse)       \
  X(FtpAbortResponse)       \
  X(FtpChangeFolder)        \
  X(FtpFolderListing)       \
  X(FtpPutResponse)         \
  X(FtpGetResponse)         \
  X(FtpCreateResponse)      \
  X(FtpDeleteResponse)      \
  X(FtpProgress)             \
  X(SyncProgress)            \
  X(SyncSynchronize)         \
  X(SyncAbort)               \
  X(SyncObject)              \
  X(OppOpen)                 \
  X(OppPush)                 \
  X(OppAbort)

#define SIM_STACK_ENUM_ENTRY(name) name,
enum class StackOp : std::uint16_t { SIM_STACK_OPERATIONS(SIM_STACK_ENUM_ENTRY) };
enum class StackEventKind : std::uint16_t { SIM_STACK_EVENTS(SIM_STACK_ENUM_ENTRY) };
#undef SIM_STACK_ENUM_ENTRY

std::string_view StackOpName(StackOp op);
std::string_view StackEventName(StackEventKind kind);
// Empty when no entry matches the name exactly, including its case.
std::optional<StackOp> StackOpByName(std::string_view name);
std::optional<StackEventKind> StackEventByName(std::string_view name);

}  // namespace sim
