// Share-mode checks between the open handles of this process.
#include "platform/file/share_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/file/file_types.h"

namespace zel::file {

namespace {

struct Open {
  unsigned long serial;
  ShareAccess access;
  DWORD share;
};

struct OpenFile {
  std::vector<Open> opens;
  bool deleteOnClose = false;
  std::string hostPath;
};

struct Table {
  std::mutex lock;
  std::map<FileIdentity, OpenFile> files;
  unsigned long nextSerial = 1;
};
Table& TheTable() {
  static Table* table = new Table;  // outlives static destructors of callers
  return *table;
}

bool HasDataAccess(const ShareAccess& a) { return a.read || a.write || a.remove; }

// Opens for attributes only take no part in sharing, either way.
bool Conflicts(const ShareAccess& access, DWORD share, const Open& other) {
  if (!HasDataAccess(access) || !HasDataAccess(other.access)) return false;
  return (access.read && !(other.share & FILE_SHARE_READ)) || (access.write && !(other.share & FILE_SHARE_WRITE)) ||
         (access.remove && !(other.share & FILE_SHARE_DELETE)) ||
         (other.access.read && !(share & FILE_SHARE_READ)) || (other.access.write && !(share & FILE_SHARE_WRITE)) ||
         (other.access.remove && !(share & FILE_SHARE_DELETE));
}

// Deletes the file only if the path still names the same file.
void DeleteIfSame(const FileIdentity& id, const std::string& hostPath) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0 || st.st_dev != id.device || st.st_ino != id.inode) return;
  if (S_ISDIR(st.st_mode))
    rmdir(hostPath.c_str());
  else
    unlink(hostPath.c_str());
}

}  // namespace

ShareAccess AccessFromMask(DWORD desiredAccess, bool deleteOnClose) {
  const bool all = (desiredAccess & (GENERIC_ALL | MAXIMUM_ALLOWED)) != 0;
  ShareAccess a;
  a.read = all || (desiredAccess & (GENERIC_READ | FILE_READ_DATA));
  a.write = all || (desiredAccess & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA));
  a.remove = all || deleteOnClose || (desiredAccess & DELETE);
  return a;
}

DWORD OpenShared(FileIdentity id, const std::string& hostPath, ShareAccess access, DWORD shareMode,
                 bool deleteOnClose, std::unique_ptr<ShareOpen>* out) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  OpenFile& file = t.files[id];
  for (const Open& other : file.opens) {
    if (Conflicts(access, shareMode, other)) {
      if (file.opens.empty()) t.files.erase(id);
      return ERROR_SHARING_VIOLATION;
    }
  }
  const unsigned long serial = t.nextSerial++;
  file.opens.push_back({serial, access, shareMode});
  if (deleteOnClose) {
    file.deleteOnClose = true;
    file.hostPath = hostPath;
  }
  *out = std::make_unique<ShareOpen>(id, serial);
  return ERROR_SUCCESS;
}

DWORD CheckDeleteAllowed(FileIdentity id) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.files.find(id);
  if (it == t.files.end()) return ERROR_SUCCESS;
  for (const Open& open : it->second.opens)
    if (!(open.share & FILE_SHARE_DELETE)) return ERROR_SHARING_VIOLATION;
  return ERROR_SUCCESS;
}

ShareOpen::~ShareOpen() {
  std::string doomed;
  {
    auto& t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.files.find(m_id);
    if (it == t.files.end()) return;
    std::erase_if(it->second.opens, [&](const Open& o) { return o.serial == m_serial; });
    if (!it->second.opens.empty()) return;
    if (it->second.deleteOnClose) doomed = it->second.hostPath;
    t.files.erase(it);
  }
  if (!doomed.empty()) DeleteIfSame(m_id, doomed);
}

}  // namespace zel::file
