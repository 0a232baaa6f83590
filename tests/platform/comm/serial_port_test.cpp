// COM ports: exclusive opens by their two name forms, the recorded state, replies on the
// clock, purges from another thread, NUL bytes, and the errors of a port whose device went.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/comm/comm.h"
#include "platform/comm/serial_ports.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "sim/world.h"

namespace {

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::RemoteDevice phone;
    phone.address = 0x025a11c01001;
    phone.modem = sim::ModemDescription{};
    phone.modem->port = 5;
    phone.modem->delayMs = 500;
    sim::RemoteDevice other;
    other.address = 0x025a11c01002;
    other.modem = sim::ModemDescription{};
    other.modem->port = 12;
    ASSERT_TRUE(m_world->AddDevice(phone));
    ASSERT_TRUE(m_world->AddDevice(other));
    zel::comm::InstallSerialPorts();
  }
  void TearDown() override {
    if (m_port != INVALID_HANDLE_VALUE) CloseHandle(m_port);
    zel::comm::RemoveSerialPorts();
  }
  HANDLE Open(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  }
  void Write(const std::string& bytes) {
    OVERLAPPED ov{};
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(m_port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &ov));
    EXPECT_EQ(written, bytes.size());
  }
  // Starts an overlapped read of size bytes; the record's event tells its end.
  void StartRead(DWORD size) {
    m_ov = OVERLAPPED{};
    m_ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_buffer.assign(size, '\0');
    const BOOL started = ReadFile(m_port, m_buffer.data(), size, nullptr, &m_ov);
    m_startError = started ? 0 : GetLastError();
  }
  // The read's result: its error (0) and the bytes.
  DWORD EndRead(std::string* bytes) {
    DWORD got = 0;
    const BOOL ok = GetOverlappedResult(m_port, &m_ov, &got, TRUE);
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(m_ov.hEvent);
    if (bytes) bytes->assign(m_buffer.data(), got);
    return error;
  }
  // The port's thread waits for the next reply with a time-out it works out from the clock:
  // the clock moves only once that wait is blocked, or the move would come before the wait.
  void AdvanceOnceThePortWaits(ULONGLONG ms) {
    ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
    m_clock.Advance(ms);
  }
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock;
  HANDLE m_port = INVALID_HANDLE_VALUE;
  OVERLAPPED m_ov{};
  std::string m_buffer;
  DWORD m_startError = 0;
};

TEST_F(SerialPortTest, PortsOpenExclusivelyByTheirNames) {
  EXPECT_EQ(zel::comm::InstalledSerialPorts(), (std::vector<DWORD>{5, 12}));
  m_port = Open("COM5");
  ASSERT_NE(m_port, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("\\\\.\\COM5"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("COM6"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE twelve = Open("\\\\.\\COM12");
  EXPECT_NE(twelve, INVALID_HANDLE_VALUE);
  CloseHandle(twelve);
  m_world->SetFault("modem.open.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_EQ(Open("\\\\.\\COM12"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

TEST_F(SerialPortTest, StateIsRecordedAndABadOneRefused) {
  m_port = Open("COM5");
  DCB dcb{};
  ASSERT_TRUE(GetCommState(m_port, &dcb));
  EXPECT_EQ(dcb.BaudRate, CBR_9600);
  dcb.BaudRate = CBR_19200;
  dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  ASSERT_TRUE(SetCommState(m_port, &dcb));
  DCB bad = dcb;
  bad.ByteSize = 9;
  EXPECT_FALSE(SetCommState(m_port, &bad));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DCB read{};
  ASSERT_TRUE(GetCommState(m_port, &read));
  EXPECT_EQ(read.BaudRate, CBR_19200);
  const std::vector<DCB> history = zel::comm::SerialPortStateHistory(5);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].fRtsControl, static_cast<DWORD>(RTS_CONTROL_HANDSHAKE));
  COMMTIMEOUTS t = {MAXDWORD, 0, 0, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(m_port, &t));
  COMMTIMEOUTS back{};
  ASSERT_TRUE(GetCommTimeouts(m_port, &back));
  EXPECT_EQ(back.ReadIntervalTimeout, MAXDWORD);
}

TEST_F(SerialPortTest, ReplyArrivesOnTheClockAfterTheEcho) {
  m_port = Open("COM5");
  Write("AT\r");
  StartRead(3);
  std::string bytes;
  ASSERT_EQ(EndRead(&bytes), 0u);
  EXPECT_EQ(bytes, "AT\r");  // the echo at once
  StartRead(6);
  EXPECT_EQ(m_startError, ERROR_IO_PENDING);
  EXPECT_EQ(WaitForSingleObject(m_ov.hEvent, 0), WAIT_TIMEOUT);
  AdvanceOnceThePortWaits(499);
  EXPECT_EQ(WaitForSingleObject(m_ov.hEvent, 0), WAIT_TIMEOUT);
  m_clock.Advance(1);
  ASSERT_EQ(EndRead(&bytes), 0u);
  EXPECT_EQ(bytes, "\r\nOK\r\n");
}

TEST_F(SerialPortTest, PurgeFromAnotherThreadEndsAPendingRead) {
  m_port = Open("COM5");
  StartRead(1);
  ASSERT_EQ(m_startError, ERROR_IO_PENDING);
  std::thread([this] { EXPECT_TRUE(PurgeComm(m_port, PURGE_RXABORT | PURGE_RXCLEAR)); }).join();
  EXPECT_EQ(EndRead(nullptr), ERROR_OPERATION_ABORTED);
}

TEST_F(SerialPortTest, NulBytesAreDroppedWhenTheStateSaysSo) {
  m_world->UpdateDevice(0x025a11c01001, [](sim::RemoteDevice& d) {
    d.modem->answers["AT"] = std::string("\r\n\0O\0K\r\n", 8);
    d.modem->delayMs = 0;
  });
  zel::comm::InstallSerialPorts();
  m_port = Open("COM5");
  DCB dcb{};
  GetCommState(m_port, &dcb);
  dcb.fNull = 1;
  SetCommState(m_port, &dcb);
  Write("AT\r");
  StartRead(9);
  std::string bytes;
  ASSERT_EQ(EndRead(&bytes), 0u);
  EXPECT_EQ(bytes, "AT\r\r\nOK\r\n");
}

TEST_F(SerialPortTest, VanishedPortEndsPendingIoThenRefusesEveryCall) {
  m_world->SetFault("modem.dropAfterBytes", std::int64_t{4});
  m_port = Open("COM5");
  StartRead(10);
  Write("AT\r");  // echo 3 bytes, then the reply's first byte drops the line
  AdvanceOnceThePortWaits(500);
  EXPECT_EQ(EndRead(nullptr), ERROR_OPERATION_ABORTED);
  StartRead(1);
  EXPECT_EQ(m_startError, ERROR_BAD_COMMAND);
  CloseHandle(m_ov.hEvent);
  DWORD errors = 0xdeadbeef;
  EXPECT_FALSE(ClearCommError(m_port, &errors, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_COMMAND);
  EXPECT_EQ(errors, 0xdeadbeefu);
  DCB dcb{};
  EXPECT_FALSE(GetCommState(m_port, &dcb));
}

}  // namespace
