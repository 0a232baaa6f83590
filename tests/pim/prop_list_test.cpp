// The list primitives, tokenizers and release of the PIM records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pim/line_reader.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_file.h"
#include "pim/osif_text.h"
#include "pim/prop_list.h"
#include "pim/random_id.h"
#include "pim/store_names.h"
#include "pim/value_temp_file.h"
#include "platform/file/path_map.h"
#include "tests/pim/pim_test_support.h"

namespace {

using Strings = std::vector<std::string>;

Strings Texts(const tagString* list) {
  Strings out;
  for (; list != nullptr; list = list->pNext) out.emplace_back(list->pszText != nullptr ? list->pszText : "<none>");
  return out;
}

// The list is freed before the base class removes the sandbox, because releasing a property can
// delete its attachment file there. A test that frees m_list itself must set it to null, or the
// teardown would free it twice.
class PropListTest : public pimtest::PimTest {
 protected:
  void TearDown() override {
    FreeProp(m_list);
    PimTest::TearDown();
  }
  tagProp* m_list = nullptr;
};

// Index 3 on an empty list makes four nodes, the first three without text. Filling index 0 later
// changes that node's text and leaves the number of nodes alone.
TEST_F(PropListTest, AddPropValueCreatesEmptyNodesUpToTheIndexAndReplacesOldText) {
  tagProp* prop = AppendProp(&m_list);
  ASSERT_NE(prop, nullptr);
  AddPropValue(prop, OSIF_StrDup("fourth"), 3);
  EXPECT_EQ(Texts(prop->pValues), Strings({"<none>", "<none>", "<none>", "fourth"}));
  // The filler nodes are marked as owned too, not just the one that received text.
  for (tagString* node = prop->pValues; node != nullptr; node = node->pNext) EXPECT_EQ(node->bOwned, 1);
  AddPropValue(prop, OSIF_StrDup("first"), 0);
  AddPropValue(prop, OSIF_StrDup("first again"), 0);  // the old text is freed (the leak check sees it)
  EXPECT_EQ(Texts(prop->pValues), Strings({"first again", "<none>", "<none>", "fourth"}));
  AddPropValue(nullptr, OSIF_StrDup("nowhere"), 0);  // freed, not leaked
}

TEST_F(PropListTest, AppendPropKeepsListOrder) {
  tagProp* a = AppendProp(&m_list);
  tagProp* b = AppendProp(&m_list);
  EXPECT_EQ(m_list, a);
  EXPECT_EQ(a->pNext, b);
  // Without a list head nothing is appended and the result is null.
  EXPECT_EQ(AppendProp(nullptr), nullptr);
}

// The kept ends start behind what the lists already hold and follow every append.
TEST_F(PropListTest, PropListEndsAppendBehindExistingProperties) {
  // These heads are local, so the fixture does not know them and the test frees both lists itself.
  tagProp* lists[2] = {nullptr, nullptr};
  tagProp* first = AppendProp(&lists[1]);
  // Built after the first append on purpose: index 1 already holds a property and index 0 is
  // empty, which covers both starting states.
  PropListEnds<2> ends(lists);
  tagProp* second = ends.Append(1);
  tagProp* third = ends.Append(1);
  tagProp* only = ends.Append(0);
  EXPECT_EQ(lists[0], only);
  EXPECT_EQ(lists[1], first);
  EXPECT_EQ(first->pNext, second);
  EXPECT_EQ(second->pNext, third);
  EXPECT_EQ(third->pNext, nullptr);
  FreeProp(lists[0]);
  FreeProp(lists[1]);
}

// Encodings are recognised with or without "ENCODING=" and in either letter case, and "b" counts
// as base64. With both QUOTED-PRINTABLE and BASE64 present, both parameters stay in the list but
// only the quoted-printable flag is set. A semicolon after a backslash does not split, so
// "X-A=1\;2;B" gives two parameters, with the backslash kept. An empty text gives no parameter at
// all.
TEST_F(PropListTest, ParsePropParamsSetsFlagsFromParameters) {
  struct Case {
    const char* params;
    Strings expected;
    DWORD flags;
  };
  const Case cases[] = {
      {"WORK;VOICE", {"WORK", "VOICE"}, 0},
      {"CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", {"CHARSET=UTF-8", "ENCODING=QUOTED-PRINTABLE"},
       OSIF_PROP_CHARSET | OSIF_PROP_QUOTED_PRINTABLE},
      {"quoted-printable", {"quoted-printable"}, OSIF_PROP_QUOTED_PRINTABLE},
      {"ENCODING=b;TYPE=PNG", {"ENCODING=b", "TYPE=PNG"}, OSIF_PROP_BASE64},
      {"BASE64", {"BASE64"}, OSIF_PROP_BASE64},
      {"ENCODING=8BIT", {"ENCODING=8BIT"}, OSIF_PROP_8BIT},
      {"QUOTED-PRINTABLE;BASE64", {"QUOTED-PRINTABLE", "BASE64"}, OSIF_PROP_QUOTED_PRINTABLE},
      {"X-A=1\\;2;B", {"X-A=1\\;2", "B"}, 0},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh property, so flags and parameters from earlier rows cannot leak into
    // the comparison.
    tagProp* prop = AppendProp(&m_list);
    ParsePropParams(c.params, prop);
    EXPECT_EQ(Texts(prop->pParams), c.expected) << c.params;
    EXPECT_EQ(prop->dwFlags, c.flags) << c.params;
  }
}

// The count is an upper limit and not a promise: ";;" with 7 gives three empty values, and "a;b"
// with 1 drops the "b". An empty text still gives one empty value, unlike empty parameters, which
// give none. In "a\\;b" the first backslash escapes the second, so the semicolon does split.
TEST_F(PropListTest, SplitPropValuesKeepsEscapesAndStopsAtTheCount) {
  struct Case {
    const char* value;
    size_t count;
    Strings expected;
  };
  const Case cases[] = {
      {"a;b;c;d;e;f", 5, {"a", "b", "c", "d", "e"}},
      {"Example\\; Inc.;Unit", 2, {"Example\\; Inc.", "Unit"}},
      {"a\\\\;b", 2, {"a\\\\", "b"}},
      {"a;b", 1, {"a"}},
      {"", 1, {""}},
      {";;", 7, {"", "", ""}},
      {"x", 0, {}},
  };
  for (const Case& c : cases) {
    tagProp* prop = AppendProp(&m_list);
    SplitPropValues(c.value, c.count, prop);
    EXPECT_EQ(Texts(prop->pValues), c.expected) << c.value;
  }
}

// The bare word "WORK" also finds the parameter "type=work". When FindPropByParam gets two words,
// one property must carry both: HOME with VOICE finds nothing, although each word occurs somewhere
// in the list. A null second word leaves only the first to match.
TEST_F(PropListTest, FindStringAndFindPropByParamIgnoreLetterCase) {
  tagProp* work = AppendProp(&m_list);
  ParsePropParams("type=work;VOICE", work);
  tagProp* home = AppendProp(&m_list);
  ParsePropParams("HOME;FAX", home);
  EXPECT_NE(FindString(work->pParams, "WORK"), nullptr);
  EXPECT_EQ(FindString(work->pParams, "HOME"), nullptr);
  EXPECT_EQ(FindPropByParam(m_list, "work", nullptr), work);
  EXPECT_EQ(FindPropByParam(m_list, "HOME", "fax"), home);
  EXPECT_EQ(FindPropByParam(m_list, "HOME", "VOICE"), nullptr);
}

// The value starts after the first "=", so "A=B=C" gives "B=C"; it ends at a blank, and
// surrounding quotes are removed. The size includes the terminator: 6 leaves room for five
// characters, "SHIFT". The result is the length actually written, not the length the full value
// would have had.
TEST(PropListPrimitives, GetStringValueTable) {
  struct Case {
    const char* text;
    size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"CHARSET=UTF-8", 32, "UTF-8"},
      {"charset=\"iso-8859-1\" x", 32, "iso-8859-1"},
      {"name=a b", 32, "a"},
      {"CHARSET=SHIFT_JIS", 6, "SHIFT"},
      {"NOEQUALS", 32, ""},
      {"A=B=C", 32, "B=C"},
  };
  for (const Case& c : cases) {
    char out[64];
    const size_t n = GetStringValue(c.text, out, c.size);
    EXPECT_STREQ(out, c.expected) << c.text;
    EXPECT_EQ(n, std::strlen(c.expected)) << c.text;
  }
}

// The semicolon at the end yields one more, empty token. Only after that does the cursor become
// null and the next call return null, so a caller can tell an empty last value from the end of the
// text.
TEST(PropListPrimitives, NextValueTokenHonoursBackslashes) {
  char text[] = "a\\;b;c;";
  char* cursor = text;
  EXPECT_STREQ(NextValueToken(&cursor), "a\\;b");
  EXPECT_STREQ(NextValueToken(&cursor), "c");
  EXPECT_STREQ(NextValueToken(&cursor), "");
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(NextValueToken(&cursor), nullptr);
}

// The returned pointer stands on the delimiter itself, which the caller still has to step over. A
// token too long for the buffer is cut but skipped in full: with size 5, "LONGNAME:v" gives "LONG"
// and the rest is ":v", not "NAME:v". A lone backslash at the end is kept, and the scan stops at
// the terminator.
TEST(PropListPrimitives, CopyTokenTable) {
  struct Case {
    const char* source;
    const char* delimiters;
    size_t size;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {"N;CHARSET=UTF-8:x", ";:", 52, "N", ";CHARSET=UTF-8:x"},
      {"A\\:B:c", ":", 52, "A\\:B", ":c"},
      {"A\\\\:c", ":", 52, "A\\\\", ":c"},
      {"A\\xB:c", ":", 52, "A\\xB", ":c"},
      {"AB\\", ":", 52, "AB\\", ""},
      {"LONGNAME:v", ":", 5, "LONG", ":v"},
      {"nothing", ":", 52, "nothing", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    const char* stop = CopyToken(out, c.size, c.source, c.delimiters);
    EXPECT_STREQ(out, c.token) << c.source;
    EXPECT_STREQ(stop, c.rest) << c.source;
  }
}

// Only the first colon separates, so "DESCRIPTION:a:b" keeps "a:b" as its value. A line without a
// colon gives an empty value, and parameters are still split off, as in "X;P".
TEST(PropListPrimitives, SplitPropertyLineTable) {
  struct Case {
    const char* line;
    const char* name;
    const char* params;
    const char* value;
  };
  const Case cases[] = {
      {"TEL;WORK;VOICE:+1 555", "TEL", "WORK;VOICE", "+1 555"},
      {"FN:Jane", "FN", "", "Jane"},
      {"END", "END", "", ""},
      {"DESCRIPTION:a:b", "DESCRIPTION", "", "a:b"},
      {"X;P", "X", "P", ""},
  };
  for (const Case& c : cases) {
    // The function takes a writable line, so each case passes a copy and not the literal.
    std::string line = c.line;
    char name[OSIF_NAME_CHARS];
    char params[OSIF_PARAM_CHARS];
    const char* value = SplitPropertyLine(name, params, line.data());
    EXPECT_STREQ(name, c.name) << c.line;
    EXPECT_STREQ(params, c.params) << c.line;
    EXPECT_STREQ(value, c.value) << c.line;
  }
}

// The size counts the terminator: 8 leaves seven characters, so "report.txt" becomes "report.".
// The key matches in any letter case, blanks after "=" are skipped, and an unquoted name ends at
// the next blank.
TEST(PropListPrimitives, GetNameParamIsBoundedByItsOutput) {
  WCHAR out[8];
  EXPECT_EQ(GetNameParam("text/plain; name=\"report.txt\"", out, 8), 1);
  EXPECT_EQ(std::u16string(out), u"report.");
  EXPECT_EQ(GetNameParam("Name=  a.b c", out, 8), 1);
  EXPECT_EQ(std::u16string(out), u"a.b");
  // A text without a name returns 0 and also empties the output, which still held "a.b" from the
  // call before.
  EXPECT_EQ(GetNameParam("text/plain", out, 8), 0);
  EXPECT_EQ(std::u16string(out), u"");
}

TEST(PropListPrimitives, SmallTextHelpers) {
  char blanks[] = " T Y\tPE = W ";
  EXPECT_STREQ(CompactBlanks(blanks), "TYPE=W");
  char bounded[4];
  // Here the count leaves out the terminator, unlike the sizes of the other copy helpers: 3 copies
  // three characters and needs a buffer of four.
  CopyBounded(bounded, "abcdef", 3);
  EXPECT_STREQ(bounded, "abc");
  // With several flags set, quoted-printable (2) goes before base64 (3), and base64 before 8-bit
  // (1). The charset flag is no encoding and gives 0.
  EXPECT_EQ(EncodingFromFlags(OSIF_PROP_QUOTED_PRINTABLE | OSIF_PROP_BASE64), 2);
  EXPECT_EQ(EncodingFromFlags(OSIF_PROP_BASE64 | OSIF_PROP_8BIT), 3);
  EXPECT_EQ(EncodingFromFlags(OSIF_PROP_8BIT), 1);
  EXPECT_EQ(EncodingFromFlags(OSIF_PROP_CHARSET), 0);
  EXPECT_TRUE(IsAtLeast(3.0, 3.0));
  EXPECT_FALSE(IsAtLeast(2.1, 3.0));
  EXPECT_DOUBLE_EQ(LeadingNumber(" 2.1"), 2.1);
  EXPECT_DOUBLE_EQ(LeadingNumber("4.0beta"), 4.0);
  EXPECT_DOUBLE_EQ(LeadingNumber("x"), 0.0);
}

TEST(PropListPrimitives, StoreNames) {
  const std::pair<int, std::u16string> cases[] = {{0, u"pb"},       {1, u"cal"},        {2, u"note"},
                                                   {3, u"msg-in"},   {4, u"msg-sent"},   {5, u"msg-out"},
                                                   {6, u"msg-drafts"}, {7, u"unknown"}, {-1, u"unknown"}};
  for (const auto& [id, name] : cases) EXPECT_EQ(std::u16string(osif_GetStoreName(id)), name) << id;
}

// An id is eight characters, digits or lower-case letters, and so needs nine bytes with its
// terminator.
TEST(PropListPrimitives, RandomIdsUseTheAlphabetAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    char id[9];
    MakeRandomId(id);
    ASSERT_EQ(std::strlen(id), 8u);
    for (char c : std::string(id)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);  // ids made within the same second differ
}

TEST_F(PropListTest, ReleasingABase64PropertyDeletesItsFile) {
  tagProp* photo = AppendProp(&m_list);
  ASSERT_EQ(ValueToTempFile("QUJD", photo), OSIF_OBJECT_COMPLETE);
  ASSERT_NE(photo->pAttachment, nullptr);
  std::string host;
  ASSERT_EQ(zel::file::ToHostPath(photo->pAttachment->pszPath, &host), ERROR_SUCCESS);
  EXPECT_NE(host.find("/zel"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(host));
  std::ifstream in(host);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file holds the value as it was given plus one line end; nothing is decoded at this step.
  EXPECT_EQ(content, "QUJD\n");
  FreeProp(m_list);
  m_list = nullptr;
  EXPECT_FALSE(std::filesystem::exists(host));
}

// An empty value writes no line end either, so the size is 0, while the four characters of the
// test above make five bytes.
TEST_F(PropListTest, EmptyBase64ValueMakesAnEmptyFile) {
  tagProp* photo = AppendProp(&m_list);
  ASSERT_EQ(ValueToTempFile("", photo), OSIF_OBJECT_COMPLETE);
  std::string host;
  ASSERT_EQ(zel::file::ToHostPath(photo->pAttachment->pszPath, &host), ERROR_SUCCESS);
  EXPECT_EQ(std::filesystem::file_size(host), 0u);
}

// Store 9 has no known layout, so FreeObject cannot tell where the lists are: it zeroes the record
// and leaves the property allocated. The test therefore keeps its own pointer to it. The second
// call finds a cleared record and has nothing to release, and the record's own memory stays with
// the caller throughout.
TEST_F(PropListTest, FreeObjectWithAnUnknownStoreOnlyClears) {
  auto* record = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  ASSERT_NE(record, nullptr);
  std::strcpy(record->szLuid, "luid");
  tagProp* kept = AppendProp(&record->card.pLists[VCARD_TEL]);
  FreeObject(9, record);
  EXPECT_EQ(record->szLuid[0], '\0');
  EXPECT_EQ(record->card.pLists[VCARD_TEL], nullptr);
  m_list = kept;  // still allocated: released by the fixture
  FreeObject(OSIF_STORE_PHONEBOOK, record);
  OSIF_Free(record);
}

TEST_F(PropListTest, FreeObjectReleasesEveryStoreLayout) {
  auto* record = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  ASSERT_NE(record, nullptr);
  // The same record serves every round, which works only because each FreeObject leaves it fully
  // zeroed, as the byte check at the end of the round confirms. Stores 3 and 6 are both message
  // stores and fill the same msg part.
  for (int store : {0, 1, 2, 3, 6}) {
    if (store == OSIF_STORE_PHONEBOOK) SplitPropValues("x", 1, AppendProp(&record->card.pLists[VCARD_EMAIL]));
    if (store == OSIF_STORE_CALENDAR) SplitPropValues("x", 1, AppendProp(&record->cal.pLists[VCAL_ATTACH]));
    if (store == OSIF_STORE_NOTES) SplitPropValues("x", 1, AppendProp(&record->note.pLists[VNOTE_BODY]));
    if (store >= OSIF_STORE_MSG_INBOX) {
      NewString(&record->msg.pStrings[VMSG_BT_FOLDER])->pszText = OSIF_StrDup("INBOX");
      SplitPropValues("x", 1, AppendProp(&record->msg.pLists[VMSG_SUBJECT]));
      NewMultipartHeader(&record->msg.pMultipart);
      tagContent* part = NewContent(&record->msg.pContent);
      SplitPropValues("body", 1, AppendProp(&part->pBody));
      // A second, empty part makes the release follow the chain of parts and cope with one that
      // has no body.
      NewContent(&part->pNext);
    }
    FreeObject(store, record);  // the leak check of the sanitizer build sees anything left
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (size_t i = 0; i < sizeof(tagvObject); ++i) ASSERT_EQ(bytes[i], 0) << "store " << store;
  }
  OSIF_Free(record);
}

}  // namespace
