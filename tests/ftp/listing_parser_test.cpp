// The folder-listing reader: documents as phones write them into entries, the values it
// checks, and the documents it refuses.
#include "ftp/listing_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/win_error.h"

namespace {

// Feeds folder-listing documents and single values to the parser and compares the results with
// expected ones. ReadAll runs a whole document through ReadFolderListing and turns the raw records
// into Entry values, which can be compared and printed; File, Folder and With build the expected
// side. Two parameterised suites cover accepted and refused documents, and the later tests cover
// bounds, value parsing and tag reading. A malformed document or an exceeded bound refuses the
// whole text, while a bad size or time inside a well-formed one merely leaves that field at its
// default.
struct Entry {
  std::u16string name;
  DWORD folder;
  ULONGLONG size;
  std::u16string created, modified, accessed;
  WORD user, group, other;

  // Equality covers each field, so an expected entry must also be right about the attributes its
  // document leaves out.
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, which would
// otherwise show the struct as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{name " << ::testing::PrintToString(e.name) << ", folder " << e.folder << ", size " << e.size
      << ", created " << ::testing::PrintToString(e.created) << ", modified " << ::testing::PrintToString(e.modified)
      << ", accessed " << ::testing::PrintToString(e.accessed) << ", perms " << e.user << "/" << e.group << "/"
      << e.other << "}";
}

// The text fields become strings here, so comparing entries compares their text and not the
// addresses of buffers.
Entry ToEntry(const FolderListingEntry& e) {
  return {e.szName, e.fIsFolder, e.ullSize, e.szCreated, e.szModified, e.szAccessed, e.wUserPerm, e.wGroupPerm,
          e.wOtherPerm};
}

// An entry with nothing but a name and a kind, as the reader fills one.
Entry File(std::u16string name, ULONGLONG size = 0) { return {std::move(name), 0, size, u"", u"", u"", 1, 1, 1}; }
// The three 1s are the read bit, which the reader gives user, group and other when a permission
// attribute is absent.
Entry Folder(std::u16string name) { return {std::move(name), 1, 0, u"", u"", u"", 1, 1, 1}; }
// The change is a plain function pointer, so a lambda passed here cannot capture anything.
Entry With(Entry e, void (*change)(Entry&)) {
  change(e);
  return e;
}

// The entries are converted whatever the code was, so a caller can also check that a refused
// document left none behind.
std::vector<Entry> ReadAll(const std::u16string& doc, DWORD* pdwError) {
  std::vector<FolderListingEntry> raw;
  *pdwError = ReadFolderListing(doc.c_str(), doc.size(), raw);
  std::vector<Entry> out;
  for (const FolderListingEntry& e : raw) out.push_back(ToEntry(e));
  return out;
}

struct DocumentCase {
  const char* label;
  std::u16string doc;
  std::vector<Entry> entries;
};

class ListingDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ListingDocuments, ReadsEveryEntryWithItsValues) {
  DWORD dwError = 0;
  const std::vector<Entry> got = ReadAll(GetParam().doc, &dwError);
  EXPECT_EQ(dwError, ERROR_SUCCESS);
  EXPECT_EQ(got, GetParam().entries);
}

// The entries are listed in document order. The parent-folder element counts as a folder with an
// empty name, and names keep their escapes, so &amp; is not turned into an ampersand at this
// stage. In the case on whole attribute names, filesize="99" must not be taken for size, which
// leaves x with size 0.
const DocumentCase kDocuments[] = {
    {"declaration_doctype_parent_and_all_attributes",
     u"<?xml version=\"1.0\"?>\r\n"
     u"<!DOCTYPE folder-listing SYSTEM \"obex-folder-listing.dtd\">\r\n"
     u"<folder-listing version=\"1.0\">\r\n"
     u"  <parent-folder />\r\n"
     u"  <folder name=\"Images\" modified=\"20230115T101500\" user-perm=\"RW\"/>\r\n"
     u"  <file name=\"notes.txt\" size=\"1234\" modified=\"20230115T101500Z\" created=\"20221201T080000Z\"\r\n"
     u"        accessed=\"20230116T000000\" user-perm=\"RWD\" group-perm=\"R\" other-perm=\"\"/>\r\n"
     u"</folder-listing>\r\n",
     {Folder(u""),
      With(Folder(u"Images"),
           [](Entry& e) {
             // The sizes and times not set here must stay at their defaults, so the document's
             // missing attributes are checked too.
             e.modified = u"20230115T101500";
             // RW is 1 for R plus 2 for W; group and other are absent and keep their 1.
             e.user = 3;
           }),
      With(File(u"notes.txt", 1234),
           [](Entry& e) {
             e.modified = u"20230115T101500Z";
             e.created = u"20221201T080000Z";
             e.accessed = u"20230116T000000";
             // RWD adds up to 1 + 2 + 4 = 7.
             e.user = 7;
             e.group = 1;
             // An attribute that is present but empty grants nothing and gives 0, unlike an absent
             // one, which gives 1.
             e.other = 0;
           })}},
    {"no_declaration_single_quotes_attributes_in_any_order",
     u"<folder-listing version='1.0'><file size='10' modified='20240229T235959' name='resize.png'/>"
     u"<folder created='20200101T000000' name='DCIM'/></folder-listing>",
     {With(File(u"resize.png", 10), [](Entry& e) { e.modified = u"20240229T235959"; }),
      With(Folder(u"DCIM"), [](Entry& e) { e.created = u"20200101T000000"; })}},
    {"doctype_with_internal_subset_and_encoding",
     u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     u"<!DOCTYPE folder-listing [\n"
     u"  <!ELEMENT folder-listing ( parent-folder? , (folder | file)* )>\n"
     u"  <!ATTLIST folder-listing version CDATA \"1.0\">\n"
     u"]>\n"
     u"<folder-listing><file name=\"a.jpg\" size=\"5\"/></folder-listing>",
     {File(u"a.jpg", 5)}},
    {"entries_with_closing_tags_and_comments",
     u"<folder-listing><!-- written by the phone > not a tag end -->"
     u"<folder name=\"Music\"></folder><file name=\"b.mp3\" size=\"3\"></file></folder-listing>",
     {Folder(u"Music"), File(u"b.mp3", 3)}},
    {"attribute_names_found_only_as_whole_names",
     u"<folder-listing><file name=\"size=5 created=20200101T000000\" size=\"7\"/>"
     u"<file filesize=\"99\" name=\"x\" xml:lang=\"en\" mem-type=\"phone\"/></folder-listing>",
     {File(u"size=5 created=20200101T000000", 7), File(u"x")}},
    {"escaped_names_stay_raw_in_the_entry",
     u"<folder-listing><file name=\"Tom &amp; Jerry &lt;1&gt;.mp3\"/><file name='it&apos;s &#xe9;t&#233;'/>"
     u"<file name=\"quote &quot;q&quot;\"/></folder-listing>",
     {File(u"Tom &amp; Jerry &lt;1&gt;.mp3"), File(u"it&apos;s &#xe9;t&#233;"), File(u"quote &quot;q&quot;")}},
    {"non_ascii_names", u"<folder-listing><file name=\"Фото 日本 \U0001F600.jpg\"/></folder-listing>",
     {File(u"Фото 日本 \U0001F600.jpg")}},
    {"empty_element_root", u"<?xml version=\"1.0\"?><folder-listing version=\"1.0\"/>", {}},
    {"empty_root_with_closing_tag", u"<folder-listing version=\"1.0\">\r\n</folder-listing>", {}},
    {"only_direct_children_of_the_root_are_entries",
     u"<folder-listing><x-vendor><file name=\"hidden\"/></x-vendor><file name=\"shown\"/></folder-listing>",
     {File(u"shown")}},
    {"blanks_and_line_breaks_around_attributes",
     u"<folder-listing>\n<file\n\tname = \"a\"\n\tsize\t=\t'2'\n/>\n</folder-listing >", {File(u"a", 2)}},
    {"cdata_and_text_between_entries_are_passed_over",
     u"<folder-listing>junk text<![CDATA[<file name=\"no\"/>]]><file name=\"yes\"/></folder-listing>",
     {File(u"yes")}},
    {"nothing_after_the_root_is_read", u"<folder-listing/><file name=\"late\"/>", {}},
};

// The label becomes part of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Phones, ListingDocuments, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.label); });

struct RefusedCase {
  const char* label;
  std::u16string doc;
  DWORD dwError;
};

class RefusedDocuments : public ::testing::TestWithParam<RefusedCase> {};

// Some of these documents hold good entries before the fault, such as the file "a" in
// cut_inside_a_tag; those must be dropped as well.
TEST_P(RefusedDocuments, GiveTheirCodeAndNoEntries) {
  DWORD dwError = 0;
  EXPECT_TRUE(ReadAll(GetParam().doc, &dwError).empty());
  EXPECT_EQ(dwError, GetParam().dwError);
}

// The root counts as the first level, so depth 3 gives folder-listing with two x elements inside
// it. Both loops therefore start at 1.
std::u16string Nested(int depth) {
  std::u16string doc = u"<folder-listing>";
  for (int i = 1; i < depth; ++i) doc += u"<x>";
  for (int i = 1; i < depth; ++i) doc += u"</x>";
  return doc + u"</folder-listing>";
}

// The name attribute is the first of the count, so the loop adds count - 1 more.
std::u16string ManyAttributes(int count) {
  std::u16string doc = u"<folder-listing><file name=\"a\"";
  // The letter runs through the alphabet: i = 1 gives aB, i = 25 gives aZ and i = 26 gives aA.
  // From i = 27 the names repeat, so a long list also holds duplicates.
  for (int i = 1; i < count; ++i) doc += u" a" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"=\"\"";
  return doc + u"/></folder-listing>";
}

// The cases for depth and attributes go one past their bound, so they pair with the test that
// reads exactly up to it. In the long tag the name's value alone fills the bound, and the markup
// around it takes the tag over.
const RefusedCase kRefused[] = {
    {"empty_text", u"", ERROR_INVALID_DATA},
    {"only_blanks", u"  \r\n", ERROR_INVALID_DATA},
    {"no_root", u"<file name=\"a\"/>", ERROR_INVALID_DATA},
    {"declaration_only", u"<?xml version=\"1.0\"?>", ERROR_INVALID_DATA},
    {"other_root", u"<folder-list><file name=\"a\"/></folder-list>", ERROR_INVALID_DATA},
    {"cut_inside_a_tag", u"<folder-listing><file name=\"a\"/><file name=\"b", ERROR_INVALID_DATA},
    {"cut_before_the_root_closes", u"<folder-listing><file name=\"a\"/>", ERROR_INVALID_DATA},
    {"cut_inside_the_declaration", u"<?xml version=\"1.0\"", ERROR_INVALID_DATA},
    {"unclosed_comment", u"<folder-listing><!-- </folder-listing>", ERROR_INVALID_DATA},
    {"unclosed_doctype_subset", u"<!DOCTYPE folder-listing [ <!ELEMENT x ANY>> <folder-listing/>",
     ERROR_INVALID_DATA},
    {"mismatched_closing_tag", u"<folder-listing><folder name=\"a\"></file></folder-listing>", ERROR_INVALID_DATA},
    {"closing_tag_first", u"</folder-listing><folder-listing/>", ERROR_INVALID_DATA},
    {"unquoted_value", u"<folder-listing><file name=a/></folder-listing>", ERROR_INVALID_DATA},
    {"attribute_without_value", u"<folder-listing><file name/></folder-listing>", ERROR_INVALID_DATA},
    {"values_run_together", u"<folder-listing><file name=\"a\"size=\"1\"/></folder-listing>", ERROR_INVALID_DATA},
    {"tag_opened_inside_a_tag", u"<folder-listing><file name=\"a\" <file name=\"b\"/></folder-listing>",
     ERROR_INVALID_DATA},
    {"nested_deeper_than_the_bound", Nested(static_cast<int>(LISTING_MAX_DEPTH) + 1), ERROR_INVALID_DATA},
    {"more_attributes_than_the_bound", ManyAttributes(static_cast<int>(LISTING_MAX_ATTRIBUTES) + 1),
     ERROR_INVALID_DATA},
    {"tag_longer_than_the_bound",
     u"<folder-listing><file name=\"" + std::u16string(LISTING_MAX_TAG_CHARS, u'a') + u"\"/></folder-listing>",
     ERROR_INVALID_DATA},
};

INSTANTIATE_TEST_SUITE_P(Malformed, RefusedDocuments, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.label); });

// The x elements are not entries, so for the nested document the code alone is checked; the
// attribute document must still yield its one file.
TEST(ListingBounds, DepthAndAttributeCountUpToTheBoundAreRead) {
  DWORD dwError = 0;
  ReadAll(Nested(static_cast<int>(LISTING_MAX_DEPTH)), &dwError);
  EXPECT_EQ(dwError, ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(ManyAttributes(static_cast<int>(LISTING_MAX_ATTRIBUTES)), &dwError).size(), 1u);
  EXPECT_EQ(dwError, ERROR_SUCCESS);
}

TEST(ListingBounds, MoreEntriesThanTheBoundRefuseTheDocument) {
  std::u16string body;
  // The body holds exactly the allowed number of entries, so the first document passes and the
  // same body with one more file fails.
  for (size_t i = 0; i < LISTING_MAX_ENTRIES; ++i) body += u"<file name=\"a\"/>";
  DWORD dwError = 0;
  EXPECT_EQ(ReadAll(u"<folder-listing>" + body + u"</folder-listing>", &dwError).size(), LISTING_MAX_ENTRIES);
  EXPECT_EQ(dwError, ERROR_SUCCESS);
  // One entry too many discards those already read, and the code is the one for size, not the one
  // for malformed text.
  EXPECT_TRUE(ReadAll(u"<folder-listing>" + body + u"<file name=\"b\"/></folder-listing>", &dwError).empty());
  EXPECT_EQ(dwError, ERROR_FILE_TOO_LARGE);
}

TEST(ListingBounds, LongerDocumentThanTheBoundIsRefusedUnread) {
  // The text starts with a complete listing of 17 characters, and what follows a root is otherwise
  // ignored. The length alone, at 17 over the bound, can therefore be the cause of the refusal.
  const std::u16string doc = u"<folder-listing/>" + std::u16string(LISTING_MAX_CHARS, u' ');
  DWORD dwError = 0;
  ReadAll(doc, &dwError);
  EXPECT_EQ(dwError, ERROR_FILE_TOO_LARGE);
}

TEST(ListingBounds, NullTextWithALengthIsAnInvalidParameter) {
  std::vector<FolderListingEntry> entries;
  EXPECT_EQ(ReadFolderListing(nullptr, 5, entries), ERROR_INVALID_PARAMETER);
  // Null with length 0 counts as an empty document and gets the same code as empty text, not the
  // parameter error.
  EXPECT_EQ(ReadFolderListing(nullptr, 0, entries), ERROR_INVALID_DATA);
}

TEST(ListingBounds, LongNameIsCutAt255WithoutSplittingAPair) {
  DWORD dwError = 0;
  const std::u16string longName(300, u'n');
  std::vector<Entry> got = ReadAll(u"<folder-listing><file name=\"" + longName + u"\"/></folder-listing>", &dwError);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, longName.substr(0, 255));
  // The emoji takes two UTF-16 units, so this name is 256 units long. A cut at 255 would keep half
  // of the pair, so the reader gives up the whole pair and keeps 254.
  const std::u16string pairAtTheCut = std::u16string(254, u'n') + u"\U0001F600";
  got = ReadAll(u"<folder-listing><file name=\"" + pairAtTheCut + u"\"/></folder-listing>", &dwError);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, std::u16string(254, u'n'));
}

// Used directly, the reader hands out the entries before a fault, which ReadFolderListing would
// withhold.
TEST(ListingReader, StopsAtItsFirstFaultAfterTheEntriesBeforeIt) {
  const std::u16string doc = u"<folder-listing><file name=\"a\"/><file name=b/></folder-listing>";
  CFolderListingReader reader(doc.c_str(), doc.size());
  FolderListingEntry entry;
  ASSERT_EQ(reader.ReadListingEntry(entry), 1);
  EXPECT_EQ(std::u16string(entry.szName), u"a");
  // 0 means that no entry was read; GetError has to be asked whether that was a fault or the end
  // of the listing.
  EXPECT_EQ(reader.ReadListingEntry(entry), 0);
  EXPECT_EQ(reader.GetError(), ERROR_INVALID_DATA);
  // The fault is final: a further call does not resume behind the bad tag.
  EXPECT_EQ(reader.ReadListingEntry(entry), 0);
}

struct ValueCase {
  std::u16string text;
  bool valid;
  ULONGLONG size;
};

TEST(ListingValues, SizeIsAPlainDecimalThatFits64Bits) {
  // 18446744073709551615 is the largest 64-bit value, and the next case is one more, so it catches
  // an overflow that would wrap to 0. Blanks around the digits are accepted, but signs, letters
  // and exponents are not.
  const ValueCase cases[] = {
      {u"0", true, 0},
      {u"1234", true, 1234},
      {u" 42 ", true, 42},
      {u"18446744073709551615", true, 18446744073709551615ull},
      {u"18446744073709551616", false, 0},
      {u"99999999999999999999", false, 0},
      {u"-1", false, 0},
      {u"+5", false, 0},
      {u"12a", false, 0},
      {u"1e3", false, 0},
      {u"", false, 0},
      {u"  ", false, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    // 77 is a marker that none of the cases parses to; finding it afterwards shows that a failed
    // parse leaves the output alone.
    ULONGLONG size = 77;
    EXPECT_EQ(ParseListingSize(c.text, size), c.valid ? TRUE : FALSE);
    EXPECT_EQ(size, c.valid ? c.size : 77u);
  }
}

TEST(ListingValues, BadSizeInADocumentReadsAsZero) {
  DWORD dwError = 0;
  // The two sizes fail in different ways, one by its sign and one by having 40 digits, yet both
  // files are kept with size 0.
  const std::vector<Entry> got =
      ReadAll(u"<folder-listing><file name=\"a\" size=\"-5\"/><file name=\"b\" size=\"123456789012345678901234567890"
              u"1234567890\"/></folder-listing>",
              &dwError);
  EXPECT_EQ(dwError, ERROR_SUCCESS);
  EXPECT_EQ(got, (std::vector<Entry>{File(u"a"), File(u"b")}));
}

TEST(ListingValues, TimesAreObexTextsInLocalOrUtcForm) {
  // Seconds may be 60, as in a leap second, but not 61; hours stop before 24 and minutes before
  // 60. The separator T and the closing Z must be upper case.
  const std::pair<std::u16string, bool> cases[] = {
      {u"20230115T101500", true},   {u"20230115T101500Z", true},  {u"19991231T235960", true},
      {u"00010101T000000", true},   {u"2023011T101500", false},   {u"20230115T1015000", false},
      {u"20230015T101500", false},  {u"20231315T101500", false},  {u"20230100T101500", false},
      {u"20230132T101500", false},  {u"20230115T241500", false},  {u"20230115T106000", false},
      {u"20230115T101561", false},  {u"20230115t101500", false},  {u"20230115T101500z", false},
      {u"2023-01-15T10:15", false}, {u"20230115 101500", false},  {u"", false},
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(IsObexTimeText(text), valid ? TRUE : FALSE);
  }
  DWORD dwError = 0;
  // Neither time is valid, one for month 13 and one for its zone offset, so both fields stay empty
  // and the file is still listed.
  const std::vector<Entry> got = ReadAll(
      u"<folder-listing><file name=\"a\" modified=\"20231315T101500\" created=\"20230115T101500+0100\"/>"
      u"</folder-listing>",
      &dwError);
  EXPECT_EQ(got, (std::vector<Entry>{File(u"a")}));
}

TEST(ListingValues, PermissionLettersAnywhereInTheFirst40Characters) {
  // Each letter adds its bit wherever it stands: R is 1, W is 2 and D is 4, so WD gives 6 and DRW
  // the same 7 as RWD. Lower-case letters and other characters add nothing.
  const std::pair<std::u16string, WORD> cases[] = {
      {u"RWD", 7}, {u"R", 1}, {u"WD", 6}, {u"DRW", 7}, {u"", 0}, {u"rwd", 0}, {u"x-R-y", 1},
  };
  for (const auto& [text, bits] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(ParsePermText(text), bits);
  }
  DWORD dwError = 0;
  // The W is the 41st character, just past the part that is searched.
  const std::u16string late = std::u16string(40, u'x') + u"W";
  const std::vector<Entry> got =
      ReadAll(u"<folder-listing><file name=\"a\" group-perm=\"" + late + u"\" other-perm=\"D\"/></folder-listing>",
              &dwError);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].user, 1);
  // The attribute is present, so the default of 1 that user-perm gets does not apply, and with no
  // letter found the value is 0.
  EXPECT_EQ(got[0].group, 0);
  EXPECT_EQ(got[0].other, 4);
}

TEST(ListingValues, FormatPermTextWritesTheLettersInOrder) {
  const std::pair<WORD, std::u16string> cases[] = {{0, u""}, {1, u"R"}, {2, u"W"}, {4, u"D"}, {5, u"RD"}, {7, u"RWD"}};
  for (const auto& [bits, text] : cases) {
    // Three letters and the terminating null are the longest result.
    WCHAR out[4];
    FormatPermText(bits, out);
    EXPECT_EQ(std::u16string(out), text);
    // Reading the text back must give the same bits, which ties the two functions to one meaning
    // for each letter.
    EXPECT_EQ(ParsePermText(out), bits);
  }
}

TEST(ListingTags, IsElementNeedsTheNameToEndThere) {
  // A blank, a slash or a closing bracket ends the name; a hyphen or a further letter continues
  // it, so <folder-listing> is not a folder. A tag that stops right after the name is no match
  // either, because nothing there ends it.
  const std::tuple<std::u16string, std::u16string, bool> cases[] = {
      {u"<folder name=\"a\">", u"<folder", true},   {u"<folder>", u"<folder", true},
      {u"<folder/>", u"<folder", true},             {u"<folder\n", u"<folder", true},
      {u"<folder-listing>", u"<folder", false},     {u"<folders>", u"<folder", false},
      {u"<folder", u"<folder", false},              {u"<file\tname='a'>", u"<file", true},
      {u"<parent-folder/>", u"<folder", false},     {u"<parent-folder/>", u"<parent-folder", true},
  };
  for (const auto& [tag, element, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(tag));
    EXPECT_EQ(IsElement(tag, element), expected ? TRUE : FALSE);
  }
}

// ReadTag skips the text before a tag and moves pos past the tag it returns, so repeated calls
// with the same pos walk through the document.
TEST(ListingTags, ReadTagKeepsQuotedGreaterThanSignsInsideTheTag) {
  const std::u16string text = u"text <file name='a>b' size=\"1>\"/> <x/>";
  size_t pos = 0;
  std::u16string_view tag;
  ASSERT_EQ(ReadTag(text, pos, tag), ERROR_SUCCESS);
  // Both kinds of quotes protect the sign: the tag ends at the third one, after the slash.
  EXPECT_EQ(tag, u"<file name='a>b' size=\"1>\"/>");
  ASSERT_EQ(ReadTag(text, pos, tag), ERROR_SUCCESS);
  EXPECT_EQ(tag, u"<x/>");
  EXPECT_EQ(ReadTag(text, pos, tag), ERROR_NO_MORE_ITEMS);
  // Running out of tags still moves pos to the end of the text, past the last tag.
  EXPECT_EQ(pos, text.size());
}

TEST(ListingTags, ReadAttrValueCutsToTheBuffer) {
  ListingStartTag tag;
  ASSERT_EQ(ParseStartTag(u"<file name=\"abcdef\" size='12'/>", tag), ERROR_SUCCESS);
  EXPECT_TRUE(tag.fEmptyElement);
  // Room for three characters and the null, so "abcdef" is cut to "abc". The cut still counts as
  // success.
  WCHAR out[4];
  EXPECT_TRUE(ReadAttrValue(tag, u"name", out, 4));
  EXPECT_EQ(std::u16string(out), u"abc");
  // "nam" is just the start of an attribute's name and must not match. The buffer is emptied on a
  // miss, so the earlier "abc" does not linger.
  EXPECT_FALSE(ReadAttrValue(tag, u"nam", out, 4));
  EXPECT_EQ(std::u16string(out), u"");
}

}  // namespace
