// The shell's own folders beside the file system: the Control Panel with its "Devices and
// Printers" folder (the world's paired devices and the computer itself, built from the
// simulated world) and My Computer (the classes listed under the user's MyComputer\NameSpace
// key). Their items are enumerated, named, bound and asked for details as the shell's
// IShellFolder2 answers.
#pragma once

#include "platform/base/win_types.h"
#include "platform/oleaut/variant.h"
#include "platform/shell/shell_folder.h"

inline constexpr GUID IID_IShellFolder2 = {0x93F2F68C, 0x1D1B, 0x11D3, {0xA3, 0x0E, 0x00, 0xC0, 0x4F, 0x79, 0xAB, 0xD1}};

inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_CONTROLS = 0x0003;
inline constexpr int CSIDL_DRIVES = 0x0011;

inline constexpr DWORD SHCONTF_FOLDERS = 0x0020;
inline constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;

inline constexpr UINT STRRET_WSTR = 0;
inline constexpr UINT STRRET_OFFSET = 1;
inline constexpr UINT STRRET_CSTR = 2;
struct STRRET {
  UINT uType;
  union {
    LPWSTR pOleStr;  // from the task allocator; StrRetToBufW frees it
    UINT uOffset;
    char cStr[MAX_PATH];
  };
};

struct SHCOLUMNID {
  GUID fmtid;
  DWORD pid;
};
using PROPERTYKEY = SHCOLUMNID;
inline bool operator==(const SHCOLUMNID& a, const SHCOLUMNID& b) { return a.fmtid == b.fmtid && a.pid == b.pid; }

// "DDO:{container id}" of a devices-folder entry, and its icon location ("path,-id").
inline constexpr PROPERTYKEY PKEY_FunctionInstanceId = {
    {0x08C0C253, 0xA154, 0x4746, {0x90, 0x05, 0x82, 0xDE, 0x53, 0x17, 0x14, 0x8B}}, 100};
inline constexpr PROPERTYKEY PKEY_DeviceDisplay_Icon = {
    {0x78C34FC8, 0x104A, 0x4ACA, {0x9E, 0xA4, 0x52, 0x4D, 0x52, 0x99, 0x6E, 0x57}}, 57};

struct IEnumIDList {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Up to celt new single-item lists (the caller frees each with ILFree); S_FALSE when fewer.
  virtual HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IEnumIDList() = default;
};

struct IShellFolder2 : IShellFolder {
  // A string property of one child item as VT_BSTR (the caller clears the variant);
  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when the item has no such property.
  virtual HRESULT GetDetailsEx(LPCITEMIDLIST pidl, const SHCOLUMNID* pscid, VARIANT* pv) = 0;

 protected:
  ~IShellFolder2() = default;
};

// CSIDL_CONTROLS, CSIDL_DRIVES (and CSIDL_DESKTOP, the empty list): a new list the caller
// frees. E_INVALIDARG for other folders; the Control Panel's list binds from the desktop.
HRESULT SHGetFolderLocation(HWND hwnd, int csidl, HANDLE token, DWORD reserved, LPITEMIDLIST* ppidl);

namespace zel::shell {

// The world's fault "shell.noDevicesFolder" (true) takes the devices folder away.
inline constexpr char kNoDevicesFolderFault[] = "shell.noDevicesFolder";
inline constexpr WCHAR kDevicesFolderName[] = u"Devices and Printers";
// The name My Computer shows for the item of a class whose key has no default value.
inline constexpr WCHAR kMyComputerNameSpaceKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace";

// Whether a list names an item of these folders (rather than a file-system path).
bool IsNamespaceList(LPCITEMIDLIST pidl);
// The folder an absolute namespace list names (IID_IShellFolder or IID_IShellFolder2).
HRESULT BindNamespaceList(LPCITEMIDLIST pidl, const GUID& riid, void** object);
// SHBindToParent for a namespace list.
HRESULT BindNamespaceParent(LPCITEMIDLIST pidl, const GUID& riid, void** object, LPCITEMIDLIST* ppidlLast);

// Every enumeration, bind and detail read of these folders counts one (tests: the number of
// shell calls a lookup made).
unsigned NamespaceCallCount();
void ResetNamespaceCallCount();

}  // namespace zel::shell
