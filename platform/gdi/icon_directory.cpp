// Reading icon directories.
#include "platform/gdi/icon_directory.h"

#include <cstdlib>
#include <cstring>

namespace zel::gdi {
namespace {

// Turns the bytes of an icon directory into entries and picks one entry by size. Both readers
// first call EntryCount, which proves that the header and all the counted entries lie in the
// buffer; Word, Dword and Common check no bounds themselves and rely on that. Entries read from a
// file hold spans into the caller's bytes, so those bytes must outlive them.
WORD Word(std::span<const BYTE> b, size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }
DWORD Dword(std::span<const BYTE> b, size_t at) { return DWORD{Word(b, at)} | DWORD{Word(b, at + 2)} << 16; }

std::optional<size_t> EntryCount(std::span<const BYTE> bytes, size_t entryBytes) {
  if (bytes.size() < kIconDirectoryHeaderBytes || Word(bytes, 0) != 0 || Word(bytes, 2) != 1) return std::nullopt;
  const size_t count = Word(bytes, 4);
  // The count is 16 bits wide, so the product cannot overflow; two 16-byte entries need 6 + 32 =
  // 38 bytes.
  if (bytes.size() < kIconDirectoryHeaderBytes + count * entryBytes) return std::nullopt;
  return count;
}

IconDirectoryEntry Common(std::span<const BYTE> b, size_t at) {
  IconDirectoryEntry e{};
  e.width = b[at] == 0 ? 256 : b[at];
  e.height = b[at + 1] == 0 ? 256 : b[at + 1];
  e.bitCount = Word(b, at + 6);
  return e;
}

}  // namespace

std::optional<std::vector<IconDirectoryEntry>> ReadIconGroup(std::span<const BYTE> group) {
  const auto count = EntryCount(group, kGroupEntryBytes);
  if (!count) return std::nullopt;
  std::vector<IconDirectoryEntry> entries;
  for (size_t i = 0; i < *count; ++i) {
    const size_t at = kIconDirectoryHeaderBytes + i * kGroupEntryBytes;
    IconDirectoryEntry e = Common(group, at);
    e.imageId = Word(group, at + 12);
    entries.push_back(e);
  }
  return entries;
}

std::optional<std::vector<IconDirectoryEntry>> ReadIconFile(std::span<const BYTE> file) {
  if (file.size() > kMaxIconFileBytes) return std::nullopt;
  const auto count = EntryCount(file, kFileEntryBytes);
  if (!count) return std::nullopt;
  std::vector<IconDirectoryEntry> entries;
  for (size_t i = 0; i < *count; ++i) {
    const size_t at = kIconDirectoryHeaderBytes + i * kFileEntryBytes;
    IconDirectoryEntry e = Common(file, at);
    const size_t size = Dword(file, at + 8);
    const size_t offset = Dword(file, at + 12);
    // Subtracting avoids the wrap that offset + size could have with a 32-bit size_t. In a
    // 100-byte file, offset 90 with size 20 fails because 20 > 10.
    if (offset > file.size() || size > file.size() - offset) return std::nullopt;
    e.fileImage = file.subspan(offset, size);
    entries.push_back(e);
  }
  return entries;
}

size_t BestIconEntry(const std::vector<IconDirectoryEntry>& entries, int side) {
  // An empty list also gives 0, so callers must check for entries before indexing.
  size_t best = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    const int distance = std::abs(entries[i].width - side);
    const int bestDistance = std::abs(entries[best].width - side);
    // For side 40, widths 32 and 48 are both 8 away, so the greater bit count wins; on a full tie
    // the earlier entry stays.
    if (distance < bestDistance || (distance == bestDistance && entries[i].bitCount > entries[best].bitCount)) best = i;
  }
  return best;
}

}  // namespace zel::gdi
