// zelcfg's way to a device's remote folders over the apps bridge's folder managers.
#include "tools/zelcfg/remote_folder_access.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "api/apps_error_text.h"
#include "api/first_use.h"
#include "api/zel_apps.h"
#include "config/device_address.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "ftp/obex_time.h"
#include "orvapiM/zel_config.h"
#include "package/resource_library/resource_library.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/wait_codes.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/window/message_queue.h"
#include "sim/scenario_remote_folder.h"
#include "sim/world.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/job_box_recorder.h"

namespace zelcfg {
namespace {

// Beyond the open's own 120 s time-out, so that a job the server never answers still ends.
constexpr ULONGLONG kJobWaitMs = 180000;
// Bounds each wait, so the deadline is checked even when no message arrives.
constexpr DWORD kPumpSliceMs = 50;
// The id ListThroughConfig starts from, before a listing has reported any others.
constexpr std::uint32_t kRootFolderId = 0xFFFFFFFF;

// Claimed by the constructor and released by the destructor, so that one object at a time owns the
// event below.
std::atomic<bool> g_fInUse{false};
std::atomic<HANDLE> g_hQueueEmpty{nullptr};

// The callback receives no context, so it finds the event through the global; with no event stored
// it does nothing.
void OnQueueEmpty() {
  if (HANDLE event = g_hQueueEmpty.load()) SetEvent(event);
}

// Empties the queue without blocking. MsgWaitForMultipleObjects wakes for newly arrived input, so
// messages left behind here could sit until the next slice.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A failed job's reason: what its box told the user (a job that fails with a text of its own
// records only a general result), else the result's text; then the result's number.
std::string ResultText(DWORD dwResult, std::string told) {
  if (told.empty()) {
    WString text;
    orvapiM::GetAppsErrorText(text, dwResult);
    told = zel::text::Utf16ToUtf8(text);
    while (!told.empty() && (told.back() == '\n' || told.back() == '\r' || told.back() == ' ')) told.pop_back();
  }
  return (told.empty() ? std::string("failed") : told) + zel::text::FormatA(" (0x%08x)", dwResult);
}

// "/Photos/2024" or "\Photos\2024" into its parts; empty parts (doubled or trailing
// separators) are dropped.
std::vector<std::u16string> PathParts(std::string_view path) {
  std::vector<std::u16string> parts;
  std::string part;
  // The added separator flushes the last part, so no extra step is needed after the loop. "/"
  // alone gives no parts, which callers take as the root.
  for (char c : std::string(path) + "/") {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty()) parts.push_back(zel::text::Utf8ToUtf16(part));
    part.clear();
  }
  return parts;
}

}  // namespace

RemoteFolderAccess::RemoteFolderAccess() {
  bool fFree = false;
  // An object that loses this exchange keeps m_fOwnsHook false: Open then refuses, and the
  // destructor leaves the owner's callback and event alone.
  if (!g_fInUse.compare_exchange_strong(fFree, true)) return;
  m_fOwnsHook = true;
  // Manual reset: the signal stays set until RunJob clears it, so a job that ends before the wait
  // begins is still noticed.
  g_hQueueEmpty.store(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

RemoteFolderAccess::~RemoteFolderAccess() {
  if (!m_fOwnsHook) return;
  // A job that did not end is not left running behind the command.
  if (m_pCommands != nullptr && !m_pCommands->IsFtpIdle()) m_pCommands->AbortAndCloseConnection();
  // The callback is removed before its event is closed, and the in-use flag is released last, so a
  // new object cannot install its own event while this one is still tearing down.
  orvapiM::ZELAPPS_SetRefreshAppCb(nullptr);
  if (HANDLE event = g_hQueueEmpty.exchange(nullptr)) CloseHandle(event);
  g_fInUse.store(false);
}

int RemoteFolderAccess::Open(CommandContext& context, const std::string& address) {
  BYTE bda[BD_ADDR_LEN];
  if (!ParseDeviceBytes(address, bda)) return RefuseDeviceAddress(context, address);
  if (!m_fOwnsHook || g_hQueueEmpty.load() == nullptr)
    return Fail(context, kExitFailure, "another remote-folder command is running");
  std::memcpy(m_bda, bda, sizeof m_bda);
  sim::Address simAddress = 0;
  for (BYTE b : bda) simAddress = simAddress << 8 | b;
  const std::optional<sim::RemoteDevice> device = sim::TheWorld().Device(simAddress);
  if (!device) return Fail(context, kExitFailure, "no device " + address + " in this world");
  sim::ServeRemoteFolders({*device});
  // The jobs' message boxes and the failure lines take their texts from it.
  zel::package::RegisterResourceLibrary();
  orvapiM::RunFirstUseInitialisation();
  orvapiM::ZELAPPS_SetRefreshAppCb(&OnQueueEmpty);
  m_pFolders = orvapiM::ZELAPPS_FindFolderMgr(bda);
  if (m_pFolders == nullptr) {
    const WString name = zel::text::Utf8ToUtf16(device->name.empty() ? address : device->name);
    m_pFolders = orvapiM::ZELAPPS_AddFolderMgr(bda, name.c_str(), FALSE);
  }
  m_pCommands = m_pFolders != nullptr ? dynamic_cast<CBtnCommandStateMgr*>(m_pFolders->GetFtpCommandMgr()) : nullptr;
  if (m_pCommands == nullptr) return Fail(context, kExitFailure, "no folder manager for " + address);
  return kExitOk;
}

bool RemoteFolderAccess::RunJob(const std::function<bool(CBtnCommandStateMgr&)>& start, std::string* error) {
  HANDLE event = g_hQueueEmpty.load();
  if (m_pCommands == nullptr || event == nullptr) {
    *error = "no device opened";
    return false;
  }
  if (!m_pCommands->IsFtpIdle()) {
    *error = "the device's file transfer is busy";
    return false;
  }
  ResetEvent(event);
  m_boxes->TakeReason();  // only this job's boxes tell its reason
  if (!start(*m_pCommands)) {
    const DWORD dwResult = m_pCommands->GetJobResult();
    *error = dwResult != 0 ? ResultText(dwResult, m_boxes->TakeReason()) : "the job did not start";
    return false;
  }
  if (!WaitPumping(event)) {
    *error = "the device did not answer in time";
    return false;
  }
  if (const DWORD dwResult = m_pCommands->GetJobResult(); dwResult != 0) {
    *error = ResultText(dwResult, m_boxes->TakeReason());
    return false;
  }
  return true;
}

bool RemoteFolderAccess::WaitPumping(HANDLE event) {
  const ULONGLONG deadline = GetTickCount64() + kJobWaitMs;
  // Returns for the event, for a message or after the slice; everything but the event leads to a
  // pump and a deadline check.
  while (MsgWaitForMultipleObjects(1, &event, FALSE, kPumpSliceMs, QS_ALLINPUT) != WAIT_OBJECT_0) {
    PumpMessages();
    if (GetTickCount64() >= deadline) {
      // Stops the late job, so that it does not keep running after the caller has been told it
      // failed.
      m_pCommands->AbortAndCloseConnection();
      return false;
    }
  }
  return true;
}

bool RemoteFolderAccess::ListThroughConfig(std::string_view path, std::vector<RemoteItemView>* items,
                                           std::string* error) {
  if (m_pCommands == nullptr) {
    *error = "no device opened";
    return false;
  }
  std::uint64_t bthAddress = 0;
  for (BYTE b : m_bda) bthAddress = bthAddress << 8 | b;
  orvapiM::ZELConfig config(bthAddress);
  config.Initialize();  // a device without its record still lists: the manager exists already
  struct Report {
    std::mutex lock;
    std::uint32_t folderId = 0;
    std::vector<std::uint32_t> ids;
    std::vector<std::u16string> names;
  } report;
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto onRefresh = [&report, event](orvapiM::BDAddress, std::uint32_t folderId,
                                          const std::vector<std::uint32_t>& ids,
                                          const std::vector<std::u16string>& names, const orvapiM::UserData&) {
    std::lock_guard<std::mutex> hold(report.lock);
    report.folderId = folderId;
    report.ids = ids;
    report.names = names;
    SetEvent(event);
  };
  // Lists the folder of the id; false with *error.
  const auto list = [&](std::uint32_t folderId) {
    ResetEvent(event);
    m_boxes->TakeReason();
    const orvapiM::ZEL_CONFIG_RETCODE started = config.GetFolderEnumeration(folderId, onRefresh, {});
    if (started != orvapiM::CONFIG_SUCCESS) {
      // A job that failed at once (its open) left its reason in the job result.
      const DWORD dwResult = m_pCommands->GetJobResult();
      *error = "the folder cannot be listed: " + RetcodeText(started);
      if (dwResult != 0) *error += ", " + ResultText(dwResult, m_boxes->TakeReason());
      return false;
    }
    if (!WaitPumping(event)) {
      *error = "the device did not answer in time";
      return false;
    }
    if (const DWORD dwResult = m_pCommands->GetJobResult(); dwResult != 0) {
      *error = ResultText(dwResult, m_boxes->TakeReason());
      return false;
    }
    return true;
  };
  bool fListed = list(kRootFolderId);
  std::string walked;
  for (const std::u16string& part : PathParts(path)) {
    if (!fListed) break;
    walked += "/" + zel::text::Utf16ToUtf8(part);
    std::optional<std::uint32_t> next;
    {
      // Direct children come first in the report, so the first folder of the name is the child.
      std::lock_guard<std::mutex> hold(report.lock);
      for (size_t i = 0; i < report.names.size() && !next; ++i)
        if (report.names[i] == part) next = report.ids[i];
    }
    if (!next) {
      CFolderItem* pFolder = CFolderItem::FindFolderItem(m_bda, report.folderId);
      if (pFolder == nullptr) pFolder = m_pFolders->GetRootItem();
      *error = pFolder->FindChildByName(part) != nullptr ? "'" + walked + "' is a file, not a folder"
                                                         : "no '" + walked + "' on the device";
      fListed = false;
      break;
    }
    fListed = list(*next);
  }
  if (fListed) {
    CFolderItem* pFolder = CFolderItem::FindFolderItem(m_bda, report.folderId);
    if (pFolder == nullptr) pFolder = m_pFolders->GetRootItem();
    *items = Children(*pFolder);
  }
  orvapiM::ZELAPPS_SetRefreshAppCb(&OnQueueEmpty);
  config.Uninitialize();
  CloseHandle(event);
  return fListed;
}

// The children are copied only after the job succeeds, so *items is untouched on failure. FindItem
// passes null for items because it needs just the filled tree.
bool RemoteFolderAccess::ListFolder(CFolderItem* pFolder, std::vector<RemoteItemView>* items, std::string* error) {
  if (pFolder == nullptr) {
    *error = "no folder";
    return false;
  }
  const bool fListed = RunJob(
      [pFolder](CBtnCommandStateMgr& commands) {
        return commands.ExecuteFolderListingCmd(pFolder, CBtnFolderListing::eThisFolder, false);
      },
      error);
  if (!fListed) return false;
  if (items != nullptr) *items = Children(*pFolder);
  return true;
}

// A null from FindItem is passed on with the error it set. The folder returned has not been listed
// itself, only those above it.
CFolderItem* RemoteFolderAccess::FindFolder(std::string_view path, std::string* error) {
  CFolderItem* pItem = FindItem(path, error);
  if (pItem != nullptr && !pItem->IsFolder()) {
    *error = "'" + std::string(path) + "' is a file, not a folder";
    return nullptr;
  }
  return pItem;
}

// Lists each folder before searching it, so a child is looked up in fresh contents. A path of n
// parts costs n listing jobs, and the root costs none.
CFolderItem* RemoteFolderAccess::FindItem(std::string_view path, std::string* error) {
  if (m_pFolders == nullptr) {
    *error = "no device opened";
    return nullptr;
  }
  CFolderItem* pItem = m_pFolders->GetRootItem();
  std::string walked;
  for (const std::u16string& part : PathParts(path)) {
    // Checked before listing: for "/a.txt/b" the second round stops here, with walked still
    // "/a.txt".
    if (!pItem->IsFolder()) {
      *error = "'" + walked + "' is a file, not a folder";
      return nullptr;
    }
    if (!ListFolder(pItem, nullptr, error)) return nullptr;
    walked += "/" + zel::text::Utf16ToUtf8(part);
    pItem = pItem->FindChildByName(part);
    if (pItem == nullptr) {
      *error = "no '" + walked + "' on the device";
      return nullptr;
    }
  }
  return pItem;
}

std::vector<RemoteItemView> RemoteFolderAccess::Children(CFolderItem& folder) {
  std::vector<RemoteItemView> views;
  // The first null child ends the loop, so an empty folder gives an empty list.
  for (size_t i = 0; CFolderItem* pChild = folder.GetChild(i); ++i) {
    views.push_back({zel::text::Utf16ToUtf8(pChild->GetDisplayName()), pChild->IsFolder() != FALSE, pChild->GetSize(),
                     zel::text::Utf16ToUtf8(FormatDisplayTime(pChild->GetModified()))});
  }
  return views;
}

}  // namespace zelcfg
