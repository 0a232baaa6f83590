// CBTIconUtils: icon resource ids of the package's resource library for services by state,
// for service states and for kinds of device by class of device and state, and the icons
// loaded by those ids.
#pragma once

#include <memory>

#include "core/rez_utils.h"
#include "platform/base/win_types.h"

class CBTIconUtils {
 public:
  CBTIconUtils();  // reads the platform type once
  virtual ~CBTIconUtils();
  CBTIconUtils(const CBTIconUtils&) = delete;
  CBTIconUtils& operator=(const CBTIconUtils&) = delete;

  // hResource: the module to take icons from; NULL (what the system passes) means the
  // package's resource library. No icon when the library is not loaded or the id is 0.
  virtual HICON LoadServiceIcon(WORD wUuid, int nState, HMODULE hResource = nullptr);
  virtual HICON LoadStateIcon(int nState, HMODULE hResource = nullptr);
  // Service ids for states 0, 1 and 3; 0 for other states.
  virtual UINT GetServiceIconId(WORD wUuid, int nState) const;
  // 20607, 20609 and 20750 for states 0, 1 and 3; 0 otherwise.
  virtual UINT GetStateIconId(int nState) const;
  // nKind 0-11 (phone, laptop, modem, access point, desktop, palm-size, printer, camera,
  // headset, keyboard, pointing device, keyboard and pointing device).
  virtual HICON LoadDeviceTypeIcon(int nKind, int nState, HMODULE hResource = nullptr);
  virtual HICON LoadDeviceIcon(const BYTE* pDevClass, int nState, HMODULE hResource = nullptr);
  // Device ids for states 0, 1 and 2; 0 for other states. pDevClass: three bytes, over-the-air
  // order (major class in the low five bits of byte 1, minor class in byte 2).
  virtual UINT GetDeviceIconId(const BYTE* pDevClass, int nState) const;
  // The position of the device icon's group among the module's icon groups; the id itself
  // when no group matches; 0 when the module is not loaded.
  virtual UINT GetDeviceIconIndex(const BYTE* pDevClass, int nState, HMODULE hResource = nullptr);
  // The small image id of a class of device; 0 for none.
  virtual UINT GetDeviceClassImageId(const BYTE* pDevClass) const;

 private:
  // The module icons come from; NULL when the resource library is not loaded.
  HMODULE IconModule(HMODULE hResource);
  HICON LoadById(UINT id, HMODULE hResource);

  std::unique_ptr<CBtRezUtils> m_pRezUtils;
  int m_nPlatformType;
};
