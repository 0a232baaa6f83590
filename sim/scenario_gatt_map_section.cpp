// Reading a device's GATT server and message store from a scenario.
#include "sim/scenario_gatt_map_section.h"

#include <set>

namespace sim {
namespace {
constexpr size_t kMaxMapTextMemberBytes = 1024;

bool ReadCharacteristic(const Json& value, const std::string& path, ReadProblem& problem, GattCharacteristic* out) {
  ObjectReader r(value, path, problem);
  GattCharacteristic c;
  r.Unsigned("service", Presence::Required, &c.service);
  r.Unsigned("uuid", Presence::Required, &c.uuid);
  r.Bool("writable", &c.writable);
  std::string hex;
  r.String("value", Presence::Optional, kMaxGattValueBytes * 3, &hex);
  if (!r.RejectUnknownMembers()) return false;
  if (!hex.empty() && !ReadHexBytes(Json(hex), MemberPath(path, "value"), kMaxGattValueBytes, &c.value, problem))
    return false;
  *out = std::move(c);
  return true;
}

bool ReadGatt(const Json& value, const std::string& path, ReadProblem& problem, GattDescription* out) {
  ObjectReader r(value, path, problem);
  GattDescription gatt;
  constexpr std::uint32_t kNoBattery = 0xFFFFFFFF;
  std::uint32_t battery = kNoBattery;
  r.Unsigned("battery", Presence::Optional, &battery, 100u);
  if (battery != kNoBattery) gatt = FindMeTag(static_cast<std::uint8_t>(battery));
  r.Bool("reachable", &gatt.reachable);
  const Json* list = r.Array("characteristics", kMaxGattCharacteristics);
  if (!r.RejectUnknownMembers()) return false;
  if (list) {
    const std::string listPath = MemberPath(path, "characteristics");
    for (size_t i = 0; i < list->size(); ++i) {
      GattCharacteristic c;
      if (!ReadCharacteristic((*list)[i], IndexPath(listPath, i), problem, &c)) return false;
      gatt.characteristics.push_back(std::move(c));
    }
  }
  *out = std::move(gatt);
  return true;
}

bool ReadMessage(const Json& value, const std::string& path, ReadProblem& problem, MapMessage* out) {
  ObjectReader r(value, path, problem);
  MapMessage m;
  r.Unsigned("handle", Presence::Required, &m.handle);
  r.String("folder", Presence::Optional, kMaxMapTextMemberBytes, &m.folder);
  r.String("sender", Presence::Optional, kMaxMapTextMemberBytes, &m.sender);
  r.String("time", Presence::Optional, kMaxMapTextMemberBytes, &m.time);
  r.String("name", Presence::Optional, kMaxMapTextMemberBytes, &m.name);
  r.Unsigned("status", Presence::Optional, &m.status, kMapStatusRead);
  r.String("text", Presence::Optional, kMaxMapTextBytes, &m.text);
  if (!r.RejectUnknownMembers()) return false;
  if (m.folder.empty()) return problem.Fail(MemberPath(path, "folder"), "is empty");
  *out = std::move(m);
  return true;
}

bool ReadMessageStore(const Json& value, const std::string& path, ReadProblem& problem, MapStoreDescription* out) {
  ObjectReader r(value, path, problem);
  MapStoreDescription store;
  r.Unsigned("smsSupported", Presence::Optional, &store.smsSupported, 2u);
  r.Unsigned("notifyEveryMs", Presence::Optional, &store.notifyEveryMs);
  const Json* list = r.Array("messages", kMaxMapMessages);
  if (!r.RejectUnknownMembers()) return false;
  if (list) {
    const std::string listPath = MemberPath(path, "messages");
    std::set<std::uint32_t> handles;
    for (size_t i = 0; i < list->size(); ++i) {
      MapMessage m;
      if (!ReadMessage((*list)[i], IndexPath(listPath, i), problem, &m)) return false;
      if (!handles.insert(m.handle).second)
        return problem.Fail(MemberPath(IndexPath(listPath, i), "handle"), "is used twice");
      store.messages.push_back(std::move(m));
    }
  }
  *out = std::move(store);
  return true;
}
}  // namespace

bool ReadGattAndMessageStore(ObjectReader& reader, ReadProblem& problem, RemoteDevice* out) {
  const Json* gatt = reader.Object("gatt");
  const Json* store = reader.Object("messageStore");
  if (!reader.Ok()) return false;
  if (gatt) {
    GattDescription g;
    if (!ReadGatt(*gatt, MemberPath(reader.Path(), "gatt"), problem, &g)) return false;
    out->gatt = std::move(g);
  }
  if (store) {
    MapStoreDescription s;
    if (!ReadMessageStore(*store, MemberPath(reader.Path(), "messageStore"), problem, &s)) return false;
    out->messageStore = std::move(s);
  }
  return true;
}

}  // namespace sim
