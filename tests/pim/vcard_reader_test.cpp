// The contact reader against fixture files in the shapes phones and desktop address books
// export, and against generated files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "pim/osif_types.h"
#include "pim/vcard_reader.h"
#include "tests/pim/pim_test_support.h"

namespace {

using pimtest::ObjectSnapshot;
using pimtest::ParseOutcome;
using Strings = std::vector<std::string>;

// A BASE64 value as its temporary file holds it: lines of at most 65 characters.
std::string InLinesOf65(const std::string& value) {
  std::string lines;
  // substr shortens the last piece by itself: 70 characters give lines of 65 and 5, and 130 give
  // exactly two lines with no empty third. Each line ends in \n, the last one too, and an empty
  // value gives an empty string.
  for (size_t i = 0; i < value.size(); i += 65) lines += value.substr(i, 65) + "\n";
  return lines;
}

// One row of the fixture table: the file, the result of the whole parse, the number of records
// delivered and the checks particular to that file.
struct CardFixture {
  const char* file;
  tOSIF_ERROR result;
  size_t objects;
  // Called after the record count has been asserted, so it may index objects below that count. An
  // ASSERT in it returns from the lambda only.
  std::function<void(const ParseOutcome&, const pimtest::CapturedLog&)> check;
};

const CardFixture kFixtures[] = {
    {"phone_v21_qp.vcf", OSIF_OBJECT_COMPLETE, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       const ObjectSnapshot& c = o.objects[0];
       EXPECT_EQ(c.version, "2.1");
       EXPECT_EQ(c.luid, "000100000001");
       EXPECT_EQ(c.List(VCARD_N)[0].values.size(), 5u);
       EXPECT_EQ(c.Wide(VCARD_N, 0), u"M\u00fcller");
       EXPECT_EQ(c.Wide(VCARD_N, 1), u"J\u00fcrgen");
       // The display name is put together from the N values, here value 1 before value 0, rather
       // than read from a property of its own.
       EXPECT_EQ(c.name, u"J\u00fcrgen M\u00fcller");
       // Three physical lines joined at their soft breaks; "=3D" stays data.
       EXPECT_EQ(c.Wide(VCARD_NOTE), u"First line\r\nSecond line with = sign\r\nthird");
       // A value ending in an escaped "=" is no soft break: ORG is still its own line.
       EXPECT_EQ(c.Wide(VCARD_TITLE), u"E=mc=");
       EXPECT_EQ(c.Value(VCARD_ORG), "Physics Dept");
       ASSERT_EQ(c.List(VCARD_TEL).size(), 2u);
       EXPECT_EQ(c.List(VCARD_TEL)[0].params, Strings({"CELL"}));
       EXPECT_EQ(c.List(VCARD_TEL)[1].params, Strings({"WORK", "VOICE"}));
       // The second argument picks the value inside a property and the third the property inside
       // its list, so this is the first value of the second TEL.
       EXPECT_EQ(c.Value(VCARD_TEL, 0, 1), "+49 30 987654");
       EXPECT_EQ(c.List(VCARD_ADR)[0].values.size(), 7u);
       EXPECT_EQ(c.Wide(VCARD_ADR, 2), u"Hauptstra\u00dfe 1");
       EXPECT_EQ(c.Value(VCARD_ADR, 6), "Deutschland");
       // Compared for equality, so any further flag on the property would fail the test.
       EXPECT_EQ(c.List(VCARD_N)[0].flags, OSIF_PROP_QUOTED_PRINTABLE | OSIF_PROP_CHARSET);
     }},
    {"phone_v21_photo.vcf", OSIF_OBJECT_WARNINGS, 2,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       const ObjectSnapshot& c = o.objects[0];
       EXPECT_EQ(c.status, OSIF_OBJECT_WARNINGS);
       EXPECT_TRUE(log.Has("OSIF:  Warning - Parser encounted a blank line in vCard"));
       ASSERT_EQ(c.List(VCARD_PHOTO).size(), 1u);
       const auto& photo = c.List(VCARD_PHOTO)[0];
       // Masked, unlike the flags check of the first fixture, because only the BASE64 bit matters
       // here.
       EXPECT_EQ(photo.flags & OSIF_PROP_BASE64, OSIF_PROP_BASE64);
       // A BASE64 value goes to a temporary file and not into the value list. Code that reads
       // values[0] of such a property would find nothing.
       EXPECT_TRUE(photo.values.empty());
       // The content is an optional that is dereferenced below, so the check has to end here if
       // there is none.
       ASSERT_TRUE(photo.attachmentContent.has_value());
       const std::string joined =
           "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////"
           "//////////////////////////////////////////////////////////////////////////8A8AAAAAAA==";
       // The file holds the text still in BASE64, broken anew into lines of 65, and not the
       // decoded picture. A consumer has to decode it before the record is released, since the
       // file goes away with it.
       EXPECT_EQ(*photo.attachmentContent, InLinesOf65(joined));
       // Releasing the record deleted the file.
       EXPECT_FALSE(std::filesystem::exists(*photo.attachmentPath));
       EXPECT_EQ(c.Value(VCARD_TEL), "555 0101");
       // The status stays 19 for the rest of the file.
       EXPECT_EQ(o.objects[1].status, OSIF_OBJECT_WARNINGS);
       EXPECT_EQ(o.objects[1].Value(VCARD_N), "Roe");
     }},
    {"desktop_v30.vcf", OSIF_OBJECT_COMPLETE, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       const ObjectSnapshot& c = o.objects[0];
       EXPECT_EQ(c.version, "3.0");
       // UTF-8 is the text of a 3.0 card without CHARSET.
       EXPECT_EQ(c.List(VCARD_FN)[0].codePage, 65001u);
       EXPECT_EQ(c.Wide(VCARD_FN), u"Dr. Zo\u00eb \u00c5str\u00f6m");
       EXPECT_EQ(c.Wide(VCARD_N, 3), u"Dr.");
       // Value gives the stored text with its backslash, while Wide also removes the escape, as
       // the next check shows. The escaped comma does not split the value.
       EXPECT_EQ(c.Value(VCARD_ORG, 0), "Example\\, Inc.");
       EXPECT_EQ(c.Wide(VCARD_ORG, 0), u"Example, Inc.");
       EXPECT_EQ(c.Wide(VCARD_ORG, 1), u"Research");
       EXPECT_EQ(c.Wide(VCARD_TITLE), u"Head of R&D; Labs");
       EXPECT_EQ(c.Wide(VCARD_NOTE),
                 u"Line one\r\nLine two with a long text that is folded over several lines by the exporter");
       // The whole "TYPE=WORK,VOICE" is kept as one parameter. In the 2.1 card above, WORK and
       // VOICE are two separate ones, so code that looks for a phone type has to handle both
       // shapes.
       EXPECT_EQ(c.List(VCARD_TEL)[0].params, Strings({"TYPE=WORK,VOICE"}));
       // Commas do not separate values, so the two categories arrive as a single string.
       EXPECT_EQ(c.Value(VCARD_CATEGORIES), "Work,Friends");
       const auto& photo = c.List(VCARD_PHOTO)[0];
       ASSERT_TRUE(photo.attachmentContent.has_value());
       EXPECT_EQ(*photo.attachmentContent, InLinesOf65("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
                                                       "YPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="));
     }},
    {"modern_v40_then_v30.vcf", OSIF_ERROR_EOF, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       // A card with an unsupported version is skipped and the next one is still read. The file's
       // result stays an end-of-file error even though the record kept has a complete status.
       EXPECT_TRUE(log.Has("OSIF:  Error - vCard version '4.0' is not supported"));
       EXPECT_EQ(o.objects[0].Wide(VCARD_FN), u"Kept Later");
       EXPECT_EQ(o.objects[0].status, OSIF_OBJECT_COMPLETE);
     }},
    {"no_version.vcf", OSIF_OBJECT_COMPLETE, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       // The assumed version is also written to the record, so consumers find "2.1" there and not
       // an empty text. The result stays complete, since this message does not count as a warning
       // in it.
       EXPECT_EQ(o.objects[0].version, "2.1");
       EXPECT_TRUE(log.Has("OSIF:  WARNING - vCard missing VERSION property.  Assuming '2.1'."));
     }},
    {"no_version_utf8.vcf", OSIF_OBJECT_COMPLETE, 2,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       const ObjectSnapshot& utf8 = o.objects[0];
       EXPECT_EQ(utf8.version, "2.1");
       EXPECT_EQ(utf8.List(VCARD_N)[0].codePage, 65001u);
       EXPECT_EQ(utf8.Wide(VCARD_N), u"Cot\u00e9");
       EXPECT_EQ(utf8.Wide(VCARD_ORG), u"Caf\u00e9 du Nord");
       // A byte that is no UTF-8 keeps the default charset.
       EXPECT_EQ(o.objects[1].List(VCARD_N)[0].codePage, 0u);
       EXPECT_EQ(o.objects[1].Value(VCARD_N), "Cot\xe9");
     }},
    {"blank_lines_between.vcf", OSIF_OBJECT_COMPLETE, 2,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       EXPECT_EQ(o.objects[0].Value(VCARD_N), "First");
       EXPECT_EQ(o.objects[1].Value(VCARD_N), "Second");
     }},
    {"cr_only.vcf", OSIF_OBJECT_COMPLETE, 2,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       EXPECT_EQ(o.objects[0].Value(VCARD_TEL), "555 0199");
       EXPECT_EQ(o.objects[1].Value(VCARD_N, 1), "Older");
     }},
    {"shift_jis.vcf", OSIF_OBJECT_COMPLETE, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       EXPECT_EQ(o.objects[0].Wide(VCARD_N, 0), u"\u5c71\u7530");
       // Here value 0 comes first, the reverse of the order in the first fixture's name. Code that
       // needs the family name must take it from N and not from a position in the display name.
       EXPECT_EQ(o.objects[0].name, u"\u5c71\u7530 \u592a\u90ce");
     }},
    {"western_1252.vcf", OSIF_OBJECT_COMPLETE, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) {
       EXPECT_EQ(o.objects[0].Wide(VCARD_N, 0), u"Fran\u00e7ois");
       EXPECT_EQ(o.objects[0].Wide(VCARD_N, 1), u"Ren\u00e9");
       // No CHARSET: the incoming default, 1252.
       EXPECT_EQ(o.objects[0].Wide(VCARD_FN), u"Ren\u00e9e Caf\u00e9");
     }},
    {"outlook_fields.vcf", OSIF_OBJECT_WARNINGS, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog& log) {
       const ObjectSnapshot& c = o.objects[0];
       EXPECT_TRUE(log.Has("OSIF:  Warning - Parser encountered unknown property: 'dept'"));
       // The five values stand in the order family, given, middle, prefix and suffix, which is the
       // order of N in the vCard standard.
       EXPECT_EQ(c.List(VCARD_N)[0].values, Strings({"Smith", "John", "Quincy", "Mr.", "Jr."}));
       EXPECT_EQ(c.List(VCARD_ORG)[0].values, Strings({"Acme", "Engineering"}));
       ASSERT_EQ(c.List(VCARD_TEL).size(), 2u);
       EXPECT_EQ(c.List(VCARD_TEL)[1].params, Strings({"X-ASSISTANT"}));
       // The assistant's number is an ordinary second TEL, told apart only by its X-ASSISTANT
       // parameter, whereas the assistant's name has a property of its own.
       EXPECT_EQ(c.Value(VCARD_TEL, 0, 1), "+1 555 0109");
       EXPECT_EQ(c.Value(VCARD_GENDER), "MALE");
       EXPECT_EQ(c.Value(VCARD_ASSISTANT), "Mary");
       // The values are reordered as 3, 1, 2, 0, 4 and joined with single spaces.
       EXPECT_EQ(c.name, u"Mr. John Quincy Smith Jr.");
     }},
    {"bom_utf8.vcf", OSIF_OBJECT_COMPLETE, 1,
     [](const ParseOutcome& o, const pimtest::CapturedLog&) { EXPECT_EQ(o.objects[0].Wide(VCARD_FN), u"Byte Bom"); }},
    {"missing_end.vcf", OSIF_ERROR_EOF, 0,
     [](const ParseOutcome&, const pimtest::CapturedLog& log) {
       // No record is delivered for a card without its END, so this row can rely only on the log
       // and the result.
       EXPECT_TRUE(log.Has("OSIF:  Error - vCard missing END tag or does not contain required properties"));
     }},
    {"empty.vcf", OSIF_ERROR_EOF, 0,
     [](const ParseOutcome&, const pimtest::CapturedLog& log) {
       EXPECT_TRUE(log.Has("OSIF:  Error - vCard does not have a BEGIN tag"));
     }},
};

class VCardFixtureTest : public pimtest::PimTest, public ::testing::WithParamInterface<CardFixture> {};

TEST_P(VCardFixtureTest, ReadsFixtureIntoRecords) {
  const CardFixture& f = GetParam();
  pimtest::CapturedLog log;
  const ParseOutcome outcome = pimtest::ParseCardsText(pimtest::Fixture(f.file));
  EXPECT_EQ(outcome.result, f.result);
  // Must be an ASSERT: the row's check indexes objects directly, and a short list would be read
  // past its end.
  ASSERT_EQ(outcome.objects.size(), f.objects);
  for (const ObjectSnapshot& o : outcome.objects) EXPECT_EQ(o.store, OSIF_STORE_PHONEBOOK);
  f.check(outcome, log);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VCardFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<CardFixture>& info) {
                           // GoogleTest allows only letters, digits and underscores here, so
                           // "empty.vcf" becomes "empty_vcf". Each row needs a different file
                           // name, because duplicate test names are rejected.
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

using VCardReaderTest = pimtest::PimTest;

TEST_F(VCardReaderTest, TenThousandContactsArriveInOrder) {
  std::string file;
  constexpr int kCount = 10000;
  // The same number is written to N and TEL, so comparing TEL alone against the index shows
  // whether a contact is missing, doubled or out of order.
  for (int i = 0; i < kCount; ++i)
    file += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Person" + std::to_string(i) + ";Test\r\nTEL;CELL:" + std::to_string(i) +
            "\r\nEND:VCARD\r\n";
  const ParseOutcome outcome = pimtest::ParseCardsText(file);
  EXPECT_EQ(outcome.result, OSIF_OBJECT_COMPLETE);
  ASSERT_EQ(outcome.objects.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(outcome.objects[i].Value(VCARD_TEL), std::to_string(i));
}

TEST_F(VCardReaderTest, TwoParsesOnTwoThreadsKeepTheirOwnRecords) {
  // The tag starts each name, giving "a0" to "a499" in one file and "b0" to "b499" in the other. A
  // record that strays into the wrong parse is then visible by its first letter.
  auto file = [](const std::string& tag) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "BEGIN:VCARD\nVERSION:3.0\nN:" + tag + std::to_string(i) + "\nEND:VCARD\n";
    return text;
  };
  ParseOutcome a, b;
  // Each thread writes only its own outcome. Both are captured by reference, so the joins have to
  // come before the results are read and before the locals go out of scope.
  std::thread first([&] { a = pimtest::ParseCardsText(file("a")); });
  std::thread second([&] { b = pimtest::ParseCardsText(file("b")); });
  first.join();
  second.join();
  ASSERT_EQ(a.objects.size(), 500u);
  ASSERT_EQ(b.objects.size(), 500u);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(a.objects[i].Value(VCARD_N), "a" + std::to_string(i));
    EXPECT_EQ(b.objects[i].Value(VCARD_N), "b" + std::to_string(i));
  }
}

TEST_F(VCardReaderTest, StreamAlreadyAtItsEndGivesEndOfFileWithoutMessage) {
  pimtest::CapturedLog log;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // Reading from the new, empty file sets the stream's end-of-file indicator before the parser
  // sees it. The empty.vcf fixture ends with the same error but logs a missing BEGIN, whereas this
  // case has to stay silent.
  EXPECT_EQ(std::fgetc(f), EOF);
  EXPECT_EQ(OSIF_ParseVCards(f, nullptr, nullptr), OSIF_ERROR_EOF);
  std::fclose(f);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(VCardReaderTest, LinesBetweenObjectsAreSkippedWithWarning) {
  const ParseOutcome outcome = pimtest::ParseCardsText(
      "BEGIN:VCARD\nVERSION:2.1\nN:A\nEND:VCARD\nstray text\nBEGIN:VCARD\nVERSION:2.1\nN:B\nEND:VCARD\n");
  EXPECT_EQ(outcome.result, OSIF_OBJECT_WARNINGS);
  ASSERT_EQ(outcome.objects.size(), 2u);
  // The stray line lowers the result of the file but not the status of the card before it, which
  // was already complete when the line was read.
  EXPECT_EQ(outcome.objects[0].status, OSIF_OBJECT_COMPLETE);
  EXPECT_EQ(outcome.objects[1].Value(VCARD_N), "B");
}

TEST_F(VCardReaderTest, FileNotStartingWithBeginIsRefused) {
  pimtest::CapturedLog log;
  // The complete card after the first line is not read either: the reader gives up instead of
  // searching for the next BEGIN. Stray lines are skipped only once a first object has been read.
  const ParseOutcome outcome = pimtest::ParseCardsText("N:A\nBEGIN:VCARD\nN:B\nEND:VCARD\n");
  EXPECT_EQ(outcome.result, OSIF_ERROR_EOF);
  EXPECT_TRUE(outcome.objects.empty());
  EXPECT_TRUE(log.Has("OSIF:  Error - vCard does not have a BEGIN tag"));
}

TEST_F(VCardReaderTest, MissingNameGetsAnEmptyNameProperty) {
  pimtest::CapturedLog log;
  const ParseOutcome outcome = pimtest::ParseCardsText("BEGIN:VCARD\nVERSION:2.1\nFN:Only Full\nEND:VCARD\n");
  ASSERT_EQ(outcome.objects.size(), 1u);
  // The property is present but has no values. Consumers can rely on finding an N, yet must check
  // its value list before taking the first entry.
  ASSERT_EQ(outcome.objects[0].List(VCARD_N).size(), 1u);
  EXPECT_TRUE(outcome.objects[0].List(VCARD_N)[0].values.empty());
  EXPECT_TRUE(log.Has("OSIF:  WARNING - vCard missing N property."));
}

// The inner END closes only the embedded card. TEL:111 after it still belongs to the outer one,
// while Agent and 999 are dropped, so N and TEL each appear once.
TEST_F(VCardReaderTest, EmbeddedObjectPropertiesAreSkipped) {
  const ParseOutcome outcome = pimtest::ParseCardsText(
      "BEGIN:VCARD\nVERSION:2.1\nN:Boss\nBEGIN:VCARD\nN:Agent\nTEL:999\nEND:VCARD\nTEL:111\nEND:VCARD\n");
  ASSERT_EQ(outcome.objects.size(), 1u);
  ASSERT_EQ(outcome.objects[0].List(VCARD_N).size(), 1u);
  ASSERT_EQ(outcome.objects[0].List(VCARD_TEL).size(), 1u);
  EXPECT_EQ(outcome.objects[0].Value(VCARD_TEL), "111");
}

TEST_F(VCardReaderTest, OverlongNamesAndParametersAreCut) {
  const std::string name(300, 'X');
  const std::string params(600, 'P');
  const ParseOutcome outcome = pimtest::ParseCardsText("BEGIN:VCARD\nVERSION:2.1\n" + name + ";" + params +
                                                       ":value\nTEL;" + params + ":42\nEND:VCARD\n");
  EXPECT_EQ(outcome.result, OSIF_OBJECT_WARNINGS);
  ASSERT_EQ(outcome.objects.size(), 1u);
  ASSERT_EQ(outcome.objects[0].List(VCARD_TEL).size(), 1u);
  // 600 characters are cut to 127, yet the value after the colon is still found: the rest of the
  // parameter text is skipped and not taken for data. The 300-character name on the line before
  // must not disturb this line.
  EXPECT_EQ(outcome.objects[0].List(VCARD_TEL)[0].params, Strings({std::string(127, 'P')}));
  EXPECT_EQ(outcome.objects[0].Value(VCARD_TEL), "42");
}

TEST_F(VCardReaderTest, SecondOrgLineFillsTheFirst) {
  const ParseOutcome outcome =
      pimtest::ParseCardsText("BEGIN:VCARD\nVERSION:2.1\nN:A\nORG:First;Unit\nORG:Second\nEND:VCARD\n");
  ASSERT_EQ(outcome.objects.size(), 1u);
  ASSERT_EQ(outcome.objects[0].List(VCARD_ORG).size(), 1u);
  // The second line replaces values by position. "Second" takes the place of "First", while "Unit"
  // stays because the new line has nothing at that position, so no second ORG property is added.
  EXPECT_EQ(outcome.objects[0].List(VCARD_ORG)[0].values, Strings({"Second", "Unit"}));
}

}  // namespace
