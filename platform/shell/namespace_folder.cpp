// Folders of the shell's own namespace. Their item-id lists hold one item per level: the
// marker U+FFFF (never the first character of a file-system path part) and the item's id.
#include <atomic>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/win_error.h"
#include "platform/com/ref_counted.h"
#include "platform/file/task_memory.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/namespace_tree.h"

namespace zel::shell {
namespace {

using detail::NamespaceItem;

constexpr WCHAR kMarker = 0xFFFF;
constexpr size_t kMaxItemIdChars = 1024;
constexpr size_t kMaxDepth = 8;

std::atomic<unsigned> g_calls{0};

USHORT ItemBytes(const BYTE* item) {
  USHORT cb;
  std::memcpy(&cb, item, sizeof cb);
  return cb;
}

// The ids of a list made here; nullopt when an item is not one of ours or the list is deeper
// than any folder here.
std::optional<std::vector<std::u16string>> ReadIds(LPCITEMIDLIST pidl) {
  std::vector<std::u16string> ids;
  const auto* at = reinterpret_cast<const BYTE*>(pidl);
  for (USHORT cb = ItemBytes(at); cb != 0; at += cb, cb = ItemBytes(at)) {
    const size_t chars = cb < sizeof(USHORT) ? 0 : (cb - sizeof(USHORT)) / sizeof(WCHAR);
    if (chars < 1 || chars > kMaxItemIdChars + 1 || ids.size() == kMaxDepth) return std::nullopt;
    std::u16string text(chars, u'\0');
    std::memcpy(text.data(), at + sizeof(USHORT), chars * sizeof(WCHAR));
    if (text[0] != kMarker) return std::nullopt;
    ids.push_back(text.substr(1));
  }
  return ids;
}

LPITEMIDLIST BuildIds(const std::vector<std::u16string>& ids) {
  size_t bytes = sizeof(USHORT);
  for (const auto& id : ids) bytes += sizeof(USHORT) + (id.size() + 1) * sizeof(WCHAR);
  auto* list = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
  if (list == nullptr) return nullptr;
  BYTE* at = list;
  for (const auto& id : ids) {
    const auto cb = static_cast<USHORT>(sizeof(USHORT) + (id.size() + 1) * sizeof(WCHAR));
    std::memcpy(at, &cb, sizeof cb);
    std::memcpy(at + sizeof cb, &kMarker, sizeof(WCHAR));
    std::memcpy(at + sizeof cb + sizeof(WCHAR), id.data(), id.size() * sizeof(WCHAR));
    at += cb;
  }
  std::memset(at, 0, sizeof(USHORT));
  return reinterpret_cast<LPITEMIDLIST>(list);
}

LPWSTR TaskString(const std::u16string& text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return out;
}

class ItemEnumerator final : public com::RefCounted<ItemEnumerator, IEnumIDList> {
 public:
  explicit ItemEnumerator(std::vector<std::u16string> ids) : m_ids(std::move(ids)) {}

  HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* fetched) override {
    if (rgelt == nullptr || (celt > 1 && fetched == nullptr)) return E_INVALIDARG;
    ULONG n = 0;
    while (n < celt && m_next < m_ids.size()) {
      rgelt[n] = BuildIds({m_ids[m_next]});
      if (rgelt[n] == nullptr) break;
      ++n;
      ++m_next;
    }
    if (fetched != nullptr) *fetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }

 private:
  friend class com::RefCounted<ItemEnumerator, IEnumIDList>;
  ~ItemEnumerator() = default;

  std::vector<std::u16string> m_ids;
  size_t m_next = 0;
};

class NamespaceFolder final : public com::RefCounted<NamespaceFolder, IShellFolder2> {
 public:
  NamespaceFolder(std::vector<std::u16string> path, std::vector<NamespaceItem> children)
      : m_path(std::move(path)), m_children(std::move(children)) {
    for (size_t i = 0; i < m_children.size(); ++i) m_index.emplace(m_children[i].id, i);
  }

  HRESULT ParseDisplayName(HWND, LPVOID, LPCWSTR, ULONG*, LPITEMIDLIST* pidl, ULONG*) override {
    if (pidl != nullptr) *pidl = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, const GUID&, UINT*, void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** enumerator) override {
    ++g_calls;
    if (enumerator == nullptr) return E_INVALIDARG;
    std::vector<std::u16string> ids;
    for (const auto& child : m_children)
      if ((child.folder && (flags & SHCONTF_FOLDERS)) || (!child.folder && (flags & SHCONTF_NONFOLDERS)))
        ids.push_back(child.id);
    *enumerator = new ItemEnumerator(std::move(ids));
    return S_OK;
  }

  HRESULT BindToObject(LPCITEMIDLIST pidl, LPVOID, const GUID& riid, void** object) override {
    ++g_calls;
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    if (pidl == nullptr) return E_INVALIDARG;
    const auto ids = ReadIds(pidl);
    if (!ids || ids->empty()) return E_INVALIDARG;
    std::vector<std::u16string> path = m_path;
    path.insert(path.end(), ids->begin(), ids->end());
    return Open(std::move(path), riid, object);
  }

  HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD, STRRET* name) override {
    if (name == nullptr) return E_INVALIDARG;
    const NamespaceItem* child = Child(pidl);
    if (child == nullptr) return E_INVALIDARG;
    name->uType = STRRET_WSTR;
    name->pOleStr = TaskString(child->displayName);
    return name->pOleStr == nullptr ? E_OUTOFMEMORY : S_OK;
  }

  HRESULT GetDetailsEx(LPCITEMIDLIST pidl, const SHCOLUMNID* pscid, VARIANT* pv) override {
    ++g_calls;
    if (pscid == nullptr || pv == nullptr) return E_INVALIDARG;
    VariantInit(pv);
    const NamespaceItem* child = Child(pidl);
    if (child == nullptr) return E_INVALIDARG;
    for (const auto& detail : child->details) {
      if (!(detail.key == *pscid)) continue;
      pv->bstrVal = SysAllocString(detail.text.c_str());
      if (pv->bstrVal == nullptr) return E_OUTOFMEMORY;
      pv->vt = VT_BSTR;
      return S_OK;
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }

  // A new folder object for the folder a path names.
  static HRESULT Open(std::vector<std::u16string> path, const GUID& riid, void** object) {
    if (!(riid == IID_IShellFolder) && !(riid == IID_IShellFolder2)) return E_NOINTERFACE;
    auto children = detail::NamespaceChildren(path);
    if (!children) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    auto* folder = new NamespaceFolder(std::move(path), std::move(*children));
    *object = static_cast<IShellFolder2*>(folder);
    return S_OK;
  }

 private:
  friend class com::RefCounted<NamespaceFolder, IShellFolder2>;
  ~NamespaceFolder() = default;

  // The child a single-item list names, or null.
  const NamespaceItem* Child(LPCITEMIDLIST pidl) const {
    if (pidl == nullptr) return nullptr;
    const auto ids = ReadIds(pidl);
    if (!ids || ids->size() != 1) return nullptr;
    auto it = m_index.find(ids->front());
    return it == m_index.end() ? nullptr : &m_children[it->second];
  }

  const std::vector<std::u16string> m_path;
  const std::vector<NamespaceItem> m_children;
  std::map<std::u16string, size_t> m_index;
};

}  // namespace

bool IsNamespaceList(LPCITEMIDLIST pidl) {
  if (pidl == nullptr) return false;
  const auto* at = reinterpret_cast<const BYTE*>(pidl);
  const USHORT cb = ItemBytes(at);
  if (cb < sizeof(USHORT) + sizeof(WCHAR)) return false;
  WCHAR first;
  std::memcpy(&first, at + sizeof(USHORT), sizeof first);
  return first == kMarker;
}

HRESULT BindNamespaceList(LPCITEMIDLIST pidl, const GUID& riid, void** object) {
  ++g_calls;
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (pidl == nullptr) return E_INVALIDARG;
  auto ids = ReadIds(pidl);
  if (!ids) return E_INVALIDARG;
  return NamespaceFolder::Open(std::move(*ids), riid, object);
}

HRESULT BindNamespaceParent(LPCITEMIDLIST pidl, const GUID& riid, void** object, LPCITEMIDLIST* ppidlLast) {
  ++g_calls;
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (ppidlLast != nullptr) *ppidlLast = nullptr;
  if (pidl == nullptr) return E_INVALIDARG;
  auto ids = ReadIds(pidl);
  if (!ids || ids->empty()) return E_INVALIDARG;
  const auto* last = reinterpret_cast<const BYTE*>(pidl);
  for (size_t i = 0; i + 1 < ids->size(); ++i) last += ItemBytes(last);
  ids->pop_back();
  const HRESULT hr = NamespaceFolder::Open(std::move(*ids), riid, object);
  if (SUCCEEDED(hr) && ppidlLast != nullptr) *ppidlLast = reinterpret_cast<LPCITEMIDLIST>(last);
  return hr;
}

unsigned NamespaceCallCount() { return g_calls.load(); }
void ResetNamespaceCallCount() { g_calls = 0; }

}  // namespace zel::shell

HRESULT SHGetFolderLocation(HWND, int csidl, HANDLE, DWORD, LPITEMIDLIST* ppidl) {
  if (ppidl == nullptr) return E_INVALIDARG;
  *ppidl = nullptr;
  std::vector<std::u16string> ids;
  switch (csidl) {
    case CSIDL_DESKTOP:
      break;
    case CSIDL_CONTROLS:
      ids.push_back(zel::shell::detail::kControlPanelId);
      break;
    case CSIDL_DRIVES:
      ids.push_back(zel::shell::detail::kMyComputerId);
      break;
    default:
      return E_INVALIDARG;
  }
  *ppidl = zel::shell::BuildIds(ids);
  return *ppidl == nullptr ? E_OUTOFMEMORY : S_OK;
}
