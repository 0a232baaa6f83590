// The device center stand-in: it waits to be terminated.
#include "package/device_center/device_center_program.h"

#include "platform/kernel/sync.h"
#include "platform/process/program_table.h"
#include "platform/registry/registry.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::package {

// Registers a program whose run lasts until its terminate event is signalled, and separately
// writes registry settings from the world's activeSync section. Neither function calls the other.
// The settings come from a snapshot taken during the call, so the world has to be loaded first,
// and a later change to it shows only after another call.
void RegisterDeviceCenterProgram() {
  zel::process::RegisterProgram(DEVICE_CENTER_PROGRAM, [](const zel::process::ProgramRun& run) -> DWORD {
    WaitForSingleObject(run.terminateEvent, INFINITE);
    return 0;
  });
}

void InstallDeviceCenter() {
  const sim::ActiveSyncMachine machine = sim::TheWorld().Snapshot().activeSync;
  if (!machine.installed) return;
  HKEY key = nullptr;
  // Only the key's existence matters, so it is closed at once, and failing to create it does not
  // stop the settings below.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows CE Services\\Services", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows CE Services", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD allowed = machine.connectTypesAllowed;
  RegSetValueExW(key, u"ConnectTypesAllowed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&allowed), sizeof allowed);
  for (const auto& [name, value] : {std::pair{u"SerialPort", machine.serialPort},
                                    std::pair{u"InstalledDir", machine.installedDir}}) {
    const std::u16string text = zel::text::Utf8ToUtf16(value);
    // The size is in bytes and counts the terminator: "COM5" gives (4 + 1) * 2 = 10.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  RegCloseKey(key);
}

}  // namespace zel::package
