// Start-up counting, the decoder list and picture loading of the image decoder library.
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <cstring>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/gdiplus/image_header.h"
#include "platform/kernel/handle_table.h"

namespace Gdiplus {

// Keeps a locked set of live start-up tokens, lists a fixed table of decoders and loads pictures
// only as far as their header. The decoder and load calls check their arguments, then refuse to
// work while the set is empty; the width, height and dispose calls do not look at it. A loaded
// GpImage holds just the parsed header, no pixels and no open file, and belongs to the caller
// until GdipDisposeImage.
struct GpImage {
  zel::gdiplus::ImageHeader header;
};

namespace {

// The tokens of the start-ups not yet shut down.
struct Startups {
  std::mutex lock;
  std::set<ULONG_PTR> live;
  // Counts up from 1 and does not go back on shut-down, so an old token cannot end a later
  // start-up.
  ULONG_PTR next = 1;
};

Startups& TheStartups() {
  // Built on first use; the language makes that initialisation happen once even when threads race
  // to it.
  static Startups startups;
  return startups;
}

struct Decoder {
  const char16_t* name;
  const char16_t* description;
  const char16_t* extensions;
  const char16_t* mimeType;
};

// In the order the library lists them.
constexpr Decoder kDecoders[] = {
    {u"BMP decoder", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp"},
    {u"JPEG decoder", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg"},
    {u"GIF decoder", u"GIF", u"*.GIF", u"image/gif"},
    {u"TIFF decoder", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff"},
    {u"PNG decoder", u"PNG", u"*.PNG", u"image/png"},
};
constexpr UINT kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

// Counts the terminator as well: "BMP" takes (3 + 1) * 2 = 8 bytes.
size_t TextBytes(const char16_t* s) { return (std::char_traits<char16_t>::length(s) + 1) * sizeof(char16_t); }

// Must add up the same four texts that GetImageDecoders places, or its writes would run past the
// buffer the caller sized from this.
UINT DecodersBytes() {
  size_t bytes = kDecoderCount * sizeof(ImageCodecInfo);
  for (const Decoder& d : kDecoders)
    bytes += TextBytes(d.name) + TextBytes(d.description) + TextBytes(d.extensions) + TextBytes(d.mimeType);
  return static_cast<UINT>(bytes);
}

bool Started() {
  // Takes the lock itself, and std::mutex is not recursive, so this must not be called with the
  // lock held. The answer is a snapshot; another thread may shut down right after.
  std::lock_guard<std::mutex> hold(TheStartups().lock);
  return !TheStartups().live.empty();
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  // Held over both steps, so two threads cannot get the same token.
  std::lock_guard<std::mutex> hold(TheStartups().lock);
  *token = TheStartups().next++;
  TheStartups().live.insert(*token);
  return Ok;
}

// A token that no start-up gave (or one already shut down) changes nothing.
void GdiplusShutdown(ULONG_PTR token) {
  std::lock_guard<std::mutex> hold(TheStartups().lock);
  TheStartups().live.erase(token);
}

Status GetImageDecodersSize(UINT* numDecoders, UINT* size) {
  if (numDecoders == nullptr || size == nullptr) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  *numDecoders = kDecoderCount;
  *size = DecodersBytes();
  return Ok;
}

Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders) {
  // The exact size is required because the copying below does no bounds checks.
  if (decoders == nullptr || numDecoders != kDecoderCount || size != DecodersBytes()) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // The texts go straight after the last record. The pointers stored in the records lead into the
  // caller's own buffer, so they last as long as it does and need no separate release.
  auto* texts = reinterpret_cast<BYTE*>(decoders + kDecoderCount);
  auto place = [&texts](const char16_t* s) {
    const size_t bytes = TextBytes(s);
    std::memcpy(texts, s, bytes);
    const auto* placed = reinterpret_cast<const WCHAR*>(texts);
    texts += bytes;
    return placed;
  };
  for (UINT i = 0; i < kDecoderCount; ++i) {
    ImageCodecInfo& info = decoders[i];
    // Fields not set below, such as Clsid, DllName and the signature pointers, stay zero or null.
    info = {};
    info.CodecName = place(kDecoders[i].name);
    info.FormatDescription = place(kDecoders[i].description);
    info.FilenameExtension = place(kDecoders[i].extensions);
    info.MimeType = place(kDecoders[i].mimeType);
    info.Version = 1;
  }
  return Ok;
}

Status GdipLoadImageFromFile(const WCHAR* fileName, GpImage** image) {
  if (fileName == nullptr || image == nullptr) return InvalidParameter;
  *image = nullptr;
  // From here on every failure leaves *image null.
  if (!Started()) return GdiplusNotInitialized;
  HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Win32Error;
  // Only as much as the header can need, and no more than the file holds.
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  // 0xFFFFFFFF is both the failure value and a possible low half of a size, so the last error
  // decides. If the size is unknown, the full header limit is tried.
  const size_t fileBytes = low == 0xFFFFFFFFu && GetLastError() != NO_ERROR ? zel::gdiplus::kImageHeaderMaxBytes : low;
  // With a nonzero high half the low half says nothing useful: a file of 4 GB + 10 bytes has low =
  // 10, yet the full limit should be read.
  std::vector<BYTE> bytes(high != 0 ? zel::gdiplus::kImageHeaderMaxBytes
                                    : std::min(fileBytes, zel::gdiplus::kImageHeaderMaxBytes));
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  // Saved before CloseHandle, which may change the last error, and put back if the read failed.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) {
    SetLastError(error);
    return Win32Error;
  }
  // A read can return less than asked for; cutting the buffer keeps its zero filler from being
  // parsed as file contents.
  bytes.resize(read);
  const auto header = zel::gdiplus::ReadImageHeader(bytes);
  if (!header) return UnknownImageFormat;
  *image = new GpImage{*header};
  return Ok;
}

Status GdipGetImageWidth(GpImage* image, UINT* width) {
  if (image == nullptr || width == nullptr) return InvalidParameter;
  *width = image->header.width;
  return Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
  if (image == nullptr || height == nullptr) return InvalidParameter;
  *height = image->header.height;
  return Ok;
}

Status GdipDisposeImage(GpImage* image) {
  if (image == nullptr) return InvalidParameter;
  // The pointer is dead after this and must not be passed to any of these calls again.
  delete image;
  return Ok;
}

}  // namespace Gdiplus
