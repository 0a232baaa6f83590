// ZELVRHelper: the stack server's voice-recognition status for a caller. Each object has its
// own connection to the stack server and a place in a process-wide list that stays its own.
#pragma once

#include <cstdint>
#include <memory>

#include "orvapiM/zel_callbacks.h"
#include "orvapiM/zel_types.h"

namespace orvapiM {

class ZELVRHelper {
 public:
  ZELVRHelper();
  // Does Uninitialize's work when the caller did not.
  ~ZELVRHelper();
  ZELVRHelper(const ZELVRHelper&) = delete;
  ZELVRHelper& operator=(const ZELVRHelper&) = delete;

  // Connects to the stack server and, when that works, asks for status changes. Either way the
  // object counts as initialized and keeps the callback. ZEL_VR_OUTOFMEMORY without an SDK
  // object; ZEL_VR_ERRORCONNECTINGTOSERVER (the SDK's code in m_dwExtendedError) when the server
  // refused. A second Initialize keeps the first connection and only replaces the callback.
  ZEL_VR_RETCODE Initialize(_VRStatus vrStatus, const UserData& userData);
  // ZEL_VR_SUCCESS whatever the stack answers; its code is in m_dwExtendedError
  // (ORV_ERROR_NOT_CONNECTED without an SDK object, and then nothing is asked).
  ZEL_VR_RETCODE PerformVROperation(ZEL_VR_OPERATIONS operation);
  // Stops the status changes and drops the SDK object; the list position stays the object's.
  ZEL_VR_RETCODE Uninitialize();
  // Raises the callback while initialized; a null status text arrives as an empty string.
  void VRStatusChanged(std::int32_t lStatus, const char16_t* statusData);
  std::uint32_t InstanceIndex() const;

  std::uint32_t m_dwExtendedError = 0;
  ZEL_VR_RETCODE m_dwLastError = ZEL_VR_SUCCESS;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace orvapiM
