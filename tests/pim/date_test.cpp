// DATE values and the date texts of PIM objects, under a fixed time zone (UTC+1).
#include <gtest/gtest.h>

#include <string>

#include "pim/date_format.h"
#include "pim/date_parse.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/prop_list.h"
#include "platform/kernel/clock.h"
#include "tests/pim/pim_test_support.h"

namespace {

// Checks DATE values, which count days from 30 December 1899 with the time as a fraction, against
// calendar fields and several text forms. At builds the expected values, so the tables rest on
// DateFromFields, which the first test pins to plain numbers. The fixture sets local time to
// UTC+1, and texts with a zone are expected back in that local time. Text that cannot be read
// gives OSIF_INVALID_DATE, the value At also starts from.
DATE At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  DATE date = OSIF_INVALID_DATE;
  EXPECT_TRUE(DateFromFields(y, mo, d, h, mi, s, &date));
  return date;
}

class DateTest : public pimtest::PimTest {
 protected:
  void SetUp() override {
    PimTest::SetUp();
    // The bias is what must be added to local time to get UTC, in minutes, so -60 puts local time
    // an hour ahead: 10:20:30Z reads as 11:20:30.
    zel::clock::SetTimeZoneBias(-60);  // local time is UTC+1 all year
  }
  void TearDown() override {
    // The zone setting is not part of the fixture object and would otherwise carry over into later
    // tests.
    zel::clock::UseHostTimeZone();
    PimTest::TearDown();
  }
};

TEST(OleDate, FieldsAndDatesAgree) {
  DATE date = 0;
  ASSERT_TRUE(DateFromFields(1899, 12, 30, 0, 0, 0, &date));
  EXPECT_DOUBLE_EQ(date, 0.0);
  ASSERT_TRUE(DateFromFields(1900, 1, 1, 6, 0, 0, &date));
  // 1 January 1900 is two days after day zero, and six hours are a quarter of a day.
  EXPECT_DOUBLE_EQ(date, 2.25);
  ASSERT_TRUE(DateFromFields(1899, 12, 29, 6, 0, 0, &date));
  // The day is -1 and the quarter is added to its magnitude, so the result is -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(date, -1.25);  // before the epoch the time counts forward from the whole day
  ASSERT_TRUE(DateFromFields(4501, 1, 1, 0, 0, 0, &date));
  // The invalid marker is itself an ordinary value, that of 1 January 4501.
  EXPECT_DOUBLE_EQ(date, OSIF_INVALID_DATE);
  EXPECT_FALSE(DateFromFields(2023, 2, 29, 0, 0, 0, &date));
  EXPECT_FALSE(DateFromFields(2024, 1, 1, 24, 0, 0, &date));
  // A two-digit year is refused here; choosing a century is left to the mail date parser.
  EXPECT_FALSE(DateFromFields(99, 1, 1, 0, 0, 0, &date));

  // The last two values are the ends of the DATE range, 31 December 9999 and 1 January 100. The
  // negative fraction checks that the way back also treats the time as counting forward.
  for (DATE d : {0.0, 2.25, -1.25, 38000.5, 2958465.0, -657434.0}) {
    SYSTEMTIME t{};
    ASSERT_TRUE(SystemTimeFromDate(d, &t)) << d;
    DATE back = 0;
    ASSERT_TRUE(DateFromSystemTime(t, &back)) << d;
    EXPECT_DOUBLE_EQ(back, d);
  }
  SYSTEMTIME t{};
  ASSERT_TRUE(SystemTimeFromDate(At(2004, 1, 5), &t));
  // Day numbers start with Sunday as 0.
  EXPECT_EQ(t.wDayOfWeek, 1);  // a Monday
  EXPECT_FALSE(SystemTimeFromDate(3000000.0, &t));
}

TEST_F(DateTest, Iso8601Table) {
  struct Case {
    const char* text;
    DATE expected;
  };
  // An offset is first taken off to reach UTC, then the local hour is added: 10:20:30+0300 is
  // 07:20:30 UTC and 08:20:30 local, while 10:20:30-05:00 is 15:20:30 UTC and 16:20:30 local. The
  // 1953 row crosses midnight, so the date must change with the hour. Texts without a zone are
  // taken as local time.
  const Case cases[] = {
      {"20040105T102030Z", At(2004, 1, 5, 11, 20, 30)},  // UTC, returned in local time
      {"20040105T102030", At(2004, 1, 5, 10, 20, 30)},
      {"20040105", At(2004, 1, 5)},
      {"2004-01-05", At(2004, 1, 5)},
      {"2004-01-05T10:20:30Z", At(2004, 1, 5, 11, 20, 30)},
      {"1953-10-15T23:10:00Z", At(1953, 10, 16, 0, 10, 0)},
      {"2004-01-05T10:20:30", At(2004, 1, 5, 10, 20, 30)},
      {"20040105T102030+0300", At(2004, 1, 5, 8, 20, 30)},
      {"2004-01-05T10:20:30-05:00", At(2004, 1, 5, 16, 20, 30)},
      {"20040105T2330Z", At(2004, 1, 5, 23, 30, 0)},  // no seconds: the "Z" is never read, local time
      {"20041305", OSIF_INVALID_DATE},
      {"2004", OSIF_INVALID_DATE},
      {"20040105X102030", OSIF_INVALID_DATE},
      {"20040105T102030Q", OSIF_INVALID_DATE},
      {"20040105T102030+1", OSIF_INVALID_DATE},
      {"", OSIF_INVALID_DATE},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToOleDateTime(c.text), c.expected) << c.text;
  EXPECT_DOUBLE_EQ(StrToDATE(u"20040105T102030"), At(2004, 1, 5, 10, 20, 30));
}

TEST_F(DateTest, Iso8601ErrorsAreLogged) {
  // The capture has to exist before the call whose message it should hold.
  pimtest::CapturedLog log;
  EXPECT_DOUBLE_EQ(StrToOleDateTime("2004"), OSIF_INVALID_DATE);
  EXPECT_TRUE(log.Has("OSIF:  Error in date '2004' - cannot convert from 8601"));
}

TEST_F(DateTest, PropToDateCanIgnoreTheTime) {
  tagProp* prop = nullptr;
  AddPropValue(AppendProp(&prop), OSIF_StrDup("20040105T102030Z"), 0);
  EXPECT_DOUBLE_EQ(PropToDATE(prop, false), At(2004, 1, 5, 11, 20, 30));
  // With the time ignored the result is midnight of that day, with no zone hour left in it.
  EXPECT_DOUBLE_EQ(PropToDATE(prop, true), At(2004, 1, 5));
  EXPECT_DOUBLE_EQ(PropToDATE(nullptr, true), OSIF_INVALID_DATE);
  FreeProp(prop);
}

TEST_F(DateTest, MailDateTable) {
  struct Case {
    const char* text;
    DATE expected;
  };
  // Zone names work like offsets: EST is UTC-5, so 10:20:30 is 15:20:30 UTC and 16:20:30 local.
  // The letter A counts as one hour behind UTC and N as one ahead. Two-digit years get a century,
  // 04 becoming 2004 and 99 becoming 1999. The weekday may be missing, but the seconds may not,
  // and month names must match in case.
  const Case cases[] = {
      {"Mon, 05 Jan 2004 10:20:30 +0100", At(2004, 1, 5, 10, 20, 30)},
      {"05 Jan 2004 10:20:30 GMT", At(2004, 1, 5, 11, 20, 30)},
      {"5 Jan 04 10:20:30 UT", At(2004, 1, 5, 11, 20, 30)},
      {"5 Jan 99 10:20:30", At(1999, 1, 5, 10, 20, 30)},
      {"05 Jan 2004 10:20:30 EST", At(2004, 1, 5, 16, 20, 30)},
      {"05 Jan 2004 10:20:30 PDT", At(2004, 1, 5, 18, 20, 30)},
      {"05 Jan 2004 10:20:30 A", At(2004, 1, 5, 12, 20, 30)},
      {"05 Jan 2004 10:20:30 N", At(2004, 1, 5, 10, 20, 30)},
      {"05 Jan 2004 10:20:30 -0230", At(2004, 1, 5, 13, 50, 30)},
      {"05 Jan 2004 10:20", OSIF_INVALID_DATE},
      {"05 jan 2004 10:20:30", OSIF_INVALID_DATE},
      {"32 Jan 2004 10:20:30", OSIF_INVALID_DATE},
      {"05 Jan 2004 24:20:30", OSIF_INVALID_DATE},
      {"05 Jan 2004 10:20:30 XYZ", OSIF_INVALID_DATE},
      {"", OSIF_INVALID_DATE},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Rfc822ToOleDateTime(c.text), c.expected) << c.text;
}

TEST_F(DateTest, MailStringFallsBackToTheOlderForm) {
  tagString node{};
  char older[] = "Mon, Jan 5 10:20:30 2004";
  // The node borrows these stack arrays, so it must not be released like a list from the heap.
  node.pszText = older;
  // The older form puts the month before the day and the year last. It names no zone, so the time
  // stays as written.
  EXPECT_DOUBLE_EQ(MailStringToDATE(&node), At(2004, 1, 5, 10, 20, 30));
  char mail[] = "Mon, 05 Jan 2004 10:20:30 +0100";
  node.pszText = mail;
  EXPECT_DOUBLE_EQ(MailStringToDATE(&node), At(2004, 1, 5, 10, 20, 30));
}

TEST_F(DateTest, LegacyDateErrorsAreLogged) {
  pimtest::CapturedLog log;
  // Each text gets one step further than the one before: too few parts, then an unknown month,
  // then a day that February lacks. Every step has its own log message, checked below.
  EXPECT_DOUBLE_EQ(LegacyDateToOleDateTime("Jan 5 10:20"), OSIF_INVALID_DATE);
  EXPECT_DOUBLE_EQ(LegacyDateToOleDateTime("Foo 5 10:20:30 2004"), OSIF_INVALID_DATE);
  EXPECT_DOUBLE_EQ(LegacyDateToOleDateTime("Feb 30 10:20:30 2004"), OSIF_INVALID_DATE);
  EXPECT_TRUE(log.Has("OSIF:  Error in date 'Jan 5 10:20' - cannot convert legacy Date"));
  EXPECT_TRUE(log.Has("OSIF:  Error in date 'Foo 5 10:20:30 2004' - Invalid Month part 'Foo' in legacy Date"));
  EXPECT_TRUE(log.Has("OSIF:  Error in date 'Feb 30 10:20:30 2004' - could not convert legacy date to DATE"));
}

TEST_F(DateTest, DateToStrTable) {
  // Twenty minutes past midnight is chosen so that the change to UTC moves the date: it becomes
  // 23:20:30 on 4 January, a Sunday. The row without a time keeps the local day, 5 January,
  // although it does not ask for local time.
  const DATE date = At(2004, 1, 5, 0, 20, 30);
  struct Case {
    bool iso;
    bool withTime;
    bool asLocal;
    std::u16string text;
  };
  const Case cases[] = {
      {true, true, true, u"20040105T002030"},
      {true, true, false, u"20040104T232030Z"},
      {true, false, false, u"20040105"},
      {false, true, false, u"Sun, 04 Jan 2004 23:20:30 UT"},
  };
  for (const Case& c : cases) EXPECT_EQ(DATEToStr(date, c.iso, c.withTime, c.asLocal), c.text);
  // A value far outside the DATE range gives an empty text.
  EXPECT_EQ(DATEToStr(5e7, true, true, true), u"");
}

TEST_F(DateTest, DateToPropWritesValueZero) {
  tagProp* prop = nullptr;
  DATEtoProp(AppendProp(&prop), At(2024, 2, 29, 12, 0, 0), true, true, false);
  ASSERT_NE(prop->pValues, nullptr);
  // Noon local time is written as 11:00 UTC, and reading the property back adds the hour again.
  EXPECT_STREQ(prop->pValues->pszText, "20240229T110000Z");
  EXPECT_DOUBLE_EQ(PropToDATE(prop, false), At(2024, 2, 29, 12, 0, 0));
  FreeProp(prop);
}

}  // namespace
