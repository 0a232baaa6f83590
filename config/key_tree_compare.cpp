// Comparison of two key trees.
#include "config/key_tree_compare.h"

#include <map>
#include <vector>

#include "config/settings_base.h"
#include "platform/base/win_error.h"

namespace zel::config {
namespace {

// Deeper trees than the registry can hold are not followed.
constexpr int kMaxKeyDepth = 512;

// Compares two key trees level by level: the contents of both keys are read into memory and
// compared, then the subkeys are opened in pairs and walked the same way. A failed query,
// enumeration or open counts as a difference, so true means that both trees were read in full.
struct StoredValue {
  DWORD type;
  std::vector<BYTE> data;
  bool operator==(const StoredValue&) const = default;
};

// The map orders values by name, so their enumeration order has no influence; subkeys keep theirs.
struct KeyContents {
  std::map<WString, StoredValue> values;
  std::vector<WString> subkeys;
};

// Adds to contents, so the caller passes an empty one.
bool ReadContents(HKEY hKey, KeyContents& contents) {
  DWORD subkeys = 0;
  DWORD values = 0;
  DWORD maxNameChars = 0;
  DWORD maxDataBytes = 0;
  if (RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, &maxNameChars,
                       &maxDataBytes, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // The reported maximum excludes the NUL, which the enumeration needs room for.
  std::vector<WCHAR> name(maxNameChars + 1);
  std::vector<BYTE> data(maxDataBytes);
  for (DWORD index = 0; index < values; ++index) {
    // Both sizes are overwritten by each call and must be reset to the full capacity.
    DWORD cchName = static_cast<DWORD>(name.size());
    DWORD cbData = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    if (RegEnumValueW(hKey, index, name.data(), &cchName, nullptr, &type, data.data(), &cbData) != ERROR_SUCCESS)
      return false;
    contents.values[WString(name.data(), cchName)] = {type, {data.begin(), data.begin() + cbData}};
  }
  for (DWORD index = 0; index < subkeys; ++index) {
    WCHAR szName[CFG_KEY_CHARS];
    DWORD cchName = CFG_KEY_CHARS;
    if (RegEnumKeyExW(hKey, index, szName, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
    contents.subkeys.emplace_back(szName, cchName);
  }
  return true;
}

bool TreesEqual(HKEY hFirst, HKEY hSecond, int depth) {
  KeyContents first;
  KeyContents second;
  if (!ReadContents(hFirst, first) || !ReadContents(hSecond, second)) return false;
  // Subkeys enumerate in one sorted order, so equal trees list them alike.
  if (first.values != second.values || first.subkeys != second.subkeys) return false;
  // Ends the recursion: at depth 512 keys are equal only if nothing lies below them.
  if (depth >= kMaxKeyDepth) return first.subkeys.empty();
  for (const WString& subkey : first.subkeys) {
    // Null marks a handle that was not opened, so a failed first or second open closes just what
    // exists.
    HKEY hFirstSub = nullptr;
    HKEY hSecondSub = nullptr;
    const bool opened = RegOpenKeyExW(hFirst, subkey.c_str(), 0, KEY_READ, &hFirstSub) == ERROR_SUCCESS &&
                        RegOpenKeyExW(hSecond, subkey.c_str(), 0, KEY_READ, &hSecondSub) == ERROR_SUCCESS;
    const bool equal = opened && TreesEqual(hFirstSub, hSecondSub, depth + 1);
    if (hFirstSub != nullptr) RegCloseKey(hFirstSub);
    if (hSecondSub != nullptr) RegCloseKey(hSecondSub);
    if (!equal) return false;
  }
  return true;
}

}  // namespace

bool KeyTreesEqual(HKEY hFirst, HKEY hSecond) { return TreesEqual(hFirst, hSecond, 0); }

}  // namespace zel::config
