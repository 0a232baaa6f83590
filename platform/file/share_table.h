// The process-wide table of open files that share modes are checked against, and the
// deletion of delete-on-close files when their last open goes.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/base/win_types.h"

namespace zel::file {

// The data access of an open, as share modes see it; attribute-only opens conflict with none.
struct ShareAccess {
  bool read = false;
  bool write = false;
  bool remove = false;
};
ShareAccess AccessFromMask(DWORD desiredAccess, bool deleteOnClose);

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// One open; destroying it closes the open.
class ShareOpen {
 public:
  ShareOpen(FileIdentity id, unsigned long serial) : m_id(id), m_serial(serial) {}
  ~ShareOpen();
  ShareOpen(const ShareOpen&) = delete;
  ShareOpen& operator=(const ShareOpen&) = delete;

 private:
  FileIdentity m_id;
  unsigned long m_serial;
};

// ERROR_SHARING_VIOLATION when this open and one already there exclude each other.
DWORD OpenShared(FileIdentity id, const std::string& hostPath, ShareAccess access, DWORD shareMode,
                 bool deleteOnClose, std::unique_ptr<ShareOpen>* out);
// ERROR_SHARING_VIOLATION while an open of the file does not share delete: deleting,
// renaming and replacing it must wait.
DWORD CheckDeleteAllowed(FileIdentity id);

}  // namespace zel::file
