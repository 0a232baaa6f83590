// ZELPIMObject and ZELVCalObject through ParseVCard and ParseVCAL: the getters over cards and
// entries in several charsets, encodings and date forms, every object of a file delivered,
// a view kept past its callback reading empty, and the parse results.
#include <functional>

#include "pim/osif_types.h"
#include "tests/api/pim_api_fixture.h"

namespace api_test {
namespace {

using namespace orvapiM;

class PimObjectTest : public PimApiTest {
 protected:
  void SetUp() override {
    PimApiTest::SetUp();
    zel::clock::SetTimeZoneBias(-60);  // local time is UTC+1
    m_config = ArmedConfig();
  }
  void TearDown() override {
    m_config.reset();
    zel::clock::SetTimeZoneBias(0);
    PimApiTest::TearDown();
  }

  // What the getter gives for each card of the file.
  std::vector<std::u16string> CardValues(const std::string& text, std::u16string (ZELPIMObject::*getter)() const) {
    std::vector<std::u16string> values;
    const ZEL_CONFIG_RETCODE rc = m_config->ParseVCard(WriteFile("cards.vcf", text),
                                                       [&](BDAddress, std::shared_ptr<ZELPIMObject> object,
                                                           const UserData&) { values.push_back((*object.*getter)()); },
                                                       {});
    EXPECT_EQ(rc, CONFIG_SUCCESS);
    return values;
  }

  std::unique_ptr<ZELConfig> m_config;
};

TEST_F(PimObjectTest, ContactGettersTable) {
  struct Case {
    const char* what;
    std::string lines;
    std::u16string (ZELPIMObject::*getter)() const;
    std::u16string expected;
  };
  const Case cases[] = {
      {"FN stands in for an empty name", "FN:Ada Lovelace\r\n", &ZELPIMObject::GetFirstName, u"Ada Lovelace"},
      {"FN also when N has only blanks", "N: ; \r\nFN:Ada\r\n", &ZELPIMObject::GetFirstName, u"Ada"},
      {"given name trimmed", "N:Lovelace;  Ada ;Augusta;Lady;Countess\r\nFN:X\r\n", &ZELPIMObject::GetFirstName,
       u"Ada"},
      {"family name", "N:Lovelace;Ada;Augusta;Lady;Countess\r\n", &ZELPIMObject::GetLastName, u"Lovelace"},
      {"additional name", "N:Lovelace;Ada;Augusta;Lady;Countess\r\n", &ZELPIMObject::GetMiddleName, u"Augusta"},
      {"prefix", "N:Lovelace;Ada;Augusta;Lady;Countess\r\n", &ZELPIMObject::GetTitle, u"Lady"},
      {"suffix", "N:Lovelace;Ada;Augusta;Lady;Countess\r\n", &ZELPIMObject::GetSuffix, u"Countess"},
      {"no N at all", "TEL;HOME:1\r\n", &ZELPIMObject::GetLastName, u""},
      {"job title", "TITLE:Engineer\r\n", &ZELPIMObject::GetJobTitle, u"Engineer"},
      {"company in UTF-8", "ORG;CHARSET=UTF-8:Caf\xC3\xA9 Ltd;Kitchen\r\n", &ZELPIMObject::GetCompany,
       u"Caf\u00E9 Ltd"},
      {"quoted-printable Latin-1", "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=F6rg\r\n",
       &ZELPIMObject::GetLastName, u"M\u00FCller"},
      {"quoted-printable UTF-8", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=97=A5=E6=9C=AC\r\n",
       &ZELPIMObject::GetNote, u"\u65E5\u672C"},
      {"WORK;FAX is the first WORK number", "TEL;WORK;FAX:111\r\nTEL;WORK;VOICE:222\r\n",
       &ZELPIMObject::GetBusinessPhone, u"111"},
      {"fax", "TEL;WORK;FAX:111\r\n", &ZELPIMObject::GetBusinessFax, u"111"},
      {"home number", "TEL;HOME:333\r\n", &ZELPIMObject::GetHomePhone, u"333"},
      {"TYPE= parameters", "TEL;TYPE=CELL:444\r\n", &ZELPIMObject::GetMobilePhone, u"444"},
      {"an empty number is skipped", "TEL;CELL:\r\nTEL;CELL:555\r\n", &ZELPIMObject::GetMobilePhone, u"555"},
      {"no such number", "TEL;HOME:333\r\n", &ZELPIMObject::GetMobilePhone, u""},
      {"two e-mails, each with a blank", "EMAIL;INTERNET:a@x.org\r\nEMAIL;INTERNET:b@y.org\r\n",
       &ZELPIMObject::GetEmail, u"a@x.org b@y.org "},
      {"empty e-mail skipped", "EMAIL:\r\nEMAIL:c@z.org\r\n", &ZELPIMObject::GetEmail, u"c@z.org "},
      {"home address without the extended part and empty parts",
       "ADR;HOME:;Flat 2;12 Main St;Springfield;;12345;USA\r\n", &ZELPIMObject::GetHomeAddress,
       u"12 Main St Springfield 12345 USA"},
      {"business address with a box", "ADR;WORK:PO 7;;1 Quay;Leith;Lothian;EH6;UK\r\n",
       &ZELPIMObject::GetBusinessAddress, u"PO 7 1 Quay Leith Lothian EH6 UK"},
      {"no address of that kind", "ADR;WORK:PO 7;;1 Quay;Leith;Lothian;EH6;UK\r\n", &ZELPIMObject::GetHomeAddress, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::u16string> values = CardValues(Card(c.lines), c.getter);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], c.expected);
  }
}

TEST_F(PimObjectTest, CalendarGettersTable) {
  struct Case {
    const char* what;
    std::string kind;
    std::string lines;
    std::function<std::u16string(const ZELVCalObject&)> getter;
    std::u16string expected;
  };
  const auto start = [](const ZELVCalObject& o) { return o.GetStartDate(); };
  const auto end = [](const ZELVCalObject& o) { return o.GetEndDate(); };
  const Case cases[] = {
      {"local basic form", "VEVENT", "DTSTART:20240303T090500\r\n", start, u"20240303T090500"},
      {"UTC becomes local", "VEVENT", "DTSTART:20240303T080500Z\r\n", start, u"20240303T090500"},
      {"extended form", "VEVENT", "DTEND:2024-03-03T10:30:00\r\n", end, u"20240303T103000"},
      {"date only", "VEVENT", "DTSTART:20240303\r\n", start, u"20240303T000000"},
      {"no start", "VEVENT", "SUMMARY:x\r\n", start, u""},
      {"summary in quoted-printable windows-1252", "VEVENT",
       "SUMMARY;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Caf=E9 =80\r\n",
       [](const ZELVCalObject& o) { return o.GetEventSummary(); }, u"Caf\u00E9 \u20AC"},
      {"description of a to-do", "VTODO", "DESCRIPTION;CHARSET=UTF-8:R\xC3\xA9sum\xC3\xA9\r\n",
       [](const ZELVCalObject& o) { return o.GetEventDescription(); }, u"R\u00E9sum\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::u16string> values;
    std::vector<std::uint32_t> types;
    const ZEL_CONFIG_RETCODE rc =
        m_config->ParseVCAL(WriteFile("entry.vcs", Calendar(c.kind, c.lines)),
                            [&](BDAddress bda, std::shared_ptr<ZELVCalObject> object, const UserData&) {
                              EXPECT_EQ(bda, kPhone);
                              values.push_back(c.getter(*object));
                              types.push_back(object->GetCalObjectType());
                            },
                            {});
    EXPECT_EQ(rc, CONFIG_SUCCESS);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], c.expected);
    EXPECT_EQ(types[0], c.kind == "VTODO" ? 2u : 1u);
  }
}

TEST_F(PimObjectTest, EveryCardOfAFileReachesTheCallbackWithItsUserData) {
  std::vector<std::u16string> names;
  std::vector<int> userData;
  const ZEL_CONFIG_RETCODE rc = m_config->ParseVCard(
      WriteFile("two.vcf", Card("FN:One\r\n") + Card("FN:Two\r\n")),
      [&](BDAddress, std::shared_ptr<ZELPIMObject> object, const UserData& data) {
        names.push_back(object->GetFirstName());
        userData.push_back(std::any_cast<int>(data));
      },
      UserData(7));
  EXPECT_EQ(rc, CONFIG_SUCCESS);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"Two"}));
  EXPECT_EQ(userData, (std::vector<int>{7, 7}));
}

TEST_F(PimObjectTest, AViewKeptPastItsCallbackReadsEmpty) {
  std::shared_ptr<ZELPIMObject> kept;
  std::shared_ptr<ZELVCalObject> keptEntry;
  ASSERT_EQ(m_config->ParseVCard(WriteFile("one.vcf", Card("N:Lovelace;Ada\r\nEMAIL:a@x.org\r\n")),
                                 [&](BDAddress, std::shared_ptr<ZELPIMObject> o, const UserData&) { kept = o; }, {}),
            CONFIG_SUCCESS);
  ASSERT_EQ(
      m_config->ParseVCAL(WriteFile("one.vcs", Calendar("VEVENT", "SUMMARY:Tea\r\nDTSTART:20240303\r\n")),
                          [&](BDAddress, std::shared_ptr<ZELVCalObject> o, const UserData&) { keptEntry = o; }, {}),
      CONFIG_SUCCESS);
  ASSERT_TRUE(kept && keptEntry);
  EXPECT_EQ(kept->GetLastName(), u"");
  EXPECT_EQ(kept->GetEmail(), u"");
  EXPECT_EQ(kept->GetParseStatus(), static_cast<std::uint32_t>(OSIF_OBJECT_COMPLETE));
  EXPECT_EQ(keptEntry->GetEventSummary(), u"");
  EXPECT_EQ(keptEntry->GetStartDate(), u"");
  EXPECT_EQ(keptEntry->GetCalObjectType(), 0u);
}

TEST_F(PimObjectTest, ParseResults) {
  int calls = 0;
  const auto count = [&](BDAddress, std::shared_ptr<ZELPIMObject>, const UserData&) { ++calls; };
  m_config->m_dwExtendedError = 0;
  EXPECT_EQ(m_config->ParseVCard(u"C:\\missing.vcf", count, {}), PARSE_OPEN_FILE_ERROR);
  EXPECT_EQ(m_config->m_dwExtendedError, 7u);
  EXPECT_TRUE(Traced("ZELConfig::ParseVCard FILE_OPEN Failed"));
  EXPECT_EQ(m_config->ParseVCAL(u"C:\\missing.vcs", nullptr, {}), PARSE_OPEN_FILE_ERROR);
  EXPECT_EQ(m_config->m_dwExtendedError, 7u);

  EXPECT_EQ(m_config->ParseVCard(WriteFile("none.vcf", "no card here\r\n"), count, {}), PARSE_VCARD_ERROR);
  EXPECT_EQ(m_config->m_dwExtendedError, static_cast<std::uint32_t>(OSIF_ERROR_EOF));
  EXPECT_TRUE(Traced("ZELConfig::ParseVCard OSIF_ParseVCards Failed error = 0x14"));
  EXPECT_EQ(m_config->ParseVCAL(WriteFile("none.vcs", "BEGIN:VCALENDAR\r\n"), nullptr, {}), PARSE_VCAL_ERROR);

  // Complete with warnings counts as success.
  EXPECT_EQ(m_config->ParseVCard(WriteFile("warn.vcf", Card("FN:W\r\nX-UNKNOWN;;:\r\nGARBAGE\r\n")), count, {}),
            CONFIG_SUCCESS);
  EXPECT_EQ(m_config->m_dwExtendedError, 0u);
  EXPECT_EQ(calls, 1);
}

TEST_F(PimObjectTest, AnInstanceNotArmedDeliversNothing) {
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  int calls = 0;
  EXPECT_EQ(config.ParseVCard(WriteFile("a.vcf", Card("FN:A\r\n")),
                              [&](BDAddress, std::shared_ptr<ZELPIMObject>, const UserData&) { ++calls; }, {}),
            CONFIG_SUCCESS);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace api_test
