// Display names of records and the small wide-text utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pim/object_name.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/prop_list.h"
#include "pim/wide_text_utils.h"
#include "tests/pim/pim_test_support.h"

namespace {

// Builds one record per test for a given kind of store and checks the display name made from it; a
// last test covers small helpers for wide text. The store number decides which part of the record
// is read and released, so the two must agree whenever FreeObject runs. A test that changes stores
// after filling the record releases the old contents first.
class ObjectNameTest : public pimtest::PimTest {
 protected:
  void SetUp() override {
    PimTest::SetUp();
    // The record is used just as allocated, so its lists must start out empty for AppendProp and
    // FreeObject to work.
    m_record = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
    ASSERT_NE(m_record, nullptr);
  }
  void TearDown() override {
    // FreeObject releases what the record holds, and the record itself is freed separately
    // afterwards.
    FreeObject(m_store, m_record);
    OSIF_Free(m_record);
    PimTest::TearDown();
  }
  // The default of five matches the components of a contact's name; a count of 1 is used for plain
  // text values.
  void Put(tagProp** list, const char* values, size_t count = 5) { SplitPropValues(values, count, AppendProp(list)); }
  std::u16string Name(size_t size = 128) {
    WCHAR out[128];
    const size_t n = osif_GetObjectName(m_store, m_record, out, size);
    // The returned length must match the terminator's place, also when the name is cut: a size of
    // 4 leaves three letters.
    EXPECT_EQ(n, std::char_traits<char16_t>::length(out));
    return out;
  }
  tagvObject* m_record = nullptr;
  int m_store = OSIF_STORE_PHONEBOOK;
};

TEST_F(ObjectNameTest, ContactNameIsFnElseTheNameComponentsInOrder) {
  Put(&m_record->card.pLists[VCARD_N], "Smith;John;;Dr.;");
  // The prefix comes first and the family name last, though stored the other way round, and empty
  // components leave no extra blank.
  EXPECT_EQ(Name(), u"Dr. John Smith");
  Put(&m_record->card.pLists[VCARD_FN], "Johnny S", 1);
  EXPECT_EQ(Name(), u"Johnny S");
  EXPECT_EQ(Name(4), u"Joh");  // cut to the buffer
}

TEST_F(ObjectNameTest, EventNameCarriesItsLocation) {
  m_store = OSIF_STORE_CALENDAR;
  m_record->cal.bEntryType = VCAL_ENTRY_EVENT;
  Put(&m_record->cal.pLists[VCAL_SUMMARY], "Meeting", 1);
  EXPECT_EQ(Name(), u"Meeting");
  Put(&m_record->cal.pLists[VCAL_LOCATION], "Room 1", 1);
  EXPECT_EQ(Name(), u"Meeting (Room 1)");
  m_record->cal.bEntryType = VCAL_ENTRY_TODO;
  // The location is still in the record, but a to-do entry's name leaves it out.
  EXPECT_EQ(Name(), u"Meeting");
}

TEST_F(ObjectNameTest, MessageAndNoteNames) {
  m_store = OSIF_STORE_MSG_INBOX;
  Put(&m_record->msg.pLists[VMSG_SUBJECT], "Hello", 1);
  EXPECT_EQ(Name(), u"Hello");
  Put(&m_record->msg.pLists[VMSG_FROM], "ann@example.com", 1);
  EXPECT_EQ(Name(), u"ann@example.com - Hello");
  FreeObject(m_store, m_record);
  m_store = OSIF_STORE_NOTES;
  Put(&m_record->note.pLists[VNOTE_SUMMARY], "Shopping", 1);
  EXPECT_EQ(Name(), u"Shopping");
  m_store = 42;
  EXPECT_EQ(Name(), u"");
  // TearDown passes this number to FreeObject, so it must again name the store whose fields were
  // filled.
  m_store = OSIF_STORE_NOTES;
}

TEST(WideTextUtils, Table) {
  WString name = u"a<b>c:d\"e/f\\g|h?i*j\x01k";
  MakeValidFileName(&name);
  // Each forbidden or control character becomes one blank, so the length does not change.
  EXPECT_EQ(name, u"a b c d e f g h i j k");
  WString text = u"one two one";
  Replace(&text, u"one", u"1");
  EXPECT_EQ(text, u"1 two 1");
  // An empty search text changes nothing.
  Replace(&text, u"", u"x");
  EXPECT_EQ(text, u"1 two 1");
  WString spaced = u" a\tb\r\nc ";
  RemoveWhitespace(&spaced);
  EXPECT_EQ(spaced, u"abc");
  // The narrow text is read as one byte per character: E9 alone equals é, which would not hold for
  // UTF-8.
  EXPECT_EQ(CompareTCHAR(u"caf\u00e9", "caf\xE9"), 0);
  EXPECT_EQ(CompareTCHAR(u"a", "b"), -1);
  EXPECT_EQ(CompareTCHAR(u"b", "a"), 1);
  WCHAR expanded[64];
  EXPECT_EQ(ExpandPath(u"C:\\plain", expanded, 64), 1);
  EXPECT_EQ(std::u16string(expanded), u"C:\\plain");
  // A percent sign without a partner makes the expansion fail with 0, while a path without any is
  // copied as it is.
  EXPECT_EQ(ExpandPath(u"50% off", expanded, 64), 0);
}

}  // namespace
