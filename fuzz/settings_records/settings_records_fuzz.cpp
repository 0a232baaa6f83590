// libFuzzer target for the settings records read from untrusted registry data: the input
// becomes values (any name, type and size) in the General key, a service, an application and
// a connection entry. Every record must read; written back and read again it must compare
// equal; a rename must move the connection whole; a name made from the device text is safe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/app_leaves.h"
#include "config/connection_routines.h"
#include "config/connection_settings.h"
#include "config/general_settings.h"
#include "config/safe_key_name.h"
#include "config/service_leaves.h"
#include "platform/registry/registry_setup.h"

namespace {

const char16_t* const kKeys[] = {
    u"Software\\Veltrix\\BTConfig\\General",
    u"Software\\Veltrix\\BTConfig\\Services\\0001",
    u"Software\\Veltrix\\BTConfig\\Applications\\0001",
    u"Software\\Veltrix\\Connections\\Fuzzed",
};

std::vector<std::u16string> ValueNames() {
  std::vector<std::u16string> names;
  const auto add = [&](const zel::config::CfgValueList& values) {
    for (const auto& v : values) names.emplace_back(v.szName);
  };
  add(CBTGeneralCfg().Values());
  add(CBTServiceCfg().CommonValues());
  add(CBTOPPServiceCfg().OwnValues());
  add(CBTLAPAppCfg().OwnValues());
  add(CBTSPPAppCfg().OwnValues());
  add(CBTOPPAppCfg().OwnValues());
  add(CBTConnectionInfoCfg().DeviceValues());
  names.emplace_back(u"Auto");
  return names;
}

// Records: key (1 byte), name (1), type (1), length (2, little-endian), data.
void Seed(const uint8_t* data, size_t size) {
  static const std::vector<std::u16string> names = ValueNames();
  size_t at = 0;
  while (at + 5 <= size) {
    const char16_t* key = kKeys[data[at] % std::size(kKeys)];
    const std::u16string& name = names[data[at + 1] % names.size()];
    const DWORD type = data[at + 2] % 12;
    size_t length = data[at + 3] | (static_cast<size_t>(data[at + 4]) << 8);
    at += 5;
    if (length > size - at) length = size - at;
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExW(hKey, name.c_str(), 0, type, data + at, static_cast<DWORD>(length));
      RegCloseKey(hKey);
    }
    at += length;
  }
}

template <class T>
void ReadSaveReadEqual(T& first) {
  if (first.Read() != ERROR_SUCCESS) return;
  if (first.Save() != ERROR_SUCCESS) std::abort();
  T second(first);
  if (second.Read() != ERROR_SUCCESS || !(first == second)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (zel::registry::UseInMemoryRegistry() != ERROR_SUCCESS) std::abort();
  Seed(data, size);

  CBTGeneralCfg general;
  ReadSaveReadEqual(general);
  CBTOPPServiceCfg service(u"0001");
  ReadSaveReadEqual(service);
  CBTLAPAppCfg application(u"0001");
  ReadSaveReadEqual(application);
  CBTConnectionInfoCfg connection(u"Fuzzed");
  ReadSaveReadEqual(connection);
  CBTDUNServiceCfg located;
  located.Read();

  if (RenameConnection(u"Fuzzed", u"Renamed")) {
    CBTConnectionInfoCfg renamed(u"Renamed");
    if (!IsConnectionNameFree(u"Fuzzed") || renamed.Read() != ERROR_SUCCESS) std::abort();
  }
  WCHAR szName[CFG_KEY_CHARS];
  const std::string deviceName(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  if (MakeUniqueConnectionName(deviceName.c_str(), u"Service", szName, CFG_KEY_CHARS) &&
      !zel::config::IsSafeKeyName(szName))
    std::abort();
  return 0;
}
