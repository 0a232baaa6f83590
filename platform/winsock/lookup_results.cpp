// Result layouts. Everything is copied in with memcpy, so the caller's buffer needs no alignment.
#include "platform/winsock/lookup_results.h"

#include <cstring>

#include "platform/text/utf.h"

namespace zel::winsock {
namespace {
// Lays out one lookup result as a block whose pointers are absolute addresses inside the caller's
// own buffer. Both writers reserve the query set first, append each part the return flags ask for,
// and store the finished query set at the end. With a null buffer the same reservations run but
// nothing is stored, so the returned size is the one a real write needs. No capacity is checked
// here, so the caller must compare sizes before passing a buffer.
class ResultWriter {
 public:
  explicit ResultWriter(BYTE* buffer) : m_buffer(buffer) {}

  // Room for `bytes` after what is reserved so far; its offset.
  size_t Reserve(size_t bytes) {
    // Rounds up to a multiple of 8: after a 30-byte address at 184 the size is 214, and the next
    // part starts at 216.
    m_size = (m_size + 7) & ~size_t{7};
    const size_t at = m_size;
    m_size += bytes;
    return at;
  }
  template <class T>
  T* PointerTo(size_t offset) const {
    return m_buffer ? reinterpret_cast<T*>(m_buffer + offset) : nullptr;
  }
  void Put(size_t offset, const void* data, size_t bytes) {
    if (m_buffer && bytes > 0) std::memcpy(m_buffer + offset, data, bytes);
  }
  size_t Size() const { return m_size; }

 private:
  BYTE* m_buffer;
  size_t m_size = 0;
};

WSAQUERYSETW BaseQuerySet() {
  WSAQUERYSETW qs{};
  qs.dwSize = sizeof(WSAQUERYSETW);
  qs.dwNameSpace = NS_BTH;
  return qs;
}

SOCKADDR_BTH BthAddress(sim::Address address) {
  SOCKADDR_BTH a{};
  a.addressFamily = AF_BTH;
  a.btAddr = address;
  return a;
}
}  // namespace

// With all three flags and the name "Car", the parts start at 0 (query set), 120 (name), 128
// (GUID), 144 (CSADDR_INFO), 184 and 216 (addresses), and the result is 246 bytes. The end is not
// padded.
size_t WriteDeviceResult(const DeviceResult& device, sim::Address radioAddress, DWORD returnFlags,
                         BYTE* buffer) {
  ResultWriter w(buffer);
  const size_t querySetAt = w.Reserve(sizeof(WSAQUERYSETW));
  WSAQUERYSETW qs = BaseQuerySet();
  qs.dwOutputFlags = device.outputFlags;
  if (returnFlags & LUP_RETURN_NAME) {
    const WString name = text::Utf8ToUtf16(device.name);
    // The extra character is the terminating NUL, which c_str() supplies to the copy below.
    const size_t at = w.Reserve((name.size() + 1) * sizeof(WCHAR));
    w.Put(at, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    qs.lpszServiceInstanceName = w.PointerTo<WCHAR>(at);
  }
  if (returnFlags & LUP_RETURN_TYPE) {
    // The class of device travels in the first 32 bits of the class GUID.
    const GUID classGuid{device.classOfDevice, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    const size_t at = w.Reserve(sizeof(GUID));
    w.Put(at, &classGuid, sizeof(GUID));
    qs.lpServiceClassId = w.PointerTo<GUID>(at);
  }
  if (returnFlags & LUP_RETURN_ADDR) {
    const size_t csAt = w.Reserve(sizeof(CSADDR_INFO));
    const size_t localAt = w.Reserve(sizeof(SOCKADDR_BTH));
    const size_t remoteAt = w.Reserve(sizeof(SOCKADDR_BTH));
    const SOCKADDR_BTH local = BthAddress(radioAddress);
    const SOCKADDR_BTH remote = BthAddress(device.address);
    w.Put(localAt, &local, sizeof(local));
    w.Put(remoteAt, &remote, sizeof(remote));
    CSADDR_INFO cs{};
    cs.LocalAddr = {w.PointerTo<SOCKADDR>(localAt), static_cast<INT>(sizeof(SOCKADDR_BTH))};
    cs.RemoteAddr = {w.PointerTo<SOCKADDR>(remoteAt), static_cast<INT>(sizeof(SOCKADDR_BTH))};
    cs.iSocketType = SOCK_STREAM;
    cs.iProtocol = BTHPROTO_RFCOMM;
    w.Put(csAt, &cs, sizeof(cs));
    qs.dwNumberOfCsAddrs = 1;
    qs.lpcsaBuffer = w.PointerTo<CSADDR_INFO>(csAt);
  }
  // Stored last because the branches above fill in its pointers and flags; an earlier copy would
  // miss them.
  w.Put(querySetAt, &qs, sizeof(qs));
  return w.Size();
}

size_t WriteRecordResult(const sim::SdpBytes& record, DWORD returnFlags, BYTE* buffer) {
  ResultWriter w(buffer);
  const size_t querySetAt = w.Reserve(sizeof(WSAQUERYSETW));
  WSAQUERYSETW qs = BaseQuerySet();
  if (returnFlags & LUP_RETURN_BLOB) {
    const size_t blobAt = w.Reserve(sizeof(BLOB));
    // An empty record reserves no bytes and Put copies nothing, but the blob is still written,
    // with size 0.
    const size_t dataAt = w.Reserve(record.size());
    w.Put(dataAt, record.data(), record.size());
    const BLOB blob{static_cast<ULONG>(record.size()), w.PointerTo<BYTE>(dataAt)};
    w.Put(blobAt, &blob, sizeof(blob));
    qs.lpBlob = w.PointerTo<BLOB>(blobAt);
  }
  w.Put(querySetAt, &qs, sizeof(qs));
  return w.Size();
}

}  // namespace zel::winsock
