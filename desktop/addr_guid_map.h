// CZelAddrGuidMap: the devices that have a shell item class, as (address, class id, whether
// the class is registered) entries in the order they were added.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

struct ZelAddrGuidEntry {
  ULONGLONG address = 0;  // Windows Bluetooth address order
  GUID clsid{};
  DWORD isPresent = 0;    // the class is registered under HKEY_CLASSES_ROOT\CLSID
};

class CZelAddrGuidMap {
 public:
  // The new entry (valid until the next add or del), or null when memory runs out.
  ZelAddrGuidEntry* add(ULONGLONG address, const GUID& clsid, DWORD isPresent);
  // Removes the entry, moving the later ones down.
  void del(const ZelAddrGuidEntry* entry);
  ZelAddrGuidEntry* find(ULONGLONG address);
  ZelAddrGuidEntry* find(const GUID& clsid);
  void clear();

  size_t size() const { return m_entries.size(); }
  ZelAddrGuidEntry& operator[](size_t i) { return m_entries[i]; }

 private:
  std::vector<ZelAddrGuidEntry> m_entries;
};
