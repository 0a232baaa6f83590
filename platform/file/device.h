// Device files: "\\.\NAME" opens a device that a stand-in registered, and DeviceIoControl,
// ReadFile and WriteFile on its handle go to the device's handler, which completes each
// request at once or later from any thread (overlapped handles return ERROR_IO_PENDING).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"

inline constexpr DWORD FILE_DEVICE_UNKNOWN = 0x00000022;
inline constexpr DWORD METHOD_BUFFERED = 0;
inline constexpr DWORD METHOD_IN_DIRECT = 1;
inline constexpr DWORD METHOD_OUT_DIRECT = 2;
inline constexpr DWORD METHOD_NEITHER = 3;
inline constexpr DWORD FILE_ANY_ACCESS = 0;
inline constexpr DWORD FILE_READ_ACCESS = 1;
inline constexpr DWORD FILE_WRITE_ACCESS = 2;

constexpr DWORD CTL_CODE(DWORD deviceType, DWORD function, DWORD method, DWORD access) {
  return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

// A synchronous handle (or no OVERLAPPED) waits for the handler to complete the request.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED ov);
// Cancels the calling thread's pending requests on the handle; they end ERROR_OPERATION_ABORTED.
BOOL CancelIo(HANDLE file);
// Cancels the request of ov (every pending request for NULL) from any thread; ERROR_NOT_FOUND
// when there was none.
BOOL CancelIoEx(HANDLE file, LPOVERLAPPED ov);

namespace zel::file {

class DeviceFile;

enum class IoKind { Control, Read, Write };

class IoRequest {
 public:
  IoKind Kind() const { return m_kind; }
  DWORD ControlCode() const { return m_code; }
  const std::vector<BYTE>& Input() const { return m_input; }  // control input or the bytes to write
  // The identity of the open whose handle carries the request (see DeviceHandler::OpenInstance).
  std::uint64_t OpenId() const { return m_openId; }
  DWORD OutputCapacity() const { return m_outputCapacity; }
  // Only the first completion counts: false after an earlier one or a cancellation. Output
  // goes to the caller's buffer, cut to its capacity with ERROR_MORE_DATA; for a write,
  // bytesWritten is how much the device took.
  bool Complete(DWORD error, std::span<const BYTE> output = {}, DWORD bytesWritten = 0);
  bool IsDone() const;

 private:
  friend class DeviceFile;
  IoRequest(IoKind kind, DWORD code, std::vector<BYTE> input, BYTE* output, DWORD capacity, OVERLAPPED* ov,
            DeviceFile* owner, std::uint64_t openId);
  bool Finish(DWORD error, DWORD bytes, std::span<const BYTE> output);
  void Wait();

  const IoKind m_kind;
  const DWORD m_code;
  const std::vector<BYTE> m_input;
  BYTE* const m_output;
  const DWORD m_outputCapacity;
  OVERLAPPED* const m_ov;
  const std::uint64_t m_openId;
  const std::thread::id m_thread = std::this_thread::get_id();
  mutable std::mutex m_lock;
  std::condition_variable m_doneChanged;
  DeviceFile* m_owner;  // cleared on completion; the device file outlives it until then
  bool m_done = false;
  DWORD m_error = 0;
  DWORD m_bytes = 0;
};

class DeviceHandler {
 public:
  virtual ~DeviceHandler() = default;
  // Called for every CreateFile; an error fails the open with it.
  virtual DWORD Open(DWORD desiredAccess) {
    (void)desiredAccess;
    return 0;
  }
  virtual void Close() {}  // a handle from Open was closed
  // Every open has an identity of its own, unique in the process, that its requests carry;
  // a handler that must tell its handles apart overrides these rather than Open and Close.
  virtual DWORD OpenInstance(DWORD desiredAccess, std::uint64_t openId) {
    (void)openId;
    return Open(desiredAccess);
  }
  virtual void CloseInstance(std::uint64_t openId) {
    (void)openId;
    Close();
  }
  // On the caller's thread; complete now, or keep the request and complete it later.
  virtual void Start(std::shared_ptr<IoRequest> request) = 0;
  // A kept request was cancelled (CancelIo or closing the handle); it has already ended.
  virtual void Cancelled(const IoRequest& request) { (void)request; }
};

// Names compare case-insensitively; registering again replaces the handler for new opens.
void RegisterDevice(std::u16string_view name, std::shared_ptr<DeviceHandler> handler);
bool UnregisterDevice(std::u16string_view name);

}  // namespace zel::file
