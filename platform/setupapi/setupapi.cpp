// Device information sets over a snapshot of the device nodes: a kernel object holding the
// nodes chosen, with the records handed out pointing back into it.
#include "platform/setupapi/setupapi.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/device_nodes.h"
#include "platform/setupapi/printer_nodes.h"
#include "platform/text/case_fold.h"

namespace zel::setupapi {

namespace {

// Answers device queries from a frozen copy of the nodes. SetupDiGetClassDevsW filters the nodes
// into a DeviceInfoSet and returns a handle to it; the enumeration calls fill caller records that
// locate an entry, and the property, id and detail calls decode such a record to read it. The node
// list is const, so positions stay valid while the set lives, and changes in the world show only
// in a new set. The reading calls hold a shared_ptr to the set, which keeps the nodes alive until
// they return.
class DeviceInfoSet : public kernel::KernelObject {
 public:
  explicit DeviceInfoSet(std::vector<DeviceNode> nodes) : m_nodes(std::move(nodes)) {}
  const std::vector<DeviceNode>& Nodes() const { return m_nodes; }
  // The object's address identifies the set in SP_DEVINFO_DATA records, so NodeOf can refuse a
  // record filled from another live set.
  ULONG_PTR Tag() const { return reinterpret_cast<ULONG_PTR>(this); }

 private:
  const std::vector<DeviceNode> m_nodes;
};

// Sets the last error itself, so callers only have to return FALSE on null.
std::shared_ptr<DeviceInfoSet> SetOf(HDEVINFO handle) {
  auto set = kernel::LookupHandleAs<DeviceInfoSet>(static_cast<HANDLE>(handle));
  if (!set) SetLastError(ERROR_INVALID_HANDLE);
  return set;
}

// A null class accepts any interface, but a node without interfaces still does not match.
bool ExposesClass(const DeviceNode& node, const GUID* interfaceClass) {
  for (const auto& i : node.interfaces)
    if (interfaceClass == nullptr || i.interfaceClass == *interfaceClass) return true;
  return false;
}

// Compares the leading part of the instance id without regard to case. The added backslash makes
// the match whole: BTHLE accepts BTHLE\DEV_... but not BTHLEDEVICE\....
bool FromEnumerator(const DeviceNode& node, LPCWSTR enumerator) {
  if (enumerator == nullptr) return true;
  const std::u16string prefix = std::u16string(enumerator) + u"\\";
  return node.instanceId.size() > prefix.size() &&
         text::EqualsNoCase(std::u16string_view(node.instanceId).substr(0, prefix.size()), prefix);
}

// The node a SP_DEVINFO_DATA of this set names, or null (ERROR_INVALID_PARAMETER).
const DeviceNode* NodeOf(const DeviceInfoSet& set, const SP_DEVINFO_DATA* data) {
  // DevInst runs from 1 to the node count, so a zeroed record names no node.
  if (data == nullptr || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->Reserved != set.Tag() ||
      data->DevInst == 0 || data->DevInst > set.Nodes().size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Points into the set, so it is valid only while the caller holds the set.
  return &set.Nodes()[data->DevInst - 1];
}

// Writes what NodeOf later checks, with the zero-based index stored plus one. cbSize is left as
// the caller set it.
void FillDevInfo(const DeviceInfoSet& set, size_t nodeIndex, SP_DEVINFO_DATA* out) {
  out->ClassGuid = set.Nodes()[nodeIndex].setupClass;
  out->DevInst = static_cast<DWORD>(nodeIndex + 1);
  out->Reserved = set.Tag();
}

// An interface record carries its node and its position there in Reserved, above the set's tag.
struct InterfaceRef {
  size_t node;
  size_t index;
};
// The low 16 bits hold the interface's index and the bits above them the node's: node 2, interface
// 1 is 0x20001.
constexpr ULONG_PTR kInterfaceShift = 16;

ULONG_PTR EncodeInterface(InterfaceRef ref) { return (ref.node << kInterfaceShift) | ref.index; }

// Splits Reserved again and checks both parts against this set before anything is indexed with
// them. It sets no last error; the caller does.
bool DecodeInterface(const DeviceInfoSet& set, const SP_DEVICE_INTERFACE_DATA* data, InterfaceRef* out) {
  if (data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return false;
  const InterfaceRef ref{data->Reserved >> kInterfaceShift, data->Reserved & ((1u << kInterfaceShift) - 1)};
  if (ref.node >= set.Nodes().size() || ref.index >= set.Nodes()[ref.node].interfaces.size()) return false;
  *out = ref;
  return true;
}

// The Win32 rule for sized outputs: the size needed always, the data only when it fits.
BOOL CopyOut(const void* data, DWORD size, void* buffer, DWORD bufferSize, LPDWORD requiredSize) {
  if (requiredSize) *requiredSize = size;
  if (buffer == nullptr || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, data, size);
  return TRUE;
}

// Ends each text with a NUL and the list with one more: {"A", "BC"} becomes A, NUL, B, C, NUL,
// NUL, six units. An empty list gives a single NUL.
std::u16string MultiString(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const auto& t : texts) {
    joined += t;
    joined.push_back(0);
  }
  joined.push_back(0);
  return joined;
}

}  // namespace

}  // namespace zel::setupapi

using namespace zel::setupapi;

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND, DWORD flags) {
  const bool allClasses = (flags & DIGCF_ALLCLASSES) != 0;
  if (classGuid == nullptr && !allClasses) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // DIGCF_ALLCLASSES wins over a class given with it, since null means no class filter below.
  const GUID* wanted = allClasses ? nullptr : classGuid;
  std::vector<DeviceNode> chosen;
  for (auto& node : CollectDeviceNodes()) {
    if ((flags & DIGCF_PRESENT) && !node.present) continue;
    if (!FromEnumerator(node, enumerator)) continue;
    // The same GUID is read in two ways: against the node's interfaces with DIGCF_DEVICEINTERFACE,
    // against its setup class without.
    const bool inClass = (flags & DIGCF_DEVICEINTERFACE) ? ExposesClass(node, wanted)
                                                         : (wanted == nullptr || node.setupClass == *wanted);
    if (inClass) chosen.push_back(std::move(node));
  }
  // No match is not a failure: the caller gets a handle to an empty set, and the first enumeration
  // reports ERROR_NO_MORE_ITEMS.
  return zel::kernel::InsertHandle(std::make_shared<DeviceInfoSet>(std::move(chosen)));
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceInfoSet) {
  // Checked first, so a handle that SetOf does not resolve to a set is not removed.
  if (!SetOf(deviceInfoSet)) return FALSE;
  return zel::kernel::RemoveHandle(static_cast<HANDLE>(deviceInfoSet)) ? TRUE : FALSE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceInfoSet, DWORD memberIndex, PSP_DEVINFO_DATA deviceInfoData) {
  auto set = SetOf(deviceInfoSet);
  if (!set) return FALSE;
  if (deviceInfoData == nullptr || deviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (memberIndex >= set->Nodes().size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  FillDevInfo(*set, memberIndex, deviceInfoData);
  return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData,
                                 const GUID* interfaceClassGuid, DWORD memberIndex,
                                 PSP_DEVICE_INTERFACE_DATA deviceInterfaceData) {
  auto set = SetOf(deviceInfoSet);
  if (!set) return FALSE;
  if (interfaceClassGuid == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (deviceInterfaceData == nullptr || deviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  const DeviceNode* only = nullptr;
  // A record that names no node ends the call with the error from NodeOf, instead of widening the
  // search to all nodes.
  if (deviceInfoData != nullptr && (only = NodeOf(*set, deviceInfoData)) == nullptr) return FALSE;
  DWORD seen = 0;
  for (size_t n = 0; n < set->Nodes().size(); ++n) {
    const DeviceNode& node = set->Nodes()[n];
    if (only != nullptr && only != &node) continue;
    for (size_t i = 0; i < node.interfaces.size(); ++i) {
      // The order of the tests matters: seen advances only for interfaces of the wanted class, and
      // it runs on across nodes. With matches in nodes 0 and 3, memberIndex 1 passes the first
      // (seen 0) and returns the second (seen 1).
      if (!(node.interfaces[i].interfaceClass == *interfaceClassGuid) || seen++ != memberIndex) continue;
      deviceInterfaceData->InterfaceClassGuid = node.interfaces[i].interfaceClass;
      // A set made without DIGCF_PRESENT can hold absent nodes, whose interfaces are listed as not
      // active.
      deviceInterfaceData->Flags = node.present ? SPINT_ACTIVE : 0;
      deviceInterfaceData->Reserved = EncodeInterface({n, i});
      return TRUE;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return FALSE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO deviceInfoSet, PSP_DEVICE_INTERFACE_DATA deviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                      LPDWORD requiredSize, PSP_DEVINFO_DATA deviceInfoData) {
  auto set = SetOf(deviceInfoSet);
  if (!set) return FALSE;
  InterfaceRef ref{};
  if (!DecodeInterface(*set, deviceInterfaceData, &ref)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Tested only when a buffer is given, so a size query with a null detail gets past it.
  if (detail != nullptr && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  const std::u16string& path = set->Nodes()[ref.node].interfaces[ref.index].path;
  // Counts the header before DevicePath, the text and its NUL: a path of 10 characters needs 4 +
  // 11 * 2 = 26 bytes.
  const DWORD needed =
      static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(WCHAR));
  if (requiredSize) *requiredSize = needed;
  // Filled before the size check, so even a size query tells the caller which node owns the
  // interface.
  if (deviceInfoData != nullptr && deviceInfoData->cbSize == sizeof(SP_DEVINFO_DATA))
    FillDevInfo(*set, ref.node, deviceInfoData);
  if (detail == nullptr || detailSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       LPDWORD propertyRegDataType, LPBYTE propertyBuffer, DWORD propertyBufferSize,
                                       LPDWORD requiredSize) {
  auto set = SetOf(deviceInfoSet);
  if (!set) return FALSE;
  const DeviceNode* node = NodeOf(*set, deviceInfoData);
  if (node == nullptr) return FALSE;
  std::u16string value;
  DWORD type = REG_SZ;
  if (property == SPDRP_HARDWAREID) {
    value = MultiString(node->hardwareIds);
    type = REG_MULTI_SZ;
  } else if ((property == SPDRP_FRIENDLYNAME || property == SPDRP_DEVICEDESC) && !node->friendlyName.empty()) {
    value = node->friendlyName + u'\0';
  } else if (property == SPDRP_CONTAINER_ID && !node->containerId.empty()) {
    value = node->containerId + u'\0';
  } else if (std::optional<std::u16string> object = property == SPDRP_PHYSICAL_DEVICE_OBJECT_NAME
                                                        ? PrinterPhysicalObjectName(node->instanceId)
                                                        : std::nullopt) {
    value = *object + u'\0';
  } else {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (propertyRegDataType) *propertyRegDataType = type;
  return CopyOut(value.data(), static_cast<DWORD>(value.size() * sizeof(WCHAR)), propertyBuffer, propertyBufferSize,
                 requiredSize);
}

BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, LPWSTR deviceInstanceId,
                                 DWORD deviceInstanceIdSize, LPDWORD requiredSize) {
  auto set = SetOf(deviceInfoSet);
  if (!set) return FALSE;
  const DeviceNode* node = NodeOf(*set, deviceInfoData);
  if (node == nullptr) return FALSE;
  const std::u16string& id = node->instanceId;
  if (requiredSize) *requiredSize = static_cast<DWORD>(id.size() + 1);
  // Both sizes are in characters here, not bytes: an id of 20 characters needs 21.
  if (deviceInstanceId == nullptr || deviceInstanceIdSize < id.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(deviceInstanceId, id.c_str(), (id.size() + 1) * sizeof(WCHAR));
  return TRUE;
}
