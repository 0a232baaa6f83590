// Internal to platform/comm: one COM port's driver with the simulated modem on its line.
// Bytes the modem sends arrive on the clock (a reply delayMs after its command), go to the
// driver's receive buffer and complete the pending reads.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/comm/comm.h"
#include "platform/file/device.h"
#include "platform/kernel/thread.h"
#include "sim/modem_engine.h"

namespace zel::comm {

inline constexpr size_t kReceiveBufferBytes = 64 * 1024;  // beyond it bytes are lost (CE_RXOVER)

class SerialPort : public file::DeviceHandler {
 public:
  explicit SerialPort(sim::ModemDescription modem);
  ~SerialPort() override;

  DWORD Open(DWORD desiredAccess) override;
  void Close() override;
  void Start(std::shared_ptr<file::IoRequest> request) override;
  void Cancelled(const file::IoRequest& request) override;

  // Every state SetCommState set, in order, for tests.
  std::vector<DCB> StateHistory() const;
  // The Bluetooth link under the port is gone (the stack server went down): as Vanish, and
  // the port cannot be opened (ERROR_FILE_NOT_FOUND) until the link is back.
  void SetLinkLost(bool lost);

 private:
  void Control(const std::shared_ptr<file::IoRequest>& request);
  void Write(const std::shared_ptr<file::IoRequest>& request);
  void Read(const std::shared_ptr<file::IoRequest>& request);
  // Delivers due bytes and completes what reads it can; m_lock held.
  void DeliverDue();
  void CompleteReads();
  void Vanish();  // the device is gone: pending I/O ends, later calls fail
  static DWORD DelivererThread(LPVOID self);
  void Deliverer();
  void StopDeliverer();

  mutable std::mutex m_lock;
  sim::ModemEngine m_engine;
  DCB m_state{};
  COMMTIMEOUTS m_timeouts{};
  std::vector<DCB> m_history;
  DWORD m_errors = 0;
  bool m_open = false;
  bool m_gone = false;
  bool m_linkLost = false;
  std::uint64_t m_delivered = 0;
  std::deque<char> m_received;
  std::multimap<ULONGLONG, std::string> m_scheduled;  // tick -> bytes
  std::vector<std::shared_ptr<file::IoRequest>> m_reads;
  HANDLE m_wake = nullptr;  // auto-reset: the schedule changed or the port closes
  bool m_stopping = false;
  HANDLE m_deliverer = nullptr;  // a kernel thread, so that the clock sees it run
};

}  // namespace zel::comm
