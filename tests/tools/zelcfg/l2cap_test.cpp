// "zelcfg l2cap" in-process: the driver's version, a channel to the built-in headset with data,
// a refused connect, a server that the scenario's peers connect to, link keys, and the
// one-line errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr char kHeadset[] = "02:5a:11:c0:20:01";
constexpr char kPools[] =
    "pool 0: 48-byte buffers, 128 total, 0 in use, max 1 (0%)\n"
    "pool 1: 5800-byte buffers, 100 total, 0 in use, max 0 (0%)\n";

constexpr char kPeers[] = R"({
  "radio": { "address": "02:5a:11:c0:00:01" },
  "devices": [ { "address": "02:5a:11:c0:60:01", "paired": true },
               { "address": "02:5a:11:c0:60:02" } ],
  "l2cap": { "linkKeys": [ { "device": "02:5a:11:c0:60:01", "key": "00112233445566778899aabbccddeeff" } ] },
  "l2capIncoming": [
    { "device": "02:5a:11:c0:60:01", "psm": "0x0011", "send": "21.5", "disconnectAfterMs": 0 },
    { "device": "02:5a:11:c0:60:02", "psm": "0x0011", "afterMs": 5, "disconnectAfterMs": 0 }
  ]
})";

class ZelcfgL2capTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  std::string Peers() { return m_dir.Write("peers.json", kPeers); }
  sim_test::ScratchDir m_dir;
};

TEST_F(ZelcfgL2capTest, TheVersionIsTheDriversOrItsAbsence) {
  Outcome r = Run({"l2cap", "version"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "L2CAP driver version 0x00010002\n");
  const std::string absent = m_dir.Write("absent.json", R"({"radio": {"address": "02:5a:11:c0:00:01"},
    "l2cap": {"driver": false, "interface": false}})");
  r = Run({"--scenario", absent, "l2cap", "version"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: no L2CAP driver\n");
}

TEST_F(ZelcfgL2capTest, AConnectShowsEachStepTheStatisticsAndThePools) {
  const Outcome r = Run({"l2cap", "connect", kHeadset, "0x0019", "--send", "twenty-eight bytes of text.."});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, std::string("registered PSM 0x0019 as 0x0019\n"
                               "CID 64 configured, MTU 672\n"
                               "queued 28 bytes (accepted 28)\n"
                               "sent CID 64 length 28, queue empty\n"
                               "STATISTIC         VALUE\n"
                               "packets sent      1\n"
                               "bytes sent        28\n"
                               "packets received  0\n"
                               "bytes received    0\n"
                               "disconnected CID 64\n") +
                       kPools);
}

TEST_F(ZelcfgL2capTest, ARefusedConnectFails) {
  const Outcome r = Run({"l2cap", "connect", kHeadset, "0x1001"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: connect failed (result 255)\n");
  EXPECT_EQ(r.out.substr(0, 32), "registered PSM 0x1001 as 0x1002\n");
}

TEST_F(ZelcfgL2capTest, AListenerTakesOrRefusesTheScenariosPeers) {
  const std::string peers = Peers();
  Outcome r = Run({"--scenario", peers, "l2cap", "listen", "0x0011"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The second peer takes CID 64 again once the first channel is gone, or 65 while the first
  // channel's block is still going; then the two channels' lines may interleave, each channel's
  // in its own order.
  const std::string listing = r.out.substr(0, r.out.find("pool 0"));
  if (listing.find("CID 65") == std::string::npos) {
    EXPECT_EQ(listing,
              "listening on PSM 0x0011\n"
              "connect from 02:5a:11:c0:60:01 CID 64: accepted, MTU 672\n"
              "data on CID 64 (dropped)\n"
              "disconnect CID 64\n"
              "connect from 02:5a:11:c0:60:02 CID 64: accepted, MTU 672\n"
              "disconnect CID 64\n");
  } else {
    const std::vector<std::string> lines = Lines(listing);
    ASSERT_EQ(lines.size(), 6u) << listing;
    EXPECT_EQ(lines[0], "listening on PSM 0x0011");
    const auto position = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    for (const std::vector<std::string>& channel :
         {std::vector<std::string>{"connect from 02:5a:11:c0:60:01 CID 64: accepted, MTU 672",
                                   "data on CID 64 (dropped)", "disconnect CID 64"},
          std::vector<std::string>{"connect from 02:5a:11:c0:60:02 CID 65: accepted, MTU 672",
                                   "disconnect CID 65"}}) {
      for (size_t i = 0; i < channel.size(); ++i) {
        ASSERT_LT(position(channel[i]), 6) << channel[i] << "\n" << listing;
        if (i > 0) {
          EXPECT_LT(position(channel[i - 1]), position(channel[i])) << listing;
        }
      }
    }
  }
  r = Run({"--scenario", peers, "l2cap", "listen", "17", "--refuse"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  const std::string refused = r.out.find("CID 65") != std::string::npos ? "65" : "64";
  EXPECT_EQ(r.out.substr(0, r.out.find("pool 0")),
            "listening on PSM 0x0011\n"
            "connect from 02:5a:11:c0:60:01 CID 64: refused\n"
            "connect from 02:5a:11:c0:60:02 CID " + refused + ": refused\n");
}

TEST_F(ZelcfgL2capTest, LinkKeysShowOnlyWhenAsked) {
  const std::string peers = Peers();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"l2cap", "linkkey", "02:5a:11:c0:60:01"}, "link key: present\n"},
      {{"l2cap", "linkkey", "02:5a:11:c0:60:01", "--show"},
       "link key: present 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff\n"},
      {{"l2cap", "linkkey", "02:5a:11:c0:60:02"}, "link key: none\n"},
      {{"l2cap", "linkkey", "02:5a:11:c0:60:01", "delete"}, "link key deleted\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--scenario", peers};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = Run(args);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  const Outcome r = Run({"--scenario", peers, "l2cap", "linkkey", "02:5a:11:c0:60:02", "delete"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, "zelcfg: no link key for 02:5a:11:c0:60:02\n");
}

TEST_F(ZelcfgL2capTest, MistakesGetOneLine) {
  const std::string usage =
      "zelcfg: 'l2cap' takes version | connect ADDR PSM [--send TEXT] | listen PSM [--refuse] [--for SECONDS] | "
      "linkkey ADDR [delete] [--show] (try 'zelcfg help')\n";
  const zelcfg_test::FailureCase cases[] = {
      {{"l2cap"}, kExitUsage, usage},
      {{"l2cap", "version", "x"}, kExitUsage, usage},
      {{"l2cap", "connect", kHeadset}, kExitUsage, usage},
      {{"l2cap", "connect", "nowhere", "0x19"}, kExitUsage,
       "zelcfg: 'nowhere' is not a device address (like 00:1a:7d:da:71:13)\n"},
      {{"l2cap", "connect", kHeadset, "0x10000"}, kExitUsage, "zelcfg: '0x10000' is not a PSM (like 0x1001)\n"},
      {{"l2cap", "listen", "0"}, kExitUsage, "zelcfg: '0' is not a PSM (like 0x0011)\n"},
      {{"l2cap", "listen", "17", "--for", "601"}, kExitUsage, usage},
      {{"l2cap", "linkkey", kHeadset, "remove"}, kExitUsage, usage},
  };
  ExpectOneLineFailures(cases);
}

}  // namespace
}  // namespace zelcfg
