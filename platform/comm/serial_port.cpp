// A COM port's driver: state, time-outs, line errors, purges, and the timed line to the modem.
#include "platform/comm/serial_port.h"

#include <algorithm>
#include <cstring>
#include <variant>

#include "platform/base/win_error.h"
#include "platform/comm/serial_protocol.h"
#include "platform/kernel/sync.h"
#include "sim/world.h"

namespace zel::comm {
namespace {

std::int64_t IntegerFault(std::string_view name) {
  const auto value = sim::TheWorld().Fault(name);
  return value && std::holds_alternative<std::int64_t>(*value) ? std::get<std::int64_t>(*value) : 0;
}

template <class T>
std::span<const BYTE> Bytes(const T& value) {
  return {reinterpret_cast<const BYTE*>(&value), sizeof value};
}

template <class T>
bool Parse(const std::vector<BYTE>& input, T* out) {
  if (input.size() != sizeof *out) return false;
  std::memcpy(out, input.data(), sizeof *out);
  return true;
}

DCB DefaultState() {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = CBR_9600;
  dcb.fBinary = 1;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  return dcb;
}

}  // namespace

SerialPort::SerialPort(sim::ModemDescription modem)
    : m_engine(std::move(modem)), m_state(DefaultState()), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

SerialPort::~SerialPort() {
  StopDeliverer();
  CloseHandle(m_wake);
}

DWORD SerialPort::Open(DWORD desiredAccess) {
  (void)desiredAccess;
  const std::int64_t refused = IntegerFault("modem.open.error");
  std::lock_guard<std::mutex> g(m_lock);
  if (m_open) return ERROR_ACCESS_DENIED;  // ports are exclusive
  if (m_linkLost) return ERROR_FILE_NOT_FOUND;
  if (refused > 0) return static_cast<DWORD>(refused);
  if (m_deliverer != nullptr) return ERROR_ACCESS_DENIED;  // the last close is still ending
  m_open = true;
  m_gone = false;
  m_errors = 0;
  m_delivered = 0;
  m_received.clear();
  m_scheduled.clear();
  m_stopping = false;
  m_deliverer = CreateThread(nullptr, 0, &SerialPort::DelivererThread, this, 0, nullptr);
  if (m_deliverer == nullptr) {
    m_open = false;
    return ERROR_NO_SYSTEM_RESOURCES;
  }
  return ERROR_SUCCESS;
}

void SerialPort::Close() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_open = false;
  }
  StopDeliverer();
}

void SerialPort::StopDeliverer() {
  HANDLE deliverer = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_stopping = true;
    m_scheduled.clear();
    deliverer = m_deliverer;
    m_deliverer = nullptr;
  }
  SetEvent(m_wake);
  if (deliverer != nullptr) {
    WaitForSingleObject(deliverer, INFINITE);
    CloseHandle(deliverer);
  }
}

std::vector<DCB> SerialPort::StateHistory() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_history;
}

void SerialPort::Start(std::shared_ptr<file::IoRequest> request) {
  switch (request->Kind()) {
    case file::IoKind::Control:
      Control(request);
      break;
    case file::IoKind::Write:
      Write(request);
      break;
    case file::IoKind::Read:
      Read(request);
      break;
  }
}

void SerialPort::Cancelled(const file::IoRequest& request) {
  std::lock_guard<std::mutex> g(m_lock);
  std::erase_if(m_reads, [&](const std::shared_ptr<file::IoRequest>& r) { return r.get() == &request; });
}

void SerialPort::Control(const std::shared_ptr<file::IoRequest>& request) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_gone) {
    request->Complete(ERROR_BAD_COMMAND);
    return;
  }
  const std::vector<BYTE>& input = request->Input();
  switch (request->ControlCode()) {
    case kGetState:
      request->Complete(ERROR_SUCCESS, Bytes(m_state));
      return;
    case kSetState: {
      DCB dcb{};
      if (!Parse(input, &dcb) || dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8) {
        request->Complete(ERROR_INVALID_PARAMETER);
        return;
      }
      m_state = dcb;
      m_history.push_back(dcb);
      request->Complete(ERROR_SUCCESS);
      return;
    }
    case kGetTimeouts:
      request->Complete(ERROR_SUCCESS, Bytes(m_timeouts));
      return;
    case kSetTimeouts: {
      COMMTIMEOUTS t{};
      if (!Parse(input, &t)) {
        request->Complete(ERROR_INVALID_PARAMETER);
        return;
      }
      m_timeouts = t;
      request->Complete(ERROR_SUCCESS);
      CompleteReads();  // a read may now return with what has come
      return;
    }
    case kClearError: {
      const ClearErrorReply reply{m_errors, 0, static_cast<DWORD>(m_received.size()), 0};
      m_errors = 0;
      request->Complete(ERROR_SUCCESS, Bytes(reply));
      return;
    }
    case kPurge: {
      DWORD flags = 0;
      if (!Parse(input, &flags)) {
        request->Complete(ERROR_INVALID_PARAMETER);
        return;
      }
      if (flags & PURGE_RXABORT) {
        for (const auto& r : m_reads) r->Complete(ERROR_OPERATION_ABORTED);
        m_reads.clear();
      }
      if (flags & PURGE_RXCLEAR) m_received.clear();
      // Writes complete as they start, so there is nothing to abort or clear on that side.
      request->Complete(ERROR_SUCCESS);
      return;
    }
    default:
      request->Complete(ERROR_INVALID_FUNCTION);
  }
}

void SerialPort::Write(const std::shared_ptr<file::IoRequest>& request) {
  const std::int64_t failure = IntegerFault("modem.write.error");
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_gone) {
      request->Complete(ERROR_BAD_COMMAND);
      return;
    }
    if (failure > 0) {
      request->Complete(static_cast<DWORD>(failure));
      return;
    }
    const std::vector<BYTE>& bytes = request->Input();
    const ULONGLONG now = GetTickCount64();
    // A phone answers its commands in order: nothing overtakes a reply still on its way.
    ULONGLONG last = m_scheduled.empty() ? now : std::prev(m_scheduled.end())->first;
    for (sim::ModemOutput& o :
         m_engine.Receive(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      last = std::max(last, now + o.delayMs);
      m_scheduled.emplace(last, std::move(o.bytes));
    }
    request->Complete(ERROR_SUCCESS, {}, static_cast<DWORD>(bytes.size()));
    DeliverDue();
  }
  SetEvent(m_wake);
}

void SerialPort::Read(const std::shared_ptr<file::IoRequest>& request) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_gone) {
    request->Complete(ERROR_BAD_COMMAND);
    return;
  }
  if (m_errors != 0 && m_state.fAbortOnError) {
    request->Complete(ERROR_OPERATION_ABORTED);
    return;
  }
  m_reads.push_back(request);
  CompleteReads();
}

void SerialPort::CompleteReads() {
  const bool immediate = m_timeouts.ReadIntervalTimeout == MAXDWORD && m_timeouts.ReadTotalTimeoutMultiplier == 0 &&
                         m_timeouts.ReadTotalTimeoutConstant == 0;
  while (!m_reads.empty()) {
    const std::shared_ptr<file::IoRequest> r = m_reads.front();
    const size_t wanted = r->OutputCapacity();
    if (!immediate && m_received.size() < wanted) return;
    const size_t n = std::min(wanted, m_received.size());
    const std::vector<BYTE> bytes(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
    if (r->Complete(ERROR_SUCCESS, bytes))
      m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
    m_reads.erase(m_reads.begin());
  }
}

void SerialPort::DeliverDue() {
  const std::int64_t dropAfter = IntegerFault("modem.dropAfterBytes");
  const ULONGLONG now = GetTickCount64();
  while (!m_scheduled.empty() && m_scheduled.begin()->first <= now) {
    const std::string bytes = std::move(m_scheduled.begin()->second);
    m_scheduled.erase(m_scheduled.begin());
    for (char c : bytes) {
      ++m_delivered;
      if (!(c == '\0' && m_state.fNull)) {
        if (m_received.size() < kReceiveBufferBytes) {
          m_received.push_back(c);
        } else {
          m_errors |= CE_RXOVER;
        }
      }
      if (dropAfter > 0 && m_delivered >= static_cast<std::uint64_t>(dropAfter)) {
        CompleteReads();
        Vanish();
        return;
      }
    }
  }
  CompleteReads();
}

void SerialPort::SetLinkLost(bool lost) {
  std::lock_guard<std::mutex> g(m_lock);
  m_linkLost = lost;
  if (lost) Vanish();
}

void SerialPort::Vanish() {
  m_gone = true;
  for (const auto& r : m_reads) r->Complete(ERROR_OPERATION_ABORTED);
  m_reads.clear();
  m_scheduled.clear();
  m_received.clear();
}

DWORD SerialPort::DelivererThread(LPVOID self) {
  static_cast<SerialPort*>(self)->Deliverer();
  return 0;
}

void SerialPort::Deliverer() {
  while (true) {
    DWORD wait = INFINITE;
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_stopping) return;
      DeliverDue();
      if (!m_scheduled.empty()) {
        const ULONGLONG due = m_scheduled.begin()->first;
        const ULONGLONG now = GetTickCount64();
        wait = due > now ? static_cast<DWORD>(std::min<ULONGLONG>(due - now, INFINITE - 1)) : 0;
      }
    }
    WaitForSingleObject(m_wake, wait);
  }
}

}  // namespace zel::comm
