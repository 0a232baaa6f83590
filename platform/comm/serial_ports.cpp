// Installing the world's modems as COM ports.
#include "platform/comm/serial_ports.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/comm/serial_port.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace zel::comm {
namespace {

struct Installed {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<SerialPort>> ports;
};

Installed& ThePorts() {
  static Installed* installed = new Installed;  // outlives static destructors of callers
  return *installed;
}

std::u16string PortName(DWORD port) {
  const std::string digits = std::to_string(port);
  return u"COM" + std::u16string(digits.begin(), digits.end());
}

// The ports are Bluetooth links: while the stack server is down every one of them is gone.
void OnStackState(bool running) {
  Installed& installed = ThePorts();
  std::lock_guard<std::mutex> g(installed.lock);
  for (const auto& [number, port] : installed.ports) port->SetLinkLost(!running);
}

void ListenToStackServer() {
  static const std::uint64_t token = sim::TheStackServer().SubscribeState(&OnStackState);
  (void)token;
}

void RemoveLocked(Installed& installed) {
  for (const auto& [number, port] : installed.ports) file::UnregisterDevice(PortName(number));
  installed.ports.clear();
}

}  // namespace

void InstallSerialPorts() {
  ListenToStackServer();
  Installed& installed = ThePorts();
  std::lock_guard<std::mutex> g(installed.lock);
  RemoveLocked(installed);
  for (const sim::RemoteDevice& device : sim::TheWorld().Devices()) {
    if (!device.modem || installed.ports.count(device.modem->port) > 0) continue;  // the first device keeps a port
    auto port = std::make_shared<SerialPort>(*device.modem);
    if (!sim::TheStackServer().IsRunning()) port->SetLinkLost(true);
    file::RegisterDevice(PortName(device.modem->port), port);
    installed.ports.emplace(device.modem->port, std::move(port));
  }
}

void RemoveSerialPorts() {
  Installed& installed = ThePorts();
  std::lock_guard<std::mutex> g(installed.lock);
  RemoveLocked(installed);
}

std::vector<DWORD> InstalledSerialPorts() {
  Installed& installed = ThePorts();
  std::lock_guard<std::mutex> g(installed.lock);
  std::vector<DWORD> numbers;
  for (const auto& [number, port] : installed.ports) numbers.push_back(number);
  return numbers;
}

std::vector<DCB> SerialPortStateHistory(DWORD port) {
  Installed& installed = ThePorts();
  std::lock_guard<std::mutex> g(installed.lock);
  auto it = installed.ports.find(port);
  return it == installed.ports.end() ? std::vector<DCB>{} : it->second->StateHistory();
}

}  // namespace zel::comm
