// CZelGdiPlusDecoders: whether a file is a picture the image decoders can load, by the
// content type registered for its extension and by loading it.
#pragma once

#include "platform/base/win_types.h"

// The longest "Content Type" value read, in bytes.
inline constexpr DWORD GDIPLUS_CONTENT_TYPE_BYTES = 520;

class CZelGdiPlusDecoders {
 public:
  // The first live object reads the decoders' MIME types; the last one to go forgets them.
  CZelGdiPlusDecoders();
  ~CZelGdiPlusDecoders();
  CZelGdiPlusDecoders(const CZelGdiPlusDecoders&) = delete;
  CZelGdiPlusDecoders& operator=(const CZelGdiPlusDecoders&) = delete;

  // Compared ignoring case.
  BOOL IsMimeTypeSupported(LPCWSTR szMimeType) const;
  BOOL IsMimeTypeSupported(LPCSTR szMimeType) const;
  // The content type of HKEY_CLASSES_ROOT\<extension> is a decoder's, and the file loads
  // with a width and height above 0. With pdwSize: a folder is no image, and *pdwSize gets
  // the low 32 bits of the file's size. Paths with wildcards are no file.
  BOOL IsImageFile(LPCWSTR szPath, DWORD* pdwSize = nullptr) const;
  BOOL IsImageFile(LPCSTR szPath, DWORD* pdwSize = nullptr) const;
};
