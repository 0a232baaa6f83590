// Folder listings with wildcards.
#include "platform/file/find_file.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/text/utf.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Checks wildcard matching on its own, then whole listings made through FindFirstFileW,
// FindNextFileW and FindClose. The fixture fills one host folder, which the sandbox shows as
// C:\list, and its Names helper runs a complete find loop so that tests can compare ordered
// results. Failure codes come from the thread's last error, so each must be read before another
// call can replace it.
TEST(MatchesPatternTest, WildcardsIgnoringCase) {
  // A "?" needs exactly one character, so "a?c" rejects "ac", while "*" may match nothing, so
  // "a*c" accepts it. A closing ".*" also accepts a name with no dot: "name.*" matches "name" but
  // not "names".
  struct Case {
    std::u16string pattern, name;
    bool matches;
  } cases[] = {
      {u"*", u"anything.txt", true},   {u"*.*", u"noextension", true},  {u"*.*", u"a.b.c", true},
      {u"*.txt", u"NOTES.TXT", true},  {u"*.txt", u"notes.txt.bak", false}, {u"*.vcf", u"card.vcf", true},
      {u"?.txt", u"a.txt", true},      {u"?.txt", u"ab.txt", false},    {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},          {u"a*c", u"ac", true},           {u"a*c", u"abbbc", true},
      {u"a*c", u"abbbd", false},       {u"*b*", u"abc", true},          {u"exact", u"EXACT", true},
      {u"exact", u"exactly", false},   {u"name.*", u"name", true},      {u"name.*", u"name.x", true},
      {u"name.*", u"names", false},    {u"**a", u"xa", true},           {u"\u00e9*", u"\u00c9t\u00e9", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches)
        << text::Utf16ToUtf8(c.pattern) << " vs " << text::Utf16ToUtf8(c.name);
}

class FindFileTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // The names are written out of order so that a sorted listing differs from the order of
    // creation. Writing sub/inner.vcf also makes the folder sub.
    for (const char* name : {"b.vcf", "A.vcf", "c.txt", "sub/inner.vcf"}) WriteHostFile(std::string("list/") + name, "x");
  }
  // Every name a listing gives, in order.
  std::vector<std::u16string> Names(const char16_t* pattern, DWORD* error = nullptr) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    const HANDLE h = FindFirstFileW(pattern, &data);
    if (error) *error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled data with the first entry, so the body must run before the
    // first FindNextFileW or that entry would be lost.
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(h, &data));
    // The loop stops on any failure; only this code proves that the listing really ended. It is
    // read before FindClose, which could change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(FindFileTest, ListsMatchesInNameOrderWithDotsFirst) {
  EXPECT_EQ(Names(u"C:\\list\\*"), (std::vector<std::u16string>{u".", u"..", u"A.vcf", u"b.vcf", u"c.txt", u"sub"}));
  EXPECT_EQ(Names(u"C:\\LIST\\*.VCF"), (std::vector<std::u16string>{u"A.vcf", u"b.vcf"}));
  EXPECT_EQ(Names(u"C:\\list\\?.txt"), (std::vector<std::u16string>{u"c.txt"}));
  EXPECT_EQ(Names(u"C:\\list\\sub\\*.vcf"), (std::vector<std::u16string>{u"inner.vcf"}));
  // A pattern without wildcards still reports the name as stored, not as asked for.
  EXPECT_EQ(Names(u"C:\\list\\a.VCF"), (std::vector<std::u16string>{u"A.vcf"}));
}

TEST_F(FindFileTest, DriveRootHasNoDotEntries) {
  const auto names = Names(u"C:\\*");
  ASSERT_FALSE(names.empty());
  // Dot entries sort first, so looking at the front is enough.
  EXPECT_NE(names.front(), u".");
  EXPECT_NE(std::find(names.begin(), names.end(), u"list"), names.end());
}

TEST_F(FindFileTest, EntriesCarryAttributesAndSize) {
  WriteHostFile("list/sized.bin", std::string(300, 'x'));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\list\\sized.bin", FILE_ATTRIBUTE_HIDDEN));
  WIN32_FIND_DATAW data;
  const HANDLE h = FindFirstFileW(u"C:\\list\\sized.*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"sized.bin");
  EXPECT_EQ(data.nFileSizeLow, 300u);
  // Compared as a whole value, so no other attribute bit may come along with the hidden one.
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(data.cAlternateFileName[0], 0);
  EXPECT_FALSE(FindNextFileW(h, &data));
  FindClose(h);
  const HANDLE folder = FindFirstFileW(u"C:\\list\\sub", &data);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(folder);
}

TEST_F(FindFileTest, FailuresTellNothingMatchedFromNoFolder) {
  // An existing folder without a match gives ERROR_FILE_NOT_FOUND, as does an empty pattern after
  // the last backslash. A folder that is missing, or is really a file, gives ERROR_PATH_NOT_FOUND.
  // A bad character or a climb above the root gives ERROR_INVALID_NAME.
  struct Case {
    const char16_t* pattern;
    DWORD error;
  } cases[] = {{u"C:\\list\\*.doc", ERROR_FILE_NOT_FOUND},
               {u"C:\\missing\\*", ERROR_PATH_NOT_FOUND},
               {u"C:\\list\\c.txt\\*", ERROR_PATH_NOT_FOUND},
               {u"C:\\list\\", ERROR_FILE_NOT_FOUND},
               {u"C:\\list\\a|b", ERROR_INVALID_NAME},
               {u"C:\\..\\*", ERROR_INVALID_NAME}};
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_TRUE(Names(c.pattern, &error).empty());
    EXPECT_EQ(error, c.error) << text::Utf16ToUtf8(c.pattern);
  }
}

TEST_F(FindFileTest, RelativePatternsListTheCurrentDirectory) {
  // Holds only while the current directory is C:\, which the test relies on without setting it.
  ASSERT_EQ(Names(u"list\\*.txt"), (std::vector<std::u16string>{u"c.txt"}));
}

TEST_F(FindFileTest, FindCloseTakesOnlyFindHandles) {
  EXPECT_FALSE(FindClose(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  WIN32_FIND_DATAW data;
  const HANDLE h = FindFirstFileW(u"C:\\list\\*", &data);
  ASSERT_TRUE(FindClose(h));
  // A closed handle must be recognised as stale, both here and by FindNextFileW below.
  EXPECT_FALSE(FindClose(h));
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace zel::file
