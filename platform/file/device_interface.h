// Device-interface paths ("\\?\BTHLE#...#{GUID}"): CreateFileW opens them when the layer that
// lists device interfaces says the path names one of a device present at that moment.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/win_types.h"

namespace zel::file {

class DeviceHandler;

// True when path names the interface of a device that is present now; compared without case.
// Called on the opening thread, so it must be safe to call from any thread.
using DeviceInterfaceResolver = bool (*)(std::u16string_view path);

// Replaces the resolver for later opens; nullptr leaves every interface path unopenable.
void SetDeviceInterfaceResolver(DeviceInterfaceResolver resolver);

// "\\?\" followed by neither a drive ("C:\...") nor "UNC\": the name of a device object.
bool IsDeviceInterfacePath(std::u16string_view path);

// Opens such a path for CreateFileW. A path ending in a bound interface class opens a handle
// of that class's handler (BindDeviceInterfaceClass); any other handle does no I/O (ReadFile,
// WriteFile and DeviceIoControl answer ERROR_INVALID_FUNCTION) and closes with CloseHandle. A
// path that names no present interface fails ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when
// it goes through a folder that does not exist; INVALID_HANDLE_VALUE with the error set.
HANDLE OpenDeviceInterface(std::u16string_view path, DWORD desiredAccess, DWORD flags);

// Interfaces whose path ends in classPathText (the braced GUID, compared without case) do
// their I/O through the handler from then on; nullptr unbinds the class.
void BindDeviceInterfaceClass(std::u16string_view classPathText, std::shared_ptr<DeviceHandler> handler);

}  // namespace zel::file
