// The registry keys of the shell items of paired devices and of the video capture filter.
#pragma once

#include "platform/base/win_types.h"

inline constexpr WCHAR kDeviceClassMapKey[] = u"CLSID\\{B4809678-1C71-48ad-9EA3-460B68E79D3C}";  // HKCR
inline constexpr WCHAR kClsidKeyPrefix[] = u"CLSID\\";                                          // HKCR
inline constexpr WCHAR kMyCompNameSpaceKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace";  // HKCU
inline constexpr WCHAR kExplorerClsidKeyPrefix[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID\\";  // HKCU
inline constexpr WCHAR kInstallKey[] = u"SOFTWARE\\Veltrix\\Install";  // HKLM
inline constexpr WCHAR kInstallDirValue[] = u"INSTALLDIR";
inline constexpr WCHAR kDeviceAddressValue[] = u"ZelAddr";
inline constexpr WCHAR kNamespaceExtensionDll[] = u"ZelNamespaceExt.dll";
inline constexpr WCHAR kContextMenuHandlerKey[] = u"shellex\\ContextMenuHandlers\\{B83266CC-B836-4ACD-8CB0-FDCD062695AD}";
inline constexpr WCHAR kVdpFilterClassKey[] = u"CLSID\\{0278911D-1F00-4199-9294-F6AF00C5FA4A}";  // HKCR
inline constexpr WCHAR kVdpFilterDll[] = u"ZelVdpCapFilter.Dll";
inline constexpr DWORD kShellFolderAttributes = 0xA0000000;  // SFGAO_FOLDER | SFGAO_HASSUBFOLDER
