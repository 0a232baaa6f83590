// The per-library icon group positions: one enumeration per library, kept for the process.
#include "desktop/icon_index_storage.h"

#include "platform/module/module.h"
#include "platform/module/resource.h"

std::mutex CIconIndexStorage::m_lock;
std::map<std::u16string, std::map<UINT, UINT>> CIconIndexStorage::m_mapIndexLib;

namespace {

constexpr UINT kMaxDecimalId = 0xFFFFFFFEu / 10;

struct GroupCount {
  std::map<UINT, UINT>* groups;
  UINT position = 0;
  UINT unnumbered;
};

UINT GroupId(LPCWSTR name, UINT unnumbered) {
  if (IS_INTRESOURCE(name)) return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  if (name[0] != u'#' || name[1] == 0) return unnumbered;
  UINT value = 0;
  for (LPCWSTR p = name + 1; *p != 0; ++p) {
    if (*p < u'0' || *p > u'9' || value > kMaxDecimalId) return unnumbered;
    value = value * 10 + static_cast<UINT>(*p - u'0');
  }
  return value;
}

// Each group's index is its position in the enumeration, counted for every group (numbered or
// not), so later groups keep their true positions after an unnumbered one.
BOOL AddGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* count = reinterpret_cast<GroupCount*>(param);
  count->groups->emplace(GroupId(name, count->unnumbered), count->position++);
  return TRUE;
}

}  // namespace

bool CIconIndexStorage::Get(LPCWSTR szLibPath, UINT nIconId, UINT* pnIndex) {
  if (pnIndex == nullptr || szLibPath == nullptr) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  auto lib = m_mapIndexLib.find(szLibPath);
  if (lib == m_mapIndexLib.end()) {
    const HMODULE module = LoadLibraryExW(szLibPath, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return false;
    std::map<UINT, UINT> groups;
    GroupCount count{&groups, 0, kUnnumberedGroup};
    EnumResourceNamesW(module, RT_GROUP_ICON, &AddGroup, reinterpret_cast<LONG_PTR>(&count));
    FreeLibrary(module);
    lib = m_mapIndexLib.emplace(szLibPath, std::move(groups)).first;
  }
  auto found = lib->second.find(nIconId);
  if (found == lib->second.end()) return false;
  *pnIndex = found->second;
  return true;
}

void CIconIndexStorage::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_mapIndexLib.clear();
}

bool GetIconIndexForDeviceIcon(LPCWSTR szLibPath, UINT nIconId, UINT* pnIndex) {
  return CIconIndexStorage::Get(szLibPath, nIconId, pnIndex);
}
