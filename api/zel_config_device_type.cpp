// ZELConfig::GetDeviceType: the device's class of device, through the stack adapter, read as
// the package's device types.
#include "api/device_type.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "stack/ms_device_info.h"

namespace orvapiM {
namespace {

// Turns a three-byte class of device into a package device type: the low five bits of the middle
// byte choose the major class, the upper six bits of the last byte refine it. A failed lookup
// gives the unknown type.
constexpr BYTE kMajorMask = 0x1F;
constexpr BYTE kMinorMask = 0xFC;

enum MajorClass : BYTE { kComputer = 1, kPhone = 2, kAudio = 4, kPeripheral = 5, kImaging = 6 };

void TraceMajor(const char* major) {
  ZelTrace("+ZELConfig::GetDeviceType: MsGetDeviceInfo returns major type as %s.", major);
}

}  // namespace

// Needs three bytes, most significant first. For 24 04 18, 0x04 & 0x1F is 4 (audio) and 0x18 &
// 0xFC is 0x18, giving ZEL_DEVICE_UNIVERSAL_HEADSET.
ZEL_DEVICE_TYPE DeviceTypeOfClass(const BYTE* devClass) {
  const BYTE minor = devClass[2] & kMinorMask;
  switch (devClass[1] & kMajorMask) {
    case kComputer:
      TraceMajor("computer");
      // Minor values keep their place in the byte, so they are compared unshifted, in steps of
      // four.
      if (minor == 0x0C) return ZEL_DEVICE_LAPTOP;
      if (minor == 0x10 || minor == 0x14) return ZEL_DEVICE_PDA;
      return ZEL_DEVICE_COMPUTER;
    case kPhone:
      TraceMajor("phone");
      return minor == 0x10 ? ZEL_DEVICE_MODEM : ZEL_DEVICE_PHONE;
    case kAudio:
      TraceMajor("audio device");
      if (minor == 0x04 || minor == 0x08) return ZEL_DEVICE_MONO_HEADSET;
      if (minor == 0x18) return ZEL_DEVICE_UNIVERSAL_HEADSET;
      if (minor == 0x1C || minor == 0x28) return ZEL_DEVICE_PORTABLE_AUDIO;
      // Audio minors not listed above, zero included, count as stereo headsets.
      return ZEL_DEVICE_STEREO_HEADSET;
    case kPeripheral:
      TraceMajor("peripheral device");
      // The minor field as a whole: a combined keyboard and pointer (0xC0) is neither.
      if (minor == 0x40) return ZEL_DEVICE_KEYBOARD;
      if (minor == 0x80) return ZEL_DEVICE_MOUSE;
      return ZEL_DEVICE_UNKNOWN;
    case kImaging:
      TraceMajor("imaging device");
      if (minor == 0x20) return ZEL_DEVICE_CAMERA;
      if (minor == 0x80) return ZEL_DEVICE_PRINTER;
      return ZEL_DEVICE_UNKNOWN;
    default:
      return ZEL_DEVICE_UNKNOWN;
  }
}

ZEL_DEVICE_TYPE ZELConfig::GetDeviceType() {
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  DEV_CLASS devClass = {};
  BD_NAME name = {};
  // Only a result of 1 is success; other values must not reach the classification.
  if (MsGetDeviceInfo(bda, devClass, name) != 1) {
    ZelTraceErr("ZELConfig::GetDeviceType.  MsGetDeviceInfo failed");
    return ZEL_DEVICE_UNKNOWN;
  }
  return DeviceTypeOfClass(devClass);
}

}  // namespace orvapiM
