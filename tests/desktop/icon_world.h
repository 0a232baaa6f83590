// The machine the icon and shell-item tests run on: a private registry, a world with a radio
// and paired classic devices, the resource library, and the shell's call counter at zero.
#pragma once

#include <string>
#include <vector>

#include "package/resource_library/resource_library.h"
#include "platform/module/module_registry.h"
#include "platform/registry/test_registry.h"
#include "platform/shell/shell_namespace.h"
#include "sim/world.h"

namespace desktop_test {

inline sim::RemoteDevice PairedDevice(sim::Address address, std::string name, std::uint32_t cod,
                                      std::vector<std::uint16_t> services) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = std::move(name);
  d.classOfDevice = cod;
  d.paired = d.remembered = d.trusted = true;
  for (auto uuid : services) d.services.push_back(sim::Service{uuid, "Service", 0, 0, true, {}});
  return d;
}

// Six bytes, most significant first.
inline std::vector<BYTE> Bytes(sim::Address a) {
  std::vector<BYTE> b(6);
  for (int i = 0; i < 6; ++i) b[static_cast<size_t>(i)] = static_cast<BYTE>(a >> (8 * (5 - i)));
  return b;
}

class IconWorld {
 public:
  IconWorld() {
    zel::module::ResetModuleTable();
    zel::package::RegisterResourceLibrary();
    sim::LocalRadio radio;
    radio.address = 0x025A11C00001;
    radio.name = "WORKSTATION";
    m_world->SetRadio(radio);
    zel::shell::ResetNamespaceCallCount();
  }
  ~IconWorld() { zel::module::ResetModuleTable(); }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

}  // namespace desktop_test
