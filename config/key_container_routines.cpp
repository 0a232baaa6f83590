// The package's key container: creating, testing and deleting its user and machine key sets.
#include "config/encrypted_value.h"
#include "config/settings_debug.h"
#include "platform/base/last_error.h"
#include "platform/crypto/crypto.h"
#include "platform/security/security_descriptor.h"

namespace {

BOOL Acquire(HCRYPTPROV* phProv, DWORD dwFlags) {
  return CryptAcquireContextW(phProv, kBtKeyContainerName, MS_DEF_PROV_W, PROV_RSA_FULL, dwFlags);
}

DWORD TraceLastError(const char* szFormat) {
  const DWORD dwError = GetLastError();
  CfgDebugPrint(szFormat, static_cast<int>(dwError), static_cast<unsigned>(dwError));
  return dwError;
}

}  // namespace

DWORD BtInitializeMachineKeyContainer() {
  HCRYPTPROV hProv = 0;
  if (!Acquire(&hProv, CRYPT_NEWKEYSET | CRYPT_MACHINE_KEYSET))
    return TraceLastError("BtInitializeMachineKeyContainer: CryptAcquireContext failed.Error=%d (0x%x)\n");
  DWORD dwResult = 0;
  SECURITY_DESCRIPTOR sd;
  // Every local account may use the machine's key set: a descriptor without a list.
  if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE)) {
    dwResult = TraceLastError("BtInitializeMachineKeyContainer: InitializeSecurityDescriptor failed.Error=%d (0x%x)\n");
  } else if (!CryptSetProvParam(hProv, PP_KEYSET_SEC_DESCR, reinterpret_cast<const BYTE*>(&sd),
                                DACL_SECURITY_INFORMATION)) {
    dwResult = TraceLastError("BtInitializeMachineKeyContainer: CryptSetProvParam failed.Error=%d (0x%x)\n");
  }
  CryptReleaseContext(hProv, 0);
  return dwResult;
}

DWORD BtInitializeUserKeyContainer() {
  HCRYPTPROV hProv = 0;
  if (!Acquire(&hProv, CRYPT_NEWKEYSET))
    return TraceLastError("BtInitializeUserKeyContainer: CryptAcquireContext failed.Error=%d (0x%x)\n");
  CryptReleaseContext(hProv, 0);
  return 0;
}

bool BtDeleteMachineKeyContainer() {
  HCRYPTPROV hProv = 0;
  if (Acquire(&hProv, CRYPT_DELETEKEYSET | CRYPT_MACHINE_KEYSET)) return true;
  TraceLastError("BtDeleteMachineKeyContainer: CryptAcquireContext failed.Error=%d(0x%x)\n");
  return false;
}

bool BtDeleteUserKeyContainers() {
  HCRYPTPROV hProv = 0;
  if (Acquire(&hProv, CRYPT_DELETEKEYSET)) return true;
  TraceLastError("BtDeleteUserKeyContainers: CryptAcquireContext failed.Error=%d(0x%x)\n");
  return false;
}

bool BtIsMachineKeyContainerExist() {
  HCRYPTPROV hProv = 0;
  if (!Acquire(&hProv, CRYPT_MACHINE_KEYSET)) {
    TraceLastError("BtIsMachineKeyContainerExist: CryptAcquireContext failed.Error=%d (0x%x)\n");
    return false;
  }
  CryptReleaseContext(hProv, 0);
  return true;
}

bool BtIsUserKeyContainerExist() {
  HCRYPTPROV hProv = 0;
  if (!Acquire(&hProv, 0)) return false;
  CryptReleaseContext(hProv, 0);
  return true;
}
