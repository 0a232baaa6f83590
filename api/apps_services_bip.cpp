// The imaging feature bits, read from the record's attribute block.
#include "api/apps_services_bip.h"

#include <memory>
#include <new>

#include "api/apps_services_list.h"
#include "api/sdp_attribute_list.h"
#include "core/bt_utils.h"
#include "core/rez_utils.h"

namespace {
// Reads a device's imaging abilities, either from a record's attribute block or from the feature
// bits of its service records. The push and pull questions both end in ZELAPPS_HasBipFeature,
// where a failed query counts as no support.
constexpr BYTE kMajorClassImaging = 6;
constexpr BYTE kMinorClassCamera = 0x20;
}  // namespace

WORD ZELAPPS_GetBipFeatures(const tBT_SERVICE_INFO& record) {
  CBtRezUtils rez;
  SdpAttributeTree tree;
  // A malformed block still gives the attributes read before the fault.
  LoadAttributeList(tree, std::span<const BYTE, ORV_SDP_ATTRIBUTES_LEN>(record.abSdpAttributes));
  const SdpAttrNode node = FindAttribute(tree, BIP_SUPPORTED_FEATURES_ATTRIBUTE);
  const std::span<const BYTE> value = AttributeValue(tree, node);
  // The low byte comes first: 0x10, 0x02 gives 0x0210. A value of any other size counts as no
  // features.
  const WORD features = value.size() == 2 ? static_cast<WORD>(value[0] | value[1] << 8) : 0;
  // Freed only after the last use of value, a span that does not own its bytes.
  FreeAttributeList(tree);
  return features;
}

DWORD UsableBipFeatures(DWORD dwFeatures) {
  const bool oldPlatform = CBtUtils::GetPlatformType() < PLATFORM_WINXP;
  return dwFeatures & (oldPlatform ? BIP_USABLE_FEATURES_OLD_PLATFORM : BIP_USABLE_FEATURES);
}

BOOL ZELAPPS_HasBipFeature(const BD_ADDR bda, DWORD dwMask) {
  CBtRezUtils rez;
  std::unique_ptr<tBT_SERVICE_INFO[]> list(new (std::nothrow) tBT_SERVICE_INFO[ORV_MAX_SERVICE_RECORDS]);
  if (list == nullptr) return FALSE;
  DWORD count = 0;
  if (ZELAPPS_GapGetAvailableServices(bda, &count, ORV_MAX_SERVICE_RECORDS, list.get(), FALSE, FALSE) != ORV_SUCCESS)
    return FALSE;
  // Bounded by the array size as well, in case the count reported exceeds the records that fit.
  // The first imaging record decides, and one matching bit of dwMask is enough.
  for (DWORD i = 0; i < count && i < ORV_MAX_SERVICE_RECORDS; ++i)
    if (ServiceUuid16(list[i].guidServiceClass) == APPS_UUID_BIP)
      return (list[i].dwBipFeatures & dwMask) != 0;
  return FALSE;
}

BOOL ZELAPPS_CanPushImages(const BD_ADDR bda, const DEV_CLASS devClass) {
  CBtRezUtils rez;
  // The masks drop the unrelated bits: 0x46 & 0x1F is 6, and 0x23 & 0xFC is 0x20. A camera is
  // accepted without querying its services.
  if (devClass != nullptr && (devClass[1] & 0x1F) == kMajorClassImaging && (devClass[2] & 0xFC) == kMinorClassCamera)
    return TRUE;
  return ZELAPPS_HasBipFeature(bda, BIP_PUSH_FEATURES);
}

BOOL ZELAPPS_CanPullImages(const BD_ADDR bda) {
  CBtRezUtils rez;
  return ZELAPPS_HasBipFeature(bda, BIP_PULL_FEATURES);
}
