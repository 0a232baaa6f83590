// "zelcfg changelog FILE" (a row per entry, malformed lines counted) and "zelcfg changelog purge
// FILE" (cut in place to the newest 250 entries).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/zelcfg/zelcfg_world_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

// Runs the changelog command on real files in a temporary directory made for each test. One test
// checks the listing and its error texts, the other the purge, by reading the file back
// afterwards. Both write their input through WriteLog, which reuses one file name, so a second log
// replaces the first.
class ChangeLogCommand : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    ZelcfgWorldTest::SetUp();
    char pattern[] = "/tmp/zelcfg-changelog-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array and not a string literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(m_dir);
    ZelcfgWorldTest::TearDown();
  }
  std::string WriteLog(const std::string& text) const {
    const std::string path = (m_dir / "change.log").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path m_dir;
};

// Both ends are included, and the text depends only on the numbers, so the same function gives the
// input and the expected remainder.
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i)
    text += "M:" + std::to_string(i) + ":20260101T000000Z:l" + std::to_string(i) + "\n";
  return text;
}

TEST_F(ChangeLogCommand, EntriesAreListedAndMalformedLinesFailTheCommand) {
  // The second entry has the largest 32-bit counter and an empty timestamp; both are accepted, and
  // the column stays blank.
  const Outcome good = Run({"changelog", WriteLog("M:1:20260101T000000Z:0001\nD:4294967295::0002\n")});
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(good.out,
            "TYPE  COUNTER     TIMESTAMP         LUID\n"
            "M     1           20260101T000000Z  0001\n"
            "D     4294967295                    0002\n"
            "2 entries\n");
  // X is not a known entry type but H is. One bad line does not stop the listing, yet the command
  // exits with 1.
  const std::string path = WriteLog("X:1::bad\nH:7::ok\n");
  const Outcome bad = Run({"changelog", path});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("1 entry, 1 malformed line\n"), std::string::npos);
  EXPECT_EQ(bad.err, "zelcfg: '" + path + "' has lines that are no change-log entries\n");
  EXPECT_EQ(Run({"changelog", "/nonexistent/change.log"}).err, "zelcfg: cannot open '/nonexistent/change.log'\n");
  EXPECT_EQ(Run({"changelog", "purge"}).code, 1);  // a file named "purge" that does not exist
  EXPECT_EQ(Run({"changelog"}).err, "zelcfg: usage: zelcfg changelog [purge] FILE\n");
}

TEST_F(ChangeLogCommand, PurgeCutsTheLogInPlace) {
  const std::string path = WriteLog(Lines(1, 300));
  const Outcome purged = Run({"changelog", "purge", path});
  EXPECT_EQ(purged.code, 0) << purged.err;
  EXPECT_EQ(purged.out, "purged 50 entries\n");
  // Of 300 entries the newest 250 stay, so 1 to 50 go and the file starts at 51, with the kept
  // lines unchanged byte for byte.
  EXPECT_EQ(ReadFile(path), Lines(51, 300));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "temp_change.log"));
  // Exactly 250 entries are within the limit, so a second purge succeeds without removing more.
  const Outcome again = Run({"changelog", "purge", path});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "nothing to purge\n");
}

}  // namespace
}  // namespace zelcfg
