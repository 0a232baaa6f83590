// The .reg text form ("Windows Registry Editor Version 5.00"): import as one transaction,
// export of a key and its subtree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace zel::registry {

struct RegFileError {
  size_t line = 0;  // 1-based line of the statement at fault; 0 when no line is to blame
  std::string message;
};

// Bytes of a .reg file: UTF-16LE with its BOM, or UTF-8 (BOM optional). All or nothing: a
// malformed file, or one whose change fails, leaves the registry as it was.
// ERROR_BAD_FORMAT for malformed text; otherwise the failing change's code.
DWORD ImportRegText(std::string_view bytes, RegFileError* error);
DWORD ImportRegFile(const std::string& path, RegFileError* error);

// keyPath names a hive in its long or short form, then the key: u"HKCU\\Software\\Veltrix".
// The text uses the stored letter case of every key. ERROR_FILE_NOT_FOUND for a missing key,
// ERROR_BAD_PATHNAME for an unknown hive.
DWORD ExportRegText(std::u16string_view keyPath, std::u16string* text);
// Written as UTF-16LE with a BOM and CRLF line ends, as the format is usually exchanged.
DWORD ExportRegFile(std::u16string_view keyPath, const std::string& path);

}  // namespace zel::registry
