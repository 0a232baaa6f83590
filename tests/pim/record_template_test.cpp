// Templates and pruning: a template asks for fields and the record gains empty properties for
// those it lacks; pruning takes the empty ones away again and keeps what carries a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pim/object_release.h"
#include "pim/prop_list.h"
#include "pim/record_prune.h"
#include "pim/record_template.h"
#include "pim/value_temp_file.h"
#include "platform/file/path_map.h"
#include "tests/pim/pim_test_support.h"

namespace {

// A template whose slots are freed with it.
class Template {
 public:
  Template() = default;
  ~Template() {
    for (tagTemplateSlot& slot : m_template.aSlots)
      for (tagTemplateEntry* entry = slot.pEntries; entry != nullptr;) {
        tagTemplateEntry* next = entry->pNext;
        FreeStringList(entry->pParams);
        delete entry;
        entry = next;
      }
  }
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  Template& Want(int list) {
    m_template.aSlots[list].bWanted = 1;
    return *this;
  }
  // An entry asking for a property with these parameters.
  Template& Entry(int list, const std::vector<const char*>& params) {
    auto* entry = new tagTemplateEntry{};
    tagString** tail = &entry->pParams;
    for (const char* param : params) {
      CopyStringValue(&NewString(tail)->pszText, param);
      tail = &(*tail)->pNext;
    }
    tagTemplateEntry** end = &m_template.aSlots[list].pEntries;
    while (*end != nullptr) end = &(*end)->pNext;
    *end = entry;
    return *this;
  }
  const tagObjectTemplate* Get() const { return &m_template; }

 private:
  tagObjectTemplate m_template{};
};

// A record released at the end of the test.
struct Record {
  explicit Record(int s) : store(s) {}
  ~Record() { FreeObject(store, &object); }
  int store;
  tagvObject object{};
};

tagProp* AddProp(tagProp** list, std::initializer_list<const char*> params, const char* value) {
  tagProp* prop = AppendProp(list);
  for (const char* param : params) AddPropParam(prop, param);
  if (value != nullptr) CopyStringValue(&NewString(&prop->pValues)->pszText, value);
  return prop;
}

// Each property of the list as "PARAM,PARAM=value".
std::vector<std::string> Describe(const tagProp* list) {
  std::vector<std::string> out;
  for (const tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    std::string text;
    for (const tagString* p = prop->pParams; p != nullptr; p = p->pNext) text += (text.empty() ? "" : ",") + std::string(p->pszText);
    text += "=";
    if (prop->pValues != nullptr && prop->pValues->pszText != nullptr) text += prop->pValues->pszText;
    out.push_back(text);
  }
  return out;
}

using RecordTemplate = pimtest::PimTest;
using Strings = std::vector<std::string>;

TEST_F(RecordTemplate, TelephoneEntriesAddOnlyTheMissingCombinations) {
  const struct {
    const char* name;
    std::vector<std::vector<const char*>> entries;
    Strings expected;
  } cases[] = {
      {"home and work for a contact with a home number", {{"HOME"}, {"WORK"}}, {"HOME=555", "WORK="}},
      {"work voice", {{"WORK", "VOICE"}}, {"HOME=555", "WORK=", "WORK,VOICE="}},
      {"cell and fax", {{"CELL"}, {"FAX"}}, {"HOME=555", "CELL=", "FAX="}},
      {"assistant in both spellings", {{"TYPE=X-ASSISTANT"}}, {"HOME=555", "X-ASSISTANT=1"}},
      {"nothing asked", {}, {"HOME=555"}},
  };
  for (const auto& c : cases) {
    Record contact(OSIF_STORE_PHONEBOOK);
    AddProp(&contact.object.card.pLists[VCARD_TEL], {"HOME"}, "555");
    if (std::string(c.name) == "assistant in both spellings")
      AddProp(&contact.object.card.pLists[VCARD_TEL], {"X-ASSISTANT"}, "1");
    Template pattern;
    for (const auto& entry : c.entries) pattern.Entry(VCARD_TEL, entry);
    ApplyTemplate(OSIF_STORE_PHONEBOOK, &contact.object, pattern.Get());
    EXPECT_EQ(Describe(contact.object.card.pLists[VCARD_TEL]), c.expected) << c.name;
  }
}

TEST_F(RecordTemplate, WantedListsGainOneEmptyPropertyWhenEmpty) {
  Record contact(OSIF_STORE_PHONEBOOK);
  AddProp(&contact.object.card.pLists[VCARD_TITLE], {}, "Boss");
  Template pattern;
  pattern.Want(VCARD_TITLE).Want(VCARD_NOTE).Want(VCARD_CATEGORIES).Want(VCARD_OFFICELOC).Entry(VCARD_EMAIL, {"INTERNET"});
  ApplyTemplate(OSIF_STORE_PHONEBOOK, &contact.object, pattern.Get());
  EXPECT_EQ(Describe(contact.object.card.pLists[VCARD_TITLE]), Strings{"=Boss"});
  EXPECT_EQ(Describe(contact.object.card.pLists[VCARD_NOTE]), Strings{"="});
  EXPECT_EQ(Describe(contact.object.card.pLists[VCARD_CATEGORIES]), Strings{"="});
  EXPECT_EQ(contact.object.card.pLists[VCARD_OFFICELOC], nullptr);  // outside the template's lists
  EXPECT_EQ(Describe(contact.object.card.pLists[VCARD_EMAIL]), Strings{"INTERNET="});

  Record event(OSIF_STORE_CALENDAR);
  event.object.cal.bEntryType = VCAL_ENTRY_EVENT;
  Template calendar;
  calendar.Want(VCAL_LOCATION).Want(VCAL_COMPLETED).Want(VCAL_SUMMARY);
  ApplyTemplate(OSIF_STORE_CALENDAR, &event.object, calendar.Get());
  EXPECT_NE(event.object.cal.pLists[VCAL_LOCATION], nullptr);
  EXPECT_NE(event.object.cal.pLists[VCAL_SUMMARY], nullptr);
  EXPECT_EQ(event.object.cal.pLists[VCAL_COMPLETED], nullptr);  // to-dos only

  Record message(OSIF_STORE_MSG_OUTBOX);
  Template msg;
  msg.Want(VMSG_SUBJECT).Want(VMSG_DATE);
  ApplyTemplate(OSIF_STORE_MSG_OUTBOX, &message.object, msg.Get());
  EXPECT_NE(message.object.msg.pLists[VMSG_SUBJECT], nullptr);
  EXPECT_EQ(message.object.msg.pLists[VMSG_DATE], nullptr);

  ApplyTemplate(OSIF_STORE_MSG_OUTBOX, &message.object, nullptr);  // nothing without a template
}

TEST_F(RecordTemplate, PruningRemovesEmptyPropertiesAndKeepsFiles) {
  Record contact(OSIF_STORE_PHONEBOOK);
  tagProp** tel = &contact.object.card.pLists[VCARD_TEL];
  AddProp(tel, {"HOME"}, "");
  AddProp(tel, {"WORK"}, "123");
  AddProp(tel, {"CELL"}, nullptr);
  tagProp* blankSecond = AddProp(tel, {"FAX"}, "");
  CopyStringValue(&NewString(&blankSecond->pValues->pNext)->pszText, "9");  // a second value counts
  AddProp(&contact.object.card.pLists[VCARD_N], {}, nullptr);
  tagProp* photo = AddProp(&contact.object.card.pLists[VCARD_PHOTO], {"ENCODING=BASE64"}, nullptr);
  ASSERT_EQ(ValueToTempFile("AAAA", photo), OSIF_OBJECT_COMPLETE);
  std::string photoPath;
  ASSERT_EQ(zel::file::ToHostPath(photo->pAttachment->pszPath, &photoPath), ERROR_SUCCESS);
  tagProp* attachedNote = AddProp(&contact.object.card.pLists[VCARD_NOTE], {}, nullptr);
  ASSERT_EQ(ValueToTempFile("BBBB", attachedNote), OSIF_OBJECT_COMPLETE);

  PruneObject(OSIF_STORE_PHONEBOOK, &contact.object);
  EXPECT_EQ(Describe(*tel), (Strings{"WORK=123", "FAX="}));
  EXPECT_EQ(contact.object.card.pLists[VCARD_N], nullptr);
  EXPECT_NE(contact.object.card.pLists[VCARD_PHOTO], nullptr);
  EXPECT_TRUE(std::filesystem::exists(photoPath));
  EXPECT_NE(contact.object.card.pLists[VCARD_NOTE], nullptr);  // a value in a file is a value
}

TEST_F(RecordTemplate, PruningFollowsTheStoreLayout) {
  Record todo(OSIF_STORE_CALENDAR);
  todo.object.cal.bEntryType = VCAL_ENTRY_TODO;
  for (int list = 0; list < VCAL_LIST_COUNT; ++list) AddProp(&todo.object.cal.pLists[list], {}, "");
  PruneObject(OSIF_STORE_CALENDAR, &todo.object);
  for (int list = 0; list < VCAL_LIST_COUNT; ++list) {
    const bool kept = list == VCAL_LOCATION || list == VCAL_MTSTATUS;  // no lists of a to-do
    EXPECT_EQ(todo.object.cal.pLists[list] != nullptr, kept) << list;
  }

  Record message(OSIF_STORE_MSG_INBOX);
  for (int list = 0; list < VMSG_LIST_COUNT; ++list) AddProp(&message.object.msg.pLists[list], {}, "");
  PruneObject(OSIF_STORE_MSG_INBOX, &message.object);
  for (int list = 0; list < VMSG_LIST_COUNT; ++list) EXPECT_EQ(message.object.msg.pLists[list], nullptr) << list;

  Record note(OSIF_STORE_NOTES);
  AddProp(&note.object.note.pLists[VNOTE_BODY], {}, "text");
  AddProp(&note.object.note.pLists[VNOTE_SUMMARY], {}, "");
  PruneObject(OSIF_STORE_NOTES, &note.object);
  EXPECT_NE(note.object.note.pLists[VNOTE_BODY], nullptr);
  EXPECT_EQ(note.object.note.pLists[VNOTE_SUMMARY], nullptr);
}

}  // namespace
