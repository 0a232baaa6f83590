// The SDK's forms of addresses, service classes and names, and the stack server's forms.
#pragma once

#include <string_view>

#include "package/sdk/orv_api.h"
#include "sim/address.h"
#include "sim/stack_server_uuid.h"

namespace zel::package::sdk {

// Service names the callers pass are read up to this many bytes.
inline constexpr size_t kMaxServiceNameInput = 256;

sim::Address ToSimAddress(const BYTE* bda);
void FromSimAddress(sim::Address address, BYTE* bda);
sim::StackUuid ToStackUuid(const GUID& guid);
// A 16-bit class on the Bluetooth base UUID.
GUID BaseGuid(WORD uuid16);
// Null gives an empty name.
std::string_view BoundedName(const char* name);
// Copies at most size - 1 bytes, cut at a UTF-8 character boundary, and a NUL.
void CopyUtf8(std::string_view text, char* out, size_t size);

}  // namespace zel::package::sdk
