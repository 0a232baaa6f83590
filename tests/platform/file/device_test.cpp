// Device files: opening registered devices and routing control, read and write requests to
// their handlers, at once or completed later through OVERLAPPED.
#include "platform/file/device.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/overlapped.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Drives a scripted device handler through the public file calls and checks what the caller and
// the handler each see. A test registers a TestDevice under one fixed name, opens it, and issues
// control, read or write calls that reach the handler's Start as request objects. The handler's
// mode decides whether a request is answered inside Start, on another thread, or kept until the
// test completes or cancels it. The first completion or cancellation settles a request, and later
// attempts are refused. The fixture unregisters the name after every test, so no handler carries
// over.
static_assert(CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS) == 0x222000);
// The device type sits at bit 16, the access at bit 14, the function at bit 2 and the method in
// the lowest two bits. Here 0x220000 + (3 << 14 = 0xC000) + (1 << 2 = 4) + 3 gives 0x22C007.
static_assert(CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_NEITHER, FILE_READ_ACCESS | FILE_WRITE_ACCESS) == 0x22C007);

// Works out to 0x222004. The handler reverses the input of any control request, so this code
// matters only where a test checks that it arrived unchanged.
constexpr DWORD kReverse = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS);

// Reverses control input, reads "data", takes all written bytes; or keeps every request.
class TestDevice : public DeviceHandler {
 public:
  // Now answers before Start returns, Keep stores the request for the test to settle, and
  // OtherThread answers from a new thread while the caller may be waiting.
  enum class Mode { Now, Keep, OtherThread };
  explicit TestDevice(Mode mode = Mode::Now) : m_mode(mode) {}
  ~TestDevice() override {
    // Destroying a std::thread that is still joinable ends the process, so each worker is joined
    // first.
    for (auto& t : m_threads) t.join();
  }

  // Returned from every Open. Any value other than ERROR_SUCCESS makes the device refuse to open.
  DWORD openError = ERROR_SUCCESS;
  int opens = 0;
  int closes = 0;
  std::vector<DWORD> openAccess;
  // Shared ownership keeps a request alive after it is cancelled or its handle is closed, so tests
  // can still try a late Complete on it.
  std::vector<std::shared_ptr<IoRequest>> kept;
  // Plain pointers used for counting and for comparing identity with the entries in kept; they own
  // nothing.
  std::vector<const IoRequest*> cancelled;

  // Counts the attempt and notes the access even when openError then refuses it.
  DWORD Open(DWORD access) override {
    ++opens;
    openAccess.push_back(access);
    return openError;
  }
  void Close() override { ++closes; }
  void Start(std::shared_ptr<IoRequest> request) override {
    if (m_mode == Mode::Keep) {
      std::lock_guard<std::mutex> g(m_lock);
      kept.push_back(std::move(request));
    } else if (m_mode == Mode::OtherThread) {
      // The lambda copies the shared_ptr, so the request lives until the worker has answered, even
      // if Start's caller lets go of it sooner.
      m_threads.emplace_back([request] { Answer(*request); });
    } else {
      Answer(*request);
    }
  }
  void Cancelled(const IoRequest& request) override { cancelled.push_back(&request); }

  static void Answer(IoRequest& r) {
    if (r.Kind() == IoKind::Control) {
      // Builds the output back to front: 1, 2, 3 becomes 3, 2, 1, and empty input gives empty
      // output.
      std::vector<BYTE> out(r.Input().rbegin(), r.Input().rend());
      r.Complete(ERROR_SUCCESS, out);
    } else if (r.Kind() == IoKind::Read) {
      // Offers four bytes whatever the caller's buffer holds; fitting the output to the buffer is
      // not the handler's work.
      const BYTE data[] = {'d', 'a', 't', 'a'};
      r.Complete(ERROR_SUCCESS, data);
    } else {
      // A write returns no data, so the number of bytes taken is passed on its own: "abcde"
      // reports 5.
      r.Complete(ERROR_SUCCESS, {}, static_cast<DWORD>(r.Input().size()));
    }
  }

 private:
  Mode m_mode;
  std::mutex m_lock;
  std::vector<std::thread> m_threads;
};

class DeviceTest : public SandboxTest {
 protected:
  // The result is ignored because a test may already have unregistered the name itself.
  void TearDown() override {
    UnregisterDevice(u"ZelDev");
    SandboxTest::TearDown();
  }
  // The test keeps a share of the handler, so it can read the counters and kept requests while the
  // device is registered.
  std::shared_ptr<TestDevice> Register(TestDevice::Mode mode = TestDevice::Mode::Now) {
    auto device = std::make_shared<TestDevice>(mode);
    RegisterDevice(u"ZelDev", device);
    return device;
  }
  HANDLE Open(DWORD flags = 0, const char16_t* name = u"\\\\.\\ZelDev") {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  }
};

TEST_F(DeviceTest, OpensRegisteredDevicesByNameIgnoringCase) {
  auto device = Register();
  const HANDLE h = Open(0, u"\\\\.\\zeldev");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(device->opens, 1);
  // The handler receives the access mask as the caller gave it, with the generic bits still in
  // place.
  EXPECT_EQ(device->openAccess, (std::vector<DWORD>{GENERIC_READ | GENERIC_WRITE}));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(device->closes, 1);
}

TEST_F(DeviceTest, MissingOrRefusingDeviceFailsToOpen) {
  // Nothing is registered yet, so the name itself is missing. After registration the handler's own
  // error becomes the last error instead.
  EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  auto device = Register();
  device->openError = ERROR_DEVICE_NOT_CONNECTED;
  EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  // Close is paired only with an Open that succeeded, so a refused open must not trigger it.
  EXPECT_EQ(device->closes, 0);
  EXPECT_TRUE(UnregisterDevice(u"zeldev"));
  EXPECT_FALSE(UnregisterDevice(u"zeldev"));
  EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeviceTest, SynchronousControlReadAndWriteRouteToTheHandler) {
  Register();
  const HANDLE h = Open();
  BYTE in[] = {1, 2, 3};
  BYTE out[8] = {};
  DWORD returned = 0;
  // No OVERLAPPED is passed, so the output and the count are final when the call returns.
  ASSERT_TRUE(DeviceIoControl(h, kReverse, in, 3, out, sizeof out, &returned, nullptr));
  EXPECT_EQ(returned, 3u);
  EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{3, 2, 1}));
  char buffer[8] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "data");
  ASSERT_TRUE(WriteFile(h, "abcde", 5, &n, nullptr));
  EXPECT_EQ(n, 5u);
  CloseHandle(h);
}

TEST_F(DeviceTest, OutputLargerThanTheBufferIsCutWithMoreData) {
  Register();
  const HANDLE h = Open();
  BYTE in[] = {1, 2, 3, 4};
  BYTE out[2] = {};
  DWORD returned = 0;
  // The handler offers 4, 3, 2, 1 and only two bytes fit. The call reports failure, yet the buffer
  // holds 4, 3 and the count is 2, so a caller can still use that part.
  EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 4, out, sizeof out, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(returned, 2u);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 3);
  CloseHandle(h);
}

TEST_F(DeviceTest, SynchronousHandleWaitsForACompletionFromAnotherThread) {
  Register(TestDevice::Mode::OtherThread);
  const HANDLE h = Open();
  BYTE in[] = {7, 8};
  BYTE out[2] = {};
  DWORD returned = 0;
  // The handle was opened without the overlapped flag, so the call has to block until the worker
  // completes the request. The output can then be read with no further waiting.
  ASSERT_TRUE(DeviceIoControl(h, kReverse, in, 2, out, 2, &returned, nullptr));
  EXPECT_EQ(returned, 2u);
  EXPECT_EQ(out[0], 8);
  CloseHandle(h);
}

TEST_F(DeviceTest, OverlappedRequestIsPendingUntilTheHandlerCompletesIt) {
  auto device = Register(TestDevice::Mode::Keep);
  const HANDLE h = Open(FILE_FLAG_OVERLAPPED);
  const HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // set: the call must reset it
  OVERLAPPED ov{};
  ov.hEvent = event;
  BYTE in[] = {1, 2};
  BYTE out[4] = {};
  EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 2, out, sizeof out, nullptr, &ov));
  EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_FALSE(HasOverlappedIoCompleted(&ov));
  // The event was created signalled, so a timeout here proves that starting the request reset it.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  DWORD n = 0;
  // With FALSE the call does not wait; it reports that the request is unfinished.
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  ASSERT_EQ(device->kept.size(), 1u);
  EXPECT_EQ(device->kept[0]->ControlCode(), kReverse);
  EXPECT_EQ(device->kept[0]->OutputCapacity(), 4u);
  // Completing from a second thread shows that the event can wake a waiter on this one.
  std::thread completer([&] { TestDevice::Answer(*device->kept[0]); });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  // Joined before the repeated Complete below, so the first call has fully returned and the order
  // of the two is certain.
  completer.join();
  // The count could not be given when the request was started, so it is collected here.
  ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_FALSE(device->kept[0]->Complete(ERROR_SUCCESS));  // only the first completion counts
  CloseHandle(h);
  CloseHandle(event);
}

TEST_F(DeviceTest, GetOverlappedResultWaitsWhenAsked) {
  auto device = Register(TestDevice::Mode::Keep);
  const HANDLE h = Open(FILE_FLAG_OVERLAPPED);
  // No event is set, so the wait below has to work from the handle and this structure alone.
  OVERLAPPED ov{};
  char buffer[8];
  EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, nullptr, &ov));
  EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
  ASSERT_EQ(device->kept.size(), 1u);
  EXPECT_EQ(device->kept[0]->Kind(), IoKind::Read);
  std::thread completer([&] { TestDevice::Answer(*device->kept[0]); });
  DWORD n = 0;
  // The worker may finish before or after this wait begins; both orders must give the same result.
  ASSERT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
  completer.join();
  EXPECT_EQ(std::string(buffer, n), "data");
  CloseHandle(h);
}

TEST_F(DeviceTest, CancelIoAbortsTheCallingThreadsRequests) {
  auto device = Register(TestDevice::Mode::Keep);
  const HANDLE h = Open(FILE_FLAG_OVERLAPPED);
  OVERLAPPED ov{};
  EXPECT_FALSE(WriteFile(h, "x", 1, nullptr, &ov));
  EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
  // CancelIo succeeds even though this thread has nothing to cancel, and it leaves the other
  // thread's write pending.
  std::thread other([&] { EXPECT_TRUE(CancelIo(h)); });  // not its request
  other.join();
  EXPECT_TRUE(device->cancelled.empty());
  EXPECT_TRUE(CancelIo(h));
  ASSERT_EQ(device->cancelled.size(), 1u);
  // The handler is told about the very object it was given in Start, so it can find the request
  // among those it keeps.
  EXPECT_EQ(device->cancelled[0], device->kept[0].get());
  DWORD n = 7;
  // Asking to wait does not hang, because cancelling has already finished the request. The count
  // drops from 7 to 0.
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(n, 0u);
  // The handler's late answer is refused, so its count of 1 cannot replace the aborted result.
  EXPECT_FALSE(device->kept[0]->Complete(ERROR_SUCCESS, {}, 1));
  CloseHandle(h);
}

TEST_F(DeviceTest, CancelIoExCancelsFromAnyThread) {
  auto device = Register(TestDevice::Mode::Keep);
  const HANDLE h = Open(FILE_FLAG_OVERLAPPED);
  OVERLAPPED first{}, second{};
  // A null buffer with length zero is accepted and still reaches the handler as a pending request.
  ReadFile(h, nullptr, 0, nullptr, &first);
  ReadFile(h, nullptr, 0, nullptr, &second);
  // The OVERLAPPED address selects the request, so only the second read is aborted although both
  // share one handle.
  std::thread other([&] { EXPECT_TRUE(CancelIoEx(h, &second)); });
  other.join();
  EXPECT_EQ(device->cancelled.size(), 1u);
  EXPECT_FALSE(HasOverlappedIoCompleted(&first));
  EXPECT_EQ(OverlappedError(second), ERROR_OPERATION_ABORTED);
  // A null OVERLAPPED selects whatever is still pending on the handle, here just the first read.
  // The repeat finds nothing and reports ERROR_NOT_FOUND.
  EXPECT_TRUE(CancelIoEx(h, nullptr));
  EXPECT_FALSE(CancelIoEx(h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
  CloseHandle(h);
}

TEST_F(DeviceTest, ClosingTheHandleAbortsWhatIsPending) {
  auto device = Register(TestDevice::Mode::Keep);
  const HANDLE h = Open(FILE_FLAG_OVERLAPPED);
  OVERLAPPED ov{};
  BYTE out[4];
  DeviceIoControl(h, kReverse, nullptr, 0, out, sizeof out, nullptr, &ov);
  CloseHandle(h);
  EXPECT_EQ(device->closes, 1);
  EXPECT_EQ(device->cancelled.size(), 1u);
  // The handle is gone, so the outcome is read from the OVERLAPPED itself, which must stay valid
  // until the close has written to it.
  EXPECT_EQ(OverlappedError(ov), ERROR_OPERATION_ABORTED);
  EXPECT_FALSE(device->kept[0]->Complete(ERROR_SUCCESS));
}

TEST_F(DeviceTest, ControlOnOtherHandlesFails) {
  WriteHostFile("plain.txt", "p");
  const HANDLE file = CreateFileW(u"C:\\plain.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD returned;
  EXPECT_FALSE(DeviceIoControl(file, kReverse, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  CloseHandle(file);
  // The same value after closing is no handle at all, which is a different error from an open
  // handle that takes no control codes.
  EXPECT_FALSE(DeviceIoControl(file, kReverse, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  Register();
  const HANDLE h = Open();
  // A null input pointer with a length of 4 contradicts itself and is refused as a bad argument.
  EXPECT_FALSE(DeviceIoControl(h, kReverse, nullptr, 4, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(h);
}

}  // namespace
}  // namespace zel::file
