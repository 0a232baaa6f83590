// COrvAPI's LAN access and serial bus calls, relayed to the stack server.
#include "package/sdk/orv_api_lap_bus.h"

#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"

using namespace zel::package::sdk;

OrvRc COrvAPI::LapCreateConnection(const BD_ADDR bda, const GUID& guidService, char*, DWORD) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().LapConnect(m_impl->Session(), ToSimAddress(bda), static_cast<std::uint16_t>(guidService.Data1));
}

OrvRc COrvAPI::LapDisconnect(const BD_ADDR bda) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().LapDisconnect(m_impl->Session(), ToSimAddress(bda));
}

OrvRc COrvAPI::BusGetSupportedFeatures(const BD_ADDR bda, BOOL* pfSupported, DWORD* pdwFeatures) {
  if (!bda || !pfSupported || !pdwFeatures) return ORV_ERROR_INVALID_PARAMETER;
  bool supported = false;
  std::uint32_t features = 0;
  const OrvRc rc = m_impl->Server().BusSupportedFeatures(m_impl->Session(), ToSimAddress(bda), &supported, &features);
  if (rc != ORV_SUCCESS) return rc;
  *pfSupported = supported ? TRUE : FALSE;
  *pdwFeatures = features;
  return ORV_SUCCESS;
}

OrvRc COrvAPI::BusStartActiveSync(const BD_ADDR bda) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().BusStartActiveSync(m_impl->Session(), ToSimAddress(bda));
}

OrvRc COrvAPI::BusStopActiveSync(const BD_ADDR bda) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().BusStopActiveSync(m_impl->Session(), ToSimAddress(bda));
}

OrvRc COrvAPI::SetOnBusResponseCallback(tORV_BUS_RESPONSE_CB pfn, void* pUserData) {
  return m_impl->SetCallback(sim::StackEventKind::BusResponse, pfn != nullptr, pUserData,
                             [pfn, pUserData](const sim::StackEvent& e) {
                               BD_ADDR bda{};
                               FromSimAddress(e.address, bda);
                               pfn(pUserData, bda, e.status);
                             });
}

OrvRc COrvAPI::ClearBusResponseCallback() { return m_impl->ClearCallback(sim::StackEventKind::BusResponse); }
