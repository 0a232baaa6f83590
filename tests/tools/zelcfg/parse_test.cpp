// "zelcfg parse contacts|calendar FILE": a row per record with its main fields, the count and
// result, and the one-line errors for a file that cannot be read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/test_registry.h"
#include "tools/zelcfg/zelcfg_run.h"

namespace zelcfg {
namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome RunZelcfg(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = zelcfg::Run(args, out, err);
  return {code, out.str(), err.str()};
}

std::string Fixture(const char* name) { return std::string(PIM_FIXTURES_DIR) + "/" + name; }

class ParseCommand : public ::testing::Test {
 protected:
  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(ParseCommand, ContactsAreListedWithTheirMainFields) {
  const Outcome o = RunZelcfg({"parse", "contacts", Fixture("phone_v21_qp.vcf")});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("NAME"), std::string::npos);
  EXPECT_NE(o.out.find("J\u00fcrgen M\u00fcller"), std::string::npos);
  EXPECT_NE(o.out.find("+49 170 1234567; +49 30 987654"), std::string::npos);
  EXPECT_NE(o.out.find("juergen@example.org"), std::string::npos);
  EXPECT_NE(o.out.find("Hauptstra\u00dfe 1, Berlin, 10115, Deutschland"), std::string::npos);
  EXPECT_NE(o.out.find("1 contact, complete\n"), std::string::npos);
}

TEST_F(ParseCommand, CalendarEntriesShowSummaryStartAndEnd) {
  const Outcome o = RunZelcfg({"parse", "calendar", Fixture("phone_vcal10.vcs")});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("Meeting (Room 1)"), std::string::npos);
  EXPECT_NE(o.out.find("to-do"), std::string::npos);
  EXPECT_NE(o.out.find("2004-01-07 09:00"), std::string::npos);  // the to-do's DUE, local time
  EXPECT_NE(o.out.find("3 calendar entries, complete\n"), std::string::npos);
}

TEST_F(ParseCommand, WarningsOfTheReaderGoToTheErrorStream) {
  const Outcome o = RunZelcfg({"parse", "calendar", Fixture("desktop_ical20.ics")});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("1 calendar entry, complete with warnings"), std::string::npos);
  EXPECT_NE(o.err.find("OSIF:  Warning - vCalendar contains unknown property: 'PRODID'"), std::string::npos);
  EXPECT_NE(o.err.find(" more\n"), std::string::npos);
}

TEST_F(ParseCommand, BadFilesAreOneLineErrors) {
  const Outcome empty = RunZelcfg({"parse", "contacts", Fixture("empty.vcf")});
  EXPECT_EQ(empty.code, 1);
  EXPECT_NE(empty.err.find("zelcfg: '" + Fixture("empty.vcf") + "' is not a readable contact file (error 20)\n"),
            std::string::npos);
  const Outcome missing = RunZelcfg({"parse", "calendar", "/nonexistent/file.vcs"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "zelcfg: cannot open '/nonexistent/file.vcs'\n");
  const Outcome usage = RunZelcfg({"parse", "notes", "x"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.err, "zelcfg: usage: zelcfg parse contacts|calendar FILE\n");
}

}  // namespace
}  // namespace zelcfg
