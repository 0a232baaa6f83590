// Internal to platform/file: the kernel objects behind file and device handles.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/file/file_types.h"
#include "platform/file/share_table.h"
#include "platform/kernel/handle_table.h"

namespace zel::file {

// Anything ReadFile and WriteFile work on: files and devices.
class IoObject : public kernel::KernelObject {
 public:
  virtual BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) = 0;
  virtual BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) = 0;
};

class FileObject : public IoObject {
 public:
  FileObject(int fd, ShareAccess access, bool canWriteAttributes, std::unique_ptr<ShareOpen> share, bool isDirectory)
      : m_fd(fd),
        m_access(access),
        m_canWriteAttributes(canWriteAttributes),
        m_share(std::move(share)),
        m_isDirectory(isDirectory) {}
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) override;
  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) override;

  int Fd() const { return m_fd; }
  const ShareAccess& Access() const { return m_access; }
  bool CanWriteAttributes() const { return m_canWriteAttributes; }
  bool IsDirectory() const { return m_isDirectory; }
  std::mutex& Lock() { return m_lock; }  // serialises calls that use the file position

 private:
  int m_fd;
  ShareAccess m_access;
  bool m_canWriteAttributes;
  std::unique_ptr<ShareOpen> m_share;
  bool m_isDirectory;
  std::mutex m_lock;
};

// Opens \\.\name for CreateFileW; INVALID_HANDLE_VALUE with the error set on failure.
HANDLE OpenDevice(const std::u16string& name, DWORD desiredAccess, DWORD flags);

}  // namespace zel::file
