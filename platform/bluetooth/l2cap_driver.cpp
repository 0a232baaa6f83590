// The L2CAP driver stand-in: checks each request's buffers exactly, answers from the world's
// L2CAP peers (or, for writes to a HID link, the stack server's HID host), keeps reads pending
// per handle until a message arrives, and holds writes while the world says so.
#include "platform/bluetooth/l2cap_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/file/device_interface.h"
#include "platform/setupapi/device_nodes.h"
#include "sim/hid_host.h"
#include "sim/l2cap_peers.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

std::uint64_t LittleEndian(const std::vector<BYTE>& bytes, size_t offset, size_t count) {
  std::uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

void PutLittle(std::vector<BYTE>& out, std::uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// A Win32 error the world's fault asks for, or 0.
DWORD FaultError(std::string_view name) {
  if (const auto fault = sim::TheWorld().Fault(name))
    if (const auto* error = std::get_if<std::int64_t>(&*fault)) return static_cast<DWORD>(*error);
  return 0;
}

bool FaultOn(std::string_view name) {
  const auto fault = sim::TheWorld().Fault(name);
  return fault && std::holds_alternative<bool>(*fault) && std::get<bool>(*fault);
}

struct RequestShape {
  DWORD code;
  DWORD inputBytes;
  DWORD outputBytes;  // the least capacity
  std::string_view fault;  // "": none
};

constexpr RequestShape kShapes[] = {
    {IOCTL_ZELL2CAP_ALLOCATE_PSM, ZELL2CAP_ALLOCATE_PSM_BYTES, 2, "l2cap.allocatePsm.error"},
    {IOCTL_ZELL2CAP_FREE_PSM, 2, 0, ""},
    {IOCTL_ZELL2CAP_REGISTER_SERVER, ZELL2CAP_REGISTER_SERVER_BYTES, 8, "l2cap.registerServer.error"},
    {IOCTL_ZELL2CAP_DEREGISTER_SERVER, 8, 0, ""},
    {IOCTL_ZELL2CAP_OPEN_CHANNEL, ZELL2CAP_CONNECT_REQUEST_BYTES, ZELL2CAP_OPEN_REPLY_BYTES, "l2cap.connect.error"},
    {IOCTL_ZELL2CAP_CLOSE_CHANNEL, 8, 0, ""},
    {IOCTL_ZELL2CAP_CONNECT_RESPONSE, ZELL2CAP_CONNECT_RESPONSE_BYTES, 2, "l2cap.connectRsp.error"},
    {ZELL2CAP_IOCTL_READ, 0, ZELL2CAP_MESSAGE_HEADER_BYTES, "l2cap.read.error"},
    {IOCTL_ZELL2CAP_STATISTICS, 8, ZELL2CAP_STATISTICS_BYTES, ""},
    {IOCTL_ZELL2CAP_VERSION, 0, 4, ""},
    {ZELL2CAP_IOCTL_READ_LINK_KEY, ZELL2CAP_ADDRESS_PAIR_BYTES, ZELL2CAP_LINK_KEY_BYTES, "l2cap.linkKey.error"},
    {ZELL2CAP_IOCTL_DELETE_LINK_KEY, ZELL2CAP_ADDRESS_PAIR_BYTES, 0, "l2cap.linkKey.error"},
    {ZELL2CAP_IOCTL_WRITE_LINK_KEY, ZELL2CAP_ADDRESS_PAIR_BYTES + ZELL2CAP_LINK_KEY_BYTES, 0, "l2cap.linkKey.error"},
};

// Reads and held writes of every open, shared by the handler behind the name and the one
// behind the interface.
class DriverState {
 public:
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_reads.clear();
    m_kept.clear();
  }
  void AddRead(std::shared_ptr<file::IoRequest> request) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_reads[request->OpenId()].push_back(request);
    }
    Deliver(request->OpenId());
  }
  void Keep(std::shared_ptr<file::IoRequest> request) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_kept.push_back(std::move(request));
  }
  void Forget(const file::IoRequest& request) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto same = [&](const std::shared_ptr<file::IoRequest>& r) { return r.get() == &request; };
    std::erase_if(m_kept, same);
    if (auto it = m_reads.find(request.OpenId()); it != m_reads.end()) {
      std::erase_if(it->second, same);
      if (it->second.empty()) m_reads.erase(it);
    }
  }
  // Fills the open's pending reads, oldest first, with its waiting messages.
  void Deliver(std::uint64_t openId) {
    for (;;) {
      std::shared_ptr<file::IoRequest> read;
      std::vector<BYTE> message;
      {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_reads.find(openId);
        if (it == m_reads.end() || it->second.empty()) return;
        auto next = sim::TheL2capPeers().NextMessage(openId);
        if (!next) return;
        message = std::move(*next);
        read = std::move(it->second.front());
        it->second.pop_front();
      }
      if (!read->Complete(ERROR_SUCCESS, message)) sim::TheL2capPeers().ReturnMessage(openId, std::move(message));
    }
  }

 private:
  std::mutex m_lock;
  std::map<std::uint64_t, std::deque<std::shared_ptr<file::IoRequest>>> m_reads;
  std::vector<std::shared_ptr<file::IoRequest>> m_kept;  // held writes, until cancelled
};

DriverState& TheDriverState() {
  static DriverState* state = new DriverState;
  return *state;
}

class L2capDriver : public file::DeviceHandler {
 public:
  explicit L2capDriver(bool byName) : m_byName(byName) {}

  DWORD OpenInstance(DWORD, std::uint64_t) override {
    // The interface path is there only while its node is (platform/setupapi/l2cap_node.h).
    if (m_byName && (FaultOn(setupapi::kL2capAbsentFault) || !sim::TheL2capPeers().Settings().driver))
      return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
  }

  void CloseInstance(std::uint64_t openId) override { sim::TheL2capPeers().CloseOpen(openId); }

  void Start(std::shared_ptr<file::IoRequest> request) override {
    if (request->Kind() != file::IoKind::Control) {
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
    }
    if (request->ControlCode() == IOCTL_ZELL2CAP_WRITE) {
      Write(std::move(request));
      return;
    }
    const auto shape = std::find_if(std::begin(kShapes), std::end(kShapes),
                                    [&](const RequestShape& s) { return s.code == request->ControlCode(); });
    if (shape == std::end(kShapes)) {
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
    }
    if (request->Input().size() != shape->inputBytes) {
      request->Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    if (request->OutputCapacity() < shape->outputBytes) {
      request->Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    if (!shape->fault.empty()) {
      if (const DWORD error = FaultError(shape->fault); error != 0) {
        request->Complete(error);
        return;
      }
    }
    if (request->ControlCode() == ZELL2CAP_IOCTL_READ) {
      TheDriverState().AddRead(std::move(request));
      return;
    }
    Answer(*request);
  }

  void Cancelled(const file::IoRequest& request) override { TheDriverState().Forget(request); }

 private:
  static void Answer(file::IoRequest& request) {
    auto& peers = sim::TheL2capPeers();
    const std::vector<BYTE>& in = request.Input();
    const std::uint64_t open = request.OpenId();
    std::vector<BYTE> out;
    std::uint32_t error = sim::kL2capOk;
    switch (request.ControlCode()) {
      case IOCTL_ZELL2CAP_ALLOCATE_PSM: {
        std::array<std::uint32_t, 4> words{};
        for (size_t i = 0; i < 4; ++i) words[i] = static_cast<std::uint32_t>(LittleEndian(in, 4 * i, 4));
        std::uint16_t psm = 0;
        error = peers.AllocatePsm(open, words, &psm);
        PutLittle(out, psm, 2);
        break;
      }
      case IOCTL_ZELL2CAP_FREE_PSM:
        error = peers.FreePsm(open, static_cast<std::uint16_t>(LittleEndian(in, 0, 2)));
        break;
      case IOCTL_ZELL2CAP_REGISTER_SERVER: {
        std::uint64_t server = 0;
        error = peers.RegisterServer(open, static_cast<std::uint16_t>(LittleEndian(in, 0, 2)), &server);
        PutLittle(out, server, 8);
        break;
      }
      case IOCTL_ZELL2CAP_DEREGISTER_SERVER:
        error = peers.DeregisterServer(open, LittleEndian(in, 0, 8));
        break;
      case IOCTL_ZELL2CAP_OPEN_CHANNEL: {
        std::uint64_t handle = 0;
        std::uint16_t mtu = 0;
        error = peers.OpenChannel(open, static_cast<std::uint16_t>(LittleEndian(in, 0, 2)), LittleEndian(in, 2, 8),
                                  static_cast<std::uint16_t>(LittleEndian(in, 10, 2)), &handle, &mtu);
        PutLittle(out, handle, 8);
        PutLittle(out, mtu, 2);
        break;
      }
      case IOCTL_ZELL2CAP_CLOSE_CHANNEL:
        error = peers.CloseChannel(open, LittleEndian(in, 0, 8));
        break;
      case IOCTL_ZELL2CAP_CONNECT_RESPONSE: {
        std::uint16_t mtu = 0;
        error = peers.ConnectResponse(open, LittleEndian(in, 0, 8), static_cast<std::uint16_t>(LittleEndian(in, 8, 2)),
                                      static_cast<std::uint16_t>(LittleEndian(in, 10, 2)), &mtu);
        PutLittle(out, mtu, 2);
        break;
      }
      case IOCTL_ZELL2CAP_STATISTICS: {
        std::array<std::uint32_t, 4> counters{};
        error = peers.Statistics(open, LittleEndian(in, 0, 8), &counters);
        for (std::uint32_t c : counters) PutLittle(out, c, 4);
        break;
      }
      case IOCTL_ZELL2CAP_VERSION: {
        std::uint32_t version = peers.Settings().version;
        if (const auto fault = sim::TheWorld().Fault("l2cap.version"))
          if (const auto* v = std::get_if<std::int64_t>(&*fault)) version = static_cast<std::uint32_t>(*v);
        PutLittle(out, version, 4);
        break;
      }
      case ZELL2CAP_IOCTL_READ_LINK_KEY: {
        sim::LinkKey key{};
        error = peers.ReadLinkKey(open, LittleEndian(in, 0, 8), LittleEndian(in, 8, 8), &key);
        out.assign(key.begin(), key.end());
        break;
      }
      case ZELL2CAP_IOCTL_DELETE_LINK_KEY:
        error = peers.DeleteLinkKey(open, LittleEndian(in, 0, 8), LittleEndian(in, 8, 8));
        break;
      case ZELL2CAP_IOCTL_WRITE_LINK_KEY: {
        sim::LinkKey key{};
        std::copy(in.begin() + ZELL2CAP_ADDRESS_PAIR_BYTES, in.end(), key.begin());
        error = peers.WriteLinkKey(open, LittleEndian(in, 0, 8), LittleEndian(in, 8, 8), key);
        break;
      }
      default:
        error = ERROR_INVALID_FUNCTION;
    }
    if (error != sim::kL2capOk) {
      request.Complete(error);
      return;
    }
    request.Complete(ERROR_SUCCESS, out);
  }

  static void Write(std::shared_ptr<file::IoRequest> request) {
    if (const DWORD error = FaultError(kL2capWriteErrorFault); error != 0) {
      request->Complete(error);
      return;
    }
    if (FaultOn(kL2capWritePendingFault)) {
      TheDriverState().Keep(std::move(request));
      return;
    }
    const std::vector<BYTE>& input = request->Input();
    if (input.size() < ZELL2CAP_WRITE_HEADER_BYTES ||
        LittleEndian(input, 8, 4) != input.size() - ZELL2CAP_WRITE_HEADER_BYTES) {
      request->Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    const std::uint64_t channel = LittleEndian(input, 0, 8);
    const std::span<const BYTE> data(input.begin() + ZELL2CAP_WRITE_HEADER_BYTES, input.end());
    auto& peers = sim::TheL2capPeers();
    if (peers.OwnsChannel(request->OpenId(), channel)) {
      const std::uint32_t error = peers.Write(request->OpenId(), channel, data);
      request->Complete(error == sim::kL2capOk ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
      return;
    }
    const auto hidChannel = static_cast<std::int64_t>(channel);
    const std::optional<sim::Address> host = sim::TheStackServer().HidHostOfChannel(hidChannel);
    if (!host) {
      request->Complete(ERROR_INVALID_HANDLE);
      return;
    }
    sim::TheHidHostLog().Record({*host, hidChannel, std::vector<std::uint8_t>(data.begin(), data.end())});
    request->Complete(ERROR_SUCCESS);
  }

  const bool m_byName;
};

}  // namespace

void RegisterL2capDriver() {
  TheDriverState().Clear();
  auto& peers = sim::TheL2capPeers();
  peers.Reset();
  peers.SetMessageSink([](std::uint64_t openId) { TheDriverState().Deliver(openId); });
  file::RegisterDevice(std::u16string_view(ZELL2CAP_DEVICE_NAME).substr(4), std::make_shared<L2capDriver>(true));
  file::BindDeviceInterfaceClass(setupapi::GuidPathText(GUID_ZELL2CAP), std::make_shared<L2capDriver>(false));
}

}  // namespace zel::bluetooth
