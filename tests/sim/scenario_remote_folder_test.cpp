// A scenario device's "remoteFolder": its text checked by the loader, resolved beside the
// scenario file, and served by the simulated file-transfer server.
#include "sim/scenario_remote_folder.h"

#include <gtest/gtest.h>

#include "sim/remote_fs.h"
#include "sim/scenario_loader.h"
#include "tests/sim/scratch_dir.h"

namespace sim {
namespace {

// Follows a device's folder text through three stages: parsing, loading from a file and serving.
// Parsing checks the text but keeps it as written, since no file location is known. Loading from a
// file resolves it against that file's directory and requires the directory to exist. Document
// puts the given member directly behind the address, so it must begin with a comma or be empty.
std::string Document(const std::string& folderMember) {
  return R"({ "devices": [ { "address": "02:5a:11:c0:10:01")" + folderMember + " } ] }";
}

TEST(ScenarioRemoteFolder, TheTextIsCheckedWithItsPath) {
  struct Case {
    const char* what;
    std::string member;
    bool ok;
    std::string kept;  // or the error
  };
  const Case cases[] = {
      {"absent", "", true, ""},
      {"empty", R"(, "remoteFolder": "")", true, ""},
      {"relative", R"(, "remoteFolder": "phone files/é")", true, "phone files/é"},
      {"absolute", R"(, "remoteFolder": "/srv/phone")", true, "/srv/phone"},
      {"a control character", R"(, "remoteFolder": "a\u001bb")", false,
       "devices[0].remoteFolder: holds a control character"},
      {"not a string", R"(, "remoteFolder": 7)", false, "devices[0].remoteFolder: not a string"},
      {"too long", R"(, "remoteFolder": ")" + std::string(kMaxRemoteFolderBytes + 1, 'a') + "\"", false,
       "devices[0].remoteFolder: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    const LoadResult result = ParseScenario(Document(c.member), &scenario);
    ASSERT_EQ(result.ok, c.ok) << result.error;
    if (c.ok) {
      ASSERT_EQ(scenario.devices.size(), 1u);
      EXPECT_EQ(scenario.devices[0].remoteFolder, c.kept);
    } else {
      // A reverse search from position 0 can match only at the start, so this is a prefix test.
      // The "too long" row gives just the path and leaves the rest of the message open.
      EXPECT_EQ(result.error.rfind(c.kept, 0), 0u) << result.error;
    }
  }
}

TEST(ScenarioRemoteFolder, AFileFindsItsFolderBesideItAndAMissingOneIsRefused) {
  sim_test::ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "trees" / "phone");
  const std::string good = dir.Write("trees/good.json", Document(R"(, "remoteFolder": "phone")"));
  Scenario scenario;
  const LoadResult loaded = LoadScenarioFile(good, &scenario);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(scenario.devices[0].remoteFolder, (dir.Path() / "trees" / "phone").string());

  // From trees/ this leads to a "phone" folder in the scratch directory itself, which does not
  // exist; the only one made is inside trees/. The text is well formed, so only the check on disk
  // can refuse it.
  const std::string bad = dir.Write("trees/bad.json", Document(R"(, "remoteFolder": "../phone")"));
  Scenario untouched;
  // Three devices cannot come from this file, which holds one, so their number reveals any write
  // to the output.
  untouched.devices.resize(3);
  const LoadResult refused = LoadScenarioFile(bad, &untouched);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "devices[0].remoteFolder: not a directory");
  EXPECT_EQ(untouched.devices.size(), 3u);  // nothing changed
}

TEST(ScenarioRemoteFolder, ServedFoldersOpenOnTheFileServer) {
  sim_test::ScratchDir dir;
  dir.Write("notes.txt", "hi");
  RemoteDevice withTree;
  withTree.address = 0x025A11C01001;
  withTree.remoteFolder = dir.Path().string();
  RemoteDevice without;
  without.address = 0x025A11C01002;
  RemoteDevice gone;
  gone.address = 0x025A11C01003;
  gone.remoteFolder = (dir.Path() / "gone").string();
  TheRemoteFileServer().Reset();
  // Only the device with an existing folder is counted. One without a folder and one whose folder
  // is gone are passed over without failing the call, and opening either later gives "device
  // unknown".
  EXPECT_EQ(ServeRemoteFolders({withTree, without, gone}), 1u);
  std::uint32_t handle = 0;
  EXPECT_EQ(TheRemoteFileServer().Open(1, withTree.address, &handle), kStackOk);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(TheRemoteFileServer().Open(1, without.address, &handle), kStackDeviceUnknown);
  EXPECT_EQ(TheRemoteFileServer().Open(1, gone.address, &handle), kStackDeviceUnknown);
  // The server is shared, so it is left idle and empty for other tests. The scratch folder is
  // removed after this, when the test returns.
  TheRemoteFileServer().WaitIdle();
  TheRemoteFileServer().Reset();
}

}  // namespace
}  // namespace sim
