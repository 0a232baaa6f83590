// The api file-transfer tests' set-up: the file-transfer application and service entries an
// installer writes, the phone's folder tree served by the simulated server, and a recorder of
// the refresh and send-completion callbacks.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "orvapiM/zel_config.h"
#include "tests/api/api_test_world.h"
#include "tests/sim/scratch_dir.h"

namespace api_test {

struct RefreshCall {
  orvapiM::BDAddress bda = 0;
  std::uint32_t folderId = 0;
  std::vector<std::uint32_t> folderIds;
  std::vector<std::u16string> folderNames;
  int userData = 0;
};

struct SendCall {
  orvapiM::BDAddress bda = 0;
  std::int32_t error = 0;
  int userData = 0;
};

// Calls of both callbacks as they arrive, on any thread.
class FtpCallRecorder {
 public:
  orvapiM::_onFTPRefresh Refresh();
  orvapiM::_onFTPSendCompletion SendComplete();
  std::vector<RefreshCall> Refreshes() const;
  std::vector<SendCall> Sends() const;
  // Until count calls of that kind arrived (real milliseconds; false after 10 s).
  bool WaitForRefreshes(size_t count) const;
  bool WaitForSends(size_t count) const;

 private:
  mutable std::mutex m_lock;
  std::vector<RefreshCall> m_refreshes;
  std::vector<SendCall> m_sends;
};

class FtpApiTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The user data a callback gets back: an int.
  static orvapiM::UserData Data(int value);

  sim_test::ScratchDir m_remote;
};

}  // namespace api_test
