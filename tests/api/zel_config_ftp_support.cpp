// The api file-transfer tests' set-up and callback recorder.
#include "tests/api/zel_config_ftp_support.h"

#include "api/apps_app.h"
#include "api/zel_apps.h"
#include "config/app_service_settings.h"
#include "sim/remote_fs.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

// Empty user data gives -1, which no test passes as a value. Data of a type other than int would
// make any_cast throw.
int IntOf(const orvapiM::UserData& userData) { return userData.has_value() ? std::any_cast<int>(userData) : -1; }

void SetText(const std::u16string& path, const std::u16string& name, const std::u16string& value) {
  config_test::SetValue(HKEY_CURRENT_USER, path, name, REG_SZ, config_test::WideBytes(value, true));
}

}  // namespace

// The returned function holds a pointer to this recorder, so the recorder must live as long as
// anything that may still call it. The lock covers the append because calls can arrive on any
// thread.
orvapiM::_onFTPRefresh FtpCallRecorder::Refresh() {
  return [this](orvapiM::BDAddress bda, std::uint32_t folderId, const std::vector<std::uint32_t>& ids,
                const std::vector<std::u16string>& names, const orvapiM::UserData& userData) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_refreshes.push_back({bda, folderId, ids, names, IntOf(userData)});
  };
}

orvapiM::_onFTPSendCompletion FtpCallRecorder::SendComplete() {
  return [this](orvapiM::BDAddress bda, std::int32_t error, const orvapiM::UserData& userData) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sends.push_back({bda, error, IntOf(userData)});
  };
}

// Returns a copy made under the lock, so a test can index and compare it while further calls
// arrive.
std::vector<RefreshCall> FtpCallRecorder::Refreshes() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_refreshes;
}

std::vector<SendCall> FtpCallRecorder::Sends() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_sends;
}

// Each poll takes the lock anew through Refreshes, so a caller must not hold it. More calls than
// asked for also end the wait; tests that need an exact number compare the size afterwards.
bool FtpCallRecorder::WaitForRefreshes(size_t count) const {
  return WaitUntil([&] { return Refreshes().size() >= count; });
}

bool FtpCallRecorder::WaitForSends(size_t count) const {
  return WaitUntil([&] { return Sends().size() >= count; });
}

void FtpApiTest::SetUp() {
  ApiTest::SetUp();
  // The installer's file-transfer application and the three services sharing the folder.
  const std::u16string app = std::u16string(kApplicationsKeyPath) + u"\\0001";
  // The same id stands here as a number and in the first group of the GUID below, 0x1106 and
  // 00001106, so the two must be changed together.
  config_test::SetDword(HKEY_CURRENT_USER, app, u"UUID", 0x1106);
  SetText(app, u"GUID", u"{00001106-0000-1000-8000-00805F9B34FB}");
  SetText(app, u"Name", u"File Transfer");
  const std::pair<const char16_t*, DWORD> services[] = {{u"0001", 0x1105}, {u"0002", 0x1106}, {u"0003", 0x111B}};
  for (const auto& [key, uuid] : services) {
    const std::u16string path = u"Software\\Veltrix\\BTConfig\\Services\\" + std::u16string(key);
    config_test::SetDword(HKEY_CURRENT_USER, path, u"UUID", uuid);
    SetText(path, u"Name", u"Service");
  }
  // Loads the application entries, so it has to follow the registry writes above.
  orvapiM::TheZelAppsApp().LoadAppConfigs();
  // The tests rely on these names: Music and Photos in the root, 2024 inside Photos. The two files
  // beside them show that reports leave files out.
  std::filesystem::create_directories(m_remote.Path() / "Photos" / "2024");
  std::filesystem::create_directories(m_remote.Path() / "Music");
  m_remote.Write("notes.txt", "hi");
  m_remote.Write("Photos/a.jpg", "12345");
  sim::TheRemoteFileServer().Reset();
  sim::TheRemoteFileServer().AddDevice(kPhone, m_remote.Path());
}

void FtpApiTest::TearDown() {
  // The order matters: first the server finishes its work, then the refresh callback is removed,
  // and only then are the folder managers deleted, so no answer arrives for a manager that is
  // gone.
  sim::TheRemoteFileServer().WaitIdle();
  orvapiM::ZELAPPS_SetRefreshAppCb(nullptr);
  orvapiM::ZELAPPS_DeleteAllFolderMgrs();
  sim::TheRemoteFileServer().Reset();
  ApiTest::TearDown();
}

orvapiM::UserData FtpApiTest::Data(int value) { return orvapiM::UserData(value); }

}  // namespace api_test
