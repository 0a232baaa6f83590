// The apps bridge of the remote-folder benchmarks: the phone offers file transfer, no hook,
// text or message box does anything.
#pragma once

#include <cstring>

#include "core/bt_utils.h"
#include "ftp/ftp_apps_link.h"

namespace zel::ftp_bench {

class SilentFtpBridge final : public IFtpAppsBridge {
 public:
  void CallRefreshHook() override {}
  void CallCloseHook() override {}
  void CallClosedHook(const BYTE*) override {}
  void CallBrowseHook(LPCITEMIDLIST) override {}
  WString GetAppsErrorText(DWORD) override { return {}; }
  WString LoadResString(UINT) override { return {}; }
  void BtMessageBox(HWND, const WString&) override {}
  OrvRc GapGetAvailableServices(const BYTE*, DWORD* pdwCount, DWORD, tBT_SERVICE_INFO* pServices) override {
    *pdwCount = 1;
    pServices[0] = tBT_SERVICE_INFO();
    GUID guid;  // the record is packed: the field is not aligned for a GUID
    CBtUtils::MapUuidToGuid(ORV_FTP_SERVICE_UUID16, &guid);
    std::memcpy(&pServices[0].guidServiceClass, &guid, sizeof guid);
    return ORV_SUCCESS;
  }
  void CloseOrvApi() override {}
};

}  // namespace zel::ftp_bench
