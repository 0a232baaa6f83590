// The device registry, device handles, and the requests that route to device handlers.
#include "platform/file/device.h"

#include <atomic>
#include <cstring>
#include <map>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device_file.h"
#include "platform/file/overlapped.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/text/case_fold.h"

namespace zel::file {

namespace {

// Routes device calls to handlers registered by name. OpenDevice wraps a handler in a DeviceFile,
// whose reads, writes and controls all go through Submit: it lists a request as pending, starts it
// and waits unless the call is overlapped. The first Finish, from Complete or Cancel, stores the
// result and takes the request off the list. A request's lock is taken before the file's, so code
// holding the file's lock must not call into a request.
struct Registry {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<DeviceHandler>> devices;  // by upper-cased name
};
Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives static destructors of callers
  return *registry;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

IoRequest::IoRequest(IoKind kind, DWORD code, std::vector<BYTE> input, BYTE* output, DWORD capacity, OVERLAPPED* ov,
                     DeviceFile* owner, std::uint64_t openId)
    : m_kind(kind),
      m_code(code),
      m_input(std::move(input)),
      m_output(output),
      m_outputCapacity(capacity),
      m_ov(ov),
      m_openId(openId),
      m_owner(owner) {}

bool IoRequest::Complete(DWORD error, std::span<const BYTE> output, DWORD bytesWritten) {
  // A write returns only a count, held to the input's size: 10 reported for a 6-byte write is
  // recorded as 6.
  if (m_kind == IoKind::Write) {
    return Finish(error, std::min<DWORD>(bytesWritten, static_cast<DWORD>(m_input.size())), {});
  }
  // Output that is too long is cut to fit, and success becomes ERROR_MORE_DATA: 10 bytes for a
  // 4-byte buffer copy 4. An error the handler gave is kept.
  if (output.size() > m_outputCapacity && error == ERROR_SUCCESS) error = ERROR_MORE_DATA;
  const auto copied = static_cast<DWORD>(std::min<size_t>(output.size(), m_outputCapacity));
  return Finish(error, copied, output.first(copied));
}

bool IoRequest::IsDone() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_done;
}

// Forget drops the list's reference to this request, so whoever calls Finish must hold one of
// their own, as Cancel does.
bool IoRequest::Finish(DWORD error, DWORD bytes, std::span<const BYTE> output) {
  HANDLE event = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Completion and cancellation may race: the first to take the lock sets the result, and the
    // other leaves the caller's memory alone.
    if (m_done) return false;
    if (!output.empty()) std::memcpy(m_output, output.data(), output.size());
    m_done = true;
    m_error = error;
    m_bytes = bytes;
    if (m_ov) {
      RecordOverlapped(m_ov, error, bytes);
      event = m_ov->hEvent;
    }
    if (m_owner) m_owner->Forget(this);  // the caller's memory is not touched after this
    m_owner = nullptr;
    m_doneChanged.notify_all();
  }
  // Signalled from the copied handle, since the caller may already have reused the OVERLAPPED once
  // the lock is released.
  if (event) SetEvent(event);
  return true;
}

void IoRequest::Wait() {
  std::unique_lock<std::mutex> l(m_lock);
  m_doneChanged.wait(l, [&] { return m_done; });
}

DeviceFile::~DeviceFile() {
  Cancel(true, nullptr);
  m_handler->CloseInstance(m_openId);
}

BOOL DeviceFile::Submit(IoKind kind, DWORD code, std::vector<BYTE> input, void* output, DWORD outputSize, DWORD* done,
                        OVERLAPPED* ov) {
  if (ov) StartOverlapped(ov);
  std::shared_ptr<IoRequest> request(
      new IoRequest(kind, code, std::move(input), static_cast<BYTE*>(output), outputSize, ov, this, m_openId));
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_pending.push_back(request);
  }
  m_handler->Start(request);
  const bool waits = !(m_overlapped && ov);
  if (waits) request->Wait();
  std::lock_guard<std::mutex> g(request->m_lock);
  if (!request->m_done) return Fail(ERROR_IO_PENDING);
  if (done) *done = request->m_bytes;
  return request->m_error == ERROR_SUCCESS ? TRUE : Fail(request->m_error);
}

// Finish writes into the buffer, perhaps after an overlapped call has returned, so it must stay
// valid until the request is done.
BOOL DeviceFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
  return Submit(IoKind::Read, 0, {}, buffer, size, done, ov);
}

BOOL DeviceFile::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
  const auto* bytes = static_cast<const BYTE*>(buffer);
  return Submit(IoKind::Write, 0, std::vector<BYTE>(bytes, bytes + size), nullptr, 0, done, ov);
}

BOOL DeviceFile::Control(DWORD code, std::vector<BYTE> input, void* output, DWORD outputSize, DWORD* returned,
                         OVERLAPPED* ov) {
  return Submit(IoKind::Control, code, std::move(input), output, outputSize, returned, ov);
}

void DeviceFile::Forget(const IoRequest* request) {
  std::lock_guard<std::mutex> g(m_lock);
  std::erase_if(m_pending, [&](const std::shared_ptr<IoRequest>& r) { return r.get() == request; });
}

size_t DeviceFile::Cancel(bool allThreads, const OVERLAPPED* only) {
  // Requests are gathered first and finished after the lock is released, because Finish calls
  // Forget, which takes the same lock and edits the list.
  std::vector<std::shared_ptr<IoRequest>> chosen;
  {
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto& r : m_pending) {
      if ((allThreads || r->m_thread == std::this_thread::get_id()) && (only == nullptr || r->m_ov == only))
        chosen.push_back(r);
    }
  }
  size_t cancelled = 0;
  for (const auto& r : chosen) {
    // A request completed in the meantime is neither counted nor reported to the handler as
    // cancelled.
    if (r->Finish(ERROR_OPERATION_ABORTED, 0, {})) {
      ++cancelled;
      m_handler->Cancelled(*r);
    }
  }
  return cancelled;
}

bool DeviceFile::Settle(const OVERLAPPED* ov, bool wait) {
  std::shared_ptr<IoRequest> pending;
  {
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto& r : m_pending)
      if (r->m_ov == ov) pending = r;
  }
  // Finished requests leave the list, so finding none counts as settled.
  if (!pending) return true;
  if (!wait) return pending->IsDone();
  pending->Wait();
  return true;
}

HANDLE OpenDevice(const std::u16string& name, DWORD desiredAccess, DWORD flags) {
  std::shared_ptr<DeviceHandler> handler;
  {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.devices.find(text::Upcase(name));
    if (it != r.devices.end()) handler = it->second;
  }
  if (!handler) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return OpenDeviceHandle(std::move(handler), desiredAccess, flags);
}

HANDLE OpenDeviceHandle(std::shared_ptr<DeviceHandler> handler, DWORD desiredAccess, DWORD flags) {
  static std::atomic<std::uint64_t> s_nextOpenId{1};
  const std::uint64_t openId = s_nextOpenId.fetch_add(1);
  if (const DWORD error = handler->OpenInstance(desiredAccess, openId); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return kernel::InsertHandle(
      std::make_shared<DeviceFile>(std::move(handler), (flags & FILE_FLAG_OVERLAPPED) != 0, openId));
}

void RegisterDevice(std::u16string_view name, std::shared_ptr<DeviceHandler> handler) {
  auto& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.devices[text::Upcase(name)] = std::move(handler);
}

bool UnregisterDevice(std::u16string_view name) {
  auto& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.devices.erase(text::Upcase(name)) > 0;
}

}  // namespace zel::file

using zel::file::DeviceFile;

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED ov) {
  auto file = zel::kernel::LookupHandleAs<DeviceFile>(device);
  if (!file) {
    // Files and opened device interfaces are handles, but no device handler takes requests for them.
    return zel::file::Fail(zel::kernel::LookupHandleAs<zel::file::IoObject>(device) ? ERROR_INVALID_FUNCTION
                                                                                    : ERROR_INVALID_HANDLE);
  }
  if ((inBuffer == nullptr && inBufferSize > 0) || (outBuffer == nullptr && outBufferSize > 0))
    return zel::file::Fail(ERROR_INVALID_PARAMETER);
  // Zeroed up front, since Submit does not write the count for a request that is still pending.
  if (bytesReturned) *bytesReturned = 0;
  const auto* in = static_cast<const BYTE*>(inBuffer);
  return file->Control(ioControlCode, std::vector<BYTE>(in, in + inBufferSize), outBuffer, outBufferSize,
                       bytesReturned, ov);
}

BOOL CancelIo(HANDLE file) {
  if (auto device = zel::kernel::LookupHandleAs<DeviceFile>(file)) {
    // Takes only the calling thread's requests, and succeeds even when there are none, unlike
    // CancelIoEx.
    device->Cancel(false, nullptr);
    return TRUE;
  }
  return zel::kernel::LookupHandle(file) ? TRUE : zel::file::Fail(ERROR_INVALID_HANDLE);
}

BOOL CancelIoEx(HANDLE file, LPOVERLAPPED ov) {
  auto device = zel::kernel::LookupHandleAs<DeviceFile>(file);
  if (!device) return zel::file::Fail(zel::kernel::LookupHandle(file) ? ERROR_NOT_FOUND : ERROR_INVALID_HANDLE);
  // Covers requests from other threads too; a null ov selects every pending one.
  return device->Cancel(true, ov) > 0 ? TRUE : zel::file::Fail(ERROR_NOT_FOUND);
}
