// _wfullpath and _wsplitpath over the Windows path rules of the folder layout.
#include "platform/file/crt_path.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file/current_directory.h"
#include "platform/file/windows_path.h"
#include "platform/text/utf.h"

namespace {

// Resolves and splits wide Windows paths. _wfullpath relies on GetFullPathNameW, but sets a
// wildcard last name aside, resolves the folder before it and joins the two again. _wsplitpath_s
// works on the text alone, cutting views out of the input and copying each into its buffer.
bool HasWildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// GetFullPathNameW of the path into a string; false for a bad path.
bool FullPathOf(const std::u16string& path, std::u16string* full) {
  WCHAR buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
  // When the buffer is too small the call returns the size needed, so such a length is a failure
  // and the buffer is not read.
  if (length == 0 || length >= std::size(buffer)) return false;
  full->assign(buffer, length);
  return true;
}

// A wildcard last name is kept as written after the full path of the folder before it.
bool FullPathKeepingPattern(std::u16string_view path, std::u16string* full) {
  size_t nameStart = path.find_last_of(u"\\/");
  nameStart = nameStart == std::u16string_view::npos ? 0 : nameStart + 1;
  // A drive with no separator after it belongs to the folder: "C:*.txt" splits into "C:" and
  // "*.txt".
  if (nameStart == 0 && path.size() >= 2 && path[1] == u':') nameStart = 2;
  const std::u16string_view name = path.substr(nameStart);
  if (!HasWildcard(name)) return FullPathOf(std::u16string(path), full);
  std::u16string folder(path.substr(0, nameStart));
  // The dot gives the resolver a folder to work on: "*.txt" resolves "." and "C:*.txt" resolves
  // "C:.".
  if (folder.empty() || folder.back() == u':') folder += u'.';
  if (!FullPathOf(folder, full)) return false;
  // A folder that already ends in a backslash must not get a second one. FullPathOf fails on an
  // empty result, so back() is valid.
  if (full->back() != u'\\') *full += u'\\';
  *full += name;
  return true;
}

errno_t CopyPart(std::u16string_view part, WCHAR* out, size_t size) {
  if (out == nullptr) return 0;
  // Equal sizes fail too, as the NUL needs room: "C:" has 2 characters and needs a size of 3.
  if (part.size() >= size) return ERANGE;
  part.copy(out, part.size());
  out[part.size()] = 0;
  return 0;
}

}  // namespace

WCHAR* _wfullpath(WCHAR* absPath, const WCHAR* relPath, size_t maxLength) {
  std::u16string full;
  // The result is built in its own string before absPath is written, so both arguments may be the
  // same buffer.
  const bool resolved = relPath != nullptr && *relPath != 0 &&
                        FullPathKeepingPattern(std::u16string_view(relPath, zel::text::WideLength(relPath)), &full);
  if (absPath == nullptr) {
    if (!resolved) return nullptr;
    absPath = static_cast<WCHAR*>(std::malloc((full.size() + 1) * sizeof(WCHAR)));
    if (absPath == nullptr) return nullptr;
    // The new buffer is sized to the text, so the caller's maxLength plays no part in the check
    // below.
    maxLength = full.size() + 1;
  }
  if (!resolved || full.size() >= maxLength) {
    if (maxLength > 0) absPath[0] = 0;
    return nullptr;
  }
  std::memcpy(absPath, full.c_str(), (full.size() + 1) * sizeof(WCHAR));
  return absPath;
}

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* fname,
                      size_t fnameSize, WCHAR* ext, size_t extSize) {
  const auto clearAll = [&] {
    if (drive && driveSize) drive[0] = 0;
    if (dir && dirSize) dir[0] = 0;
    if (fname && fnameSize) fname[0] = 0;
    if (ext && extSize) ext[0] = 0;
  };
  // A buffer and its size must be given together or both left out, so a buffer with size 0 is
  // refused as well.
  if (path == nullptr || (!drive && driveSize) || (drive && !driveSize) || (!dir && dirSize) || (dir && !dirSize) ||
      (!fname && fnameSize) || (fname && !fnameSize) || (!ext && extSize) || (ext && !extSize)) {
    clearAll();
    return EINVAL;
  }
  std::u16string_view rest(path, zel::text::WideLength(path));
  std::u16string_view drivePart;
  if (rest.size() >= 2 && rest[1] == u':') {
    drivePart = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  const size_t lastSeparator = rest.find_last_of(u"\\/");
  const size_t nameStart = lastSeparator == std::u16string_view::npos ? 0 : lastSeparator + 1;
  const std::u16string_view dirPart = rest.substr(0, nameStart);
  const std::u16string_view fileName = rest.substr(nameStart);
  // Searching only the file name ignores dots in folders. The last dot stays with the extension:
  // "a.tar.gz" gives "a.tar" and ".gz", and ".rc" gives an empty name and ".rc".
  const size_t dot = fileName.find_last_of(u'.');
  const std::u16string_view namePart = dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
  const std::u16string_view extPart = dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot);
  // The chain stops at the first part that does not fit, and clearAll then wipes the parts already
  // copied.
  if (CopyPart(drivePart, drive, driveSize) || CopyPart(dirPart, dir, dirSize) ||
      CopyPart(namePart, fname, fnameSize) || CopyPart(extPart, ext, extSize)) {
    clearAll();
    return ERANGE;
  }
  return 0;
}

void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext) {
  // A null buffer is passed with size 0 to satisfy the pairing check. The result is dropped, so a
  // failure shows only as emptied buffers.
  _wsplitpath_s(path, drive, drive ? _MAX_DRIVE : 0, dir, dir ? _MAX_DIR : 0, fname, fname ? _MAX_FNAME : 0, ext,
                ext ? _MAX_EXT : 0);
}
