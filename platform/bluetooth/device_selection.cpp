// The device-selection dialog: the devices the parameters ask for, narrowed by the caller's
// filter, offered as radio buttons of a task dialog shown by the current presenter.
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/api_calls.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/world_records.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/ui/presenter.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

// Selections handed out and not yet freed: only those may be freed.
std::mutex g_lock;
// Callers hold g_lock while they use the set.
std::set<PBLUETOOTH_DEVICE_INFO>& Selections() {
  static auto* selections = new std::set<PBLUETOOTH_DEVICE_INFO>;  // outlives static destructors of hosts
  return *selections;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Being connected plays no part here. Each classic device is paired, remembered or unknown, so
// setting all three flags offers every one of them.
bool Shown(const sim::RemoteDevice& d, const BLUETOOTH_SELECT_DEVICE_PARAMS& p) {
  if (d.lowEnergy) return false;
  return (p.fShowAuthenticated && d.paired) || (p.fShowRemembered && d.remembered) ||
         (p.fShowUnknown && !d.paired && !d.remembered);
}

// The devices to offer, each asked of the caller's filter first.
std::vector<BLUETOOTH_DEVICE_INFO> Candidates(const BLUETOOTH_SELECT_DEVICE_PARAMS& p) {
  std::vector<BLUETOOTH_DEVICE_INFO> offered;
  for (const auto& d : sim::TheWorld().Devices()) {
    // Comes before the filter, so the caller's function is not asked about low-energy devices or
    // groups it did not request.
    if (!Shown(d, p)) continue;
    BLUETOOTH_DEVICE_INFO info{};
    // Set before the record reaches the caller's filter, which may check the size.
    info.dwSize = sizeof info;
    FillDeviceInfo(d, &info);
    // Without a filter, each device that passed Shown is offered.
    if (p.pfnDeviceCallback == nullptr || p.pfnDeviceCallback(p.pvParam, &info)) offered.push_back(info);
  }
  return offered;
}

ui::DialogModel SelectionDialog(const BLUETOOTH_SELECT_DEVICE_PARAMS& p, const std::vector<BLUETOOTH_DEVICE_INFO>& offered) {
  ui::DialogModel model;
  model.kind = ui::DialogKind::TaskDialog;
  model.caption = u"Select Bluetooth Device";
  model.instruction = p.pszInfo ? WideField(p.pszInfo, 1024) : u"Select the device you want to use";
  model.buttons = {{IDOK, u"Next"}, {IDCANCEL, u"Cancel"}};
  model.defaultButton = IDOK;
  model.cancelButton = IDCANCEL;
  for (size_t i = 0; i < offered.size(); ++i) {
    const std::u16string name = WideField(offered[i].szName, BLUETOOTH_MAX_NAME_SIZE);
    const std::u16string address = text::Utf8ToUtf16(AddressText(offered[i].Address.ullLong));
    // Radio ids are the index plus one, so they run from 1 to the number offered, and
    // BluetoothSelectDevices subtracts the one again. The address in the label tells apart devices
    // that share a name.
    model.radios.push_back({static_cast<int>(i + 1), name + u" (" + address + u")"});
  }
  return model;
}

}  // namespace
}  // namespace zel::bluetooth::detail

using namespace zel::bluetooth::detail;

// The parameters are written only on success, so a refused or cancelled call leaves pDevices and
// cNumDevices as the caller set them. The record handed out lives until
// BluetoothSelectDevicesFree.
BOOL BluetoothSelectDevices(BLUETOOTH_SELECT_DEVICE_PARAMS* pbtsdp) {
  RecordCall("BluetoothSelectDevices",
             pbtsdp ? zel::text::FormatA("dwSize=%lu authenticated=%d remembered=%d unknown=%d skipServices=%d "
                                         "devices=%lu filter=%d",
                                         pbtsdp->dwSize, pbtsdp->fShowAuthenticated, pbtsdp->fShowRemembered,
                                         pbtsdp->fShowUnknown, pbtsdp->fSkipServicesPage, pbtsdp->cNumDevices,
                                         pbtsdp->pfnDeviceCallback != nullptr)
                    : "null");
  if (pbtsdp == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (pbtsdp->dwSize != sizeof(BLUETOOTH_SELECT_DEVICE_PARAMS)) return Fail(ERROR_REVISION_MISMATCH);
  // Class filters are refused rather than ignored, since ignoring them would offer devices the
  // caller meant to leave out.
  if (pbtsdp->cNumOfClasses != 0) return Fail(ERROR_NOT_SUPPORTED);
  // The answer is a position in this list, so the list is kept while the dialog is up; changes in
  // the world meanwhile cannot shift the choice to another device.
  const auto offered = Candidates(*pbtsdp);
  const auto model = SelectionDialog(*pbtsdp, offered);
  const auto answer = zel::ui::CurrentPresenter()->Show(model);
  // The radio is tested for presence before it is read, and for being at least 1 before the cast,
  // which would turn a negative number into a huge one. With three devices offered, radio 3 picks
  // offered[2] and radio 4 counts as cancelled. With none offered, no answer can succeed.
  if (model.Resolve(answer.button) != IDOK || !answer.radio || *answer.radio < 1 ||
      static_cast<size_t>(*answer.radio) > offered.size())
    return Fail(ERROR_CANCELLED);
  // A copy on the heap, because the offered list ends with this call.
  auto* chosen = new BLUETOOTH_DEVICE_INFO(offered[static_cast<size_t>(*answer.radio) - 1]);
  {
    std::lock_guard<std::mutex> g(g_lock);
    // Entered before the caller sees the pointer, so a later free finds it in the set.
    Selections().insert(chosen);
  }
  pbtsdp->pDevices = chosen;
  pbtsdp->cNumDevices = 1;
  return TRUE;
}

BOOL BluetoothSelectDevicesFree(BLUETOOTH_SELECT_DEVICE_PARAMS* pbtsdp) {
  RecordCall("BluetoothSelectDevicesFree");
  // A second free with the same parameters ends here, because the first one cleared pDevices.
  if (pbtsdp == nullptr || pbtsdp->pDevices == nullptr) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_lock);
    // Erasing is both the check and the claim. Under the lock only one of two threads freeing the
    // same pointer gets past this line, and a pointer that was not handed out here is never
    // deleted.
    if (Selections().erase(pbtsdp->pDevices) == 0) return Fail(ERROR_INVALID_PARAMETER);
  }
  delete pbtsdp->pDevices;
  pbtsdp->pDevices = nullptr;
  pbtsdp->cNumDevices = 0;
  return TRUE;
}
