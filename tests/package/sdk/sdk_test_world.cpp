// The SDK tests' world.
#include "tests/package/sdk/sdk_test_world.h"

#include "package/sdk/orv_conversions.h"

namespace zel::package::sdk::test {

// Writes the address through the SDK's own conversion, so tests pass the byte order that a caller
// of the SDK would.
Bda ToBda(sim::Address address) {
  Bda bda{};
  FromSimAddress(address, bda.data());
  return bda;
}

GUID ServiceGuid(WORD uuid16) { return BaseGuid(uuid16); }

void SdkTest::SetUp() {
  sim::LocalRadio radio;
  radio.address = 0x025A11C00001;
  radio.name = "WORKSTATION";

  sim::RemoteDevice phone;
  phone.address = kPhone;
  phone.name = "Mira's phone";
  phone.classOfDevice = 0x5A020C;
  phone.paired = phone.remembered = true;
  // The order and number of these rows are part of what tests check: they expect six services,
  // read records by index and take the fourth for the file-transfer service.
  phone.services = {
      {0x1112, "Voice Gateway", 2, 0, true, {}},
      {0x111F, "Handsfree Gateway", 3, 0, true, {}},
      {0x110A, "Audio Source", 0, 0x0019, true, {}},
      {0x1106, "OBEX File Transfer", 7, 0, true, {{0x0001, {0x35, 0x03, 0x19, 0x11, 0x06}}}},
      {0x1101, "Serial Port", 5, 0, true, {}},
      {0x1303, "Video Source", 0, 0x0019, true, {}},
  };

  sim::RemoteDevice headset;
  headset.address = kHeadset;
  headset.name = "Headset";
  headset.classOfDevice = 0x240404;
  headset.paired = headset.remembered = true;
  headset.services = {
      {0x1108, "Headset", 1, 0, true, {}},
      {0x111E, "Hands-Free unit", 2, 0, true, {}},
      {0x110B, "Stereo", 0, 0x0019, true, {}},
  };

  // Neither paired nor remembered, so its services stay out of the lists until a discovery finds
  // them. It offers 0x1108 so that a refused headset connect can be put down to the missing
  // pairing.
  sim::RemoteDevice stranger;
  stranger.address = kStranger;
  stranger.name = "Stranger";
  stranger.services = {{0x1105, "Object Push", 9, 0, true, {}}, {0x1108, "Headset", 1, 0, true, {}}};

  sim::Scenario scenario;
  scenario.radio = radio;
  scenario.devices = {phone, headset, stranger};
  ASSERT_TRUE(m_world->Load(scenario));
}

std::unique_ptr<COrvAPI> SdkTest::Connected() {
  auto api = std::make_unique<COrvAPI>();
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
  // cannot be used in a function that returns one.
  EXPECT_EQ(api->ConnectToServer(TRUE, 60, FALSE, FALSE), ORV_SUCCESS);
  return api;
}

}  // namespace zel::package::sdk::test
