// The contact and calendar readers against their input stream: streams that fail or are
// shared, lines longer than the reader keeps, and single objects with very many properties.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "pim/line_reader.h"
#include "pim/osif_types.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "tests/pim/pim_test_support.h"
#include "tests/pim/scripted_stream.h"

namespace {

using pimtest::ParseOutcome;

// Runs the contact and calendar readers through the same scenarios, chosen by Reader, to see how
// they treat their input stream. Most tests go through Parse and compare the reader's return code,
// the number of delivered objects and the captured log. ScriptedStream supplies streams that fail
// after a given text or that record whether the lock was held on each read. The timing test skips
// the snapshots and calls the readers directly with CountListed as the callback, so that the
// measured time is that of parsing.
enum class Reader { Cards, Calendars };

ParseOutcome Parse(Reader reader, FILE* file) {
  return reader == Reader::Cards ? pimtest::ParseCards(file) : pimtest::ParseCalendars(file);
}

const char* NameOf(Reader reader) { return reader == Reader::Cards ? "contacts" : "calendar"; }

// One complete calendar with a single event, so each repetition of this text delivers exactly one
// object.
const std::string kCalendar =
    "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:20240101\nDESCRIPTION:d\nEND:VEVENT\nEND:VCALENDAR\n";

using ReaderInputTest = pimtest::PimTest;

// The counterpart of one row in the table below: delivered counts the objects finished before the
// failure. An object cut off in the middle is not delivered, so just the two "between" rows expect
// 1.
struct FailingCase {
  const char* where;
  Reader reader;
  std::string before;  // what the stream gives before it fails
  size_t delivered;
};

// Wherever the stream fails, the parse ends there with 20 and does not read again.
TEST_F(ReaderInputTest, ReadErrorEndsTheParseWithEndOfFile) {
  const FailingCase cases[] = {
      {"between contacts", Reader::Cards, "BEGIN:VCARD\nVERSION:2.1\nN:A\nEND:VCARD\n", 1},
      {"inside a contact", Reader::Cards, "BEGIN:VCARD\nVERSION:2.1\nN:A\n", 0},
      {"inside a refused contact", Reader::Cards, "BEGIN:VCARD\nVERSION:4.0\nN:A\n", 0},
      {"between calendars", Reader::Calendars, kCalendar, 1},
      {"inside a calendar", Reader::Calendars, "BEGIN:VCALENDAR\nVERSION:1.0\n", 0},
      {"inside an event", Reader::Calendars, "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:20240101\n", 0},
      {"inside a refused calendar", Reader::Calendars, "BEGIN:VCALENDAR\nVERSION:9.0\n", 0},
  };
  for (const FailingCase& c : cases) {
    SCOPED_TRACE(c.where);
    pimtest::CapturedLog log;
    // The second argument makes the stream fail once the text is used up, instead of ending
    // normally.
    pimtest::ScriptedStream stream(c.before, true);
    const ParseOutcome outcome = Parse(c.reader, stream.File());
    EXPECT_EQ(outcome.result, OSIF_ERROR_EOF);
    EXPECT_EQ(outcome.objects.size(), c.delivered);
    // Exactly one failed read shows that the reader stops at the first error and does not try
    // again while skipping to the end of an object.
    EXPECT_EQ(stream.FailedReads(), 1);
    EXPECT_TRUE(log.Has("OSIF:  Error - Cannot read the file: Input/output error"));
  }
}

TEST_F(ReaderInputTest, DirectoryGivenAsTheFileIsRefused) {
  for (Reader reader : {Reader::Cards, Reader::Calendars}) {
    SCOPED_TRACE(NameOf(reader));
    pimtest::CapturedLog log;
    // Opening a folder for reading succeeds on Linux; the error comes with the first read, so the
    // reader has to notice it there. The stream stays with the test, which closes it after the
    // parse.
    FILE* folder = std::fopen(SandboxDir().c_str(), "rb");
    ASSERT_NE(folder, nullptr);
    const ParseOutcome outcome = Parse(reader, folder);
    std::fclose(folder);
    EXPECT_EQ(outcome.result, OSIF_ERROR_EOF);
    EXPECT_TRUE(outcome.objects.empty());
    EXPECT_TRUE(log.Has("OSIF:  Error - Cannot read the file: Is a directory"));
  }
}

// A stream another thread shares is only read under its lock.
TEST_F(ReaderInputTest, EveryReadHoldsTheStreamLock) {
  std::string cards;
  // The text is long so that it takes more than one read; the check for more than one read further
  // down makes sure that the lock is also tested on later refills.
  for (int i = 0; i < 2000; ++i) cards += "BEGIN:VCARD\nVERSION:2.1\nN:Person" + std::to_string(i) + "\nEND:VCARD\n";
  std::string calendars;
  for (int i = 0; i < 1000; ++i) calendars += kCalendar;
  for (Reader reader : {Reader::Cards, Reader::Calendars}) {
    SCOPED_TRACE(NameOf(reader));
    pimtest::ScriptedStream stream(reader == Reader::Cards ? cards : calendars, false);
    stream.CheckLockOnEveryRead();
    const ParseOutcome outcome = Parse(reader, stream.File());
    EXPECT_EQ(outcome.result, OSIF_OBJECT_COMPLETE);
    EXPECT_EQ(outcome.objects.size(), reader == Reader::Cards ? 2000u : 1000u);
    EXPECT_GT(stream.Reads(), 1);
    EXPECT_EQ(stream.ReadsWithoutLock(), 0);
  }
}

// A line cut at the reader's limit leaves its object complete only with warnings.
TEST_F(ReaderInputTest, OverlongLineMakesTheObjectIncomplete) {
  // The value alone fills the limit, so the line is too long by exactly the property name and its
  // colon.
  const std::string value(OSIF_MAX_LINE_BYTES, 'v');
  const std::string card = "BEGIN:VCARD\nVERSION:2.1\nN:A\nNOTE:" + value + "\nEND:VCARD\n";
  const std::string calendar = "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:20240101\nDESCRIPTION:" + value +
                               "\nEND:VEVENT\nEND:VCALENDAR\n";
  for (Reader reader : {Reader::Cards, Reader::Calendars}) {
    SCOPED_TRACE(NameOf(reader));
    pimtest::CapturedLog log;
    const ParseOutcome outcome = reader == Reader::Cards ? pimtest::ParseCardsText(card)
                                                         : pimtest::ParseCalendarsText(calendar);
    // The warning shows twice: in the status of the delivered object and in the result of the
    // whole parse.
    EXPECT_EQ(outcome.result, OSIF_OBJECT_WARNINGS);
    ASSERT_EQ(outcome.objects.size(), 1u);
    EXPECT_EQ(outcome.objects[0].status, OSIF_OBJECT_WARNINGS);
    const char* name = reader == Reader::Cards ? "NOTE" : "DESCRIPTION";
    // "NOTE:" gives 5 dropped bytes and "DESCRIPTION:" gives 12, all of them taken from the end of
    // the value.
    const size_t dropped = std::string(name).size() + 1;
    EXPECT_TRUE(log.Has("OSIF:  Warning - Line '" + std::string(name) + "' longer than " +
                        std::to_string(OSIF_MAX_LINE_BYTES) + " bytes: its last " + std::to_string(dropped) +
                        " bytes were dropped"));
  }
}

// One object whose list holds `count` properties.
std::string OneObject(Reader reader, int count) {
  std::string text = reader == Reader::Cards ? "BEGIN:VCARD\nVERSION:2.1\nN:A\n"
                                             : "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nDTSTART:20240101\n";
  for (int i = 0; i < count; ++i)
    text += (reader == Reader::Cards ? "TEL:" : "ATTENDEE:") + std::to_string(i) + "\n";
  return text + (reader == Reader::Cards ? "END:VCARD\n" : "DESCRIPTION:d\nEND:VEVENT\nEND:VCALENDAR\n");
}

// Adds to the counter at userData and never resets it, so the caller must start from 0. Only the
// TEL or ATTENDEE list is walked, the one that OneObject fills.
void CountListed(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR, void* userData) {
  const tagProp* list = store == OSIF_STORE_PHONEBOOK ? object->card.pLists[VCARD_TEL] : object->cal.pLists[VCAL_ATTENDEE];
  for (; list != nullptr; list = list->pNext) ++*static_cast<size_t*>(userData);
}

// Processor time of the calling thread, so waiting and the work of other processes do not count as
// they would on a wall clock.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The least processor time of a few parses of the text, which must all deliver `count`.
double ParseSeconds(Reader reader, const std::string& text, size_t count) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // Starts far above any real run, so the first run replaces it. The least of five is kept because
  // disturbances only ever add time.
  double least = 1e9;
  for (int run = 0; run < 5; ++run) {
    // Each parse leaves the stream at its end but open, so the same file can be used again after a
    // rewind.
    std::rewind(f);
    size_t listed = 0;
    const double start = ThreadSeconds();
    const tOSIF_ERROR result = reader == Reader::Cards ? OSIF_ParseVCards(f, CountListed, &listed)
                                                       : OSIF_ParseVCalendars(f, u"", CountListed, &listed);
    // The clock is read before the checks, which keeps their cost out of the result.
    least = std::min(least, ThreadSeconds() - start);
    EXPECT_EQ(result, OSIF_OBJECT_COMPLETE);
    EXPECT_EQ(listed, count);
  }
  std::fclose(f);
  return least;
}

// Four times the properties take about four times as long, not sixteen (a list walked on
// every append).
TEST_F(ReaderInputTest, OneObjectWithManyPropertiesParsesInLinearTime) {
  constexpr int kFew = 10000;
  for (Reader reader : {Reader::Cards, Reader::Calendars}) {
    SCOPED_TRACE(NameOf(reader));
    const double few = ParseSeconds(reader, OneObject(reader, kFew), kFew);
    const double many = ParseSeconds(reader, OneObject(reader, 4 * kFew), 4 * kFew);
    // The sizes are 10000 and 40000 properties. Linear work gives a ratio near 4 and quadratic
    // work one near 16, so the limit of 8 leaves room for noise and still tells the two apart.
    EXPECT_LT(many, 8 * few) << few << " s for " << kFew << " properties, " << many << " s for " << 4 * kFew;
  }
}

}  // namespace
