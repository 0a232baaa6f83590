// Property, string and content values to and from wide text, with the code pages the
// settings choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pim/code_pages.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/prop_convert.h"
#include "pim/prop_list.h"
#include "pim/string_convert.h"
#include "platform/text/code_page.h"
#include "tests/pim/pim_test_support.h"

namespace {

using Strings = std::vector<std::string>;

// Converts property, string and content values to wide text and back, and checks both the text and
// the code page that was chosen. Tests build records by hand through the fixture, which releases
// them afterwards. In the incoming direction a stored code page comes before a CHARSET parameter,
// and the settings apply when neither decides. In the outgoing direction the writer picks the code
// page and adds the parameters a reader needs. Since the settings are cached, a test that changes
// them must reset the cache before converting again.
Strings Texts(const tagString* list) {
  Strings out;
  for (; list != nullptr; list = list->pNext) out.emplace_back(list->pszText != nullptr ? list->pszText : "");
  return out;
}

class PropConvertTest : public pimtest::PimTest {
 protected:
  // Records are released while the sandbox is still mapped, because that can delete attachment
  // files. Lists a test never used are null here. The ANSI code page is global, so it returns to
  // 1252 for the next test.
  void TearDown() override {
    FreeProp(m_list);
    FreeContent(m_content);
    FreeStringList(m_strings);
    zel::text::SetAnsiCodePage(1252);
    PimTest::TearDown();
  }
  tagProp* Prop(const char* params, const char* value) {
    tagProp* prop = AppendProp(&m_list);
    ParsePropParams(params, prop);
    // AddPropValue takes ownership of the text, hence the duplicate. A null value leaves the
    // property without values, ready for a writer to fill.
    if (value != nullptr) AddPropValue(prop, OSIF_StrDup(value), 0);
    return prop;
  }
  tagProp* m_list = nullptr;
  tagContent* m_content = nullptr;
  tagString* m_strings = nullptr;
};

TEST_F(PropConvertTest, PropToBstrTable) {
  struct Case {
    const char* params;
    std::string value;
    std::u16string wide;
    UINT storedCodePage;
  };
  // Each row gives parameters, raw value, wide text and the code page left in the property. In the
  // first, =C3=A9 becomes the bytes C3 A9, which UTF-8 reads as one character, U+00E9. A lone
  // backslash at the end is dropped, =0D=0A turns into a line break even without an encoding
  // parameter, and an unknown charset falls back to 1252.
  const Case cases[] = {
      {"CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", "=C3=A9", u"\u00e9", 65001},
      {"", "a\\nb\\Nc", u"a\r\nb\r\nc", 1252},
      {"", "a\\;b\\,c\\\\d", u"a;b,c\\d", 1252},
      {"", "trail\\", u"trail", 1252},
      {"", "x=0D=0Ay", u"x\r\ny", 1252},
      {"CHARSET=ISO-8859-2", "\xB1", u"\u0105", 28592},
      {"CHARSET=WINDOWS-1251", "\xC0", u"\u0410", 1251},
      {"CHARSET=BOGUS", "\xE9", u"\u00e9", 1252},
      {"CHARSET=SHIFT_JIS", "\x8E\x52\x93\x63", u"\u5c71\u7530", 932},
      {"ENCODING=QUOTED-PRINTABLE", "caf=E9", u"caf\u00e9", 1252},
  };
  for (const Case& c : cases) {
    tagProp* prop = Prop(c.params, c.value.c_str());
    WString wide;
    PropToBSTR(prop, 0, &wide);
    EXPECT_EQ(wide, c.wide) << c.params << " " << c.value;
    EXPECT_EQ(prop->uCodePage, c.storedCodePage) << c.params << " " << c.value;
  }
}

TEST_F(PropConvertTest, StoredCodePageWinsAndMissingValuesGiveEmptyText) {
  tagProp* prop = Prop("CHARSET=UTF-8", "\xC0");
  // Byte C0 is U+0410 in code page 1251 but cannot stand alone in UTF-8, so the result shows that
  // the stored page beat the parameter.
  prop->uCodePage = 1251;
  EXPECT_EQ(PropToSTR(prop, 0), u"\u0410");
  EXPECT_EQ(PropToSTR(prop, 1), u"");
  EXPECT_EQ(PropToSTR(nullptr, 0), u"");
}

TEST_F(PropConvertTest, IncomingDefaultComesFromTheGeneralSettings) {
  SetGeneralString("DefaultInputCharset", "UTF-8");
  EXPECT_EQ(GetIncomingDefaultCodePage(), 65001u);
  // As UTF-8 the bytes C3 AB form one character; code page 1252 would give two.
  EXPECT_EQ(PropToSTR(Prop("", "Zo\xC3\xAB"), 0), u"Zo\u00eb");
}

TEST_F(PropConvertTest, UnknownCharsetSettingFallsBackToTheNativeCodePage) {
  pimtest::CapturedLog log;
  SetGeneralString("DefaultInputCharset", "BOGUS");
  SetGeneralString("DefaultOutputCharset", "NATIVE");
  // Set before the first lookup, whose result is cached. Using 1251 instead of the usual 1252
  // shows that the fallback follows the system code page.
  zel::text::SetAnsiCodePage(1251);
  EXPECT_EQ(GetIncomingDefaultCodePage(), 1251u);
  EXPECT_EQ(GetOutgoingDefaultCodePage(), 1251u);
  EXPECT_STREQ(GetOutgoingCHARSET(), "WINDOWS-1251");
  EXPECT_TRUE(log.Has("OSIF:  Registry input CHARSET 'BOGUS' not valid, using native codepage"));
  // NATIVE asks for the fallback by name, so it gives the same code page as BOGUS but no complaint
  // in the log.
  EXPECT_EQ(log.Count("OSIF:  Registry output CHARSET 'NATIVE' not valid, using native codepage"), 0u);
}

TEST_F(PropConvertTest, ShiftJisTextWithoutCharsetIsReadAsShiftJisInAJapaneseLocale) {
  const char* sjis = "\x8E\x52\x93\x63";
  EXPECT_EQ(PropToSTR(Prop("", sjis), 0), u"\u017dR\u201cc");  // 1252 elsewhere
  // The import below bypasses SetGeneralString, so the cache filled by the first conversion has to
  // be reset by hand.
  zel::pim::ResetCodePageCacheForTest();
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Appearance]\n"
                              "\"schemelangid\"=dword:00000411\n"),
            ERROR_SUCCESS);
  pimtest::CapturedLog log;
  EXPECT_EQ(PropToSTR(Prop("", sjis), 0), u"\u5c71\u7530");
  // The registry holds the language as hexadecimal 411, which the message prints as decimal 1041.
  EXPECT_TRUE(log.Has("OSIF:  using Shift_Jis Locale:1041"));
  // E9 and "t" could form a Shift-JIS pair, but the last E9 has no second byte, so the text as a
  // whole fails the test.
  EXPECT_EQ(PropToSTR(Prop("", "\xE9t\xE9"), 0), u"\u00e9t\u00e9");  // not Shift-JIS: stays 1252
}

TEST_F(PropConvertTest, BstrToPropChoosesCodePageAndParameters) {
  struct Case {
    std::u16string text;
    DWORD encoding;
    std::string value;
    Strings params;
    DWORD flags;
    UINT codePage;
  };
  // Pure ASCII needs no CHARSET, and its code page stays 0. Other text goes out as UTF-8 here and
  // is labelled so. Quoted-printable is named only where it changes the text: "no change" asks for
  // it but gets no parameter or flag. The last row is a surrogate pair that becomes four UTF-8
  // bytes.
  const Case cases[] = {
      {u"plain ascii", 0, "plain ascii", {}, 0, 0},
      {u"a;b\\c", 0, "a\\;b\\\\c", {}, 0, 0},
      {u"caf\u00e9", 0, "caf\xC3\xA9", {"CHARSET=UTF-8"}, OSIF_PROP_CHARSET, 65001},
      {u"caf\u00e9", OSIF_ENCODE_QUOTED_PRINTABLE, "caf=C3=A9", {"CHARSET=UTF-8", "ENCODING=QUOTED-PRINTABLE"},
       OSIF_PROP_CHARSET | OSIF_PROP_QUOTED_PRINTABLE, 65001},
      {u"no change", OSIF_ENCODE_QUOTED_PRINTABLE, "no change", {}, 0, 0},
      {u"\U0001F600", 0, "\xF0\x9F\x98\x80", {"CHARSET=UTF-8"}, OSIF_PROP_CHARSET, 65001},
  };
  for (const Case& c : cases) {
    tagProp* prop = Prop("", nullptr);
    BSTRtoProp(c.text, prop, c.encoding, 0);
    EXPECT_EQ(Texts(prop->pValues), Strings({c.value}));
    EXPECT_EQ(Texts(prop->pParams), c.params);
    EXPECT_EQ(prop->dwFlags, c.flags);
    EXPECT_EQ(prop->uCodePage, c.codePage);
    // Forgets the stored code page so that reading back has to rely on the parameters just
    // written, as a receiver would.
    prop->uCodePage = 0;
    EXPECT_EQ(PropToSTR(prop, 0), c.text);  // and back
  }
}

TEST_F(PropConvertTest, BstrToPropUsesTheOutgoingSetting) {
  SetGeneralString("DefaultOutputCharset", "ISO-8859-2");
  tagProp* prop = Prop("", nullptr);
  BSTRtoProp(u"\u0105", prop, 0, 2);
  // Writing at index 2 creates the two values before it, which read as empty. B1 is the ISO-8859-2
  // byte for U+0105.
  EXPECT_EQ(Texts(prop->pValues), Strings({"", "", "\xB1"}));
  EXPECT_EQ(Texts(prop->pParams), Strings({"CHARSET=ISO-8859-2"}));
  EXPECT_EQ(prop->uCodePage, 28592u);

  SetGeneralString("DefaultOutputCharset", "WINDOWS-1252");
  tagProp* western = Prop("", nullptr);
  BSTRtoProp(u"\u00e9", western, 0, 0);
  EXPECT_EQ(Texts(western->pValues), Strings({"\xE9"}));
  // Text in code page 1252 gets no CHARSET, although E9 is not ASCII.
  EXPECT_TRUE(Texts(western->pParams).empty());
  BSTRtoProp(u"", western, 0, 0);  // nothing for empty text
  EXPECT_EQ(Texts(western->pValues), Strings({"\xE9"}));
}

TEST_F(PropConvertTest, Utf8InAndOut) {
  tagProp* prop = Prop("", nullptr);
  UTF8toProp("Zo\xC3\xAB \xF0\x9F\x98\x80", prop, 0, 0);
  // The second character lies beyond 16 bits, so the round trip also covers joining and splitting
  // a surrogate pair.
  EXPECT_EQ(PropToUTF8(prop, 0), "Zo\xC3\xAB \xF0\x9F\x98\x80");
  EXPECT_EQ(PropToUTF8(prop, 4), "");
}

TEST_F(PropConvertTest, GetPropCopiesRawTextWithinTheSize) {
  tagProp* prop = Prop("", "hello");
  char out[8];
  EXPECT_EQ(osif_GetProp(prop, 0, out, sizeof(out)), 0);
  EXPECT_STREQ(out, "hello");
  // "hello" needs six bytes with its terminator. Five is too small, and the result is an error
  // with empty output, not a shortened text. A missing value gives the different code 1.
  EXPECT_EQ(osif_GetProp(prop, 0, out, 5), 11);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(osif_GetProp(prop, 1, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "");
}

TEST_F(PropConvertTest, StringsDropBackslashesAndEscapeOnTheWayBack) {
  pimtest::CapturedLog log;
  tagString* node = NewString(&m_strings);
  node->pszText = OSIF_StrDup("a\\;b\\\\c\\nd");
  // Here a backslash is removed and the next character kept, so \n becomes "n" and not the line
  // break a property value would give.
  EXPECT_EQ(StringToSTR(node), u"a;b\\cnd");
  EXPECT_TRUE(log.Has("OSIF:  no registry setting, check display/OS locale 2"));
  BSTRtoString(u"x;y\\z\u00e9", node);
  // Semicolon and backslash are escaped again, and U+00E9 becomes the single byte E9 of code page
  // 1252. The new text replaces the node's old one.
  EXPECT_STREQ(node->pszText, "x\\;y\\\\z\xE9");
}

TEST_F(PropConvertTest, ContentCharsetIsTheValueAfterCharsetEquals) {
  tagContent* content = NewContent(&m_content);
  tagString* type = NewString(&content->pContentType);
  // The charset stands between other parameters, so its value has to end at the following
  // semicolon.
  type->pszText = OSIF_StrDup("text/plain; format=flowed; charset=utf-8; delsp=yes");
  // The flags are set by hand because no property parameters are parsed here; the body is decoded
  // according to them.
  content->dwFlags = OSIF_PROP_QUOTED_PRINTABLE | OSIF_PROP_CHARSET;
  AddPropValue(AppendProp(&content->pBody), OSIF_StrDup("caf=C3=A9"), 0);
  EXPECT_EQ(ContentToSTR(content), u"caf\u00e9");

  pimtest::CapturedLog log;
  // The node owns its text, so the old one is freed before the pointer is replaced. Without a
  // charset the bytes C3 A9 are read in 1252 as two characters.
  OSIF_Free(type->pszText);
  type->pszText = OSIF_StrDup("text/plain");
  EXPECT_EQ(ContentToSTR(content), u"caf\u00c3\u00a9");
  EXPECT_TRUE(log.Has("OSIF:  no registry setting, check display/OS locale"));
}

TEST_F(PropConvertTest, BstrToContentMakesATextPart) {
  tagContent* plain = NewContent(&m_content);
  BSTRtoContent(u"hello", plain, false);
  EXPECT_EQ(Texts(plain->pContentType), Strings({"text/plain; charset=\"US-ASCII\""}));
  // ASCII text needs no transfer encoding, so that list stays null, while the content type still
  // names a charset.
  EXPECT_EQ(plain->pTransferEncoding, nullptr);
  EXPECT_EQ(plain->dwFlags, OSIF_PROP_CHARSET);
  EXPECT_EQ(Texts(plain->pBody->pValues), Strings({"hello"}));

  // Linked behind the first part, so releasing m_content in TearDown frees both.
  tagContent* html = NewContent(&plain->pNext);
  BSTRtoContent(u"<b>caf\u00e9</b>", html, true);
  EXPECT_EQ(Texts(html->pContentType), Strings({"text/html; charset=\"UTF-8\""}));
  EXPECT_EQ(Texts(html->pTransferEncoding), Strings({"quoted-printable"}));
  EXPECT_EQ(html->dwFlags, OSIF_PROP_CHARSET | OSIF_PROP_QUOTED_PRINTABLE);
  EXPECT_EQ(Texts(html->pBody->pValues), Strings({"<b>caf=C3=A9</b>"}));
  EXPECT_EQ(ContentToSTR(html), u"<b>caf\u00e9</b>");
}

TEST_F(PropConvertTest, FileToContentMakesABase64Part) {
  tagContent* content = NewContent(&m_content);
  // The folder does not exist, yet the part is built: the call records the path and the display
  // name without needing the file's bytes.
  FileToContent(u"C:\\nonexistent\\photo.bin", content, u"photo.bin");
  EXPECT_EQ(Texts(content->pContentType), Strings({"text/plain; charset=US-ASCII; name=\"photo.bin\""}));
  EXPECT_EQ(Texts(content->pTransferEncoding), Strings({"base64"}));
  EXPECT_EQ(content->dwFlags, 10u);
  ASSERT_NE(content->pBody, nullptr);
  ASSERT_NE(content->pBody->pAttachment, nullptr);
  EXPECT_EQ(std::u16string(content->pBody->pAttachment->pszPath), u"C:\\nonexistent\\photo.bin");
}

}  // namespace
