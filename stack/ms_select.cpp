// The device-selection dialog over msStack, with the caller's filter in between.
#include "stack/ms_select.h"

#include <cstring>

#include "platform/text/code_page.h"
#include "platform/text/wide_string.h"
#include "stack/ms_conversions.h"
#include "stack/ms_device_walk.h"
#include "stack/ms_stack.h"

namespace {
// Shows the Windows device dialog and converts the one device picked to the adapter's address,
// class and name forms. The dialog passes a single pointer to its callback, so MSSelectDevice
// sends a SelectContext through it and MSSelectDeviceCallback unpacks that for the caller's
// filter. The context can live on the stack because the dialog is modal and is done with it when
// pSelectDevices returns.
struct SelectContext {
  void* pvParam;
  tMS_SELECT_DEVICE_CB pfnDeviceCallback;
};
}  // namespace

BOOL MSSelectDeviceCallback(LPVOID pvParam, const BLUETOOTH_DEVICE_INFO* pDevice) {
  const auto* context = static_cast<const SelectContext*>(pvParam);
  BD_ADDR bda;
  DEV_CLASS dc;
  BD_NAME name;
  BthAddrToBDA(bda, &pDevice->Address);
  BthCodToDC(dc, pDevice->ulClassofDevice);
  MsDeviceNameToUtf8(*pDevice, name);
  return context->pfnDeviceCallback(context->pvParam, bda, dc, name);
}

BOOL MSSelectDevice(HWND hwnd, void* pvParam, tMS_SELECT_DEVICE_CB pfnDeviceCallback, BD_ADDR bda, DEV_CLASS dc,
                    BD_NAME bdn) {
  if (!MsStackLoaded()) return 0;
  SelectContext context{pvParam, pfnDeviceCallback};
  BLUETOOTH_SELECT_DEVICE_PARAMS params{};
  params.dwSize = sizeof params;
  params.hwndParent = hwnd;
  params.fShowAuthenticated = TRUE;
  params.fShowRemembered = TRUE;
  params.fShowUnknown = TRUE;
  params.fSkipServicesPage = TRUE;
  params.cNumDevices = 1;
  // Without a filter both fields stay null and the dialog does no narrowing of its own.
  if (pfnDeviceCallback != nullptr) {
    params.pfnDeviceCallback = &MSSelectDeviceCallback;
    params.pvParam = &context;
  }
  if (!msStack.pSelectDevices(&params)) return 0;
  if (params.cNumDevices == 0 || params.pDevices == nullptr) {
    msStack.pSelectDevicesFree(&params);
    return 0;
  }
  // chosen refers to memory of the dialog's result, so the outputs must be filled before
  // pSelectDevicesFree.
  const BLUETOOTH_DEVICE_INFO& chosen = params.pDevices[0];
  if (bda != nullptr) BthAddrToBDA(bda, &chosen.Address);
  if (dc != nullptr) BthCodToDC(dc, chosen.ulClassofDevice);
  if (bdn != nullptr) {
    const size_t length = zel::text::BoundedLength(chosen.szName, BLUETOOTH_MAX_NAME_SIZE);
    const std::string name = zel::text::WideToAnsi(std::u16string_view(chosen.szName, length));
    // One byte is kept for the NUL, so a longer name is cut to BD_NAME_LEN - 1 bytes.
    const size_t n = std::min(name.size(), BD_NAME_LEN - 1);
    std::memcpy(bdn, name.data(), n);
    bdn[n] = 0;
  }
  msStack.pSelectDevicesFree(&params);
  return 1;
}
