// The INI readers and the ANSI attribute query on files inside a sandbox drive.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes_narrow.h"
#include "platform/file/file_types.h"
#include "platform/file/path_map.h"
#include "platform/file/profile_strings.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Runs the INI readers and GetFileAttributesA against a small file that SetUp writes through the
// host path of a sandbox drive. The file mixes what a reader has to cope with: a comment, CRLF and
// bare LF line ends, blanks around the equals sign, a quoted value, a key in another case and a
// line that is no key. The tests prefill their buffers, so a missing terminator or an untouched
// output shows up.
class ProfileStringsTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    std::string host;
    ASSERT_EQ(zel::file::ToHostPath(u"C:\\providers.ini", &host), ERROR_SUCCESS);
    // Binary mode keeps the line ends exactly as written here.
    std::ofstream(host, std::ios::binary) << "; operators\r\n"
                                             "[Vodafone NL]\r\n"
                                             "HomeNetworkNumber = 20404, 20416\r\n"
                                             "APN=\"live.vodafone.com\"  \r\n"
                                             "[T-Mobile]\n"
                                             "homenetworknumber=26201\n"
                                             "not a key line\n"
                                             "APN = internet.t-mobile \n";
  }
  static constexpr char kFile[] = "C:\\providers.ini";
};

TEST_F(ProfileStringsTest, SectionNamesEachEndedAndCutToFit) {
  char names[64];
  std::memset(names, 'x', sizeof names);
  const DWORD n = GetPrivateProfileSectionNamesA(names, sizeof names, kFile);
  // The count takes in the zero after each name but not the one that closes the list: 11 + 1 for
  // the first name and 8 + 1 for the second. The comparison reads n + 1 bytes to include that last
  // zero.
  EXPECT_EQ(n, 21u);
  EXPECT_EQ(std::string(names, n + 1), std::string("Vodafone NL\0T-Mobile\0\0", 22));
  char small[8];
  // Two of the 8 bytes are kept for the zeros that end the name and the list, so the first name is
  // cut to 6 characters.
  EXPECT_EQ(GetPrivateProfileSectionNamesA(small, sizeof small, kFile), 6u);  // size - 2
  EXPECT_EQ(std::string(small, 8), std::string("Vodafo\0\0", 8));
}

TEST_F(ProfileStringsTest, ValuesByNameInAnyCaseTrimmedAndUnquoted) {
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    const char* value;
  } cases[] = {
      {"vodafone nl", "APN", "", "live.vodafone.com"},
      {"Vodafone NL", "HOMENETWORKNUMBER", "", "20404, 20416"},
      {"T-Mobile", "APN", "", "internet.t-mobile"},
      {"T-Mobile", "Login", "none  ", "none"},
      {"Missing", "APN", nullptr, ""},
  };
  for (const Case& c : cases) {
    char value[64];
    std::memset(value, 'x', sizeof value);
    // The result is the length without the terminating zero. The fallback loses its trailing
    // blanks like a stored value, "none  " becoming "none", and a null fallback gives an empty
    // string.
    const DWORD n = GetPrivateProfileStringA(c.section, c.key, c.fallback, value, sizeof value, kFile);
    EXPECT_EQ(std::string(value), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(n, std::strlen(c.value));
  }
  char cut[5];
  // Five bytes hold four characters and the zero; the return value is the length copied, not the
  // full length of the value.
  EXPECT_EQ(GetPrivateProfileStringA("T-Mobile", "APN", "", cut, sizeof cut, kFile), 4u);
  EXPECT_STREQ(cut, "inte");
}

TEST_F(ProfileStringsTest, MissingFileReadsAsEmptyAndHasNoAttributes) {
  char value[16] = "poison";
  EXPECT_EQ(GetPrivateProfileStringA("T-Mobile", "APN", "dflt", value, sizeof value, "C:\\none.ini"), 4u);
  EXPECT_STREQ(value, "dflt");
  // The buffer still holds "dflt" from the call before, so the zero in front shows that an empty
  // list is written out too.
  EXPECT_EQ(GetPrivateProfileSectionNamesA(value, sizeof value, "C:\\none.ini"), 0u);
  EXPECT_EQ(value[0], '\0');
  EXPECT_NE(GetFileAttributesA(kFile), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:\\none.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
