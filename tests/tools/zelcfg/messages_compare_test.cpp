// "zelcfg vmsg FILE" (a block per message), "zelcfg parse messages FILE" (a row per message) and
// "zelcfg compare contacts|calendar FILE1 FILE2" ("same" or "differs" per pair of records).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/zelcfg/zelcfg_world_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;

// Runs the message and compare commands on fixture files and on small contact files written by the
// tests, and checks exit code, output and error stream. Fixture names a file of the shared fixture
// folder, while Write puts one into a temporary folder that each test gets for itself. Whole
// blocks are compared where the layout matters, and single fragments where column widths or
// further warnings may vary.
std::string Fixture(const char* name) { return std::string(PIM_FIXTURES_DIR) + "/" + name; }

// Adds a temporary folder to the world fixture. It is made after the base is set up and removed
// before the base is torn down.
class MessageCommands : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    ZelcfgWorldTest::SetUp();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zelcfg-compare-XXXXXX";
    // If this fails, the test body is skipped but TearDown still runs. m_dir is then empty, and
    // remove_all on an empty path removes nothing.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(m_dir);
    ZelcfgWorldTest::TearDown();
  }
  std::string Write(const char* name, const std::string& text) const {
    const std::string path = (m_dir / name).string();
    // Binary mode keeps the \r\n of the records as written. The temporary stream is closed at the
    // end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path m_dir;
};

TEST_F(MessageCommands, VMsgShowsFolderAddressesAndParts) {
  const Outcome o = Run({"vmsg", Fixture("email_multipart_attachment.vmg")});
  EXPECT_EQ(o.code, 0) << o.err;
  // A message with warnings still counts as complete, and the exit code stays 0. The last line
  // repeats the state for the file as a whole.
  EXPECT_EQ(o.out,
            "Message 1 (warnings)\n"
            "  Folder:        SENTBOX (msg-sent)\n"
            "  Status:        READ\n"
            "  From:          Jane Doe <jane@example.org>\n"
            "  To:            Rick Roe <rick@example.org>\n"
            "  Cc:            team@example.org\n"
            "  Subject:       Quarterly report\n"
            "  Date:          Mon, 5 Jan 2026 10:20:30 +0100\n"
            "  Part 1:        text/plain, quoted-printable, 66 bytes: Hallo Rick,\n"
            "  Part 2:        application/octet-stream, base64, attachment 768 bytes (figures.bin)\n"
            "\n"
            "1 message, complete with warnings\n");
  // The warning itself goes to the error stream, so the output above can be compared exactly.
  EXPECT_NE(o.err.find("unexpected property: 'Content-Disposition'"), std::string::npos);
}

TEST_F(MessageCommands, ParseMessagesListsARowPerMessage) {
  const Outcome o = Run({"parse", "messages", Fixture("sms_irmc_box.vmg")});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("FOLDER"), std::string::npos);
  EXPECT_NE(o.out.find("INBOX (msg-in)"), std::string::npos);
  EXPECT_NE(o.out.find("SENTBOX (msg-sent)"), std::string::npos);
  EXPECT_NE(o.out.find("05.01.2026 10:20:30"), std::string::npos);
  EXPECT_NE(o.out.find("2 messages, complete\n"), std::string::npos);
  const Outcome sms = Run({"vmsg", Fixture("sms_irmc_box.vmg")});
  // The text shown has 17 characters while the count says 30 bytes, so the two must not be
  // expected to agree.
  EXPECT_NE(sms.out.find("  Part 1:        text/plain, 30 bytes: Bist du heute da?\n"), std::string::npos) << sms.out;
}

TEST_F(MessageCommands, BadMessageFilesAreOneLineErrors) {
  const Outcome contacts = Run({"vmsg", Fixture("phone_v21_qp.vcf")});
  EXPECT_EQ(contacts.code, 1);
  // A contact file holds nothing this command can read, so there is just the error line and it can
  // be compared exactly.
  EXPECT_EQ(contacts.err, "zelcfg: '" + Fixture("phone_v21_qp.vcf") + "' is not a readable message file (error 20)\n");
  const Outcome refused = Run({"parse", "messages", Fixture("vmsg_refused_then_kept.vmg")});
  EXPECT_EQ(refused.code, 1);
  // A file with a refused object still gets its count line on the output, although the exit code
  // is 1.
  EXPECT_NE(refused.out.find("1 message, error 20"), std::string::npos);
  EXPECT_NE(refused.err.find("zelcfg: '" + Fixture("vmsg_refused_then_kept.vmg") +
                             "' has objects that could not be read (error 20)\n"),
            std::string::npos);
  EXPECT_EQ(Run({"vmsg"}).err, "zelcfg: usage: zelcfg vmsg FILE\n");
}

TEST_F(MessageCommands, CompareShowsSameOrDiffersPerPair) {
  // Three records here face two in the second file, giving one pair of each outcome: same, differs
  // and no partner.
  const std::string a = Write("a.vcf",
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nTEL;WORK:+49 30 1234\r\nTITLE:Boss\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Rick\r\nTITLE:Chief\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Poe;Anna\r\nEND:VCARD\r\n");
  // Jane's title and phone number have changed places, and +49 30 1234 is written +4930-1234. She
  // must still come out as the same, so neither property order nor number punctuation may count.
  // Rick's title really differs, and Anna is absent.
  const std::string b = Write("b.vcf",
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nTITLE:Boss\r\nTEL;WORK:+4930-1234\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Rick\r\nTITLE:Janitor\r\nEND:VCARD\r\n");
  const Outcome o = Run({"compare", "contacts", a, b});
  // Differences between the files are a result and not a failure, so the exit code is 0.
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("1  Jane Doe  Jane Doe  same"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("2  Rick Roe  Rick Roe  differs"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("3  Anna Poe  -         only in FILE1"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("1 same, 1 differ, 1 without a partner\n"), std::string::npos) << o.out;

  const Outcome calendar = Run({"compare", "calendar", Fixture("phone_vcal10.vcs"), Fixture("phone_vcal10.vcs")});
  EXPECT_EQ(calendar.code, 0) << calendar.err;
  // A file compared with itself has no unpaired records, and the line then ends after the differ
  // count, without the part about partners.
  EXPECT_NE(calendar.out.find("3 same, 0 differ\n"), std::string::npos) << calendar.out;
}

TEST_F(MessageCommands, CompareFailuresAreOneLine) {
  // The first file has to be readable, so that the last two cases fail because of the second one.
  const std::string good = Write("good.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nEND:VCARD\r\n");
  // Code 2 stands for a wrong command line and 1 for a file that cannot be used. The kind "notes"
  // is refused here, although parse accepts it.
  const zelcfg_test::FailureCase cases[] = {
      {{"compare", "contacts", good}, 2, "zelcfg: usage: zelcfg compare contacts|calendar FILE1 FILE2\n"},
      {{"compare", "notes", good, good}, 2, "zelcfg: usage: zelcfg compare contacts|calendar FILE1 FILE2\n"},
      {{"compare", "contacts", good, "/nonexistent/x.vcf"}, 1, "zelcfg: cannot open '/nonexistent/x.vcf'\n"},
      {{"compare", "contacts", good, Fixture("empty.vcf")}, 1,
       "zelcfg: '" + Fixture("empty.vcf") + "' is not a readable contact file (error 20)\n"},
  };
  ExpectOneLineFailures(cases);
}

}  // namespace
}  // namespace zelcfg
