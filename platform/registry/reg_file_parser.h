// Parses .reg text into the keys and values it names, checking every limit on the way; the
// registry is not touched (reg_file_import.cpp applies the result).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"

namespace zel::registry {

inline constexpr char16_t kRegFileHeader[] = u"Windows Registry Editor Version 5.00";
inline constexpr size_t kMaxRegFileBytes = 64u * 1024 * 1024;

struct RegFileValue {
  size_t line;
  std::u16string name;  // empty: the default value
  bool remove;          // "name"=-
  DWORD type;
  std::string data;
};

struct RegFileKey {
  size_t line;
  Hive hive;
  std::u16string path;  // below the hive, checked by SplitKeyPath
  bool remove;          // [-KEY]
  std::vector<RegFileValue> values;
};

// ERROR_BAD_FORMAT with *error naming the line and the fault.
DWORD ParseRegText(std::string_view bytes, std::vector<RegFileKey>* keys, RegFileError* error);

}  // namespace zel::registry
