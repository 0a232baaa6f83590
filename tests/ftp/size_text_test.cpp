// Size texts: digits grouped with the locale's separator, kilobytes rounded up, gigabytes.
#include "ftp/size_text.h"

#include <gtest/gtest.h>

#include "ftp_test_support.h"
#include "package/resource_library/resource_library.h"
#include "platform/registry/test_registry.h"

namespace {

// Formats sizes with the two outside inputs under control: the resource library supplies the unit
// texts, and the folder bridge supplies the digit separator. The library must be registered before
// a text is formatted and is unregistered after each test.
class SizeText : public ::testing::Test {
 protected:
  void SetUp() override { zel::package::RegisterResourceLibrary(); }
  void TearDown() override { zel::package::UnregisterResourceLibrary(); }

  zel::registry::ScopedTestRegistry m_registry;
  zel::ftp_test::ScopedFolderBridge m_bridge;
};

struct SizeCase {
  ULONGLONG size;
  BOOL fInKB;
  std::u16string text;
};

TEST_F(SizeText, FormatsBytesKilobytesAndGigabytes) {
  // Kilobytes are rounded up, so 1025 bytes give 2 KB. From 1,048,576 KB the text changes to
  // gigabytes with two decimals: 1,572,864 / 1,048,576 = 1.50. The largest size must not overflow
  // while it is rounded up.
  const SizeCase cases[] = {
      {0, TRUE, u"0 KB"},
      {1, TRUE, u"1 KB"},
      {1024, TRUE, u"1 KB"},
      {1025, TRUE, u"2 KB"},
      {1048575ull * 1024, TRUE, u"1,048,575 KB"},
      {1048576ull * 1024 - 1, TRUE, u"1.00 GB "},  // rounds up to 1,048,576 KB
      {1048576ull * 1024, TRUE, u"1.00 GB "},
      {1572864ull * 1024, TRUE, u"1.50 GB "},
      {~0ull, TRUE, u"17179869184.00 GB "},
      {0, FALSE, u"0 bytes"},
      {999, FALSE, u"999 bytes"},
      {1000, FALSE, u"1,000 bytes"},
      {1000000, FALSE, u"1,000,000 bytes"},
      {1234567, FALSE, u"1,234,567 bytes"},
      {1002003, FALSE, u"1,002,003 bytes"},
      {~0ull, FALSE, u"18,446,744,073,709,551,615 bytes"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << (c.fInKB ? " KB" : " bytes"));
    EXPECT_EQ(FormatSizeText(c.size, c.fInKB), c.text);
  }
}

TEST_F(SizeText, UsesTheSeparatorOfTheLocale) {
  m_bridge.m_separator = u".";
  EXPECT_EQ(FormatSizeText(1234567, FALSE), u"1.234.567 bytes");
  m_bridge.m_separator = u"\u00a0";
  // The separator is also used for kilobytes: 2048 * 1024 bytes are 2048 KB.
  EXPECT_EQ(FormatSizeText(2048 * 1024, TRUE), u"2\u00a0048 KB");
}

TEST_F(SizeText, WithoutTheUnitTextsOnlyTheNumberIsLeft) {
  // Replaces the library from SetUp with one that has no texts. The number then stands alone, with
  // no blank after it.
  zel::package::RegisterResourceLibrary(zel::package::ResourceLibraryContents::Empty);
  EXPECT_EQ(FormatSizeText(1000, FALSE), u"1,000");
  EXPECT_EQ(FormatSizeText(2048, TRUE), u"2");
}

// Has no fixture and so no bridge, which makes the comma the fallback. It must register and
// unregister the library itself.
TEST(SizeTextWithoutBridge, GroupsWithAComma) {
  zel::registry::ScopedTestRegistry registry;
  zel::package::RegisterResourceLibrary();
  EXPECT_EQ(FormatSizeText(1234567, FALSE), u"1,234,567 bytes");
  zel::package::UnregisterResourceLibrary();
}

}  // namespace
