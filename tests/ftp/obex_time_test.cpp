// OBEX time texts: the blank-padded current time, parsing local and UTC ("Z") texts, and
// display texts that show a text's wall-clock time once converted, never twice.
#include "ftp/obex_time.h"

#include <gtest/gtest.h>

#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"
#include "platform/text/utf.h"

namespace {

// Converts between OBEX time texts, FILETIME values and display texts under a clock and a time
// zone that the tests set. The bias is in minutes and is added to local time to get UTC, so -60
// means UTC+1. A text ending in Z is UTC already; one without it is local time, so the bias must
// be set before a text is parsed or shown.
constexpr SYSTEMTIME kMarch7At090503{2024, 3, 4, 7, 9, 5, 3, 0};

class ObexTimeTest : public ::testing::Test {
 protected:
  // The zone set by a test would otherwise stay in force for the tests after it.
  ~ObexTimeTest() override { zel::clock::UseHostTimeZone(); }
  static ULONGLONG Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    // The weekday can stay 0 because SystemTimeToFileTime ignores it.
    const SYSTEMTIME st{year, month, 0, day, hour, minute, second, 0};
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return zel::kernel::FileTimeValue(ft);
  }
};

TEST_F(ObexTimeTest, CurrentTimeIsBlankPaddedUtcThatParsesBack) {
  zel::clock::ScopedManualClock clock(kMarch7At090503);
  zel::clock::SetTimeZoneBias(-60);
  const WString text = CurrentObexTime();
  // Each field keeps its width, with a blank where a zero would stand, so the text still has 16
  // characters.
  EXPECT_EQ(text, u"2024 3 7T 9 5 3Z");
  FILETIME ft;
  ASSERT_TRUE(ParseObexTime(text, &ft));
  EXPECT_EQ(zel::kernel::FileTimeValue(ft), Utc(2024, 3, 7, 9, 5, 3));
  // A local text is the wall clock of the zone: UTC+1 shows one hour later.
  EXPECT_EQ(FormatDisplayTime(text), u"03/07/24 10:05 AM");
}

TEST_F(ObexTimeTest, ParsesLocalAndUtcTextsOrRefusesBadOnes) {
  zel::clock::SetTimeZoneBias(-60);  // UTC+1
  // At UTC+1 a local 09:05:03 becomes 08:05:03 UTC, and 00:30 on 1 January falls back into the
  // previous year. With a Z the hour stays as it is.
  struct Case {
    const char16_t* text;
    bool parses;
    ULONGLONG utc;
  } cases[] = {
      {u"20240307T090503", true, Utc(2024, 3, 7, 8, 5, 3)},
      {u"20240307T090503Z", true, Utc(2024, 3, 7, 9, 5, 3)},
      {u"2024 3 7T 9 5 3", true, Utc(2024, 3, 7, 8, 5, 3)},
      {u"20240101T003000", true, Utc(2023, 12, 31, 23, 30, 0)},
      {u"20240307T09050", false, 0},   // 14 characters
      {u"", false, 0},
      {u"20241307T090503", false, 0},  // month 13
      {u"20240230T090503", false, 0},  // 30 February
      {u"20240307T250503", false, 0},
      {u"2024-3-7T090503", false, 0},  // a negative day
      {u"abcdefghijklmno", false, 0},
  };
  for (const auto& c : cases) {
    // The result starts as non-zero, so a refused text must set it to 0 and not merely leave it
    // alone.
    FILETIME ft{1, 1};
    EXPECT_EQ(ParseObexTime(c.text, &ft), c.parses ? TRUE : FALSE) << zel::text::Utf16ToUtf8(c.text);
    EXPECT_EQ(zel::kernel::FileTimeValue(ft), c.utc) << zel::text::Utf16ToUtf8(c.text);
  }
  EXPECT_FALSE(ParseObexTime(u"20240307T090503", nullptr));
}

TEST_F(ObexTimeTest, DisplayTimeIsTheWallClockOfTheText) {
  // Local texts show their own hour under any bias. Z texts move: 23:30 on 31 December at UTC+1 is
  // 00:30 on 1 January, shown as 12:30 AM.
  struct Case {
    LONG bias;
    const char16_t* text;
    const char16_t* display;
  } cases[] = {
      {-60, u"20240307T090503", u"03/07/24 09:05 AM"},
      {300, u"20240307T170000", u"03/07/24 05:00 PM"},
      {-60, u"20240307T090503Z", u"03/07/24 10:05 AM"},
      {-60, u"20241231T233000Z", u"01/01/25 12:30 AM"},
      {0, u"20240307T120000", u"03/07/24 12:00 PM"},
      {0, u"20240307T000000", u"03/07/24 12:00 AM"},
      {-330, u"20240307T090503", u"03/07/24 09:05 AM"},
      {0, u"20240307T09050", u""},
      {0, u"", u""},
  };
  for (const auto& c : cases) {
    zel::clock::SetTimeZoneBias(c.bias);
    EXPECT_EQ(FormatDisplayTime(c.text), c.display) << zel::text::Utf16ToUtf8(c.text) << " bias " << c.bias;
  }
}

}  // namespace
