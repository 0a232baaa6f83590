// COrvAPI's callback setters: each turns the server's event of its kind into the arguments of
// its function type. Adding a kind is one setter and one clear here.
#include <cstring>

#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"
#include "package/sdk/service_record.h"

using namespace zel::package::sdk;
using Kind = sim::StackEventKind;

namespace {
// The device arguments of an event, in the SDK's forms; valid during the callback.
struct EventDevice {
  // The arrays start zeroed and are not const, because the callback types take them as plain byte
  // pointers.
  BD_ADDR bda{};
  DEV_CLASS devClass{};
  BD_NAME name{};

  // Converts address, class and name afresh for each event, so callbacks never share a buffer. The
  // name gets the array's full 248 bytes as its limit, terminator included.
  explicit EventDevice(const sim::StackEvent& e) {
    FromSimAddress(e.address, bda);
    FillDeviceClass(e.deviceClass, devClass);
    CopyUtf8(e.deviceName, reinterpret_cast<char*>(name), sizeof name);
  }
};
}  // namespace

// The pattern of the setters below: the lambda copies the function and its user data, since it
// runs long after the setter has returned. It calls pfn without a test because SetCallback refuses
// a null one before anything is stored.
OrvRc COrvAPI::SetOnHeadsetGatewayStatusCallback(tORV_AUDIO_STATUS_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::HeadsetGatewayStatus, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    pfn(pUserData, d.bda, d.devClass, d.name, e.handle, e.status);
  });
}
// The kind must be the one the setter uses; with another, this would drop someone else's function
// and leave its own registered.
OrvRc COrvAPI::ClearHeadsetGatewayStatusCallback() { return m_impl->ClearCallback(Kind::HeadsetGatewayStatus); }

OrvRc COrvAPI::SetOnHeadsetStatusCallback(tORV_AUDIO_STATUS_CB pfn, void* pUserData) {
  // The arguments match those of the gateway callback, but the kind differs. One function can
  // therefore serve both, told apart by its user data, and clearing one leaves the other.
  return m_impl->SetCallback(Kind::HeadsetStatus, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    pfn(pUserData, d.bda, d.devClass, d.name, e.handle, e.status);
  });
}
OrvRc COrvAPI::ClearHeadsetStatusCallback() { return m_impl->ClearCallback(Kind::HeadsetStatus); }

OrvRc COrvAPI::SetOnLocalServiceStateCallback(tORV_LOCAL_SERVICE_STATE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::LocalServiceState, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    // The record's constructor zeroes every byte, so whatever the fill leaves alone reads as 0.
    // The device travels inside the record, which is why no EventDevice is built. Changes the
    // callback makes to the record are lost on return.
    tBT_SERVICE_INFO record;
    FillServiceRecord(e.service, &record);
    pfn(pUserData, &record);
  });
}
OrvRc COrvAPI::ClearLocalServiceStateCallback() { return m_impl->ClearCallback(Kind::LocalServiceState); }

OrvRc COrvAPI::SetOnMAPStatusCallback(tORV_MAP_STATUS_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::MapStatus, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    // This function type is signed, so failure codes arrive negative: 0x81000181 becomes
    // -2130706047. Test for non-zero, not for greater than zero.
    pfn(pUserData, d.bda, d.devClass, d.name, static_cast<LONG>(e.handle), static_cast<LONG>(e.status));
  });
}
OrvRc COrvAPI::ClearMAPStatusCallback() { return m_impl->ClearCallback(Kind::MapStatus); }

OrvRc COrvAPI::SetOnLAPStateCallback(tORV_LAP_STATE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::LapState, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    // The event carries only the 16-bit class, so the full GUID is rebuilt on the Bluetooth base
    // UUID: 0x1102 becomes 00001102-0000-1000-8000-00805F9B34FB. It is a local, and the pointer
    // dies with the call.
    const GUID service = BaseGuid(e.service.uuid16);
    pfn(pUserData, d.bda, d.devClass, d.name, &service, e.comPort, e.status);
  });
}
OrvRc COrvAPI::ClearLAPStateCallback() { return m_impl->ClearCallback(Kind::LapState); }

OrvRc COrvAPI::SetOnActiveSyncStateCallback(tORV_ACTIVESYNC_STATE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::ActiveSyncState, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    // Here the status field carries a state, not a result: non-zero means connected, the reverse
    // of the HID callback below.
    pfn(pUserData, d.bda, e.status);
  });
}
OrvRc COrvAPI::ClearActiveSyncStateCallback() { return m_impl->ClearCallback(Kind::ActiveSyncState); }

OrvRc COrvAPI::SetOnHidDeviceStateCallback(tORV_HID_DEVICE_STATE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::HidDeviceState, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    // Status 0 means connected here, and the channel is passed on as the event holds it.
    pfn(pUserData, d.bda, e.status, e.channel);
  });
}
OrvRc COrvAPI::ClearHidDeviceStateCallback() { return m_impl->ClearCallback(Kind::HidDeviceState); }

OrvRc COrvAPI::SetOnVDPStatusCallback(tORV_VDP_STATUS_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::VdpStatus, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    EventDevice d(e);
    // The status comes before the address in this type. Its values are 77 for connected and 78 for
    // disconnected, so a test against ORV_SUCCESS would match neither.
    pfn(pUserData, e.status, d.bda);
  });
}
OrvRc COrvAPI::ClearVDPStatusCallback() { return m_impl->ClearCallback(Kind::VdpStatus); }

OrvRc COrvAPI::SetOnConfigResetCallback(tORV_CONFIG_RESET_CB pfn, void* pUserData) {
  // The event's content is ignored; its arrival is the whole message.
  return m_impl->SetCallback(Kind::ConfigReset, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto&) { pfn(pUserData); });
}
OrvRc COrvAPI::ClearConfigResetCallback() { return m_impl->ClearCallback(Kind::ConfigReset); }

OrvRc COrvAPI::SetOnVRStatusCallback(tORV_VR_STATUS_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::VrStatus, pfn != nullptr, pUserData, [pfn, pUserData](const auto& e) {
    // The text pointer leads into the event's own string, so a callback that needs it later must
    // copy it.
    pfn(pUserData, static_cast<LONG>(e.status), e.text.c_str());
  });
}
OrvRc COrvAPI::ClearVRStatusCallback() { return m_impl->ClearCallback(Kind::VrStatus); }

OrvRc COrvAPI::SetOnDiscoveryEventCallback(tORV_DISCOVERY_EVENT_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::DiscoveryEvent, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.status); });
}
OrvRc COrvAPI::ClearDiscoveryEventCallback() { return m_impl->ClearCallback(Kind::DiscoveryEvent); }

OrvRc COrvAPI::SetOnStackStateChangedCallback(tORV_STACK_STATE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(Kind::StackState, pfn != nullptr, pUserData,
                             [pfn, pUserData](const auto& e) { pfn(pUserData, e.status); });
}
OrvRc COrvAPI::ClearStackStateChangedCallback() { return m_impl->ClearCallback(Kind::StackState); }
