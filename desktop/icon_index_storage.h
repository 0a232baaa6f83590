// CIconIndexStorage: for each icon library (by the path its caller names), the position of
// every icon group among the library's groups, learnt once per process.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/base/win_types.h"

class CIconIndexStorage {
 public:
  // False for a NULL index, a library that does not load (not remembered: the next call tries
  // again) or an id that names no group. The path is the key exactly as given.
  static bool Get(LPCWSTR szLibPath, UINT nIconId, UINT* pnIndex);

  // Test support: forgets every library.
  static void Clear();

 private:
  // A group named by neither a number nor "#<decimal>" is filed under this id.
  static constexpr UINT kUnnumberedGroup = 0xFFFFFFFFu;

  static std::mutex m_lock;
  static std::map<std::u16string, std::map<UINT, UINT>> m_mapIndexLib;
};

// Calls CIconIndexStorage::Get.
bool GetIconIndexForDeviceIcon(LPCWSTR szLibPath, UINT nIconId, UINT* pnIndex);
