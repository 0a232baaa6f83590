// The directories that list icon images: an RT_GROUP_ICON resource (entries of 14 bytes naming
// RT_ICON ids) and an .ico file (entries of 16 bytes with each image's offset and size).
// Both are read with every count and offset checked against the bytes given.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::gdi {

inline constexpr size_t kIconDirectoryHeaderBytes = 6;
inline constexpr size_t kGroupEntryBytes = 14;
inline constexpr size_t kFileEntryBytes = 16;
inline constexpr size_t kMaxIconFileBytes = 4u << 20;

struct IconDirectoryEntry {
  int width;  // 0 in the directory means 256
  int height;
  WORD bitCount;
  WORD imageId;                     // group directories
  std::span<const BYTE> fileImage;  // .ico files: the image's bytes inside the file
};

// nullopt for a short directory, a type other than 1 (icons) or, in a file, an image outside it.
std::optional<std::vector<IconDirectoryEntry>> ReadIconGroup(std::span<const BYTE> group);
std::optional<std::vector<IconDirectoryEntry>> ReadIconFile(std::span<const BYTE> file);

// The entry the shell picks for a wanted side: the closest size, then the most bits.
size_t BestIconEntry(const std::vector<IconDirectoryEntry>& entries, int side);

}  // namespace zel::gdi
