// Finding a device's entry in the shell's "Devices and Printers" folder: the container id
// of its device nodes (SetupAPI), then the folder entry whose function instance is
// "DDO:{container id}". The computer's own entry has a fixed container id.
#pragma once

#include "platform/base/win_types.h"
#include "platform/shell/shell_namespace.h"

inline constexpr GUID kComputerContainerId = {0x00000000, 0x0000, 0x0000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// Item id lists handed out are the shell's; the caller frees them with ILFree.
bool FindPidlDeviceByBdAddr(const BYTE* pBdAddr, LPITEMIDLIST* ppidl);
bool FindPidlMyDevice(LPITEMIDLIST* ppidl);
bool FindContainerID(const BYTE* pBdAddr, GUID* pContainerId);
bool GetContainerID(IShellFolder2* pFolder, LPCITEMIDLIST pidlChild, GUID* pContainerId);
bool EnumShellFolder(IShellFolder2* pFolder, const GUID& containerId, LPITEMIDLIST* ppidl, bool bNested);
// "...&<12 hex digits>_..." with the last '_' exactly 13 characters after the last '&': the
// digits as the address, most significant byte first. False (address cleared) otherwise.
bool InstanceIdToBdAddr(LPCSTR szInstanceId, BYTE* pBdAddr);
