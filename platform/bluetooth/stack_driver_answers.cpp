// The stack driver's answers from the world: local device, inquiry, links, SCO, security and
// versions. Statuses are the driver's: 0 success, 1 started, 3 no resources, 5 illegal value
// (no such device or link), 6 wrong mode, 12 local device not up.
#include "platform/bluetooth/stack_driver_answers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/bluetooth/stack_driver_device.h"
#include "sim/fault_number.h"
#include "sim/stack_driver.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

constexpr BYTE kSuccess = 0;
constexpr BYTE kStarted = 1;
constexpr BYTE kNoResources = 3;
constexpr BYTE kIllegalValue = 5;
constexpr BYTE kWrongMode = 6;
constexpr BYTE kDeviceNotUp = 12;
constexpr BYTE kPageTimeout = 4;                    // HCI: the device did not answer
constexpr BYTE kRemoteUserTerminated = 0x13;        // HCI disconnect reason
constexpr std::uint32_t kMaxSecurityIndexes = 63;   // 1 to 63
constexpr WORD kScoHandleBase = 0x0100;
constexpr WORD kNoScoIndex = 0xFFFF;
constexpr WORD kHciReadLocalVersion = 0x1001;

std::mutex g_lock;
std::array<bool, kMaxSecurityIndexes + 1> g_securityIndexes{};

sim::Address AddressAt(const std::vector<BYTE>& in, size_t at) {
  sim::Address a = 0;
  for (size_t i = 0; i < 6; ++i) a = a << 8 | in[at + i];
  return a;
}

WORD Le16(const std::vector<BYTE>& in, size_t at) { return static_cast<WORD>(in[at] | in[at + 1] << 8); }

void Put16(std::vector<BYTE>& out, size_t at, WORD v) {
  out[at] = static_cast<BYTE>(v);
  out[at + 1] = static_cast<BYTE>(v >> 8);
}

void PutAddress(std::vector<BYTE>& out, size_t at, sim::Address a) {
  for (size_t i = 0; i < 6; ++i) out[at + i] = static_cast<BYTE>(a >> (8 * (5 - i)));
}

void PutClass(std::vector<BYTE>& out, size_t at, std::uint32_t cod) {
  out[at] = static_cast<BYTE>(cod >> 16);
  out[at + 1] = static_cast<BYTE>(cod >> 8);
  out[at + 2] = static_cast<BYTE>(cod);
}

bool RadioUp() {
  const auto radio = sim::TheWorld().Radio();
  return radio && radio->poweredOn;
}

std::optional<sim::RemoteDevice> Classic(sim::Address a) {
  auto d = sim::TheWorld().Device(a);
  if (!d || d->lowEnergy) return std::nullopt;
  return d;
}

bool Connected(sim::Address a) {
  const auto d = Classic(a);
  return d && d->connected;
}

bool FeatureBit(const std::array<std::uint8_t, 8>& f, int bit) { return (f[bit / 8] >> (bit % 8) & 1) != 0; }

// The HCI Setup Synchronous Connection packet types the features allow (EDR types are
// "may not be used" bits, so they are set when the feature is missing).
BYTE ScoPacketTypes(const std::array<std::uint8_t, 8>& f) {
  BYTE mask = 0;
  const std::pair<int, BYTE> present[] = {{11, 0x01}, {12, 0x02}, {13, 0x04}, {31, 0x08}, {32, 0x10}, {33, 0x20}};
  for (auto [bit, value] : present) {
    if (FeatureBit(f, bit)) mask |= value;
  }
  if (!FeatureBit(f, 45)) mask |= 0x40;
  if (!FeatureBit(f, 46)) mask |= 0x80;
  return mask;
}

void LocalDeviceUp(std::vector<BYTE>& reply) {
  const auto radio = sim::TheWorld().Radio();
  if (!radio || !radio->poweredOn) return;
  const auto features = sim::TheWorld().Snapshot().drivers.features;
  Put16(reply, 0, 1);
  PutAddress(reply, 2, radio->address);
  std::memcpy(&reply[8], radio->name.data(), std::min<size_t>(radio->name.size(), 247));
  PutClass(reply, 256, radio->classOfDevice);
  std::copy(features.begin(), features.end(), reply.begin() + 259);
  reply[267] = ScoPacketTypes(features);
}

BYTE StartInquiry(const std::vector<BYTE>& in) {
  if (!RadioUp()) return kDeviceNotUp;
  const bool perInquiryResults = in[22] == 1;
  std::vector<sim::DriverEvent> events;
  std::uint8_t responses = 0;
  for (const sim::RemoteDevice& d : sim::TheWorld().Devices()) {
    if (d.lowEnergy) continue;
    if (perInquiryResults) events.push_back(sim::InquiryInfoEvent(d));
    events.push_back(sim::InquiryResultEvent(d));
    if (responses < 0xFF) ++responses;
  }
  events.push_back(sim::InquiryCompleteEvent(kSuccess, responses));
  sim::TheStackDriver().PostAfterRequest(std::move(events));
  return kStarted;
}

BYTE RemoteDevicePresent(const std::vector<BYTE>& in) {
  const auto d = Classic(AddressAt(in, 0));
  std::vector<std::uint8_t> name;
  if (d) name.assign(d->name.begin(), d->name.end());
  sim::TheStackDriver().PostAfterRequest({sim::RemotePresentEvent(d ? kSuccess : kPageTimeout, name)});
  return kStarted;
}

BYTE CreateSco(const std::vector<BYTE>& in, std::vector<BYTE>& reply) {
  Put16(reply, 2, kNoScoIndex);
  const sim::Address a = AddressAt(in, 0);
  const bool any = a == sim::kAddressMask;
  if (!any && !Classic(a)) return kIllegalValue;
  if (!any && !Connected(a)) return kWrongMode;
  const auto index = sim::TheStackDriver().OpenScoLink(any ? std::nullopt : std::optional<sim::Address>(a));
  if (!index) return kNoResources;
  Put16(reply, 2, *index);
  if (!any) sim::TheStackDriver().PostAfterRequest({sim::ScoEvent(14, *index)});
  return kStarted;
}

BYTE RemoveSco(const std::vector<BYTE>& in) {
  const WORD index = Le16(in, 0);
  if (!sim::TheStackDriver().CloseScoLink(index)) return kIllegalValue;
  sim::TheStackDriver().PostAfterRequest({sim::ScoEvent(15, index)});
  return kSuccess;
}

BYTE AllocateSecurityIndex() {
  std::lock_guard<std::mutex> hold(g_lock);
  for (std::uint32_t i = 1; i <= kMaxSecurityIndexes; ++i) {
    if (g_securityIndexes[i]) continue;
    g_securityIndexes[i] = true;
    return static_cast<BYTE>(i);
  }
  return 0;
}

void ReleaseSecurityIndex(BYTE index) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (index >= 1 && index <= kMaxSecurityIndexes) g_securityIndexes[index] = false;
}

// Statistics write five words through the result area's address (bytes 10 to 17), as a
// driver in the same address space would.
BYTE Pan(const std::vector<BYTE>& in) {
  const sim::Address a = AddressAt(in, 1);
  if (in[0] == 2) {
    std::uint64_t area = 0;
    for (size_t i = 8; i-- > 0;) area = area << 8 | in[10 + i];
    if (area != 0) {
      const DWORD words[5] = {Connected(a) ? 1u : 0u, 0, 0, 0, 0};
      std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(area)), words, sizeof words);
    }
    return kSuccess;
  }
  return Classic(a) ? kSuccess : kIllegalValue;
}

void Unpair(sim::Address a, bool forget) {
  sim::TheWorld().UpdateDevice(a, [forget](sim::RemoteDevice& d) {
    d.paired = false;
    if (forget) d.remembered = d.trusted = false;
  });
}

void SecBond(const std::vector<BYTE>& in) {
  const sim::Address a = AddressAt(in, 0);
  const auto d = Classic(a);
  if (!d) {
    const BYTE failed[4] = {kPageTimeout, 0, 0, 0};
    sim::TheStackDriver().PostAfterRequest({sim::DeviceEvent(11, a, 0, "", failed)});
    return;
  }
  sim::TheWorld().CompletePairing(a, true);
  std::array<std::uint8_t, 16> key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(a >> (8 * (i % 6)) ^ i);
  const BYTE succeeded[4] = {0, 0, 0, 0};
  sim::TheStackDriver().PostAfterRequest({sim::DeviceEvent(10, a, d->classOfDevice, d->name, key),
                                          sim::DeviceEvent(11, a, d->classOfDevice, d->name, succeeded)});
}

BYTE SetLocalName(const std::vector<BYTE>& in) {
  if (in.back() != 0) return kIllegalValue;
  const std::string name(reinterpret_cast<const char*>(in.data()), std::strlen(reinterpret_cast<const char*>(in.data())));
  return sim::TheWorld().UpdateRadio([&](sim::LocalRadio& r) { r.name = name; }) ? kSuccess : kDeviceNotUp;
}

BYTE SetDeviceClass(const std::vector<BYTE>& in) {
  const std::uint32_t cod = static_cast<std::uint32_t>(in[0]) << 16 | in[1] << 8 | in[2];
  return sim::TheWorld().UpdateRadio([&](sim::LocalRadio& r) { r.classOfDevice = cod; }) ? kSuccess : kDeviceNotUp;
}

void LocalVersion(std::vector<BYTE>& reply) {
  const auto radio = sim::TheWorld().Radio();
  if (!radio) {
    reply[0] = kDeviceNotUp;
    return;
  }
  reply[2] = radio->hciVersion;
  Put16(reply, 3, radio->hciRevision);
  reply[5] = radio->lmpVersion;
  Put16(reply, 6, radio->manufacturer);
  Put16(reply, 8, radio->lmpSubversion);
}

BYTE RemoteVersion(const std::vector<BYTE>& in, std::vector<BYTE>& reply) {
  const auto d = Classic(AddressAt(in, 0));
  if (!d) return kIllegalValue;
  reply[2] = d->version.lmpVersion;
  Put16(reply, 3, d->version.manufacturer);
  Put16(reply, 5, d->version.lmpSubversion);
  return kSuccess;
}

BYTE ScanModes(DWORD code, std::vector<BYTE>& reply) {
  const auto radio = sim::TheWorld().Radio();
  if (!radio || !radio->poweredOn) return kDeviceNotUp;
  const bool discoverability = code == IOCTL_BTM_READ_DISCOVERABILITY;
  Put16(reply, 2, discoverability ? (radio->discoverable ? 2 : 0) : (radio->connectable ? 1 : 0));
  Put16(reply, 4, 18);
  Put16(reply, 6, discoverability ? 4096 : 2048);
  return kSuccess;
}

BYTE SetDiscoverability(const std::vector<BYTE>& in) {
  const bool discoverable = Le16(in, 0) != 0;
  return sim::TheWorld().UpdateRadio([&](sim::LocalRadio& r) { r.discoverable = discoverable; }) ? kSuccess
                                                                                                 : kDeviceNotUp;
}

std::uint16_t ConnectedCount() {
  std::uint16_t n = 0;
  for (const auto& d : sim::TheWorld().Devices()) n += d.connected && !d.lowEnergy ? 1 : 0;
  return n;
}

BYTE ReadScoLink(DWORD code, const std::vector<BYTE>& in, std::vector<BYTE>& reply) {
  const WORD index = Le16(in, 0);
  if (code == IOCTL_BTM_READ_SCO_HANDLE) Put16(reply, 2, kNoScoIndex);
  if (!sim::TheStackDriver().ScoLinkOpen(index)) return kIllegalValue;
  if (code == IOCTL_BTM_READ_SCO_HANDLE) {
    Put16(reply, 2, static_cast<WORD>(kScoHandleBase + index));
  } else {
    PutAddress(reply, 2, sim::TheStackDriver().ScoLinkAddress(index).value_or(0));
  }
  return kSuccess;
}

// Requests about one connected device: 0 when it is, else 5 (unknown) or 6 (not connected).
BYTE LinkRequest(const std::vector<BYTE>& in) {
  const sim::Address a = AddressAt(in, 0);
  if (!Classic(a)) return kIllegalValue;
  return Connected(a) ? kSuccess : kWrongMode;
}

void EScoParameters(std::vector<BYTE>& reply) {
  Put16(reply, 2, 8000 & 0xFFFF);  // transmit bandwidth (32-bit)
  Put16(reply, 6, 8000 & 0xFFFF);  // receive bandwidth (32-bit)
  Put16(reply, 10, 0x000C);        // latency
  Put16(reply, 14, 0x0060);        // voice settings
}

}  // namespace

bool TakeCountedFault(const char* name) {
  auto& world = sim::TheWorld();
  const auto value = world.Fault(name);
  if (!value) return false;
  if (const auto* on = std::get_if<bool>(&*value)) return *on;
  const auto n = sim::NumberFault(name);
  if (!n || *n <= 0) return false;
  world.SetFault(name, *n - 1);
  return true;
}

DWORD AnswerStackDriverRequest(DWORD code, const std::vector<BYTE>& in, std::vector<BYTE>& reply) {
  BYTE* status = reply.empty() ? nullptr : &reply[0];
  BYTE result = kSuccess;
  switch (code) {
    case IOCTL_BTM_UNPAIR_DEVICE: Unpair(AddressAt(in, 0), false); break;
    case IOCTL_BTM_DELETE_DEVICE: Unpair(AddressAt(in, 0), true); break;
    case IOCTL_BTM_SEC_BOND: SecBond(in); break;
    case IOCTL_BTM_START_INQUIRY: result = StartInquiry(in); break;
    case IOCTL_BTM_CANCEL_INQUIRY: sim::TheStackDriver().DropDeferred(); break;
    case IOCTL_BTM_SET_DISCOVERABILITY: result = SetDiscoverability(in); break;
    case IOCTL_BTM_READ_DISCOVERABILITY:
    case IOCTL_BTM_READ_CONNECTABILITY: result = ScanModes(code, reply); break;
    case IOCTL_BTM_IS_REMOTE_DEVICE_PRESENT: result = RemoteDevicePresent(in); break;
    case IOCTL_BTM_IS_ACL_CONNECTION_UP: reply[2] = Connected(AddressAt(in, 0)) ? 1 : 0; break;
    case IOCTL_BTM_GET_NUM_ACL_LINKS: Put16(reply, 2, ConnectedCount()); break;
    case IOCTL_BTM_CREATE_SCO: result = CreateSco(in, reply); break;
    case IOCTL_BTM_REMOVE_SCO: result = RemoveSco(in); break;
    case IOCTL_BTM_SWITCH_ROLE:
    case IOCTL_BTM_SWITCH_ROLE_EX:
      result = LinkRequest(in);
      if (result == kSuccess) result = kStarted;
      break;
    case IOCTL_BTM_ALLOCATE_SECURITY_INDEX: result = AllocateSecurityIndex(); break;
    case IOCTL_BTM_RELEASE_SECURITY_INDEX: ReleaseSecurityIndex(in[0]); break;
    case IOCTL_BTM_PAN: result = Pan(in); break;
    case IOCTL_BTM_READ_ACL_MODE:
    case IOCTL_BTM_SET_PACKET_TYPES:
    case IOCTL_BTM_SET_LINK_POLICY:
    case IOCTL_BTM_SET_PARK_MODE:
    case IOCTL_BTM_CANCEL_PARK_MODE:
    case IOCTL_BTM_SET_LINK_SUPER: result = LinkRequest(in); break;
    case IOCTL_BTM_IS_DEVICE_UP: LocalDeviceUp(reply); return ERROR_SUCCESS;  // no status byte
    case IOCTL_BTM_IS_REMNAME_ACTIVE: result = TakeCountedFault(kKernelRemnameActiveFault) ? 1 : 0; break;
    case IOCTL_BTM_IS_DEVICE_PRESENT: result = sim::TheWorld().Radio() ? 1 : 0; break;
    case IOCTL_BTM_SET_DEV_CLASS: result = SetDeviceClass(in); break;
    case IOCTL_BTM_SET_LOCAL_NAME: result = SetLocalName(in); break;
    case IOCTL_BTM_GET_ACL_DISC_REASON:
    case IOCTL_BTM_GET_SCO_DISC_REASON: result = kRemoteUserTerminated; break;
    case IOCTL_BTM_READ_SCO_BD_ADDR:
    case IOCTL_BTM_READ_SCO_HANDLE: result = ReadScoLink(code, in, reply); break;
    case IOCTL_BTM_READ_ESCO_LPARAMS: EScoParameters(reply); break;
    case IOCTL_BTM_READ_LOCAL_VERSION: LocalVersion(reply); return ERROR_SUCCESS;
    case ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT: result = Le16(in, 8) == kHciReadLocalVersion ? kSuccess : kIllegalValue; break;
    case IOCTL_BTM_READ_REMOTE_VERSION: result = RemoteVersion(in, reply); break;
    default: break;  // taken as asked: filters, modes, replies, masks, LAN access, power, start, stop
  }
  if (status != nullptr) *status = result;
  return ERROR_SUCCESS;
}

void ResetStackDriverAnswers() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_securityIndexes = {};
}

}  // namespace zel::bluetooth::detail
