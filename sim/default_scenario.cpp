// The built-in scenario. Each service carries a minimal SDP record (handle, service class,
// protocol stack, name) encoded as a device would send it.
#include "sim/default_scenario.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace sim {
namespace {
using Bytes = std::vector<std::uint8_t>;

// SDP data element headers (type << 3 | size index).
constexpr std::uint8_t kUint8 = 0x08;
constexpr std::uint8_t kUint16 = 0x09;
constexpr std::uint8_t kUint32 = 0x0A;
constexpr std::uint8_t kUuid16 = 0x19;
constexpr std::uint8_t kText8 = 0x25;  // one length byte follows
constexpr std::uint8_t kSequence8 = 0x35;  // one length byte follows

constexpr std::uint16_t kL2capUuid = 0x0100;
constexpr std::uint16_t kRfcommUuid = 0x0003;
constexpr std::uint16_t kObexUuid = 0x0008;

constexpr std::uint16_t kServiceRecordHandle = 0x0000;
constexpr std::uint16_t kServiceClassIdList = 0x0001;
constexpr std::uint16_t kProtocolDescriptorList = 0x0004;
constexpr std::uint16_t kServiceName = 0x0100;  // primary language base 0x0100

// SDP sends integers most significant byte first, so 0x1105 becomes 19 11 05.
Bytes Uuid16(std::uint16_t uuid) {
  return {kUuid16, static_cast<std::uint8_t>(uuid >> 8), static_cast<std::uint8_t>(uuid)};
}

// Joins elements that are already encoded, so sequences nest by passing one as an item of another.
// Sequence({Uuid16(0x1105)}) gives 35 03 19 11 05. The single length byte limits the contents to
// 255 bytes.
Bytes Sequence(std::initializer_list<Bytes> items) {
  Bytes out{kSequence8, 0};
  for (const Bytes& item : items) out.insert(out.end(), item.begin(), item.end());
  // The length is known only after the items are in, so it replaces the placeholder zero. It
  // leaves out the two header bytes.
  out[1] = static_cast<std::uint8_t>(out.size() - 2);
  return out;
}

enum class Stack { Rfcomm, RfcommObex, L2cap };

// The stack decides how channelOrPsm is read: as a 16-bit PSM for L2cap, otherwise as an RFCOMM
// channel cut to its low eight bits. The same value goes into the plain field and into the encoded
// protocol list, so the two agree. The field for the other transport keeps the default of Service.
Service MakeService(std::uint16_t uuid, std::string_view name, Stack stack,
                    std::uint16_t channelOrPsm, std::uint32_t recordHandle) {
  Service s;
  s.uuid16 = uuid;
  s.name = name;
  Bytes protocols;
  if (stack == Stack::L2cap) {
    s.psm = channelOrPsm;
    // The PSM is a parameter of L2CAP, so it sits inside that protocol's sequence. PSM 0x0019
    // gives 35 08 35 06 19 01 00 09 00 19.
    protocols = Sequence({Sequence({Uuid16(kL2capUuid),
                                    {kUint16, static_cast<std::uint8_t>(channelOrPsm >> 8),
                                     static_cast<std::uint8_t>(channelOrPsm)}})});
  } else {
    s.rfcommChannel = static_cast<std::uint8_t>(channelOrPsm);
    // Channel 12 gives 35 05 19 00 03 08 0c: the protocol's UUID, then the channel as its
    // parameter.
    const Bytes rfcomm =
        Sequence({Uuid16(kRfcommUuid), {kUint8, static_cast<std::uint8_t>(channelOrPsm)}});
    // Layers are listed from the lowest up: L2CAP, RFCOMM, then OBEX when present. With channel 12
    // and OBEX the three inner sequences take 5, 7 and 5 bytes, so the outer header is 35 11.
    protocols = stack == Stack::RfcommObex
                    ? Sequence({Sequence({Uuid16(kL2capUuid)}), rfcomm,
                                Sequence({Uuid16(kObexUuid)})})
                    : Sequence({Sequence({Uuid16(kL2capUuid)}), rfcomm});
  }
  // The length byte counts bytes, not characters, and limits a name to 255 of them. "Headset" is
  // encoded as 25 07 and its seven bytes.
  Bytes nameElement{kText8, static_cast<std::uint8_t>(name.size())};
  nameElement.insert(nameElement.end(), name.begin(), name.end());
  // Attributes are listed by ascending ID, the order SDP uses within a record. The handle is a
  // four-byte value, high byte first: 0x00010001 becomes 0a 00 01 00 01.
  s.sdpAttributes = {
      {kServiceRecordHandle,
       {kUint32, static_cast<std::uint8_t>(recordHandle >> 24),
        static_cast<std::uint8_t>(recordHandle >> 16), static_cast<std::uint8_t>(recordHandle >> 8),
        static_cast<std::uint8_t>(recordHandle)}},
      {kServiceClassIdList, Sequence({Uuid16(uuid)})},
      {kProtocolDescriptorList, protocols},
      {kServiceName, nameElement},
  };
  return s;
}

LocalRadio Radio() {
  LocalRadio r;
  r.address = 0x025A11C00001;
  r.name = "WORKSTATION";
  r.classOfDevice = 0x120104;  // computer, desktop; networking and object transfer
  r.manufacturer = 0x0123;
  r.hciVersion = 8;  // 4.2
  r.hciRevision = 0x0100;
  r.lmpVersion = 8;
  r.lmpSubversion = 0x0220;
  r.poweredOn = true;
  r.discoverable = false;
  r.connectable = true;
  return r;
}

RemoteDevice Phone() {
  RemoteDevice d;
  d.address = 0x025A11C01001;
  d.name = "Mira's phone";
  d.classOfDevice = 0x5A020C;
  d.paired = d.trusted = d.remembered = d.connected = true;
  // Record handles need to be unique only within one device, which is why the other devices start
  // again at 0x00010001.
  d.services = {
      MakeService(0x1103, "Dial-up Networking", Stack::Rfcomm, 1, 0x00010001),
      MakeService(0x1105, "OBEX Object Push", Stack::RfcommObex, 12, 0x00010002),
      MakeService(0x1106, "OBEX File Transfer", Stack::RfcommObex, 10, 0x00010003),
      MakeService(0x111F, "Handsfree Audio Gateway", Stack::Rfcomm, 3, 0x00010004),
      MakeService(0x112F, "Phonebook Access", Stack::RfcommObex, 19, 0x00010005),
      MakeService(0x1132, "Message Access", Stack::RfcommObex, 16, 0x00010006),
  };
  return d;
}

RemoteDevice Headset() {
  RemoteDevice d;
  d.address = 0x025A11C02001;
  d.name = "Studio Headset";
  d.classOfDevice = 0x240404;
  // Unlike the phone, the headset does not set connected, which keeps the default of RemoteDevice.
  d.paired = d.trusted = d.remembered = true;
  d.services = {
      MakeService(0x1108, "Headset", Stack::Rfcomm, 2, 0x00010001),
      MakeService(0x111E, "Handsfree", Stack::Rfcomm, 1, 0x00010002),
      MakeService(0x110B, "Audio Sink", Stack::L2cap, 0x0019, 0x00010003),
  };
  return d;
}

// Sets none of the pairing or connection flags, so they all keep the defaults of RemoteDevice.
RemoteDevice NearbyComputer() {
  RemoteDevice d;
  d.address = 0x025A11C03001;
  d.name = "Meeting room PC";
  d.classOfDevice = 0x12010C;  // computer, laptop; networking and object transfer
  d.services = {MakeService(0x1105, "OBEX Object Push", Stack::RfcommObex, 9, 0x00010001)};
  return d;
}
}  // namespace

// Builds a new world on each call and returns it by value, so changing one result does not affect
// the next.
Scenario DefaultScenario() {
  Scenario s;
  s.radio = Radio();
  s.devices = {Phone(), Headset(), NearbyComputer()};
  return s;
}

}  // namespace sim
