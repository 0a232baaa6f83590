// The image-decoder test: the process-wide MIME-type list and the checks on a file.
#include "desktop/gdiplus_decoders.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/file/file_types.h"
#include "platform/file/find_file.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/registry/registry.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"

namespace {

// The list and the count of live objects are shared by every thread that makes an object.
struct DecoderList {
  // Held for every use of the two fields below. The first constructor keeps it while the decoders
  // are read, so objects made meanwhile on other threads wait for the filled list.
  std::mutex lock;
  std::vector<WString> mimeTypes;
  int objects = 0;
};

DecoderList& TheList() {
  // Built on the first call, so an object created during static initialisation elsewhere also
  // finds it ready.
  static DecoderList list;
  return list;
}

// Empty when the library does not start or any copy fails.
std::vector<WString> ReadDecoderMimeTypes() {
  std::vector<WString> types;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return types;
  UINT count = 0;
  UINT size = 0;
  if (Gdiplus::GetImageDecodersSize(&count, &size) == Gdiplus::Ok && count > 0 &&
      size >= count * sizeof(Gdiplus::ImageCodecInfo)) {
    // The size is in bytes and covers the strings the entries point to as well as the entries, so
    // count entries alone would be too small a buffer.
    std::vector<BYTE> buffer(size);
    auto* decoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageDecoders(count, size, decoders) == Gdiplus::Ok) {
      for (UINT i = 0; i < count; ++i) {
        if (decoders[i].MimeType == nullptr) {
          // One entry without a type discards those already copied: the list is complete or empty.
          types.clear();
          break;
        }
        // Copies the text, because the entry points into the buffer, which is gone after this
        // block.
        types.emplace_back(decoders[i].MimeType);
      }
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return types;
}

// The "Content Type" of the extension's class key, empty when there is none.
WString ContentTypeOf(const WString& extension) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  WCHAR value[GDIPLUS_CONTENT_TYPE_BYTES / sizeof(WCHAR)] = {};
  DWORD type = 0;
  // Goes in as the capacity, 520 bytes or 260 characters, and comes back as the bytes read. A
  // longer value makes the query fail and counts as no content type.
  DWORD bytes = sizeof value;
  const LSTATUS status =
      RegQueryValueExW(key, u"Content Type", nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  // The value need not end with a terminator: it is cut at the bytes read.
  WString text(value, bytes / sizeof(WCHAR));
  // A stored terminator is counted in the bytes: "image/png" with its terminator is 20 bytes, so
  // 10 characters, and is cut to 9 here. Left in, it would spoil the comparison with the decoder's
  // type.
  const size_t end = text.find(u'\0');
  if (end != WString::npos) text.resize(end);
  return text;
}

bool HasPictureSize(LPCWSTR path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  Gdiplus::GpImage* image = nullptr;
  UINT width = 0;
  UINT height = 0;
  if (Gdiplus::GdipLoadImageFromFile(path, &image) == Gdiplus::Ok) {
    Gdiplus::GdipGetImageHeight(image, &height);
    Gdiplus::GdipGetImageWidth(image, &width);
    // The image must be released before the shutdown below. If loading or either query fails, that
    // size stays 0 and the answer is false.
    Gdiplus::GdipDisposeImage(image);
  }
  Gdiplus::GdiplusShutdown(token);
  return width > 0 && height > 0;
}

}  // namespace

CZelGdiPlusDecoders::CZelGdiPlusDecoders() {
  DecoderList& list = TheList();
  std::lock_guard<std::mutex> hold(list.lock);
  // The count rises even when the read gives an empty list, so a failed read is not repeated until
  // all objects are gone and a new one is made.
  if (list.objects++ == 0) list.mimeTypes = ReadDecoderMimeTypes();
}

CZelGdiPlusDecoders::~CZelGdiPlusDecoders() {
  DecoderList& list = TheList();
  std::lock_guard<std::mutex> hold(list.lock);
  if (--list.objects == 0) list.mimeTypes.clear();
}

BOOL CZelGdiPlusDecoders::IsMimeTypeSupported(LPCWSTR szMimeType) const {
  if (szMimeType == nullptr) return FALSE;
  DecoderList& list = TheList();
  std::lock_guard<std::mutex> hold(list.lock);
  for (const WString& type : list.mimeTypes)
    if (zel::text::EqualsNoCase(type, szMimeType)) return TRUE;
  return FALSE;
}

BOOL CZelGdiPlusDecoders::IsMimeTypeSupported(LPCSTR szMimeType) const {
  if (szMimeType == nullptr) return FALSE;
  return IsMimeTypeSupported(zel::text::AnsiToWide(szMimeType).c_str());
}

BOOL CZelGdiPlusDecoders::IsImageFile(LPCWSTR szPath, DWORD* pdwSize) const {
  if (szPath == nullptr) return FALSE;
  const WString path(szPath);
  const size_t dot = path.rfind(u'.');
  // Wildcards are refused here because FindFirstFileW below would accept them and report some
  // matching file's size.
  if (dot == WString::npos || path.find_first_of(u"*?") != WString::npos) return FALSE;
  // The registry test comes first, so a file whose extension has no decoder's type is never
  // opened.
  if (!IsMimeTypeSupported(ContentTypeOf(path.substr(dot)).c_str())) return FALSE;
  // The size is stored before the picture is loaded, so it may be set even when the answer is
  // FALSE.
  if (pdwSize != nullptr) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(szPath, &found);
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    FindClose(find);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FALSE;
    *pdwSize = found.nFileSizeLow;
  }
  return HasPictureSize(szPath) ? TRUE : FALSE;
}

BOOL CZelGdiPlusDecoders::IsImageFile(LPCSTR szPath, DWORD* pdwSize) const {
  if (szPath == nullptr) return FALSE;
  return IsImageFile(zel::text::AnsiToWide(szPath).c_str(), pdwSize);
}
