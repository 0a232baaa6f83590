// Component objects as far as the system uses them: IUnknown, per-thread initialisation and
// CoCreateInstance over a table of classes that stand-ins register by class id.
#pragma once

#include <functional>

#include "platform/base/win_types.h"

using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                    CLSCTX_REMOTE_SERVER;

inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// S_OK the first time on a thread, S_FALSE on later calls; each needs its CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// CO_E_NOTINITIALIZED on a thread that has not initialised; REGDB_E_CLASSNOTREG for a class
// no one registered or one whose contexts miss clsContext; CLASS_E_NOAGGREGATION with an
// outer object; else the object's QueryInterface for riid (E_NOINTERFACE, *object null).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, LPVOID* object);

namespace zel::com {

// Makes a new object with one reference.
using ClassFactory = std::function<IUnknown*()>;
// Replaces any class of the same id.
void RegisterComClass(const CLSID& clsid, DWORD contexts, ClassFactory factory);
bool UnregisterComClass(const CLSID& clsid);

}  // namespace zel::com
