// The image decoder library as the system uses it: start-up, the installed decoders with their
// MIME types, and loading a picture to read its size (the decoders of image_header.h).
#pragma once

#include "platform/base/win_types.h"

namespace Gdiplus {

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  Win32Error = 7,
  FileNotFound = 10,
  UnknownImageFormat = 13,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
};

using DebugEventProc = void (*)(int level, char* message);

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

struct ImageCodecInfo {
  GUID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct GpImage;

// Counted: each successful start-up gives a token that one shut-down ends. Version 1 only.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

// The number of decoders and the bytes GetImageDecoders needs (the records and their texts).
Status GetImageDecodersSize(UINT* numDecoders, UINT* size);
// Fills `decoders` with numDecoders records followed by their texts; InvalidParameter when
// the count or size is not what GetImageDecodersSize gave.
Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders);

// GdiplusNotInitialized without a start-up; Win32Error for a file that cannot be opened or
// read (its last error kept); UnknownImageFormat for contents no decoder loads.
Status GdipLoadImageFromFile(const WCHAR* fileName, GpImage** image);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipDisposeImage(GpImage* image);

}  // namespace Gdiplus
