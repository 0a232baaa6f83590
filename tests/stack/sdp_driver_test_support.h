// The machine of the SDP_IF tests: a radio, the Bluetooth platform with the stack driver
// installed and opened by the driver client, and a recorder of search completions that the
// tests wait on (searches call back from their own threads).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/stack_driver_device.h"
#include "platform/bluetooth/stack_driver_sdp.h"
#include "platform/registry/registry.h"
#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/sdp_if.h"
#include "stack/sdp_local_db.h"
#include "stack/sdp_search_slots.h"
#include "tests/stack/sdp_test_world.h"

namespace sdp_test {

// Completion statuses in the order they came.
class Completions {
 public:
  static Completions& Instance() {
    static Completions c;
    return c;
  }
  static void Record(UINT16 status) { Instance().Add(status); }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_statuses.clear();
  }
  // Waits (real time) for n completions in all.
  std::vector<UINT16> WaitFor(size_t n) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return m_statuses.size() >= n; });
    return m_statuses;
  }
  std::vector<UINT16> Now() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_statuses;
  }

 private:
  void Add(UINT16 status) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_statuses.push_back(status);
    m_changed.notify_all();
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<UINT16> m_statuses;
};

class SdpDriverTest : public SdpTest {
 protected:
  void SetUp() override {
    SdpTest::SetUp();
    AddRadio(*m_world);
    zel::bluetooth::InstallBluetoothPlatform();
    zel::bluetooth::ResetStackDriverSdp();
    zel::bluetooth::ClearStackDriverRequests();
    BTM_ResetCachedState();
    Completions::Instance().Clear();
    sdp_db_clear();
    ASSERT_TRUE(btm_if_register(false));
    ASSERT_NE(btm_if_driver_handle(), INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    EXPECT_TRUE(sdp_wait_search_threads(10'000));
    btm_if_shutdown();
    zel::bluetooth::ResetStackDriverSdp();
    BTM_ResetCachedState();
    sdp_db_clear();
    SdpTest::TearDown();
  }

  // The installation runs on the Windows stack (ProfilePack 1), as the client reads it anew.
  void UseWindowsStack() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              0);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"ProfilePack", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one), 0);
    RegCloseKey(key);
    BTM_ResetCachedState();
  }

  void SetDriverVersion(std::uint32_t version) {
    sim::Scenario s = m_world->Snapshot();
    s.drivers.stack.version = version;
    ASSERT_TRUE(m_world->Load(s));
  }

  // The inputs of the requests of one code the driver was given, oldest first.
  static std::vector<std::vector<BYTE>> Inputs(DWORD code) {
    std::vector<std::vector<BYTE>> out;
    for (const auto& r : zel::bluetooth::StackDriverRequests()) {
      if (r.code == code) out.push_back(r.input);
    }
    return out;
  }

  // A search of the whole device through the driver, waited for; its status.
  UINT16 SearchAll(TestDatabase& db) {
    const size_t before = Completions::Instance().Now().size();
    if (!SDP_ServiceSearchAttributeRequest(kDevice, db.Db(), Completions::Record)) return 0xDEAD;
    const std::vector<UINT16> statuses = Completions::Instance().WaitFor(before + 1);
    EXPECT_TRUE(sdp_wait_search_threads(10'000));
    return statuses.size() > before ? statuses[before] : 0xBEEF;
  }
};

}  // namespace sdp_test
