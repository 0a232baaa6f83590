// Publishing the modem class instances and the COM port database from the world.
#include "platform/setupapi/modem_keys.h"

#include <cstdio>
#include <string>

#include "platform/registry/registry.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::setupapi {
namespace {

constexpr unsigned kLegacyPort = 1;
constexpr unsigned kMaxComDbPort = kComDbBytes * 8;

void SetText(HKEY key, const char16_t* name, const std::u16string& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

}  // namespace

void InstallModemKeys() {
  BYTE comDb[kComDbBytes] = {};
  comDb[0] |= 1u << (kLegacyPort - 1);
  unsigned instance = 0;
  for (const sim::RemoteDevice& d : sim::TheWorld().Devices()) {
    if (!d.modem) continue;
    const unsigned port = d.modem->port;
    if (port >= 1 && port <= kMaxComDbPort) comDb[(port - 1) / 8] |= static_cast<BYTE>(1u << ((port - 1) % 8));
    char name[8];
    std::snprintf(name, sizeof name, "%04u", instance++);
    const std::u16string path = std::u16string(kModemClassKey) + u"\\" + text::Utf8ToUtf16(name);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
      continue;
    SetText(key, u"AttachedTo", u"COM" + text::Utf8ToUtf16(std::to_string(port)));
    SetText(key, u"FriendlyName",
            text::Utf8ToUtf16(d.modem->friendlyName.empty() ? "Standard Modem over Bluetooth link"
                                                            : d.modem->friendlyName));
    RegCloseKey(key);
  }
  HKEY arbiter = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kComNameArbiterKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &arbiter, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(arbiter, u"ComDB", 0, REG_BINARY, comDb, sizeof comDb);
  RegCloseKey(arbiter);
}

}  // namespace zel::setupapi
