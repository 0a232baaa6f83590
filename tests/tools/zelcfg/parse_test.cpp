// "zelcfg parse contacts|calendar|notes FILE" (a row per record) and "zelcfg vcard|vcal|vnote
// FILE" (a block per record): the main fields, the count and result, and the one-line errors for
// a bad file.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/zelcfg/zelcfg_world_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

// Runs the parse command, which prints a row per record, and the vcard, vcal and vnote views,
// which print a block per record, over fixture files. The same fixtures are often read both ways,
// so the tests show how a field is condensed in a row and spelled out in a block. Records and
// totals go to the output, while reader warnings and errors go to the error stream. The exit code
// is 0 for complete files, with or without warnings, 1 for unusable files and 2 for a wrong
// command line.
std::string Fixture(const char* name) { return std::string(PIM_FIXTURES_DIR) + "/" + name; }

using ParseCommand = zelcfg_test::ZelcfgWorldTest;

TEST_F(ParseCommand, ContactsAreListedWithTheirMainFields) {
  const Outcome o = Run({"parse", "contacts", Fixture("phone_v21_qp.vcf")});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("NAME"), std::string::npos);
  EXPECT_NE(o.out.find("J\u00fcrgen M\u00fcller"), std::string::npos);
  // Both numbers share one cell, joined by a semicolon. The vcard view gives each a line of its
  // own with its types.
  EXPECT_NE(o.out.find("+49 170 1234567; +49 30 987654"), std::string::npos);
  EXPECT_NE(o.out.find("juergen@example.org"), std::string::npos);
  EXPECT_NE(o.out.find("Hauptstra\u00dfe 1, Berlin, 10115, Deutschland"), std::string::npos);
  EXPECT_NE(o.out.find("1 contact, complete\n"), std::string::npos);
}

TEST_F(ParseCommand, CalendarEntriesShowSummaryStartAndEnd) {
  const Outcome o = Run({"parse", "calendar", Fixture("phone_vcal10.vcs")});
  EXPECT_EQ(o.code, 0) << o.err;
  // The row puts the location in brackets behind the summary, whereas the vcal view has separate
  // Summary and Location lines.
  EXPECT_NE(o.out.find("Meeting (Room 1)"), std::string::npos);
  EXPECT_NE(o.out.find("to-do"), std::string::npos);
  EXPECT_NE(o.out.find("2004-01-07 09:00"), std::string::npos);  // the to-do's DUE, local time
  EXPECT_NE(o.out.find("3 calendar entries, complete\n"), std::string::npos);
}

TEST_F(ParseCommand, WarningsOfTheReaderGoToTheErrorStream) {
  const Outcome o = Run({"parse", "calendar", Fixture("desktop_ical20.ics")});
  // Warnings alone do not make the command fail.
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("1 calendar entry, complete with warnings"), std::string::npos);
  EXPECT_NE(o.err.find("OSIF:  Warning - vCalendar contains unknown property: 'PRODID'"), std::string::npos);
  // Some line ends in " more", so the warnings printed are followed by a summary of the rest.
  EXPECT_NE(o.err.find(" more\n"), std::string::npos);
}

TEST_F(ParseCommand, BadFilesAreOneLineErrors) {
  // An empty file can be opened but holds no record, which gives a different error from the
  // missing file below.
  const Outcome empty = Run({"parse", "contacts", Fixture("empty.vcf")});
  EXPECT_EQ(empty.code, 1);
  EXPECT_NE(empty.err.find("zelcfg: '" + Fixture("empty.vcf") + "' is not a readable contact file (error 20)\n"),
            std::string::npos);
  const Outcome missing = Run({"parse", "calendar", "/nonexistent/file.vcs"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "zelcfg: cannot open '/nonexistent/file.vcs'\n");
  // An unknown kind is answered with the usage line and code 2, not with a complaint about the
  // file x.
  const Outcome usage = Run({"parse", "recipes", "x"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.err, "zelcfg: usage: zelcfg parse contacts|calendar|notes|messages FILE\n");
}

TEST_F(ParseCommand, VCardShowsABlockPerContactWithALinePerProperty) {
  const Outcome o = Run({"vcard", Fixture("phone_v21_qp.vcf")});
  EXPECT_EQ(o.code, 0) << o.err;
  // The whole text is compared, so the order of the lines, the padding of the labels and the blank
  // line before the total are all fixed here.
  EXPECT_EQ(o.out,
            "Contact 1 (ok)\n"
            "  Name:          J\u00fcrgen M\u00fcller\n"
            "  Phone:         +49 170 1234567 (CELL)\n"
            "  Phone:         +49 30 987654 (WORK, VOICE)\n"
            "  Address:       Hauptstra\u00dfe 1, Berlin, 10115, Deutschland (HOME)\n"
            "  E-mail:        juergen@example.org (HOME)\n"
            "  Organization:  Physics Dept\n"
            "\n"
            "1 contact, complete\n");
  // Blank lines between two cards must not end the reading early, so a second contact has to
  // appear. Its state is left open by stopping at the bracket.
  const Outcome blanks = Run({"vcard", Fixture("blank_lines_between.vcf")});
  EXPECT_EQ(blanks.code, 0);
  EXPECT_NE(blanks.out.find("Contact 2 ("), std::string::npos);
  EXPECT_NE(blanks.out.find("2 contacts, "), std::string::npos);
}

TEST_F(ParseCommand, VCalShowsSummaryDescriptionStartAndEndOfEachEntry) {
  const Outcome o = Run({"vcal", Fixture("phone_vcal10.vcs")});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("Event 1 (ok)\n"
                       "  Summary:       Meeting\n"
                       "  Description:   Agenda: caf\u00e9 and budget\n"
                       "  Start:         2004-01-05 10:20\n"
                       "  End:           2004-01-05 11:20\n"
                       "  Location:      Room 1\n"),
            std::string::npos);
  // Events and to-dos share one numbering: the to-do is the third entry of the file, hence To-do 3
  // and not To-do 1.
  EXPECT_NE(o.out.find("To-do 3 (ok)\n  Summary:       Buy milk\n"), std::string::npos);
  // A to-do shows its date under Due, where an event has Start and End.
  EXPECT_NE(o.out.find("  Due:           2004-01-07 09:00\n"), std::string::npos);
  EXPECT_NE(o.out.find("\n3 calendar entries, complete\n"), std::string::npos);
  // An event without a start is kept with a warning, so the exit code stays 0.
  const Outcome warned = Run({"vcal", Fixture("event_without_dtstart.vcs")});
  EXPECT_EQ(warned.code, 0);
  EXPECT_NE(warned.out.find("(warnings)"), std::string::npos);
  EXPECT_NE(warned.out.find("complete with warnings\n"), std::string::npos);
}

// Each bad input of the record views: exactly one line on the error stream, non-zero exit (a
// readable file that fails still gets its count line on the output, so that is not checked).
TEST_F(ParseCommand, RecordViewsFailWithOneLine) {
  // A contact file given to vcal fails with the same error 20 as an empty file given to vcard;
  // just the kind named in the message differs.
  const zelcfg_test::FailureCase cases[] = {
      {{"vcard", Fixture("empty.vcf")}, 1,
       "zelcfg: '" + Fixture("empty.vcf") + "' is not a readable contact file (error 20)\n"},
      {{"vcal", Fixture("phone_v21_qp.vcf")}, 1,
       "zelcfg: '" + Fixture("phone_v21_qp.vcf") + "' is not a readable calendar file (error 20)\n"},
      {{"vcal", "/nonexistent/file.vcs"}, 1, "zelcfg: cannot open '/nonexistent/file.vcs'\n"},
      {{"vcard"}, 2, "zelcfg: usage: zelcfg vcard FILE\n"},
      {{"vcal", "a", "b"}, 2, "zelcfg: usage: zelcfg vcal FILE\n"},
  };
  for (const zelcfg_test::FailureCase& c : cases) {
    const Outcome o = Run(c.args);
    // The first argument is the command name, which tells the cases apart in a failure message, so
    // no case may have an empty list.
    EXPECT_EQ(o.code, c.code) << c.args[0];
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(ParseCommand, NotesShowSummaryBodyAndDates) {
  const Outcome rows = Run({"parse", "notes", Fixture("note_v11_qp.vnt")});
  EXPECT_EQ(rows.code, 0) << rows.err;
  // The body has a line break after "Brot". A row must stay on one line, so the break is shown as
  // two spaces.
  EXPECT_NE(rows.out.find("Milch; Brot  K\u00e4se und Butter  2026-01-05 08:30  2026-01-06 10:15  ok"),
            std::string::npos);
  // One note with a warning is enough to mark the total, even though the first note is ok.
  EXPECT_NE(rows.out.find("2 notes, complete with warnings\n"), std::string::npos);
  EXPECT_NE(rows.err.find("unknown property: 'X-SONY-COLOR'"), std::string::npos);
  const Outcome block = Run({"vnote", Fixture("note_v11_qp.vnt")});
  EXPECT_EQ(block.code, 0) << block.err;
  // In the block view the body keeps its line break, and the second line is indented by 17 columns
  // to stand under the first. The second note has just a body, and properties it lacks get no line
  // at all.
  EXPECT_EQ(block.out,
            "Note 1 (ok)\n"
            "  Summary:       Einkauf\n"
            "  Body:          Milch; Brot\n"
            "                 K\u00e4se und Butter\n"
            "  Created:       2026-01-05 08:30\n"
            "  Modified:      2026-01-06 10:15\n"
            "  Categories:    Privat\n"
            "  Class:         PUBLIC\n"
            "\n"
            "Note 2 (warnings)\n"
            "  Body:          Call back\n"
            "\n"
            "2 notes, complete with warnings\n");
  // The refused note is still counted on the output, as "1 note, error 20", while the exit code is
  // 1.
  const Outcome refused = Run({"vnote", Fixture("note_v20.vnt")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.out.find("1 note, error 20\n"), std::string::npos);
  EXPECT_NE(refused.err.find("' has objects that could not be read (error 20)\n"), std::string::npos);
  const Outcome contacts = Run({"vnote", Fixture("phone_v21_qp.vcf")});
  EXPECT_EQ(contacts.code, 1);
  // No note was found here at all, so the error is the shorter "not a readable" line and can be
  // compared exactly.
  EXPECT_EQ(contacts.err, "zelcfg: '" + Fixture("phone_v21_qp.vcf") + "' is not a readable note file (error 20)\n");
}

}  // namespace
}  // namespace zelcfg
