// Absolute security descriptors: their header and discretionary list.
#include "platform/security/security_descriptor.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (descriptor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  SECURITY_DESCRIPTOR sd{};
  sd.Revision = static_cast<BYTE>(revision);
  std::memcpy(descriptor, &sd, sizeof sd);
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl, BOOL daclDefaulted) {
  SECURITY_DESCRIPTOR sd;
  if (descriptor != nullptr) std::memcpy(&sd, descriptor, sizeof sd);
  if (descriptor == nullptr || sd.Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  sd.Control = static_cast<WORD>(sd.Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (daclPresent) sd.Control |= SE_DACL_PRESENT;
  if (daclPresent && daclDefaulted) sd.Control |= SE_DACL_DEFAULTED;
  sd.Dacl = daclPresent ? dacl : nullptr;
  std::memcpy(descriptor, &sd, sizeof sd);
  return TRUE;
}
