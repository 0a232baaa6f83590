// The small world the SDK tests run in: a radio, a paired phone (gateways, files, video, serial
// ports), a paired headset and an unpaired stranger; a fresh stack server; address helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "package/sdk/orv_api.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace zel::package::sdk::test {

inline constexpr sim::Address kPhone = 0x025A11C01001;
inline constexpr sim::Address kHeadset = 0x025A11C01002;
inline constexpr sim::Address kStranger = 0x025A11C01003;
inline constexpr sim::Address kNowhere = 0x025A11C010FF;

using Bda = std::array<BYTE, ORV_BD_ADDR_LEN>;
Bda ToBda(sim::Address address);
GUID ServiceGuid(WORD uuid16);

class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A new SDK object connected as every caller connects it.
  std::unique_ptr<COrvAPI> Connected();

  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
  const Bda m_phone = ToBda(kPhone);
  const Bda m_headset = ToBda(kHeadset);
  const Bda m_stranger = ToBda(kStranger);
  const Bda m_nowhere = ToBda(kNowhere);
};

}  // namespace zel::package::sdk::test
