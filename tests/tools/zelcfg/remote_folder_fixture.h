// The set-up of the zelcfg remote-folder command tests: the file-transfer application
// registered, a scratch folder whose "phone" subfolder the scenario's phone serves, and the
// job's windows caught by a scripted presenter.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package/sdk/orv_api_ftp.h"
#include "platform/ui/scripted_presenter.h"
#include "sim/remote_fs.h"
#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg_test {

class RemoteFolderTest : public ZelcfgWorldTest {
 protected:
  // command: put before each Run's arguments ("" when the test names it itself).
  // extraDevices: JSON objects added, comma-separated, to the scenario's devices after the phone.
  explicit RemoteFolderTest(std::string command, std::string extraDevices = "");

  void SetUp() override;
  void TearDown() override;

  // Runs "zelcfg --scenario <the scenario> [command] args...".
  Outcome Run(std::vector<std::string> args) const override;
  // r failed with an error line starting with prefix and showing the server's answer code.
  static void ExpectServersAnswer(const Outcome& r, std::string_view prefix, std::string_view answerCode);
  // The scratch folder the phone serves as its root; each test fills it.
  std::filesystem::path Phone() const { return m_dir.Path() / "phone"; }
  static std::string Read(const std::filesystem::path& path);

  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scopedPresenter{m_presenter};
  sim_test::ScratchDir m_dir;
  std::string m_scenario;

 private:
  std::string m_command;
  std::string m_extraDevices;
};

}  // namespace zelcfg_test
