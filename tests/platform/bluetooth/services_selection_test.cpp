// Installed services with their count rules and states, and the device-selection dialog as the
// presenter sees and answers it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/win_error.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {
using ::testing::ElementsAre;

// Checks how a remote device's services are listed and switched, and how the device-selection
// dialog turns an answer into a device list. Service places a 16-bit id in the Bluetooth base
// UUID, so 0x1108 becomes 00001108-0000-1000-8000-00805F9B34FB, and the service tests compare
// listings with such values. The selection tests queue an answer on a scripted presenter, call
// BluetoothSelectDevices, then inspect the dialog the presenter recorded and the list in the
// parameters. A list that the call returns is given back through BluetoothSelectDevicesFree.
GUID Service(WORD uuid16) { return GUID{uuid16, 0, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}}; }

class ServicesTest : public BluetoothPlatformTest {};

TEST_F(ServicesTest, TheCountGoesInAndOutAndTooFewRoomAsksForMore) {
  const BLUETOOTH_DEVICE_INFO headset = DeviceRecord(kHeadset);
  // On the way in the count is the room in the array; on the way out it is the number of services.
  DWORD count = 3;
  GUID listed[3] = {};
  ASSERT_EQ(BluetoothEnumerateInstalledServices(nullptr, &headset, &count, listed), ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  EXPECT_THAT(listed, ElementsAre(Service(0x1108), Service(0x111E), Service(0x110B)));
  // Room for two of three services fails, but the count still comes back as 3, so a caller can
  // enlarge its array and ask again.
  count = 2;
  EXPECT_EQ(BluetoothEnumerateInstalledServices(nullptr, &headset, &count, listed), ERROR_MORE_DATA);
  EXPECT_EQ(count, 3u);
  // No room and no array is the way to ask for the size alone.
  count = 0;
  EXPECT_EQ(BluetoothEnumerateInstalledServices(nullptr, &headset, &count, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(count, 3u);
  const BLUETOOTH_DEVICE_INFO unknown = DeviceRecord(kUnknown);
  EXPECT_EQ(BluetoothEnumerateInstalledServices(nullptr, &unknown, &count, listed), ERROR_NOT_FOUND);
  EXPECT_EQ(BluetoothEnumerateInstalledServices(nullptr, &headset, nullptr, listed), ERROR_INVALID_PARAMETER);
}

TEST_F(ServicesTest, ADisabledServiceIsNoLongerInstalled) {
  const BLUETOOTH_DEVICE_INFO headset = DeviceRecord(kHeadset);
  const GUID handsfree = Service(0x111E);
  ASSERT_EQ(BluetoothSetServiceState(nullptr, &headset, &handsfree, BLUETOOTH_SERVICE_DISABLE), ERROR_SUCCESS);
  DWORD count = 3;
  GUID listed[3] = {};
  ASSERT_EQ(BluetoothEnumerateInstalledServices(nullptr, &headset, &count, listed), ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);
  // The disabled service stood in the middle of the three, so 0x110B moves up from index 2 to
  // index 1 and the order is otherwise kept.
  EXPECT_EQ(listed[1], Service(0x110B));
  ASSERT_EQ(BluetoothSetServiceState(nullptr, &headset, &handsfree, BLUETOOTH_SERVICE_ENABLE), ERROR_SUCCESS);
  // Read from the world's device, where the service is back at index 1 and enabled.
  EXPECT_TRUE(m_world->Device(kHeadset)->services[1].enabled);
  // The headset does not have this service, and enabling cannot add one.
  const GUID fax = Service(0x1111);
  EXPECT_EQ(BluetoothSetServiceState(nullptr, &headset, &fax, BLUETOOTH_SERVICE_ENABLE), ERROR_SERVICE_DOES_NOT_EXIST);
  // Device and service are both valid here, so the error comes from the state value 7.
  EXPECT_EQ(BluetoothSetServiceState(nullptr, &headset, &handsfree, 7), ERROR_INVALID_PARAMETER);
  const BLUETOOTH_DEVICE_INFO unknown = DeviceRecord(kUnknown);
  EXPECT_EQ(BluetoothSetServiceState(nullptr, &unknown, &handsfree, BLUETOOTH_SERVICE_ENABLE), ERROR_NOT_FOUND);
}

class SelectionTest : public BluetoothPlatformTest {
 protected:
  // A valid request for one device out of all three categories. Tests change single fields of it,
  // so that a failure has one cause.
  BLUETOOTH_SELECT_DEVICE_PARAMS Params() {
    BLUETOOTH_SELECT_DEVICE_PARAMS p{};
    p.dwSize = sizeof p;
    p.fShowAuthenticated = p.fShowRemembered = p.fShowUnknown = TRUE;
    p.cNumDevices = 1;
    return p;
  }
  std::shared_ptr<ui::ScriptedPresenter> m_presenter = std::make_shared<ui::ScriptedPresenter>();
  // Declared after m_presenter because it is built from it; members are initialised in the order
  // of their declaration.
  ui::ScopedPresenter m_scope{m_presenter};
};

// The filter offers every device but the phone.
BOOL NotThePhone(LPVOID pvParam, const BLUETOOTH_DEVICE_INFO* device) {
  // The pointer is the int a test stored in pvParam, so the test can see how often the filter was
  // called.
  ++*static_cast<int*>(pvParam);
  return device->Address.ullLong != kPhone;
}

TEST_F(SelectionTest, TheChosenRadioButtonIsTheDeviceReturned) {
  auto params = Params();
  int asked = 0;
  params.pfnDeviceCallback = &NotThePhone;
  params.pvParam = &asked;
  ui::DialogAnswer answer;
  answer.button = IDOK;
  // Counts from one: with the headset first and the meeting room PC second, 2 returns the PC.
  answer.radio = 2;
  m_presenter->Answer(answer);
  ASSERT_TRUE(BluetoothSelectDevices(&params));
  // The filter was asked about all three devices, though two became radio buttons; the phone was
  // dropped by its answer.
  EXPECT_EQ(asked, 3);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].model.radios.size(), 2u);
  EXPECT_EQ(shown[0].model.radios[0].text, u"Studio Headset (02:5a:11:c0:20:01)");
  EXPECT_EQ(shown[0].model.radios[1].text, u"Meeting room PC (02:5a:11:c0:30:01)");
  ASSERT_EQ(params.cNumDevices, 1u);
  ASSERT_NE(params.pDevices, nullptr);
  EXPECT_EQ(params.pDevices[0].Address.ullLong, kComputer);
  EXPECT_EQ(params.pDevices[0].dwSize, sizeof(BLUETOOTH_DEVICE_INFO));
  // Freeing also clears the pointer, which is why the second call finds nothing to free and fails.
  EXPECT_TRUE(BluetoothSelectDevicesFree(&params));
  EXPECT_EQ(params.pDevices, nullptr);
  EXPECT_FALSE(BluetoothSelectDevicesFree(&params));
}

TEST_F(SelectionTest, CancellingOrAnsweringWithoutADeviceChoosesNothing) {
  // OK with no radio button chosen ends the same way as Cancel: ERROR_CANCELLED and no list.
  for (int button : {IDCANCEL, IDOK}) {
    auto params = Params();
    m_presenter->AnswerButton(button);
    EXPECT_FALSE(BluetoothSelectDevices(&params));
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    EXPECT_EQ(params.pDevices, nullptr);
  }
}

TEST_F(SelectionTest, OnlyTheCategoriesAskedForAreOfferedAndForeignListsAreNotFreed) {
  auto params = Params();
  // This leaves the unknown devices, and the meeting room PC is the one that remains.
  params.fShowAuthenticated = params.fShowRemembered = FALSE;
  m_presenter->AnswerButton(IDCANCEL);
  // The result is ignored on purpose: the cancelled dialog is needed just for the buttons it
  // recorded.
  BluetoothSelectDevices(&params);
  ASSERT_EQ(m_presenter->Shown().size(), 1u);
  ASSERT_EQ(m_presenter->Shown()[0].model.radios.size(), 1u);
  EXPECT_EQ(m_presenter->Shown()[0].model.radios[0].text, u"Meeting room PC (02:5a:11:c0:30:01)");
  BLUETOOTH_DEVICE_INFO foreign{};
  // A record on the stack that BluetoothSelectDevices never handed out. It must be refused, as
  // freeing it would release memory that was not allocated.
  params.pDevices = &foreign;
  EXPECT_FALSE(BluetoothSelectDevicesFree(&params));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  auto wrong = Params();
  wrong.dwSize = 84;
  EXPECT_FALSE(BluetoothSelectDevices(&wrong));
  EXPECT_EQ(GetLastError(), ERROR_REVISION_MISMATCH);
  auto classes = Params();
  // Filtering by device class is answered with an error instead of being silently ignored.
  classes.cNumOfClasses = 1;
  EXPECT_FALSE(BluetoothSelectDevices(&classes));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

}  // namespace
}  // namespace zel::bluetooth::testing
