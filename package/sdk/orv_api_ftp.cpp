// COrvAPI's OBEX file-transfer requests and callbacks over the world's simulated
// file-transfer server; answers come as the session's events, on its delivery thread.
#include <algorithm>
#include <string>

#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"
#include "platform/base/win_error.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"
#include "sim/remote_fs.h"

using namespace zel::package::sdk;
using Kind = sim::StackEventKind;

// The requests below return the file server's results as they come, and the callbacks pass on its
// status values the same way. These two must therefore agree with the SDK's values, or callers
// would misread a refusal.
static_assert(ORV_ERROR_FTP_FORBIDDEN == sim::kFtpForbidden);
static_assert(ORV_ERROR_FTP_NOT_FOUND == sim::kFtpNotFound);

namespace {
// Names and paths the callers pass are read up to this many characters.
constexpr size_t kMaxNameInput = 1024;

// Looks for this object's session in the server's list and wants it both present and connected.
// The answer holds for that moment only: the connection can still drop before the request that
// follows, so callers must also expect a failure from the request itself.
bool IsConnected(const COrvAPI::Impl& impl) {
  const auto sessions = impl.Server().Sessions();
  return std::any_of(sessions.begin(), sessions.end(),
                     [&](const sim::StackSessionView& s) { return s.id == impl.Session() && s.connected; });
}

// A bounded, well-formed wide name as UTF-8; false otherwise.
bool NameArg(LPCWSTR pszName, std::string* out) {
  // Tested before the view is built, because constructing a string view from a null pointer is
  // undefined.
  if (!pszName) return false;
  std::u16string_view name(pszName);
  // The limit is inclusive and counts UTF-16 units: 1024 pass, 1025 do not, and a character
  // outside the basic plane counts as two. An empty name passes and is left to the file server to
  // judge.
  if (name.size() > kMaxNameInput) return false;
  bool illFormed = false;
  *out = zel::text::Utf16ToUtf8(name, &illFormed);
  // A lone surrogate, for instance, makes the name ill-formed. The output has been written by
  // then, so callers may use it only when the result is true.
  return !illFormed;
}

// The order of the tests matters: null first, then length, then the conversion from a Windows path
// to a host path. The conversion's own error code is dropped, so callers see each failure as an
// invalid parameter.
bool LocalPathArg(LPCWSTR pszPath, std::string* hostPath) {
  return pszPath && std::u16string_view(pszPath).size() <= kMaxNameInput &&
         zel::file::ToHostPath(pszPath, hostPath) == ERROR_SUCCESS;
}
}  // namespace

// Contains a hidden return from the calling method and uses m_impl, so it fits only COrvAPI
// members returning OrvRc. It stands first in each request, so an unconnected object reports that
// even when its arguments are bad too.
#define ORV_FTP_NEEDS_CONNECTION() \
  if (!IsConnected(*m_impl)) return ORV_ERROR_NOT_CONNECTED

OrvRc COrvAPI::FtpOpenConnection(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                 DWORD* phConnection) {
  (void)pszServiceName;  // a device has one file-transfer server here, whatever its record's name
  ORV_FTP_NEEDS_CONNECTION();
  // An array parameter is really a pointer, so the address can be null.
  if (!bda || !phConnection) return ORV_ERROR_INVALID_PARAMETER;
  *phConnection = 0;
  // Both sides go through the same conversion, so they are compared in one form. Another class is
  // refused before the file server is asked, with the caller's handle already set to 0.
  if (ToStackUuid(guidService) != ToStackUuid(BaseGuid(ORV_FTP_SERVICE_UUID16))) return ORV_ERROR_SERVICE_NOT_FOUND;
  std::uint32_t handle = 0;
  // The session is given only here; the later requests name just the handle.
  const OrvRc rc = sim::TheRemoteFileServer().Open(m_impl->Session(), ToSimAddress(bda), &handle);
  // The caller's handle is filled on success alone, so after a failed open it stays 0 whatever the
  // server wrote to the local.
  if (rc == ORV_SUCCESS) *phConnection = handle;
  return rc;
}

OrvRc COrvAPI::FtpCloseConnection(DWORD h) {
  ORV_FTP_NEEDS_CONNECTION();
  // The return value tells only how the request was received; its outcome comes later as an event.
  return sim::TheRemoteFileServer().Close(h);
}

OrvRc COrvAPI::FtpChangeFolder(DWORD h, LPCWSTR pszFolderName) {
  ORV_FTP_NEEDS_CONNECTION();
  std::string name;
  if (!NameArg(pszFolderName, &name)) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheRemoteFileServer().ChangeFolder(h, name);
}

OrvRc COrvAPI::FtpParent(DWORD h) {
  ORV_FTP_NEEDS_CONNECTION();
  return sim::TheRemoteFileServer().Parent(h);
}

OrvRc COrvAPI::FtpRoot(DWORD h) {
  ORV_FTP_NEEDS_CONNECTION();
  return sim::TheRemoteFileServer().Root(h);
}

OrvRc COrvAPI::FtpFolderListing(DWORD h) {
  ORV_FTP_NEEDS_CONNECTION();
  // The listing itself is not returned here; it arrives as text in the folder-listing callback.
  return sim::TheRemoteFileServer().FolderListing(h);
}

OrvRc COrvAPI::FtpPutFile(DWORD h, LPCWSTR pszLocalPath) {
  ORV_FTP_NEEDS_CONNECTION();
  std::string host;
  if (!LocalPathArg(pszLocalPath, &host)) return ORV_ERROR_INVALID_PARAMETER;
  // Only the host path is passed on; unlike FtpGetFile, the caller gives no remote name.
  return sim::TheRemoteFileServer().Put(h, host);
}

OrvRc COrvAPI::FtpGetFile(DWORD h, LPCWSTR pszRemoteName, LPCWSTR pszLocalPath) {
  ORV_FTP_NEEDS_CONNECTION();
  std::string name, host;
  // The name is checked first, and the path is not converted when the name fails. Both give the
  // same code, so the caller cannot tell which argument was refused.
  if (!NameArg(pszRemoteName, &name) || !LocalPathArg(pszLocalPath, &host)) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheRemoteFileServer().Get(h, name, host);
}

OrvRc COrvAPI::FtpCreateFolder(DWORD h, LPCWSTR pszFolderName) {
  ORV_FTP_NEEDS_CONNECTION();
  std::string name;
  if (!NameArg(pszFolderName, &name)) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheRemoteFileServer().CreateFolder(h, name);
}

OrvRc COrvAPI::FtpDeleteFile(DWORD h, LPCWSTR pszName) {
  ORV_FTP_NEEDS_CONNECTION();
  std::string name;
  if (!NameArg(pszName, &name)) return ORV_ERROR_INVALID_PARAMETER;
  return sim::TheRemoteFileServer().Delete(h, name);
}

OrvRc COrvAPI::FtpAbort(DWORD h) {
  ORV_FTP_NEEDS_CONNECTION();
  return sim::TheRemoteFileServer().Abort(h);
}

// Makes the setter and clearer for kinds whose callback needs only the handle and status. Taking
// the kind once keeps each pair on the same event. The expansion ends in a function body, so uses
// take no semicolon.
#define ORV_FTP_RESPONSE_CALLBACK(Setter, Clearer, kind)                                        \
  OrvRc COrvAPI::Setter(tORV_FTP_RESPONSE_CB pfn, void* pUserData) {                           \
    return m_impl->SetCallback(kind, pfn != nullptr, pUserData,                                 \
                               [pfn, pUserData](const auto& e) { pfn(pUserData, e.handle, e.status); }); \
  }                                                                                             \
  OrvRc COrvAPI::Clearer() { return m_impl->ClearCallback(kind); }

ORV_FTP_RESPONSE_CALLBACK(SetOnFtpOpenResponseCallback, ClearFtpOpenResponseCallback, Kind::FtpOpenResponse)
ORV_FTP_RESPONSE_CALLBACK(SetOnFtpCloseResponseCallback, ClearFtpCloseResponseCallback, Kind::FtpCloseResponse)
ORV_FTP_RESPONSE_CALLBACK(SetOnFtpAbortResponseCallback, ClearFtpAbortResponseCallback, Kind::FtpAbortResponse)
ORV_FTP_RESPONSE_CALLBACK(SetOnFtpCreateCallback, ClearFtpCreateCallback, Kind::FtpCreateResponse)
ORV_FTP_RESPONSE_CALLBACK(SetOnFtpDeleteResponseCallback, ClearFtpDeleteResponseCallback, Kind::FtpDeleteResponse)

OrvRc COrvAPI::SetOnFtpChangeFolderCallback(tORV_FTP_CHANGE_FOLDER_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::FtpChangeFolder, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    // For this kind the event's bytesDone field carries the folder value, not a byte count.
    pfn(pUserData, e.handle, e.status, static_cast<FtpFolder>(e.bytesDone), e.text.c_str());
  });
}
OrvRc COrvAPI::ClearFtpChangeFolderCallback() { return m_impl->ClearCallback(Kind::FtpChangeFolder); }

OrvRc COrvAPI::SetOnFtpFolderListingCallback(tORV_FTP_FOLDER_LISTING_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::FtpFolderListing, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    // The length counts UTF-16 units without the terminator, not bytes: a listing of "abc" gives
    // 3.
    pfn(pUserData, e.handle, e.text.c_str(), static_cast<DWORD>(e.text.size()), e.status);
  });
}
OrvRc COrvAPI::ClearFtpFolderListingCallback() { return m_impl->ClearCallback(Kind::FtpFolderListing); }

OrvRc COrvAPI::SetOnFtpPutResponseCallback(tORV_FTP_FILE_RESPONSE_CB pfn, void* pUserData) {
  // Put and get answers have the same shape but separate kinds, so each needs its own
  // registration.
  return m_impl->SetCallback(Kind::FtpPutResponse, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.handle, e.status, e.text.c_str()); });
}
OrvRc COrvAPI::ClearFtpPutResponseCallback() { return m_impl->ClearCallback(Kind::FtpPutResponse); }

OrvRc COrvAPI::SetOnFtpGetResponseCallback(tORV_FTP_FILE_RESPONSE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::FtpGetResponse, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.handle, e.status, e.text.c_str()); });
}
OrvRc COrvAPI::ClearFtpGetResponseCallback() { return m_impl->ClearCallback(Kind::FtpGetResponse); }

OrvRc COrvAPI::SetOnFtpProgressCallback(tORV_FTP_PROGRESS_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::FtpProgress, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    // The SDK's counts are 32-bit: larger files report their bytes capped.
    const auto cap = [](std::uint64_t n) { return static_cast<DWORD>(std::min<std::uint64_t>(n, 0xFFFFFFFFu)); };
    // Done and total are capped separately. For a 5 GiB file the total reads 4294967295 instead of
    // 5368709120, and done reaches that same value with about 1 GiB still to go. Equal counts
    // therefore do not prove that such a transfer has ended.
    pfn(pUserData, e.handle, cap(e.bytesDone), cap(e.bytesTotal), e.status);
  });
}
OrvRc COrvAPI::ClearFtpProgressCallback() { return m_impl->ClearCallback(Kind::FtpProgress); }
