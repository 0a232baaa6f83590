// The stack driver stand-in: request checks and recording, registration, read masks and the
// pending event reads; the other answers are in stack_driver_answers.cpp.
#include "platform/bluetooth/stack_driver_device.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/bluetooth/stack_driver_answers.h"
#include "platform/bluetooth/stack_driver_sdp.h"
#include "platform/kernel/bounded_record_log.h"
#include "sim/fault_number.h"
#include "sim/stack_driver.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

constexpr DWORD kAnyLength = std::numeric_limits<DWORD>::max();

struct RequestKind {
  DWORD code;
  const char* name;
  DWORD minInput;
  DWORD maxInput;
  DWORD replyBytes;
};

constexpr RequestKind kRequests[] = {
    {IOCTL_BTM_GET_VERSION, "version", 0, 0, BTM_VERSION_REPLY_BYTES},
    {IOCTL_BTM_GET_VERSION_OLD, "versionOld", 0, 0, BTM_VERSION_REPLY_BYTES},
    {IOCTL_BTM_REGISTER, "register", 0, 0, BTM_REPLY_BYTES},
    {IOCTL_BTM_DEREGISTER, "deregister", 4, 4, 0},
    {IOCTL_BTM_SET_READ_MASK, "setReadMask", 8, 8, 0},
    {IOCTL_BTM_READ_EVENT, "readEvent", 4, 4, BTM_EVENT_RECORD_BYTES},
    {IOCTL_BTM_SET_INQ_FILTERS, "inquiryFilters", 0, kAnyLength, 0},
    {IOCTL_BTM_SET_FILTERS, "filters", 0, kAnyLength, 0},
    {IOCTL_BTM_SET_FILTERS2, "filters2", 0, kAnyLength, 0},
    {IOCTL_BTM_SET_TRACE_LEVEL, "setTraceLevel", 1, 1, 0},
    {IOCTL_BTM_SET_SECURITY_MODE, "setSecurityMode", 1, 1, 0},
    {IOCTL_BTM_SET_PIN_TYPE, "setPinType", 18, 18, 0},
    {IOCTL_BTM_SET_PAIRABLE_MODE, "setPairableMode", 2, 7, 0},  // 2 pairable mode, 7 confirm reply
    {IOCTL_BTM_SET_SECURITY_LEVEL, "setSecurityLevel", 117, 117, BTM_REPLY_BYTES},
    {IOCTL_BTM_ADD_DEVICE, "addDevice", 289, 289, 0},
    {IOCTL_BTM_UNPAIR_DEVICE, "unpairDevice", 6, 6, 0},
    {IOCTL_BTM_DELETE_DEVICE, "deleteDevice", 6, 6, 0},
    {IOCTL_BTM_PIN_CODE_REPLY, "pinCodeReply", 32, 32, 0},
    {IOCTL_BTM_DEVICE_AUTHORIZED, "deviceAuthorized", 15, 15, 0},
    {IOCTL_BTM_SEC_BOND, "secBond", 31, 31, 0},
    {IOCTL_BTM_START_INQUIRY, "startInquiry", 23, 23, BTM_REPLY_BYTES},
    {IOCTL_BTM_CANCEL_INQUIRY, "cancelInquiry", 1, 1, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_DISCOVERABILITY, "setDiscoverability", 16, 16, BTM_REPLY_BYTES},
    {IOCTL_BTM_READ_DISCOVERABILITY, "readDiscoverability", 1, 1, BTM_REPLY_BYTES},
    {IOCTL_BTM_READ_CONNECTABILITY, "readConnectability", 1, 1, BTM_REPLY_BYTES},
    {IOCTL_BTM_IS_REMOTE_DEVICE_PRESENT, "remoteDevicePresent", 6, 6, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_PACKET_TYPES, "setPacketTypes", 8, 8, BTM_REPLY_BYTES},
    {IOCTL_BTM_IS_ACL_CONNECTION_UP, "aclConnectionUp", 6, 6, BTM_REPLY_BYTES},
    {IOCTL_BTM_GET_NUM_ACL_LINKS, "numAclLinks", 1, 1, BTM_REPLY_BYTES},
    {IOCTL_BTM_CREATE_SCO, "createSco", 12, 12, BTM_REPLY_BYTES},
    {IOCTL_BTM_REMOVE_SCO, "removeSco", 2, 2, BTM_REPLY_BYTES},
    {IOCTL_BTM_SWITCH_ROLE, "switchRole", 7, 7, BTM_REPLY_BYTES},
    {IOCTL_BTM_SWITCH_ROLE_EX, "switchRoleEx", 7, 7, BTM_REPLY_BYTES},
    {IOCTL_BTM_ALLOCATE_SECURITY_INDEX, "allocateSecurityIndex", 16, 16, BTM_REPLY_BYTES},
    {IOCTL_BTM_RELEASE_SECURITY_INDEX, "releaseSecurityIndex", 1, 1, 0},
    {IOCTL_BTM_LAP_SERVICE_START, "lapServiceStart", 206, 206, 0},
    {IOCTL_BTM_LAP_SERVICE_STOP, "lapServiceStop", 0, 0, 0},
    {IOCTL_BTM_LAP_CONFIG_CHANGED, "lapConfigChanged", 206, 206, 0},
    {IOCTL_BTM_PAN, "pan", 44, 44, BTM_REPLY_BYTES},
    {IOCTL_BTM_READ_ACL_MODE, "readAclMode", 6, 6, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_LINK_POLICY, "setLinkPolicy", 14, 14, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_DEF_SUPER_TOUT, "setDefaultSupervisionTimeout", 2, 2, 0},
    {IOCTL_BTM_SET_PARK_MODE, "setParkMode", 10, 10, BTM_REPLY_BYTES},
    {IOCTL_BTM_CANCEL_PARK_MODE, "cancelParkMode", 6, 6, BTM_REPLY_BYTES},
    {IOCTL_BTM_DEVICE_RESET, "deviceReset", 0, 0, 0},
    {IOCTL_BTM_IS_DEVICE_UP, "deviceUp", 0, 0, BTM_REPLY_BYTES},
    {IOCTL_BTM_IS_DEVICE_PRESENT, "devicePresent", 0, 0, BTM_REPLY_BYTES},
    {IOCTL_BTM_IS_REMNAME_ACTIVE, "remname", 1, 1, BTM_REPLY_BYTES},
    {IOCTL_BTM_POWER_STATE_CHANGE, "powerState", 1, 1, 0},
    {IOCTL_BTM_START_STACK, "startStack", 0, 0, 0},
    {IOCTL_BTM_STOP_STACK, "stopStack", 0, 0, 0},
    {IOCTL_BTM_SET_DEV_CLASS, "setDeviceClass", 3, 3, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_LOCAL_NAME, "setLocalName", 2, 249, BTM_REPLY_BYTES},
    {IOCTL_BTM_GET_ACL_DISC_REASON, "aclDisconnectReason", 0, 0, BTM_REPLY_BYTES},
    {IOCTL_BTM_GET_SCO_DISC_REASON, "scoDisconnectReason", 0, 0, BTM_REPLY_BYTES},
    {IOCTL_BTM_READ_SCO_BD_ADDR, "readScoAddress", 2, 2, BTM_REPLY_BYTES},
    {IOCTL_BTM_READ_SCO_HANDLE, "readScoHandle", 2, 2, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_SCO_IND_CB, "scoIndication", 1, 1, 0},
    {IOCTL_BTM_ACCEPT_SCO, "acceptSco", 4, 4, 0},
    {IOCTL_BTM_REJECT_SCO, "rejectSco", 2, 2, 0},
    {IOCTL_BTM_SET_DEF_LINK_POLICY, "setDefaultLinkPolicy", 2, 2, 0},
    {IOCTL_BTM_SET_LINK_SUPER, "setLinkSupervision", 8, 8, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_ESCO_MODE, "setEScoMode", 28, 28, BTM_REPLY_BYTES},
    {IOCTL_BTM_ESCO_REG_EVENTS, "escoRegisterEvents", 28, 28, BTM_REPLY_BYTES},
    {IOCTL_BTM_READ_ESCO_LPARAMS, "readEScoParameters", 28, 28, BTM_REPLY_BYTES},
    {IOCTL_BTM_CHG_ESCO_LPARAMS, "changeEScoParameters", 28, 28, BTM_REPLY_BYTES},
    {IOCTL_BTM_ESCO_CONN_RSP, "escoConnectionResponse", 28, 28, 0},
    {IOCTL_BTM_READ_LOCAL_VERSION, "readLocalVersion", 0, 0, BTM_REPLY_BYTES},
    {ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT, "hciCommand", 11, 11, BTM_HCI_REPLY_BYTES},
    {IOCTL_BTM_READ_REMOTE_VERSION, "readRemoteVersion", 6, 6, BTM_REPLY_BYTES},
    {IOCTL_BTM_SET_FEATURE_MASK, "setFeatureMask", 8, 8, 0},
    {IOCTL_BTM_CLR_FEATURE_MASK, "clearFeatureMask", 8, 8, 0},
    {IOCTL_BTM_CHANGE_ACL_PROFILE_MASK, "changeAclProfileMask", 11, 11, 0},
};

const RequestKind* FindRequest(DWORD code) {
  for (const RequestKind& k : kRequests) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

std::uint32_t Le32(const std::vector<BYTE>& in, size_t at) {
  std::uint32_t v = 0;
  for (size_t i = 4; i-- > 0;) v = v << 8 | in[at + i];
  return v;
}

void PutLe32(std::vector<BYTE>& out, size_t at, std::uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
}

std::string FaultName(const RequestKind& k, const char* what) { return std::string("kernel.") + k.name + "." + what; }

kernel::BoundedRecordLog<StackDriverRequest, 1'000'000>& RequestLog() {
  static kernel::BoundedRecordLog<StackDriverRequest, 1'000'000> log;
  return log;
}

class StackDriverDevice : public file::DeviceHandler, public std::enable_shared_from_this<StackDriverDevice> {
 public:
  DWORD OpenInstance(DWORD, std::uint64_t) override {
    if (const auto error = sim::NumberFault(kKernelOpenErrorFault); error && *error != 0)
      return static_cast<DWORD>(*error);
    return sim::TheWorld().Snapshot().drivers.stack.present ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  }

  void CloseInstance(std::uint64_t openId) override { StackDriverSdpOpenClosed(openId); }

  void Start(std::shared_ptr<file::IoRequest> request) override {
    RequestLog().Add({request->OpenId(), request->ControlCode(), request->Input()});
    if (request->Kind() == file::IoKind::Control && StartStackDriverSdpRequest(request)) return;
    const RequestKind* kind = request->Kind() == file::IoKind::Control ? FindRequest(request->ControlCode()) : nullptr;
    if (kind == nullptr) {
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
    }
    const auto& input = request->Input();
    if (input.size() < kind->minInput || input.size() > kind->maxInput ||
        (kind->code == IOCTL_BTM_SET_PAIRABLE_MODE && input.size() != 2 && input.size() != 7)) {
      request->Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    if (request->OutputCapacity() < kind->replyBytes) {
      request->Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    if (const auto error = sim::NumberFault(FaultName(*kind, "error")); error && *error != 0) {
      request->Complete(static_cast<DWORD>(*error));
      return;
    }
    std::vector<BYTE> reply(kind->replyBytes, 0);
    DWORD error = ERROR_SUCCESS;
    switch (kind->code) {
      case IOCTL_BTM_GET_VERSION:
      case IOCTL_BTM_GET_VERSION_OLD:
        PutLe32(reply, 0, sim::TheWorld().Snapshot().drivers.stack.version);
        break;
      case IOCTL_BTM_REGISTER: error = Register(reply); break;
      case IOCTL_BTM_DEREGISTER:
        error = sim::TheStackDriver().Deregister(Le32(input, 0)) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        break;
      case IOCTL_BTM_SET_READ_MASK:
        error = sim::TheStackDriver().SetReadMask(Le32(input, 0), Le32(input, 4)) ? ERROR_SUCCESS
                                                                                  : ERROR_INVALID_PARAMETER;
        break;
      case IOCTL_BTM_READ_EVENT: ReadEvent(std::move(request)); return;
      default: error = detail::AnswerStackDriverRequest(kind->code, input, reply); break;
    }
    if (error != ERROR_SUCCESS) {
      request->Complete(error);
      return;
    }
    if (kind->replyBytes == BTM_REPLY_BYTES) {
      if (const auto status = sim::NumberFault(FaultName(*kind, "status"))) reply[0] = static_cast<BYTE>(*status);
    }
    request->Complete(ERROR_SUCCESS, reply);
  }

  void Cancelled(const file::IoRequest& request) override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      for (auto& [app, reads] : m_reads) {
        std::erase_if(reads, [&](const std::shared_ptr<file::IoRequest>& r) { return r.get() == &request; });
      }
    }
    StackDriverSdpCancelled(request);
  }

  // Completes what the application's pending reads can now take.
  void Wake(std::uint32_t app) {
    std::vector<std::pair<std::shared_ptr<file::IoRequest>, std::optional<sim::DriverEvent>>> done;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      auto it = m_reads.find(app);
      if (it == m_reads.end()) return;
      auto& reads = it->second;
      while (!reads.empty()) {
        sim::DriverEvent event;
        const auto taken = sim::TheStackDriver().TakeEvent(app, &event);
        if (taken == sim::StackDriverModel::Take::Empty) break;
        done.emplace_back(reads.front(), taken == sim::StackDriverModel::Take::Event
                                             ? std::optional<sim::DriverEvent>(event)
                                             : std::nullopt);
        reads.erase(reads.begin());
      }
    }
    for (auto& [request, event] : done) Answer(*request, event);
  }

  size_t PendingReads() const {
    std::lock_guard<std::mutex> hold(m_lock);
    size_t n = 0;
    for (const auto& [app, reads] : m_reads) n += reads.size();
    return n;
  }

 private:
  static DWORD Register(std::vector<BYTE>& reply) {
    if (const auto handle = sim::NumberFault(kKernelRegisterHandleFault)) {
      PutLe32(reply, 2, static_cast<std::uint32_t>(*handle));
      return ERROR_SUCCESS;
    }
    const auto app = sim::TheStackDriver().Register();
    if (!app) return ERROR_NO_MORE_ITEMS;
    PutLe32(reply, 2, *app);
    return ERROR_SUCCESS;
  }

  // An event, or 0 bytes once the application is gone.
  static void Answer(file::IoRequest& request, const std::optional<sim::DriverEvent>& event) {
    if (event) {
      request.Complete(ERROR_SUCCESS, *event);
    } else {
      request.Complete(ERROR_SUCCESS);
    }
  }

  void ReadEvent(std::shared_ptr<file::IoRequest> request) {
    const std::uint32_t app = Le32(request->Input(), 0);
    if (detail::TakeCountedFault(kKernelNoEventFault)) {
      sim::DriverEvent none{};
      PutLe32Array(none, BTM_EVENT_NONE);
      request->Complete(ERROR_SUCCESS, none);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(m_lock);
      sim::DriverEvent event;
      const auto taken = sim::TheStackDriver().TakeEvent(app, &event);
      if (taken == sim::StackDriverModel::Take::Empty) {
        m_reads[app].push_back(std::move(request));
        return;
      }
      // A handle that is not (or no longer) registered reads 0 bytes, as after deregistration.
      Answer(*request, taken == sim::StackDriverModel::Take::Event ? std::optional<sim::DriverEvent>(event)
                                                                   : std::nullopt);
    }
  }

  static void PutLe32Array(sim::DriverEvent& e, std::uint32_t v) {
    for (size_t i = 0; i < 4; ++i) e[i] = static_cast<BYTE>(v >> (8 * i));
  }

  mutable std::mutex m_lock;
  std::map<std::uint32_t, std::vector<std::shared_ptr<file::IoRequest>>> m_reads;
};

std::mutex g_deviceLock;
std::shared_ptr<StackDriverDevice> g_device;

}  // namespace

void RegisterStackDriverDevice() {
  auto device = std::make_shared<StackDriverDevice>();
  sim::TheStackDriver().Reset();
  detail::ResetStackDriverAnswers();
  RequestLog().Clear();
  std::weak_ptr<StackDriverDevice> weak = device;
  sim::TheStackDriver().SetWakeHook([weak](std::uint32_t app) {
    if (auto d = weak.lock()) d->Wake(app);
  });
  file::RegisterDevice(std::u16string_view(ZEL_STACK_DRIVER_DEVICE).substr(4), device);
  file::RegisterDevice(std::u16string_view(ZEL_STACK_DRIVER_VXD_DEVICE).substr(4), device);
  std::lock_guard<std::mutex> hold(g_deviceLock);
  g_device = device;
}

std::string StackDriverRequestName(DWORD code) {
  const RequestKind* k = FindRequest(code);
  return k ? k->name : "";
}

std::vector<StackDriverRequest> StackDriverRequests() { return RequestLog().Records(); }
void ClearStackDriverRequests() { RequestLog().Clear(); }

size_t PendingStackDriverReads() {
  std::lock_guard<std::mutex> hold(g_deviceLock);
  return g_device ? g_device->PendingReads() : 0;
}

}  // namespace zel::bluetooth
