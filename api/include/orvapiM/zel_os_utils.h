// orvOSUtils: icons, texts and bitmaps from the package's resource library and from the
// operating system's resource files (the Bluetooth control panel, the device-display and
// function-discovery resources, the mouse control panel, the network center), service icons,
// the shell's icons of files, and the package's installation paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvapiM/zel_service_uuid.h"

struct HINSTANCE__;

namespace orvapiM {

// One image of an icon group: its size, its colour bits (bits per pixel times planes), the
// copied RT_ICON bytes, and where in them the bitmap header, colour rows and mask rows start.
struct ZelIconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // half the stored height (colour and mask)
  std::uint32_t colorBits = 0;
  std::vector<std::uint8_t> bytes;
  std::size_t headerOffset = 0;
  std::size_t colorOffset = 0;
  std::size_t maskOffset = 0;
};

struct ZelIconResource {
  std::uint32_t count = 0;
  std::vector<ZelIconImage> images;
};

class orvOSUtils {
 public:
  // Loads the five resource files as data files; one that does not load stays null.
  orvOSUtils();
  ~orvOSUtils();
  orvOSUtils(const orvOSUtils&) = delete;
  orvOSUtils& operator=(const orvOSUtils&) = delete;
  // Frees the files; a second call does nothing.
  void Dispose();

  // Icon handles; 0 = none. The caller owns icons made from pixels (LoadIconFromPath with id 0,
  // GetShellIconForFile, GetServiceIcon's are the library's shared ones).
  std::uint64_t LoadIconFrombtrez(std::uint32_t dwIconId);
  std::uint64_t LoadIconFrombthProps(std::uint32_t dwIconId);
  std::uint64_t LoadIconFromDDORes(std::uint32_t dwIconId);
  std::uint64_t LoadIconFromFuncDiscFolder(std::uint32_t dwIconId);
  std::uint64_t LoadIconFromMainCPL(std::uint32_t dwIconId);
  // Id 0: the file's first large icon; other ids: that icon resource at the default size.
  std::uint64_t LoadIconFromPath(const std::u16string& strFileName, std::uint32_t dwIconId);
  std::uint64_t GetShellIconForFile(const std::u16string& strFileName);
  std::uint64_t GetServiceIcon(ZEL_SRVICE_UUID nUUID);

  // The images of icon group iconID of the file; null for id 0, a file or group that does not
  // load, or a group or image shorter than its sizes say.
  std::unique_ptr<ZelIconResource> ReadIconFromEXEFile(std::int32_t iconID, const char16_t* path);
  // The file's first large icon drawn on white and written as a 24-bit bitmap file. True only
  // when the whole file was written.
  bool ExtractIconToBitmap(const std::u16string& strIconFileName, const std::u16string& strSaveFileName);
  // Icon group iconIndex of the resource file (0: as above): its widest 32-bit image up to 48
  // pixels (the first image when none has 32 bits), drawn on white and written likewise.
  bool ExtractIconToBitmap(std::int32_t iconIndex, const std::u16string& strResourceFileName,
                           const std::u16string& strSaveFileName);

  std::u16string GetStringFromBtrez(std::uint32_t id);
  std::u16string GetStringFromNetCenter(std::uint32_t id);
  // The text of the control panel's menu item resourceIndex, every "&" removed.
  std::u16string GetResourceStringFrombthProps(std::int32_t resourceIndex);
  // The resource string id with its "%s" directives replaced by the strings, in order.
  std::u16string FormatBtrezString(std::uint32_t id, const std::u16string& str);
  std::u16string FormatBtrezString(std::uint32_t id, const std::u16string& str1, const std::u16string& str2);
  std::u16string GetZelInstallDir();
  std::u16string GetBtRezFullPath();

 private:
  HINSTANCE__* m_hbtrez = nullptr;
  HINSTANCE__* m_hbthProps = nullptr;
  HINSTANCE__* m_hFuncDiscFolder = nullptr;
  HINSTANCE__* m_hDDORes = nullptr;
  HINSTANCE__* m_hMainCPL = nullptr;
};

}  // namespace orvapiM
