// The SDK's records filled from the stack server's answers.
#pragma once

#include "package/sdk/orv_api.h"
#include "sim/stack_server_records.h"

namespace zel::package::sdk {

// Every byte is written: what the answer does not give is zero.
void FillServiceRecord(const sim::StackServiceInfo& service, tBT_SERVICE_INFO* record);
void FillConnectionRecord(const sim::StackConnectionInfo& connection, tBT_CONNECTION_INFO* record);
void FillDeviceClass(std::uint32_t deviceClass, BYTE* devClass);

}  // namespace zel::package::sdk
