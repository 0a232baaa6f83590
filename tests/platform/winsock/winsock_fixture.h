// A fresh world and a fresh Winsock state for each test, with Winsock started once.
#pragma once

#include <gtest/gtest.h>

#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock.h"
#include "platform/winsock/winsock_inspection.h"
#include "sim/world.h"

namespace winsock_test {

inline constexpr sim::Address kRadioAddress = 0x025A11C00001;

inline sim::LocalRadio TestRadio() {
  sim::LocalRadio radio;
  radio.address = kRadioAddress;
  radio.name = "WORKSTATION";
  return radio;
}

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::winsock::ResetForTest();
    m_world->SetRadio(TestRadio());
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { zel::winsock::ResetForTest(); }

  sim::ScopedWorld m_world;
};

}  // namespace winsock_test
