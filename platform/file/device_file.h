// Internal to platform/file: the kernel object behind a device handle and its pending requests.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/file/device.h"
#include "platform/file/file_object.h"

namespace zel::file {

class DeviceFile : public IoObject {
 public:
  DeviceFile(std::shared_ptr<DeviceHandler> handler, bool overlapped, std::uint64_t openId)
      : m_handler(std::move(handler)), m_overlapped(overlapped), m_openId(openId) {}
  // Cancels what is still pending, as closing a handle does, and tells the handler.
  ~DeviceFile() override;

  BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) override;
  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) override;
  BOOL Control(DWORD code, std::vector<BYTE> input, void* output, DWORD outputSize, DWORD* returned,
               OVERLAPPED* ov);
  // Cancels pending requests: the calling thread's, or every one (only ov's when given).
  // Returns how many were cancelled.
  size_t Cancel(bool allThreads, const OVERLAPPED* only);
  // True once ov's request is no longer pending; waits for that when wait is set.
  bool Settle(const OVERLAPPED* ov, bool wait);

 private:
  friend class IoRequest;
  BOOL Submit(IoKind kind, DWORD code, std::vector<BYTE> input, void* output, DWORD outputSize, DWORD* done,
              OVERLAPPED* ov);
  void Forget(const IoRequest* request);

  std::shared_ptr<DeviceHandler> m_handler;
  bool m_overlapped;
  const std::uint64_t m_openId;
  std::mutex m_lock;
  std::vector<std::shared_ptr<IoRequest>> m_pending;
};

// Opens a handle on the handler, as CreateFileW does for a device name or a bound interface
// path; INVALID_HANDLE_VALUE with the error set when the handler refuses the open.
HANDLE OpenDeviceHandle(std::shared_ptr<DeviceHandler> handler, DWORD desiredAccess, DWORD flags);

}  // namespace zel::file
