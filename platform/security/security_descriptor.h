// Security descriptors as far as the system builds them: an absolute descriptor with a
// discretionary list. There is no account model here: a NULL list grants every account
// access, which is all the system asks for.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
inline constexpr DWORD DACL_SECURITY_INFORMATION = 0x00000004;

struct ACL;
using PACL = ACL*;

struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  PVOID Owner;
  PVOID Group;
  PACL Sacl;
  PACL Dacl;
};
using PSECURITY_DESCRIPTOR = PVOID;
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40);

inline constexpr WORD SE_DACL_PRESENT = 0x0004;
inline constexpr WORD SE_DACL_DEFAULTED = 0x0008;

// ERROR_INVALID_PARAMETER for NULL; ERROR_UNKNOWN_REVISION for any revision but 1.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
// ERROR_INVALID_SECURITY_DESCR when the descriptor was not initialised.
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl, BOOL daclDefaulted);
