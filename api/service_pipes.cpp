// The service requests, laid out byte by byte as the services read them.
#include "api/service_pipes.h"

#include <array>
#include <cstring>

#include "core/package_library_path.h"
#include "platform/debug/debug_output.h"
#include "platform/kernel/thread.h"
#include "platform/module/module.h"
#include "platform/pipe/pipe.h"

namespace {

constexpr BYTE kRadioOnOff = 1;
constexpr BYTE kRadioQuery = 2;
constexpr BYTE kRawRssi = 210;
constexpr BYTE kAlwaysDone = 150;

// Control codes answered by the installer library when their driver is installed.
struct DriverControl {
  BYTE control;
  const char* driver;
};
constexpr DriverControl kDriverControls[] = {
    {168, "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\ZELDNDIS"},
    {167, "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\ZEAUDIO"},
    {182, "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\ZEDAUDIO"},
    {177, "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\ZELAUDIO"},
    {180, "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\MARLOWSWITCH"},
};

using Request = std::array<BYTE, kServiceRequestBytes>;
using Reply = std::array<BYTE, kServiceReplyBytes>;

bool Exchange(const char* pipe, const BYTE* request, DWORD requestBytes, Reply* reply) {
  reply->fill(0);
  DWORD read = 0;
  return CallNamedPipeA(pipe, const_cast<BYTE*>(request), requestBytes, reply->data(), kServiceReplyBytes, &read,
                        NMPWAIT_WAIT_FOREVER) != FALSE;
}

Request RadioRequest(BYTE operation, BYTE enable, BYTE withResult) {
  Request request{};
  request[0] = operation;
  request[1] = enable;
  request[2] = withResult;
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  for (int i = 0; i < 4; ++i) request[3 + i] = static_cast<BYTE>(session >> (8 * i));
  return request;
}

BOOL InstallRequest(const Request& request) {
  Reply reply;
  return Exchange(ZEL_INSTALL_SERVICE_PIPE, request.data(), kServiceRequestBytes, &reply) ? TRUE : FALSE;
}

}  // namespace

BOOL BTInsServiceRadioOnOff(BOOL fEnable) {
  const Request request = RadioRequest(kRadioOnOff, fEnable == 1 ? 1 : 0, 0);
  Reply reply;
  Exchange(ZEL_RSUPPORT_SERVICE_PIPE, request.data(), kServiceRequestBytes, &reply);
  return TRUE;
}

BOOL BTInsServiceRadioOnOff(BOOL fEnable, DWORD* phr) {
  const Request request = RadioRequest(kRadioOnOff, fEnable == 1 ? 1 : 0, 1);
  Reply reply;
  const bool done = Exchange(ZEL_RSUPPORT_SERVICE_PIPE, request.data(), kServiceRequestBytes, &reply);
  if (phr != nullptr) {
    DWORD hr = kServicePipeFailure;
    if (done) std::memcpy(&hr, reply.data(), sizeof hr);
    *phr = hr;
  }
  return done ? TRUE : FALSE;
}

BOOL BTInsIsRadioOn() {
  const Request request = RadioRequest(kRadioQuery, 0, 0);
  Reply reply;
  Exchange(ZEL_RSUPPORT_SERVICE_PIPE, request.data(), kServiceRequestBytes, &reply);
  return reply[0] != 0 ? TRUE : FALSE;
}

BOOL BTInsServiceControl(BYTE ControlId, BYTE nPort) {
  if (ControlId == kAlwaysDone) return TRUE;
  for (const DriverControl& d : kDriverControls)
    if (d.control == ControlId && BTSC_IsDeviceInstalled(d.driver)) return TRUE;
  Request request{};
  request[0] = ControlId;
  request[1] = nPort;
  return InstallRequest(request);
}

BOOL BTInsServiceControl(BYTE ControlId, BYTE b, const BYTE* bda, const BYTE* bda2) {
  Request request{};
  request[0] = ControlId;
  request[1] = b;
  if (bda != nullptr) std::memcpy(&request[2], bda, 6);
  if (bda2 != nullptr) std::memcpy(&request[8], bda2, 6);
  return InstallRequest(request);
}

BOOL BTInsServiceControl(BYTE ControlId, const BYTE* bda) {
  Request request{};
  request[0] = ControlId;
  if (bda != nullptr) std::memcpy(&request[1], bda, 6);
  return InstallRequest(request);
}

BOOL BTInsServiceControl(BYTE ControlId, BYTE data, BYTE* pResult) {
  Request request{};
  request[0] = ControlId;
  request[1] = data;
  Reply reply;
  const bool done = Exchange(ZEL_INSTALL_SERVICE_PIPE, request.data(), kServiceRequestBytes, &reply);
  if (pResult != nullptr) *pResult = done ? reply[0] : 1;
  return done ? TRUE : FALSE;
}

BOOL BTInsGetRawRSSI(const BYTE* bdaRemote, BYTE* pRSSI) {
  OutputDebugStringA("BTInsGetRawRSSI()");
  BYTE request[kRawRssiRequestBytes] = {kRawRssi};
  if (bdaRemote != nullptr) std::memcpy(&request[1], bdaRemote, 6);
  OutputDebugStringA("BTInsGetRawRSSI() calling service");
  Reply reply;
  if (!Exchange(ZEL_INSTALL_SERVICE_PIPE, request, kRawRssiRequestBytes, &reply) || reply[0] == 0) return FALSE;
  if (pRSSI != nullptr) *pRSSI = reply[1];
  return TRUE;
}

BOOL DoInstall(LPVOID inbuf, DWORD cbInbuf, LPVOID outbuf, DWORD cbOutpbuf) {
  DWORD read = 0;
  return CallNamedPipeA(ZEL_INSTALL_SERVICE_PIPE, inbuf, cbInbuf, outbuf, cbOutpbuf, &read, NMPWAIT_WAIT_FOREVER);
}

BOOL BTSC_IsDeviceInstalled(LPCSTR szDriverID) {
  using IsDeviceInstalled = BOOL (*)(LPCSTR);
  const PackageLibraryPath library = FindPackageLibrary(u"YAXO_INS.dll", PackageFolder::InstallDir);
  const HMODULE module = LoadLibraryW(library.path.c_str());
  if (module == nullptr) return FALSE;
  BOOL installed = FALSE;
  if (auto ask = reinterpret_cast<IsDeviceInstalled>(GetProcAddress(module, "YAXO_IsDeviceInstalled")))
    installed = ask(szDriverID);
  FreeLibrary(module);
  return installed;
}
