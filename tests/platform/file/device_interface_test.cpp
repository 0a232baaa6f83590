// Device-interface paths in CreateFileW: which paths count as interfaces, opening through the
// installed resolver, the errors without one, and handles that take no I/O.
#include "platform/file/device_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Opens device-interface paths through CreateFileW and checks which paths reach the resolver,
// which errors come back and what the handles can do. KnowsOnePath is the resolver: it logs the
// path in the list behind AskedPaths and accepts kKnownPath alone. The fixture empties the list
// and installs the resolver before a test and removes it afterwards. The resolver and the class
// bindings are set through free functions and not held by the fixture, so a test that binds a
// class has to unbind it.
constexpr std::u16string_view kKnownPath = u"\\\\?\\TESTBUS#Dev_01#{0000aaaa-0000-1000-8000-00805f9b34fb}";

// The resolver is a plain function without state of its own, so the log lives in a static that the
// tests can reach too. It lasts across tests until SetUp clears it.
std::vector<std::u16string>& AskedPaths() {
  static std::vector<std::u16string> asked;
  return asked;
}

bool KnowsOnePath(std::u16string_view path) {
  // Logged before the comparison, so that refused paths are counted as well. The list holds
  // copies, because a view need not outlive the call.
  AskedPaths().emplace_back(path);
  return path == kKnownPath;
}

HANDLE Open(std::u16string_view path) {
  // A view need not end in a zero, which CreateFileW relies on, hence the copy.
  const std::u16string name(path);
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

class DeviceInterfaceTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    AskedPaths().clear();
    // Installed after the base fixture is ready and removed before it is torn down. Left in place,
    // it would answer for later tests.
    SetDeviceInterfaceResolver(&KnowsOnePath);
  }
  void TearDown() override {
    SetDeviceInterfaceResolver(nullptr);
    SandboxTest::TearDown();
  }
};

TEST(DeviceInterfacePath, NamesDeviceObjectsButNotDrivesOrNetworkPaths) {
  struct Case {
    std::u16string_view path;
    bool isInterface;
  };
  for (const Case& c : {Case{kKnownPath, true}, Case{u"\\\\?\\x", true}, Case{u"\\\\?\\GLOBALROOT\\Device\\x", true},
                        Case{u"\\\\?\\UNCx#1", true}, Case{u"\\\\?\\C:\\file.txt", false},
                        Case{u"\\\\?\\z:", false}, Case{u"\\\\?\\UNC\\server\\share", false},
                        Case{u"\\\\?\\unc/server", false}, Case{u"\\\\?\\", false}, Case{u"\\\\.\\COM1", false},
                        Case{u"C:\\x", false}, Case{u"", false}}) {
    EXPECT_EQ(IsDeviceInterfacePath(c.path), c.isInterface) << std::string(c.path.begin(), c.path.end());
  }
}

TEST_F(DeviceInterfaceTest, OpensWhatTheResolverKnowsAndNothingElse) {
  const HANDLE h = Open(kKnownPath);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(CloseHandle(h));
  // The first close ended the handle, so closing it again is an error.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  struct Case {
    std::u16string_view path;
    DWORD error;
  };
  // The refused paths differ in their error: a single name gives ERROR_FILE_NOT_FOUND, and a name
  // with a separator of either kind in it gives ERROR_PATH_NOT_FOUND.
  for (const Case& c : {Case{u"\\\\?\\TESTBUS#Dev_02#{0000aaaa-0000-1000-8000-00805f9b34fb}", ERROR_FILE_NOT_FOUND},
                        Case{u"\\\\?\\NoSuchFolder\\device", ERROR_PATH_NOT_FOUND},
                        Case{u"\\\\?\\NoSuchFolder/device", ERROR_PATH_NOT_FOUND}}) {
    EXPECT_EQ(Open(c.path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << std::string(c.path.begin(), c.path.end());
  }
  // The resolver saw each interface path whole, and no path that is not one.
  EXPECT_EQ(AskedPaths().size(), 4u);
  EXPECT_EQ(AskedPaths()[0], kKnownPath);
}

TEST_F(DeviceInterfaceTest, WithoutAResolverNoInterfaceOpens) {
  SetDeviceInterfaceResolver(nullptr);
  // The path still counts as an interface, but with no resolver to know it the error is the same
  // as for an unknown device.
  EXPECT_EQ(Open(kKnownPath), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(AskedPaths().empty());
}

TEST_F(DeviceInterfaceTest, TheHandleTakesNoReadWriteOrControl) {
  const HANDLE h = Open(kKnownPath);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BYTE buffer[4] = {1, 2, 3, 4};
  // Starts at a value other than zero, so that the zero after ReadFile shows the call wrote it.
  DWORD done = 7;
  EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(WriteFile(h, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  EXPECT_FALSE(DeviceIoControl(h, CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS), buffer,
                               sizeof buffer, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  EXPECT_TRUE(CloseHandle(h));
}

// A registered "\\.\NAME" device and a "\\?\C:\" file open as before while a resolver is set.
class NamedDevice : public DeviceHandler {
 public:
  // Completes the request before returning, so DeviceIoControl has its result at once.
  void Start(std::shared_ptr<IoRequest> request) override { request->Complete(ERROR_SUCCESS); }
};

TEST_F(DeviceInterfaceTest, NamedDevicesAndLongFilePathsStillOpen) {
  RegisterDevice(u"ZelIfTest", std::make_shared<NamedDevice>());
  const HANDLE device = Open(u"\\\\.\\ZelIfTest");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  DWORD returned = 1;
  EXPECT_TRUE(DeviceIoControl(device, 1, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_TRUE(UnregisterDevice(u"ZelIfTest"));

  WriteHostFile("plain.txt", "p");
  const HANDLE file = Open(u"\\\\?\\C:\\plain.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char c = 0;
  EXPECT_TRUE(ReadFile(file, &c, 1, &returned, nullptr));
  EXPECT_EQ(c, 'p');
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(AskedPaths().empty());
}

}  // namespace
}  // namespace zel::file

namespace zel::file {
namespace {

// Records each open's identity, which requests carry which, and each close.
class IdentityDevice : public DeviceHandler {
 public:
  // The id arrives with the open and returns in its requests and its close; the 0 lets the open go
  // ahead.
  DWORD OpenInstance(DWORD, std::uint64_t openId) override {
    opened.push_back(openId);
    return 0;
  }
  void CloseInstance(std::uint64_t openId) override { closed.push_back(openId); }
  void Start(std::shared_ptr<IoRequest> request) override {
    carried.push_back(request->OpenId());
    request->Complete(ERROR_SUCCESS);
  }
  // One entry per call in the order of the calls, so the tests can compare positions between the
  // lists.
  std::vector<std::uint64_t> opened, closed, carried;
};

TEST_F(DeviceInterfaceTest, ABoundClassGivesHandlesThatDoIoWithAnIdentityPerOpen) {
  auto device = std::make_shared<IdentityDevice>();
  // The class is the braced part at the end of kKnownPath. It is written in capitals here and in
  // small letters in the path and when unbinding, so the match must ignore case.
  BindDeviceInterfaceClass(u"{0000AAAA-0000-1000-8000-00805F9B34FB}", device);
  const HANDLE first = Open(kKnownPath);
  // Both opens pass a share mode of 0, yet the second one succeeds and gets an id of its own.
  const HANDLE second = Open(kKnownPath);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ASSERT_EQ(device->opened.size(), 2u);
  EXPECT_NE(device->opened[0], device->opened[1]);
  DWORD returned = 0xdeadbeef;
  // The later handle is used first, so the ids must come out in reverse order of opening. A device
  // given the latest id, or ids in order of opening, would fail the comparison.
  EXPECT_TRUE(DeviceIoControl(second, 7, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_TRUE(DeviceIoControl(first, 7, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(device->carried, (std::vector<std::uint64_t>{device->opened[1], device->opened[0]}));
  CloseHandle(second);
  EXPECT_EQ(device->closed, std::vector<std::uint64_t>{device->opened[1]});
  CloseHandle(first);

  // Unbound again, the path opens as before: a handle without I/O.
  BindDeviceInterfaceClass(u"{0000aaaa-0000-1000-8000-00805f9b34fb}", nullptr);
  const HANDLE plain = Open(kKnownPath);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  // Replaces whatever error was left before, so the code checked below comes from the
  // DeviceIoControl call.
  SetLastError(0xdeadbeef);
  EXPECT_FALSE(DeviceIoControl(plain, 7, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(plain);
  // The open after unbinding did not reach the device, so the count stays at two.
  EXPECT_EQ(device->opened.size(), 2u);
}

}  // namespace
}  // namespace zel::file
