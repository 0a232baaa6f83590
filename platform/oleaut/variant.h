// VARIANT as far as the shell's item details use it: empty, a 32-bit integer or a BSTR.
#pragma once

#include "platform/base/win_types.h"
#include "platform/oleaut/bstr.h"

using VARTYPE = unsigned short;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    BSTR bstrVal;
    LONGLONG llVal;
  };
};
static_assert(sizeof(VARIANT) == 16);

void VariantInit(VARIANT* pvarg);
// Frees what the variant owns (its BSTR) and leaves it VT_EMPTY; S_OK, E_INVALIDARG for NULL.
HRESULT VariantClear(VARIANT* pvarg);
