// Service and connection records from the server's answers, and the record constructor.
#include "package/sdk/service_record.h"

#include <cstring>

#include "package/sdk/orv_conversions.h"
#include "package/sdk/sdp_attribute_block.h"

// Builds the SDK's fixed-size records from server answers. Records are zeroed before the fields
// are filled, so unused bytes never carry old memory, and text is cut to each field by CopyUtf8.
// The constructor clears raw bytes, which holds only while the record's members are plain data.
tBT_SERVICE_INFO::tBT_SERVICE_INFO() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

namespace zel::package::sdk {

void FillDeviceClass(std::uint32_t deviceClass, BYTE* devClass) {
  // Most significant byte first: 0x240404 gives 24 04 04.
  devClass[0] = static_cast<BYTE>(deviceClass >> 16);
  devClass[1] = static_cast<BYTE>(deviceClass >> 8);
  devClass[2] = static_cast<BYTE>(deviceClass);
}

void FillServiceRecord(const sim::StackServiceInfo& service, tBT_SERVICE_INFO* record) {
  *record = tBT_SERVICE_INFO();
  CopyUtf8(service.name, record->szServiceName, sizeof record->szServiceName);
  record->guidServiceClass = BaseGuid(service.uuid16);
  // The returned count is not needed: attributes that are malformed or do not fit are simply
  // absent from the block.
  EncodeSdpAttributeBlock(service.sdpAttributes, record->abSdpAttributes);
  record->dwState = service.state;
  FromSimAddress(service.address, record->bdAddr);
  // The device name travels in the service data bytes, as terminated UTF-8 text.
  CopyUtf8(service.deviceName, reinterpret_cast<char*>(record->abServiceData), sizeof record->abServiceData);
  CopyUtf8(service.connectionData, record->szConnectionData, sizeof record->szConnectionData);
  record->wPsm = service.psm;
  record->bRfcommChannel = service.rfcommChannel;
}

void FillConnectionRecord(const sim::StackConnectionInfo& connection, tBT_CONNECTION_INFO* record) {
  // Clears the whole record, padding included, before any field is set.
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  CopyUtf8(connection.serviceName, record->szServiceName, sizeof record->szServiceName);
  record->guidServiceClass = BaseGuid(connection.uuid16);
  FromSimAddress(connection.address, record->bdAddr);
  CopyUtf8(connection.deviceName, reinterpret_cast<char*>(record->bdName), sizeof record->bdName);
  FillDeviceClass(connection.deviceClass, record->devClass);
  record->wConnectionHandle = static_cast<WORD>(connection.handle);
  record->bState = static_cast<BYTE>(connection.state);
}

}  // namespace zel::package::sdk
