// Test support for the folder tree: an apps bridge that keeps a list of managers and records
// what the tree asked of it, installed for one test; and listing documents as phones write them.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ftp/apps_bridge_link.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "platform/text/format.h"

namespace zel::ftp_test {

class ScopedFolderBridge final : public IFolderAppsBridge {
 public:
  struct HookCall {
    CFolderItem* pItem;
    WString name;  // the item's display name at the call; the item may be gone since
    BOOL fNotify;
  };

  ScopedFolderBridge() { SetFolderAppsBridge(this); }
  ~ScopedFolderBridge() {
    SetFolderAppsBridge(nullptr);
    for (CDeviceFolderMgr* pMgr : m_managers) delete pMgr;
  }
  ScopedFolderBridge(const ScopedFolderBridge&) = delete;
  ScopedFolderBridge& operator=(const ScopedFolderBridge&) = delete;

  // A manager for bdAddr with a root folder item named name, as the bridge adds one.
  CDeviceFolderMgr* AddFolderMgr(const BYTE* bdAddr, std::u16string_view name) {
    auto* pRoot = new CFolderItem();
    pRoot->SetName(name);
    auto* pMgr = new CDeviceFolderMgr();
    pMgr->SetRootItem(pRoot);
    pMgr->SetBdAddr(bdAddr);
    std::lock_guard<std::mutex> guard(m_lock);
    m_managers.push_back(pMgr);
    return pMgr;
  }

  CDeviceFolderMgr* FindFolderMgr(const BYTE* bdAddr) override {
    std::lock_guard<std::mutex> guard(m_lock);
    for (CDeviceFolderMgr* pMgr : m_managers) {
      BYTE addr[BD_ADDR_LEN];
      pMgr->GetBdAddr(addr);
      if (std::memcmp(addr, bdAddr, BD_ADDR_LEN) == 0) return pMgr;
    }
    return nullptr;
  }
  CDeviceFolderMgr* FindFolderMgrOfRoot(const CFolderItem* pRoot) override {
    std::lock_guard<std::mutex> guard(m_lock);
    for (CDeviceFolderMgr* pMgr : m_managers)
      if (pMgr->GetRootItem() == pRoot) return pMgr;
    return nullptr;
  }
  int CallItemCreatedHook(CFolderItem* pItem, BOOL fNotify) override {
    WString name = pItem->GetDisplayName();
    std::lock_guard<std::mutex> guard(m_lock);
    m_hookCalls.push_back({pItem, std::move(name), fNotify});
    return 1;
  }
  BOOL IsDeviceUp() override { return m_fDeviceUp; }
  BOOL IsExiting() override { return m_fExiting; }
  WString GetThousandsSeparator() override { return m_separator; }
  void AppsTraceV(LPCWSTR format, va_list args) override {
    const WString line = zel::text::VFormatW(format, args);
    std::lock_guard<std::mutex> guard(m_lock);
    m_traces.push_back(line);
  }

  std::vector<HookCall> HookCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hookCalls;
  }
  std::vector<WString> Traces() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_traces;
  }

  BOOL m_fDeviceUp = TRUE;
  BOOL m_fExiting = FALSE;
  WString m_separator = u",";

 private:
  std::mutex m_lock;
  std::vector<CDeviceFolderMgr*> m_managers;
  std::vector<HookCall> m_hookCalls;
  std::vector<WString> m_traces;
};

// A complete document with the XML declaration and DOCTYPE most phones send.
inline WString ListingDocument(std::u16string_view body) {
  return WString(u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE folder-listing SYSTEM \"obex-folder-listing.dtd\">\r\n"
                 u"<folder-listing version=\"1.0\">\r\n") +
         WString(body) + u"</folder-listing>\r\n";
}

inline DWORD Parse(CFolderItem& item, const WString& document) {
  return item.ParseFolderListing(document.c_str(), document.size());
}

// The display names of the item's children, in order.
inline std::vector<WString> ChildNames(CFolderItem& item) {
  std::vector<WString> names;
  for (size_t i = 0; i < item.GetChildCount(); ++i) names.push_back(item.GetChild(i)->GetDisplayName());
  return names;
}

}  // namespace zel::ftp_test
