// Imaging (BIP) tests: the supported-feature bits of a device's imaging service, and whether
// images can be pushed to it or pulled from it.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

inline constexpr WORD BIP_SUPPORTED_FEATURES_ATTRIBUTE = 0x0311;
// The features the system offers: image push (0x01-0x08), image pull (0x10), remote camera
// (0x80); before Windows XP only the push features.
inline constexpr DWORD BIP_USABLE_FEATURES = 0x9F;
inline constexpr DWORD BIP_USABLE_FEATURES_OLD_PLATFORM = 0x0F;
inline constexpr DWORD BIP_PUSH_FEATURES = 0x0F;
inline constexpr DWORD BIP_PULL_FEATURES = 0x90;

// The record's attribute 0x0311 when its value is two bytes long, else 0.
WORD ZELAPPS_GetBipFeatures(const tBT_SERVICE_INFO& record);
// The feature bits kept for the imaging service on this platform.
DWORD UsableBipFeatures(DWORD dwFeatures);
// The device's imaging service (from the merged list) has a feature of dwMask.
BOOL ZELAPPS_HasBipFeature(const BD_ADDR bda, DWORD dwMask);
// A camera by its class of device, or a device with an image push feature.
BOOL ZELAPPS_CanPushImages(const BD_ADDR bda, const DEV_CLASS devClass);
BOOL ZELAPPS_CanPullImages(const BD_ADDR bda);
