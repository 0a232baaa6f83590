// Record comparison: tables of contact and calendar pairs read from text, each with the answer
// the comparison must give, and the list comparisons on their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/prop_list.h"
#include "pim/record_compare.h"
#include "pim/record_copy.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "tests/pim/pim_test_support.h"

namespace {

// A record kept past the reader's callback.
struct KeptRecord {
  int store = OSIF_STORE_PHONEBOOK;
  tagvObject record{};
  ~KeptRecord() { FreeObject(store, &record); }
};
using KeptRecords = std::vector<std::unique_ptr<KeptRecord>>;

void Keep(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR, void* userData) {
  auto kept = std::make_unique<KeptRecord>();
  kept->store = store;
  ASSERT_EQ(CopyObject(store, object, &kept->record), OSIF_SUCCESS);
  static_cast<KeptRecords*>(userData)->push_back(std::move(kept));
}

KeptRecords Read(const std::string& text, bool calendar) {
  KeptRecords records;
  FILE* file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  if (calendar)
    OSIF_ParseVCalendars(file, u"", Keep, &records);
  else
    OSIF_ParseVCards(file, Keep, &records);
  std::fclose(file);
  return records;
}

std::string Card(const std::string& lines) { return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\n" + lines + "END:VCARD\r\n"; }
std::string Event(const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20260105T100000Z\r\nDESCRIPTION:Review\r\n" + lines +
         "END:VEVENT\r\nEND:VCALENDAR\r\n";
}
std::string ToDo(const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\n" + lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

struct PairCase {
  const char* name;
  std::string a;
  std::string b;
  bool calendar;
  bool differ;
};

using RecordCompare = pimtest::PimTest;

TEST_F(RecordCompare, PairsOfRecordsDifferOnlyInTheComparedFields) {
  const PairCase cases[] = {
      {"identical", Card("TEL;WORK:+49 30 1234\r\nEMAIL;INTERNET:j@example.org\r\n"),
       Card("TEL;WORK:+49 30 1234\r\nEMAIL;INTERNET:j@example.org\r\n"), false, false},
      {"lines in another order", Card("EMAIL;INTERNET:j@example.org\r\nTITLE:Boss\r\nTEL;HOME:555\r\n"),
       Card("TEL;HOME:555\r\nTITLE:Boss\r\nEMAIL;INTERNET:j@example.org\r\n"), false, false},
      {"telephone numbers in another order", Card("TEL;HOME:555\r\nTEL;CELL:0170 1\r\n"),
       Card("TEL;CELL:0170 1\r\nTEL;HOME:555\r\n"), false, false},
      {"changed title", Card("TITLE:Boss\r\n"), Card("TITLE:Chief\r\n"), false, true},
      {"changed e-mail", Card("EMAIL;INTERNET:j@example.org\r\n"), Card("EMAIL;INTERNET:jane@example.org\r\n"), false,
       true},
      {"work number with blanks and dashes", Card("TEL;WORK:+49 30-12 34\r\n"), Card("TEL;WORK:+493012 34\r\n"), false,
       false},
      {"changed work number", Card("TEL;WORK:+49 30 1234\r\n"), Card("TEL;WORK:+49 30 1235\r\n"), false, true},
      {"cell number on one side only", Card("TEL;WORK:1\r\nTEL;CELL:0170 1\r\n"), Card("TEL;WORK:1\r\n"), false, false},
      {"home fax apart from the home number", Card("TEL;HOME:1\r\nTEL;HOME;FAX:2\r\n"), Card("TEL;HOME:1\r\nTEL;FAX:3\r\n"),
       false, true},
      {"note on one side only", Card("NOTE:hello\r\n"), Card(""), false, false},
      {"names are not compared", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nFN:Jane Doe\r\nEND:VCARD\r\n",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Rick\r\nFN:Rick Roe\r\nEND:VCARD\r\n", false, false},
      {"properties with other parameters are not paired", Card("NOTE:a=3Db\r\n"), Card("NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db\r\n"),
       false, false},
      {"event summary", Event("SUMMARY:One\r\n"), Event("SUMMARY:Two\r\n"), true, false},
      {"event location", Event("LOCATION:Room 1\r\n"), Event("LOCATION:Room 2\r\n"), true, true},
      {"event description", Event(""), "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20260105T100000Z\r\n"
                                       "DESCRIPTION:Other\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", true, true},
      {"to-do priority", ToDo("PRIORITY:1\r\n"), ToDo("PRIORITY:2\r\n"), true, true},
      {"to-do location is not compared", ToDo("LOCATION:Room 1\r\n"), ToDo("LOCATION:Room 2\r\n"), true, false},
  };
  for (const PairCase& c : cases) {
    const KeptRecords a = Read(c.a, c.calendar);
    const KeptRecords b = Read(c.b, c.calendar);
    ASSERT_EQ(a.size(), 1u) << c.name;
    ASSERT_EQ(b.size(), 1u) << c.name;
    const int store = c.calendar ? OSIF_STORE_CALENDAR : OSIF_STORE_PHONEBOOK;
    EXPECT_EQ(CompareObjects(store, &a[0]->record, &b[0]->record), c.differ) << c.name;
    EXPECT_EQ(CompareObjects(store, &b[0]->record, &a[0]->record), c.differ) << c.name << " (swapped)";
  }
}

TEST_F(RecordCompare, OtherStoresNeverDiffer) {
  const KeptRecords a = Read(Card("TITLE:Boss\r\n"), false);
  const KeptRecords b = Read(Card("TITLE:Chief\r\n"), false);
  for (int store : {int{OSIF_STORE_NOTES}, int{OSIF_STORE_MSG_INBOX}, int{OSIF_STORE_MSG_DRAFTS}, 9})
    EXPECT_FALSE(CompareObjects(store, &a[0]->record, &b[0]->record)) << store;
}

// A string list of the texts (nullptr for a node without text).
struct StringList {
  explicit StringList(std::initializer_list<const char*> texts) {
    tagString** tail = &head;
    for (const char* text : texts) {
      tagString* node = NewString(tail);
      if (text != nullptr) CopyStringValue(&node->pszText, text);
      tail = &node->pNext;
    }
  }
  ~StringList() { FreeStringList(head); }
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  tagString* head = nullptr;
};

TEST(ListCompare, TextsAndStringLists) {
  EXPECT_EQ(CompareText(nullptr, ""), OSIF_COMPARE_EQUAL);
  EXPECT_EQ(CompareText("a", nullptr), OSIF_COMPARE_ONE_SIDE);
  EXPECT_EQ(CompareText("a", "a"), OSIF_COMPARE_EQUAL);
  EXPECT_EQ(CompareText("a", "A"), OSIF_COMPARE_DIFFERENT);

  const struct {
    StringList a;
    StringList b;
    int result;
  } cases[] = {
      {StringList{}, StringList{"", nullptr}, OSIF_COMPARE_EQUAL},
      {StringList{"x"}, StringList{}, OSIF_COMPARE_ONE_SIDE},
      {StringList{"x", "y"}, StringList{"x", "y"}, OSIF_COMPARE_EQUAL},
      {StringList{"x", "y"}, StringList{"x", "z"}, OSIF_COMPARE_DIFFERENT},
      {StringList{"x", "y"}, StringList{"x"}, OSIF_COMPARE_DIFFERENT},      // a longer rest is a difference
      {StringList{"x", ""}, StringList{"x"}, OSIF_COMPARE_EQUAL},           // empty trailing values are no values
      {StringList{"", "y"}, StringList{"x", "y"}, OSIF_COMPARE_DIFFERENT},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CompareStringLists(cases[i].a.head, cases[i].b.head), cases[i].result) << "case " << i;
  EXPECT_TRUE(IsStringListEmpty(nullptr));
  EXPECT_TRUE(IsStringListEmpty(StringList{"", nullptr}.head));
  EXPECT_FALSE(IsStringListEmpty(StringList{"", "v"}.head));
  int x = 0;
  EXPECT_EQ(ComparePresence(&x, &x), OSIF_COMPARE_EQUAL);
  EXPECT_EQ(ComparePresence(nullptr, nullptr), OSIF_COMPARE_EQUAL);
  EXPECT_EQ(ComparePresence(&x, nullptr), OSIF_COMPARE_ONE_SIDE);
}

TEST(ListCompare, LongStringListsCompareWithoutDeepCalls) {
  // A list as long as a reader may make is compared in a loop, not one call per node.
  std::vector<std::string> texts(200000, "v");
  tagString* a = nullptr;
  tagString* b = nullptr;
  tagString** tailA = &a;
  tagString** tailB = &b;
  for (const std::string& text : texts) {
    CopyStringValue(&NewString(tailA)->pszText, text.c_str());
    CopyStringValue(&NewString(tailB)->pszText, text.c_str());
    tailA = &(*tailA)->pNext;
    tailB = &(*tailB)->pNext;
  }
  EXPECT_EQ(CompareStringLists(a, b), OSIF_COMPARE_EQUAL);
  CopyStringValue(&(*tailA = NewString(nullptr))->pszText, "w");
  EXPECT_EQ(CompareStringLists(a, b), OSIF_COMPARE_DIFFERENT);
  FreeStringList(a);
  FreeStringList(b);
}

}  // namespace
