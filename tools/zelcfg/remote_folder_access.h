// zelcfg's one way to a device's remote folders: the device's folder manager (made when the
// apps bridge has none), the folder or item at a path, and a job run on the manager until
// its queue has run empty. Shared by ls, mkdir, rm, get and put.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/ui/presenter.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/job_box_recorder.h"

class CBtnCommandStateMgr;
class CDeviceFolderMgr;
class CFolderItem;

namespace zelcfg {

// One entry of a listed folder, as a command shows it.
struct RemoteItemView {
  std::string name;  // the display name, UTF-8
  bool folder = false;
  std::uint64_t size = 0;
  std::string modified;  // local time ("03/07/24 09:05 AM"); empty when the device gave none
};

class RemoteFolderAccess {
 public:
  // Installs the job-end hook for this object's life; one object at a time (a second one
  // fails to open).
  RemoteFolderAccess();
  ~RemoteFolderAccess();
  RemoteFolderAccess(const RemoteFolderAccess&) = delete;
  RemoteFolderAccess& operator=(const RemoteFolderAccess&) = delete;

  // Reaches the folder manager of the device "xx:xx:xx:xx:xx:xx" of the current world, made
  // from the device's name when there is none. kExitOk, or the failure's exit code with its
  // one line written to the context (kExitUsage for a text that is no device address).
  int Open(CommandContext& context, const std::string& address);

  // The folder at path ("/" or "" is the root; "/Photos/2024", "\" also separates), each
  // folder on the way listed first. NULL with *error when a part is missing or not a folder.
  CFolderItem* FindFolder(std::string_view path, std::string* error);
  // The item (file or folder) at path, its parent folder listed first; the root for "/".
  CFolderItem* FindItem(std::string_view path, std::string* error);
  // Lists the folder (this folder only) and returns its children in the tree's order.
  bool ListFolder(CFolderItem* pFolder, std::vector<RemoteItemView>* items, std::string* error);

  // The folder at path listed through the configuration object's public listing: each folder
  // on the way is listed with GetFolderEnumeration and the next one found among the folders it
  // reports; the entries (files too) then come from the tree that listing filled.
  bool ListThroughConfig(std::string_view path, std::vector<RemoteItemView>* items, std::string* error);

  // Starts a job with start(commands) and waits until its queue has run empty. True when it
  // started and ended with job result 0; else false with *error naming what failed.
  bool RunJob(const std::function<bool(CBtnCommandStateMgr&)>& start, std::string* error);

  // The children of a folder as the tree holds them now.
  static std::vector<RemoteItemView> Children(CFolderItem& folder);

 private:
  // Until the event is set, pumping this thread's messages; false after the job wait.
  bool WaitPumping(HANDLE event);

  // The jobs' telling boxes pass through it, so that a failure line can give their reason.
  std::shared_ptr<JobBoxRecorder> m_boxes = std::make_shared<JobBoxRecorder>(zel::ui::CurrentPresenter());
  zel::ui::ScopedPresenter m_presenting{m_boxes};
  bool m_fOwnsHook = false;
  BYTE m_bda[6] = {};
  CDeviceFolderMgr* m_pFolders = nullptr;
  CBtnCommandStateMgr* m_pCommands = nullptr;
};

}  // namespace zelcfg
