// The address-to-class map.
#include "desktop/addr_guid_map.h"

#include <new>

ZelAddrGuidEntry* CZelAddrGuidMap::add(ULONGLONG address, const GUID& clsid, DWORD isPresent) {
  try {
    m_entries.push_back({address, clsid, isPresent});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &m_entries.back();
}

void CZelAddrGuidMap::del(const ZelAddrGuidEntry* entry) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (&*it != entry) continue;
    m_entries.erase(it);
    if (m_entries.empty()) m_entries.shrink_to_fit();
    return;
  }
}

ZelAddrGuidEntry* CZelAddrGuidMap::find(ULONGLONG address) {
  for (auto& e : m_entries)
    if (e.address == address) return &e;
  return nullptr;
}

ZelAddrGuidEntry* CZelAddrGuidMap::find(const GUID& clsid) {
  for (auto& e : m_entries)
    if (e.clsid == clsid) return &e;
  return nullptr;
}

void CZelAddrGuidMap::clear() {
  m_entries.clear();
  m_entries.shrink_to_fit();
}
