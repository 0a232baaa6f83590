// The bitmap file writer: headers and rows from a DIB section, through a file beside the
// target so that a failed write never leaves a cut file under the user's name.
#include "api/thumb_bitmap.h"

#include <cstring>
#include <string>

#include "core/trace.h"
#include "platform/base/last_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_ops.h"
#include "platform/file/file_types.h"
#include "platform/kernel/handle_table.h"

namespace orvapiM {
namespace {

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr WORD kThumbBits = 24;

bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  if (!WriteFile(file, data, size, &written, nullptr)) {
    ZelTraceErr("WriteFile Failed 0x%x", GetLastError());
    return false;
  }
  if (written != size) {
    ZelTraceErr("WriteFile failed");
    return false;
  }
  return true;
}

bool WriteBitmapFile(const std::u16string& path, const BYTE* rows, int width, int height) {
  const std::size_t row = BytesPerLine(width, kThumbBits);
  const auto imageBytes = static_cast<DWORD>(row * static_cast<std::size_t>(height));
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = kBitmapFileType;
  fileHeader.bfSize = imageBytes + kBitmapHeadersBytes;
  fileHeader.bfOffBits = kBitmapHeadersBytes;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = kThumbBits;
  info.biCompression = BI_RGB;
  // The rows as stored, padding included, so that readers that trust this field read them all.
  info.biSizeImage = imageBytes;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ZelTraceErr("CreateFile Failed 0x%x", GetLastError());
    return false;
  }
  const bool ok = WriteAll(file, &fileHeader, sizeof fileHeader) && WriteAll(file, &info, sizeof info) &&
                  WriteAll(file, rows, imageBytes);
  CloseHandle(file);
  return ok;
}

}  // namespace

bool SaveThumbBitmap(HDC hdc, const WCHAR* szFile, int width, int height) {
  if (szFile == nullptr || szFile[0] == 0 || width <= 0 || height <= 0) return false;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;  // bottom-up, as the file stores it
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = kThumbBits;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr || bits == nullptr) return false;
  const HDC memory = CreateCompatibleDC(hdc);
  bool ok = false;
  if (memory != nullptr) {
    const HGDIOBJ previous = SelectObject(memory, dib);
    if (previous != nullptr && BitBlt(memory, 0, 0, width, height, hdc, 0, 0, SRCCOPY)) {
      const std::u16string target(szFile);
      const std::u16string partial = target + u".partial";
      ok = WriteBitmapFile(partial, static_cast<const BYTE*>(bits), width, height) &&
           MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
      if (!ok) DeleteFileW(partial.c_str());
    }
    if (previous != nullptr) SelectObject(memory, previous);
    DeleteDC(memory);
  }
  DeleteObject(dib);
  return ok;
}

}  // namespace orvapiM
