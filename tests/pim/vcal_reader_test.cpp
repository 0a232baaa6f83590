// The calendar reader against fixture files of phones (vCalendar 1.0) and desktop calendars
// (2.0 files), and against a generated file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pim/osif_types.h"
#include "pim/vcal_reader.h"
#include "tests/pim/pim_test_support.h"

namespace {

using pimtest::ObjectSnapshot;
using pimtest::ParseOutcome;
using Strings = std::vector<std::string>;

// Runs calendar texts through the reader and compares the records it delivers, its result code and
// its log lines. Most cases are rows of a fixture table: a shared test parses the named file,
// checks the result, the entry count and the store, and then hands the outcome and the captured
// log to the row's own check. The remaining tests build their text in place to cover volume,
// caller text, separators between calendars and incomplete input. The result code describes the
// whole parse and the status one record, so the two are checked separately.
struct CalendarFixture {
  const char* file;
  tOSIF_ERROR result;
  size_t entries;
  // Runs after the entry count has been asserted, so it may index objects up to that count. An
  // ASSERT inside it leaves only the lambda, not the test.
  std::function<void(const ParseOutcome&, const pimtest::CapturedLog&)> check;
};

const CalendarFixture kFixtures[] = {
    {"phone_vcal10.vcs", OSIF_OBJECT_COMPLETE, 3,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       const ObjectSnapshot& meeting = o.objects[0];
       EXPECT_EQ(meeting.entryType, VCAL_ENTRY_EVENT);
       EXPECT_EQ(meeting.luid, "0001");
       EXPECT_EQ(meeting.name, u"Meeting (Room 1)");
       EXPECT_EQ(meeting.Wide(VCAL_DESCRIPTION), u"Agenda: caf\u00e9 and budget");
       EXPECT_EQ(meeting.List(VCAL_DALARM)[0].values, Strings({"20040105T101030Z", "PT5M", "2", "Reminder"}));
       // Empty alarm fields keep their place: the list still has four values, with the second and
       // fourth empty, so a position keeps its meaning.
       EXPECT_EQ(meeting.List(VCAL_AALARM)[0].values, Strings({"20040105T101030Z", "", "0", ""}));
       EXPECT_EQ(meeting.allDay, 0);

       // The second event carries only its own properties.
       const ObjectSnapshot& holiday = o.objects[1];
       EXPECT_EQ(holiday.entryType, VCAL_ENTRY_EVENT);
       EXPECT_EQ(holiday.luid, "");
       EXPECT_EQ(holiday.name, u"Holiday");
       EXPECT_EQ(holiday.allDay, 1);
       // Goes through every property list and expects one property in the three the holiday has
       // and none elsewhere. The meeting before it has DALARM and AALARM, so a record that was not
       // cleared between entries would show 1 there instead of 0.
       for (int list = 0; list < VCAL_LIST_COUNT; ++list) {
         const bool own = list == VCAL_DTSTART || list == VCAL_SUMMARY || list == VCAL_DESCRIPTION;
         EXPECT_EQ(holiday.List(list).size(), own ? 1u : 0u) << "list " << list;
       }

       const ObjectSnapshot& todo = o.objects[2];
       EXPECT_EQ(todo.entryType, VCAL_ENTRY_TODO);
       EXPECT_EQ(todo.status, OSIF_OBJECT_COMPLETE);
       EXPECT_TRUE(todo.List(VCAL_LOCATION).empty());  // events only
       EXPECT_EQ(todo.name, u"Buy milk");
       EXPECT_EQ(todo.Value(VCAL_STATUS), "NEEDS ACTION");
     }},
    {"desktop_ical20.ics", OSIF_OBJECT_WARNINGS, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       const ObjectSnapshot& e = o.objects[0];
       EXPECT_EQ(e.status, OSIF_OBJECT_WARNINGS);
       EXPECT_EQ(e.version, "1.0");  // every BEGIN of a calendar sets the version text to 1.0
       // 65001 is the Windows code page number of UTF-8.
       EXPECT_EQ(e.List(VCAL_SUMMARY)[0].codePage, 65001u);
       EXPECT_EQ(e.Wide(VCAL_SUMMARY), u"Caf\u00e9 meeting");
       ASSERT_EQ(e.List(VCAL_DESCRIPTION).size(), 1u);  // the alarm's own DESCRIPTION is skipped
       EXPECT_EQ(e.Wide(VCAL_DESCRIPTION), u"Discuss the plan, then lunch. A long description that the exporter folds");
       // The time zone stays a plain parameter next to the value. The start time below keeps its
       // local form without a trailing Z, so a consumer has to combine the two itself.
       EXPECT_EQ(e.List(VCAL_DTSTART)[0].params, Strings({"TZID=Europe/Berlin"}));
       EXPECT_EQ(e.Value(VCAL_DTSTART), "20240105T102030");
       EXPECT_EQ(e.name, u"Caf\u00e9 meeting (Room 2)");
       EXPECT_TRUE(log.Has("OSIF:  vCalendar 2.0 tag, do nothing:'VTIMEZONE'"));
       EXPECT_TRUE(log.Has("OSIF:  vCalendar 2.0 tag, do nothing:'STANDARD'"));
       EXPECT_TRUE(log.Has("OSIF:  vCalendar 2.0 BEGIN tag, do nothing:'DAYLIGHT'"));
       EXPECT_TRUE(log.Has("OSIF:  Warning - vCalendar contains unknown property: 'TRIGGER'"));
       EXPECT_TRUE(log.Has("OSIF:  Warning - vCalendar contains unknown property: 'UID'"));
     }},
    {"event_without_dtstart.vcs", OSIF_OBJECT_WARNINGS, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       EXPECT_EQ(o.objects[0].status, OSIF_OBJECT_WARNINGS);
       EXPECT_TRUE(log.Has("OSIF:  Warning - vCalendar does not contain all mandetory properties"));
     }},
    {"calendars_refused_then_kept.vcs", OSIF_ERROR_EOF, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       // The refused calendar does not stop the reader, and the later one is still delivered with
       // a complete status. The overall result is nevertheless an end-of-file error, so callers
       // cannot take that code to mean that nothing arrived.
       EXPECT_TRUE(log.Has("OSIF:  Error - vCalendar version '3.0' is not supported"));
       EXPECT_EQ(o.objects[0].Value(VCAL_DESCRIPTION), "Kept");
       EXPECT_EQ(o.objects[0].luid, "CAL-2");  // the calendar's identifier
       EXPECT_EQ(o.objects[0].status, OSIF_OBJECT_COMPLETE);
     }},
    {"phone_v21_qp.vcf", OSIF_ERROR_EOF, 0,
     [](const ParseOutcome&, const pimtest::CapturedLog& log) {
       // This row feeds a contact file to the calendar reader. It must deliver no entry and report
       // the missing BEGIN, so the log is the only thing left to check.
       EXPECT_TRUE(log.Has("OSIF:  Error - vCalendar does not have a BEGIN tag"));
     }},
};

class VCalFixtureTest : public pimtest::PimTest, public ::testing::WithParamInterface<CalendarFixture> {};

TEST_P(VCalFixtureTest, ReadsEveryEntryIntoItsOwnRecord) {
  const CalendarFixture& f = GetParam();
  pimtest::CapturedLog log;
  const ParseOutcome outcome = pimtest::ParseCalendarsText(pimtest::Fixture(f.file));
  EXPECT_EQ(outcome.result, f.result);
  // ASSERT rather than EXPECT, because the row's check indexes objects without testing the size
  // again.
  ASSERT_EQ(outcome.objects.size(), f.entries);
  for (const ObjectSnapshot& o : outcome.objects) EXPECT_EQ(o.store, OSIF_STORE_CALENDAR);
  f.check(outcome, log);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VCalFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<CalendarFixture>& info) {
                           std::string name = info.param.file;
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so "phone_vcal10.vcs" becomes "phone_vcal10_vcs". The names
                           // must also stay unique, so two rows cannot use the same file. The cast
                           // keeps bytes above 127 from reaching isalnum as negative values, which
                           // is undefined.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

using VCalReaderTest = pimtest::PimTest;

TEST_F(VCalReaderTest, FiveThousandEventsArriveInOrderWithOnlyTheirOwnProperties) {
  std::string file = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  constexpr int kCount = 5000;
  // The events differ only in the number in SUMMARY, which is what reveals a lost, repeated or
  // reordered entry.
  for (int i = 0; i < kCount; ++i)
    file += "BEGIN:VEVENT\r\nDTSTART:20240101T100000\r\nDESCRIPTION:d\r\nSUMMARY:Event " + std::to_string(i) +
            "\r\nEND:VEVENT\r\n";
  file += "END:VCALENDAR\r\n";
  const ParseOutcome outcome = pimtest::ParseCalendarsText(file);
  EXPECT_EQ(outcome.result, OSIF_OBJECT_COMPLETE);
  ASSERT_EQ(outcome.objects.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    // A size of 1 shows that no SUMMARY of an earlier event was carried over. ASSERT stops at the
    // first bad entry instead of reporting thousands of failures.
    ASSERT_EQ(outcome.objects[i].List(VCAL_SUMMARY).size(), 1u);
    ASSERT_EQ(outcome.objects[i].Value(VCAL_SUMMARY), "Event " + std::to_string(i));
  }
}

TEST_F(VCalReaderTest, CallerTextIsCopiedIntoEveryRecord) {
  const ParseOutcome outcome = pimtest::ParseCalendarsText(pimtest::Fixture("phone_vcal10.vcs"), u"backup 7");
  ASSERT_EQ(outcome.objects.size(), 3u);
  // The text is passed once per parse, yet it has to be present on each of the three records and
  // not just the first.
  for (const ObjectSnapshot& o : outcome.objects) EXPECT_EQ(o.callerText, u"backup 7");
}

TEST_F(VCalReaderTest, BlankLinesBetweenCalendarsDoNotEndTheFile) {
  const std::string one =
      "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:20240101\nDESCRIPTION:d\nEND:VEVENT\nEND:VCALENDAR\n";
  const ParseOutcome blank = pimtest::ParseCalendarsText(one + "\n\n" + one);
  ASSERT_EQ(blank.objects.size(), 2u);
  EXPECT_EQ(blank.result, OSIF_OBJECT_COMPLETE);
  // Other lines between calendars are skipped with a warning.
  const ParseOutcome stray = pimtest::ParseCalendarsText(one + "stray\n" + one);
  ASSERT_EQ(stray.objects.size(), 2u);
  EXPECT_EQ(stray.result, OSIF_OBJECT_WARNINGS);
}

// An entry with only a SUMMARY is still delivered as a to-do. The lack of required properties
// lowers its status to warnings but does not discard it.
TEST_F(VCalReaderTest, ToDoWithoutItsRequiredPropertiesHasWarnings) {
  const ParseOutcome outcome =
      pimtest::ParseCalendarsText("BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VTODO\nSUMMARY:t\nEND:VTODO\nEND:VCALENDAR\n");
  ASSERT_EQ(outcome.objects.size(), 1u);
  EXPECT_EQ(outcome.objects[0].status, OSIF_OBJECT_WARNINGS);
  EXPECT_EQ(outcome.objects[0].entryType, VCAL_ENTRY_TODO);
}

TEST_F(VCalReaderTest, CalendarWithoutEntriesIsAnError) {
  pimtest::CapturedLog log;
  const ParseOutcome outcome = pimtest::ParseCalendarsText("BEGIN:VCALENDAR\nVERSION:1.0\nEND:VCALENDAR\n");
  // A well-formed calendar that holds no entry ends like a file without usable data: the error
  // result and no record.
  EXPECT_EQ(outcome.result, OSIF_ERROR_EOF);
  EXPECT_TRUE(outcome.objects.empty());
  EXPECT_TRUE(log.Has("OSIF:  Error - vCalendar does not contain required VERSION property"));
}

TEST_F(VCalReaderTest, EntryCutOffByTheEndOfTheFileIsNotDelivered) {
  pimtest::CapturedLog log;
  const ParseOutcome outcome = pimtest::ParseCalendarsText(
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240101\nDESCRIPTION:x\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:cut");
  // The first event was complete and has already been delivered when the text breaks off in the
  // second, so one record exists beside the error result. The second has a SUMMARY but no END and
  // is dropped. The absent VERSION only causes a warning, and 1.0 is assumed.
  EXPECT_EQ(outcome.result, OSIF_ERROR_EOF);
  ASSERT_EQ(outcome.objects.size(), 1u);
  EXPECT_TRUE(log.Has("OSIF:  Error - vCalendar missing END tag"));
  EXPECT_TRUE(log.Has("OSIF:  WARNING - vCalendar missing VERSION property.  Assumed to be '1.0'."));
}

}  // namespace
