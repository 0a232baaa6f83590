// Opening the world's device-interface paths with CreateFileW: present interfaces open in any
// case, and a path of an unpaired device, of a device that left or without a radio does not.
#include "platform/setupapi/interface_opening.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/win_error.h"
#include "platform/file/device_interface.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "platform/setupapi/device_nodes.h"
#include "platform/text/case_fold.h"
#include "sim/world.h"

namespace {

// Opens device-interface paths with CreateFileW against a simulated world of one paired and one
// unpaired device. InstallInterfaceOpening connects the file layer to the world, and OpenResult
// turns each attempt into an error code. The tests then change the world between opens, which
// shows that a path is looked up at the time of the open and not once at installation.
constexpr sim::Address kTag = 0x001122AABBCCull;
constexpr sim::Address kUnpaired = 0x0000000000AAull;
const std::u16string kTagPath =
    u"\\\\?\\BTHLE#Dev_001122aabbcc#7&eba3440c&0&001122aabbcc#{781aee18-7733-4ce4-add0-91f41c67b592}";
const std::u16string kUnpairedPath =
    u"\\\\?\\BTHLE#Dev_0000000000aa#7&10d6cf8a&0&0000000000aa#{781aee18-7733-4ce4-add0-91f41c67b592}";

sim::RemoteDevice LowEnergyDevice(sim::Address address, bool paired) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = "Key Tag";
  d.lowEnergy = true;
  d.paired = paired;
  // The one service gives a paired device a second node, so its interfaces are opened too and not
  // only the device's own.
  d.services.push_back(sim::Service{0x1802, "", 0, 0, true, {}});
  return d;
}

// ERROR_SUCCESS when the path opened (the handle is closed again), else the open's error.
DWORD OpenResult(const std::u16string& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  EXPECT_TRUE(CloseHandle(h));
  return ERROR_SUCCESS;
}

class InterfaceOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world->SetRadio(sim::LocalRadio{});
    m_world->AddDevice(LowEnergyDevice(kTag, true));
    m_world->AddDevice(LowEnergyDevice(kUnpaired, false));
    zel::setupapi::InstallInterfaceOpening();
  }
  // The resolver is set in the file layer, outside the fixture, so it is taken out here while
  // m_world still exists; otherwise it would stay installed for later tests.
  void TearDown() override { zel::file::SetDeviceInterfaceResolver(nullptr); }
  sim::ScopedWorld m_world;
};

TEST_F(InterfaceOpeningTest, EveryInterfaceOfAPresentDeviceOpensInAnyCase) {
  const auto nodes = zel::setupapi::CollectDeviceNodes();
  ASSERT_EQ(nodes.size(), 3u);  // the device, its one service and the L2CAP driver
  for (const auto& node : nodes) {
    for (const auto& entry : node.interfaces) {
      EXPECT_EQ(OpenResult(entry.path), ERROR_SUCCESS);
      EXPECT_EQ(OpenResult(zel::text::Upcase(entry.path)), ERROR_SUCCESS);
    }
  }
  EXPECT_EQ(nodes[0].interfaces[0].path, kTagPath);
}

TEST_F(InterfaceOpeningTest, PathsThatNameNoPresentInterfaceFail) {
  struct Case {
    const char* why;
    std::u16string path;
    DWORD error;
  };
  // The whole path has to match: dropping just the closing brace or adding one letter already
  // fails. A further backslash makes the interface a folder on the way to "child", hence the other
  // error code.
  for (const Case& c : {Case{"unpaired device", kUnpairedPath, ERROR_FILE_NOT_FOUND},
                        Case{"a prefix of the path", kTagPath.substr(0, kTagPath.size() - 1), ERROR_FILE_NOT_FOUND},
                        Case{"the path with more after it", kTagPath + u"x", ERROR_FILE_NOT_FOUND},
                        Case{"through a folder", kTagPath + u"\\child", ERROR_PATH_NOT_FOUND}}) {
    EXPECT_EQ(OpenResult(c.path), c.error) << c.why;
  }
  // The unpaired device's path is the one it gets once paired.
  ASSERT_TRUE(m_world->UpdateDevice(kUnpaired, [](sim::RemoteDevice& d) { d.paired = true; }));
  EXPECT_EQ(OpenResult(kUnpairedPath), ERROR_SUCCESS);
}

TEST_F(InterfaceOpeningTest, ADeviceThatLeftOrLostItsRadioIsNotFound) {
  ASSERT_EQ(OpenResult(kTagPath), ERROR_SUCCESS);
  // Only the radio goes; the device stays in the world, so the same path opens again as soon as a
  // radio is back.
  m_world->SetRadio(std::nullopt);
  EXPECT_EQ(OpenResult(kTagPath), ERROR_FILE_NOT_FOUND);
  m_world->SetRadio(sim::LocalRadio{});
  ASSERT_EQ(OpenResult(kTagPath), ERROR_SUCCESS);
  ASSERT_TRUE(m_world->RemoveDevice(kTag));
  EXPECT_EQ(OpenResult(kTagPath), ERROR_FILE_NOT_FOUND);
}

TEST_F(InterfaceOpeningTest, AHandleOpenedBeforeTheDeviceLeftStillCloses) {
  const HANDLE h = CreateFileW(kTagPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The device leaves while the handle is open, so closing must not depend on finding the device
  // again.
  ASSERT_TRUE(m_world->RemoveDevice(kTag));
  EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
