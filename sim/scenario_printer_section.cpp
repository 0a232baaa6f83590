// Reading the printing world from a scenario.
#include "sim/scenario_printer_section.h"

namespace sim {
namespace {
constexpr size_t kMaxPrinterTextBytes = 512;
constexpr size_t kMaxJobs = 64;
constexpr size_t kMaxHardwareIds = 32;

bool ReadPrinter(const Json& value, const std::string& path, ReadProblem& problem, SimPrinter* out) {
  ObjectReader r(value, path, problem);
  SimPrinter p;
  r.String("name", Presence::Required, kMaxPrinterTextBytes, &p.name);
  r.String("driver", Presence::Optional, kMaxPrinterTextBytes, &p.driver);
  r.String("port", Presence::Optional, kMaxPrinterTextBytes, &p.port);
  r.Unsigned("status", Presence::Optional, &p.status);
  r.Unsigned("attributes", Presence::Optional, &p.attributes);
  r.Bool("openable", &p.openable);
  const Json* jobs = r.Array("jobs", kMaxJobs);
  if (!r.RejectUnknownMembers()) return false;
  if (jobs) {
    for (size_t i = 0; i < jobs->size(); ++i) {
      std::uint64_t status = 0;
      if (!ReadUnsigned((*jobs)[i], IndexPath(MemberPath(path, "jobs"), i), 0xFFFFFFFFu, &status, problem)) return false;
      p.jobs.push_back(static_cast<std::uint32_t>(status));
    }
  }
  *out = std::move(p);
  return true;
}

bool ReadDevice(const Json& value, const std::string& path, ReadProblem& problem, SimPrinterDevice* out) {
  ObjectReader r(value, path, problem);
  SimPrinterDevice d;
  std::string base = "USB";
  std::uint32_t port = 0xFFFFFFFF;
  bool noBaseName = false;
  r.Bool("parallel", &d.parallel);
  r.String("instanceId", Presence::Required, kMaxPrinterTextBytes, &d.instanceId);
  r.String("baseName", Presence::Optional, kMaxPrinterTextBytes, &base);
  r.Bool("noBaseName", &noBaseName);
  r.Unsigned("portNumber", Presence::Optional, &port, 999u);
  r.Unsigned("parallelNumber", Presence::Optional, &d.parallelNumber, 99u);
  r.String("deviceId", Presence::Optional, kMaxPrinterDeviceIdBytes, &d.deviceId);
  r.Unsigned("lptStatus", Presence::Optional, &d.lptStatus);
  r.Bool("present", &d.present);
  if (!r.RejectUnknownMembers()) return false;
  if (d.instanceId.empty() || d.instanceId.find('\\') == std::string::npos)
    return problem.Fail(MemberPath(path, "instanceId"), "is not an instance ID (ENUMERATOR\\ID\\INSTANCE)");
  d.baseName = noBaseName ? std::nullopt : std::optional<std::string>(base);
  if (port != 0xFFFFFFFF) d.portNumber = port;
  *out = std::move(d);
  return true;
}

bool ReadDriver(const Json& value, const std::string& path, ReadProblem& problem, SimPrinterDriver* out) {
  ObjectReader r(value, path, problem);
  SimPrinterDriver d;
  r.String("description", Presence::Required, kMaxPrinterTextBytes, &d.description);
  const Json* ids = r.Array("hardwareIds", kMaxHardwareIds);
  if (!r.RejectUnknownMembers()) return false;
  if (ids) {
    for (size_t i = 0; i < ids->size(); ++i) {
      std::string id;
      if (!ReadString((*ids)[i], IndexPath(MemberPath(path, "hardwareIds"), i), kMaxPrinterTextBytes, &id, problem))
        return false;
      d.hardwareIds.push_back(std::move(id));
    }
  }
  *out = std::move(d);
  return true;
}

template <class Item, class Reader>
bool ReadList(const Json* list, const std::string& path, ReadProblem& problem, Reader read, std::vector<Item>* out) {
  if (!list) return true;
  for (size_t i = 0; i < list->size(); ++i) {
    Item item;
    if (!read((*list)[i], IndexPath(path, i), problem, &item)) return false;
    out->push_back(std::move(item));
  }
  return true;
}
}  // namespace

bool ReadPrintersSection(const Json& object, const std::string& path, ReadProblem& problem, PrinterWorld* out) {
  ObjectReader r(object, path, problem);
  PrinterWorld w;
  r.String("default", Presence::Optional, kMaxPrinterTextBytes, &w.defaultPrinter);
  const Json* printers = r.Array("printers", kMaxPrinters);
  const Json* devices = r.Array("devices", kMaxPrinters);
  const Json* drivers = r.Array("drivers", kMaxPrinters);
  const Json* spooler = r.Object("spooler");
  if (!r.RejectUnknownMembers()) return false;
  if (!ReadList(printers, MemberPath(path, "printers"), problem, &ReadPrinter, &w.printers) ||
      !ReadList(devices, MemberPath(path, "devices"), problem, &ReadDevice, &w.devices) ||
      !ReadList(drivers, MemberPath(path, "drivers"), problem, &ReadDriver, &w.drivers))
    return false;
  if (spooler) {
    ObjectReader s(*spooler, MemberPath(path, "spooler"), problem);
    s.Bool("running", &w.spooler.running);
    s.Unsigned("transitionMs", Presence::Optional, &w.spooler.transitionMs, 600000u);
    s.Bool("startFails", &w.spooler.startFails);
    s.Bool("holdsPorts", &w.spooler.holdsPorts);
    if (!s.RejectUnknownMembers()) return false;
  }
  *out = std::move(w);
  return true;
}

}  // namespace sim
