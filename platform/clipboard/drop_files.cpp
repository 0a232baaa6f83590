// Building and reading file-drop blocks.
#include "platform/clipboard/drop_files.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/clipboard/global_memory.h"

namespace {

constexpr UINT kCountQuery = 0xFFFFFFFFu;

// The offsets (in units from the list's start) and lengths of the paths of a list of `units`
// characters at `list` (read unit by unit: a wide list need not be aligned in its block);
// false when the list does not end inside it or lists too many files.
template <class Unit>
bool ScanList(const BYTE* list, size_t units, std::vector<std::pair<size_t, size_t>>& files) {
  auto unit = [list](size_t at) {
    Unit u;
    std::memcpy(&u, list + at * sizeof(Unit), sizeof u);
    return u;
  };
  size_t at = 0;
  while (at < units) {
    size_t end = at;
    while (end < units && unit(end) != 0) ++end;
    if (end == units) return false;
    if (end == at) return true;  // the empty string that ends the list
    if (files.size() >= DROP_MAX_FILES) return false;
    files.emplace_back(at, end - at);
    at = end + 1;
  }
  return false;
}

UINT Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

UINT DragQueryFileW(HDROP drop, UINT iFile, LPWSTR file, UINT cch) {
  auto memory = reinterpret_cast<HGLOBAL>(drop);
  const SIZE_T size = GlobalSize(memory);
  if (size == 0) return Fail(ERROR_INVALID_HANDLE);
  const auto* block = static_cast<const BYTE*>(GlobalLock(memory));
  if (block == nullptr) return Fail(ERROR_INVALID_HANDLE);
  DROPFILES header;
  std::vector<std::pair<size_t, size_t>> files;
  bool wellFormed = size >= sizeof header;
  if (wellFormed) {
    std::memcpy(&header, block, sizeof header);
    wellFormed = header.pFiles >= sizeof header && header.pFiles < size;
  }
  std::u16string path;
  if (wellFormed) {
    const BYTE* list = block + header.pFiles;
    const size_t bytes = size - header.pFiles;
    wellFormed =
        header.fWide ? ScanList<WCHAR>(list, bytes / sizeof(WCHAR), files) : ScanList<char>(list, bytes, files);
    // ANSI paths widen byte for byte; the system's own drops are wide.
    if (wellFormed && iFile < files.size()) {
      for (size_t i = 0; i < files[iFile].second; ++i) {
        const size_t at = files[iFile].first + i;
        if (header.fWide) {
          WCHAR c;
          std::memcpy(&c, list + at * sizeof c, sizeof c);
          path += c;
        } else {
          path += static_cast<WCHAR>(list[at]);
        }
      }
    }
  }
  GlobalUnlock(memory);
  if (!wellFormed) return Fail(ERROR_INVALID_DATA);
  if (iFile == kCountQuery) return static_cast<UINT>(files.size());
  if (iFile >= files.size()) return Fail(ERROR_INVALID_PARAMETER);
  if (file == nullptr) return static_cast<UINT>(path.size());
  if (cch == 0) return 0;
  const auto result = static_cast<UINT>(path.size() < cch ? path.size() : cch - 1);
  path.copy(file, result);
  file[result] = 0;
  return result;
}

namespace zel::clipboard {

std::vector<BYTE> DropFilesBlock(const std::vector<std::u16string>& files) {
  std::u16string list;
  for (const auto& f : files) {
    list += f;
    list += u'\0';
  }
  list += u'\0';
  std::vector<BYTE> block(sizeof(DROPFILES) + list.size() * sizeof(WCHAR), 0);
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, list.data(), list.size() * sizeof(WCHAR));
  return block;
}

}  // namespace zel::clipboard
