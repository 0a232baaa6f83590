// OleGetClipboard: the clipboard as a data object, which hands out copies of its formats as
// global memory the caller releases with ReleaseStgMedium.
#pragma once

#include "platform/base/win_types.h"

struct IUnknown;

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
inline constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
inline constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);

using CLIPFORMAT = WORD;

struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;  // target device: always NULL here
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};

struct STGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  IUnknown* pUnkForRelease;
};

struct IDataObject {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // A copy of the format as TYMED_HGLOBAL. DV_E_FORMATETC when the clipboard lacks it,
  // DV_E_TYMED/DV_E_DVASPECT/DV_E_LINDEX for other requests, E_INVALIDARG for NULL.
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  // S_OK when GetData would give the format.
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;

 protected:
  ~IDataObject() = default;
};

// A data object over the clipboard's current contents, with one reference.
HRESULT OleGetClipboard(IDataObject** dataObject);
void ReleaseStgMedium(STGMEDIUM* medium);
