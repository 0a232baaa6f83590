// The machine the configuration-object and apps-bridge tests run on: a file sandbox, a private
// registry, a world with a radio, a paired phone and headset and an unpaired stranger, a fresh
// stack server, the resource library, a scripted presenter, a manual clock that moves itself,
// and the trace lines captured.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvapiM/zel_config.h"
#include "package/sdk/orv_api.h"
#include "platform/kernel/clock.h"
#include "platform/registry/test_registry.h"
#include "platform/ui/scripted_presenter.h"
#include "sim/stack_server.h"
#include "sim/world.h"
#include "tests/platform/file/sandbox.h"

namespace api_test {

inline constexpr sim::Address kRadio = 0x025A11C00001;
inline constexpr sim::Address kPhone = 0x025A11C01001;
inline constexpr sim::Address kHeadset = 0x025A11C01002;
inline constexpr sim::Address kStranger = 0x025A11C01003;

using Bda = std::array<BYTE, 6>;
// Six bytes, most significant first.
Bda ToBda(sim::Address address);

// Waits, a real millisecond at a time, for another thread to bring a state about; false
// after 10 s, which only a broken component needs.
bool WaitUntil(const std::function<bool()>& done);

class ApiTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The device record the installer writes for a paired device.
  void SaveDeviceRecord(sim::Address address, const char* name);
  // Every ZelTrace and ZelTraceErr line since the test began, prefix included.
  std::vector<std::string> TraceLines() const;
  bool Traced(const std::string& line) const;
  // SDK sessions that listen for any event.
  size_t ListeningSessions() const;

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  std::unique_ptr<zel::ui::ScopedPresenter> m_presenterScope;
  std::unique_ptr<zel::clock::ScopedManualClock> m_clock;
};

// One instance's service-status callbacks as they arrive, on any thread.
class StatusRecorder {
 public:
  struct Call {
    orvapiM::BDAddress bda;
    int userData;
    std::int32_t status;
  };
  orvapiM::_OnServiceStatusChange Callback();
  std::vector<Call> Calls() const;
  size_t Count() const;

 private:
  mutable std::mutex m_lock;
  std::vector<Call> m_calls;
};

}  // namespace api_test
