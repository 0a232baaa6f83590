// The note reader against fixture files in the shapes phones export: a table of one fixture per
// feature, each with the records and the result it must give.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pim/osif_types.h"
#include "pim/prop_convert.h"
#include "pim/vnote_reader.h"
#include "tests/pim/pim_test_support.h"

namespace {

struct NoteProp {
  DWORD flags = 0;
  std::vector<std::string> values;
  std::u16string shown;  // value 0 as the public objects show it
};

struct Note {
  tOSIF_STOREID store = OSIF_STORE_PHONEBOOK;
  tOSIF_ERROR status = OSIF_SUCCESS;
  std::string luid;
  std::string version;
  std::vector<std::vector<NoteProp>> lists;

  const NoteProp* First(int list) const {
    return lists.at(static_cast<size_t>(list)).empty() ? nullptr : &lists[static_cast<size_t>(list)][0];
  }
  std::u16string Shown(int list) const { return First(list) == nullptr ? u"" : First(list)->shown; }
};

struct NoteOutcome {
  tOSIF_ERROR result = OSIF_SUCCESS;
  std::vector<Note> notes;
};

void Collect(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  Note note;
  note.store = store;
  note.status = status;
  note.luid = object->szLuid;
  note.version = object->szVersion;
  note.lists.resize(VNOTE_LIST_COUNT);
  for (int i = 0; i < VNOTE_LIST_COUNT; ++i)
    for (tagProp* prop = object->note.pLists[i]; prop != nullptr; prop = prop->pNext) {
      NoteProp p;
      p.flags = prop->dwFlags;
      for (tagString* v = prop->pValues; v != nullptr; v = v->pNext)
        p.values.emplace_back(v->pszText ? v->pszText : "");
      p.shown = PropToSTR(prop, 0);
      note.lists[static_cast<size_t>(i)].push_back(std::move(p));
    }
  static_cast<NoteOutcome*>(userData)->notes.push_back(std::move(note));
}

NoteOutcome ParseNotesText(const std::string& text) {
  NoteOutcome outcome;
  FILE* file = std::tmpfile();
  if (file == nullptr) return outcome;
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  outcome.result = OSIF_ParseVNotes(file, Collect, &outcome);
  std::fclose(file);
  return outcome;
}

struct NoteFixture {
  const char* file;
  tOSIF_ERROR result;
  size_t notes;
  std::function<void(const NoteOutcome&, const pimtest::CapturedLog&)> check;
};

const NoteFixture kFixtures[] = {
    {"note_v11_qp.vnt", OSIF_OBJECT_WARNINGS, 2,
     [](const NoteOutcome& o, const pimtest::CapturedLog& log) {
       const Note& n = o.notes[0];
       EXPECT_EQ(n.status, OSIF_OBJECT_COMPLETE);
       EXPECT_EQ(n.version, "1.1");
       EXPECT_EQ(n.luid, "000200000007");
       EXPECT_EQ(n.Shown(VNOTE_SUMMARY), u"Einkauf");
       // Soft breaks joined, UTF-8 decoded, and the ";" stays inside the one value.
       ASSERT_NE(n.First(VNOTE_BODY), nullptr);
       EXPECT_EQ(n.First(VNOTE_BODY)->values.size(), 1u);
       EXPECT_EQ(n.Shown(VNOTE_BODY), u"Milch; Brot\r\nK\u00e4se und Butter");
       EXPECT_EQ(n.First(VNOTE_BODY)->flags, OSIF_PROP_QUOTED_PRINTABLE | OSIF_PROP_CHARSET);
       EXPECT_EQ(n.Shown(VNOTE_DCREATED), u"20260105T083000Z");
       EXPECT_EQ(n.Shown(VNOTE_LAST_MODIFIED), u"20260106T101500Z");
       EXPECT_EQ(n.Shown(VNOTE_CATEGORIES), u"Privat");
       EXPECT_EQ(n.Shown(VNOTE_CLASS), u"PUBLIC");
       // A maker's own line is a warning; the note is still delivered.
       EXPECT_EQ(o.notes[1].status, OSIF_OBJECT_WARNINGS);
       EXPECT_EQ(o.notes[1].Shown(VNOTE_BODY), u"Call back");
       EXPECT_TRUE(log.Has("OSIF:  Warning - Parser encountered unknown property: 'X-SONY-COLOR'"));
     }},
    {"note_v20.vnt", OSIF_ERROR_EOF, 1,
     [](const NoteOutcome& o, const pimtest::CapturedLog& log) {
       EXPECT_TRUE(log.Has("OSIF:  Error - vNote version '2.0' is not supported"));
       // The refused note is read past, nested object included; the next one is kept.
       EXPECT_EQ(o.notes[0].Shown(VNOTE_BODY), u"kept");
       EXPECT_EQ(o.notes[0].status, OSIF_OBJECT_COMPLETE);
     }},
    {"note_missing_end.vnt", OSIF_ERROR_EOF, 1,
     [](const NoteOutcome& o, const pimtest::CapturedLog& log) {
       EXPECT_EQ(o.notes[0].Shown(VNOTE_BODY), u"first");
       EXPECT_TRUE(log.Has("OSIF:  Error - vNote missing END tag or does not contain required VERSION property"));
     }},
    {"note_no_version_blank.vnt", OSIF_ERROR_EOF, 1,
     [](const NoteOutcome& o, const pimtest::CapturedLog& log) {
       EXPECT_TRUE(log.Has("OSIF:  Error - vNote missing END tag or does not contain required VERSION property"));
       // A contact between notes is skipped whole: its N line is no note property.
       EXPECT_TRUE(log.Has("OSIF:  Warning - Parser encountered unknown property: 'BEGIN'"));
       EXPECT_FALSE(log.Has("OSIF:  Warning - Parser encountered unknown property: 'N'"));
       EXPECT_TRUE(log.Has("OSIF:  Warning - Parser encounted a blank line in vNote"));
       EXPECT_EQ(o.notes[0].status, OSIF_OBJECT_WARNINGS);
       EXPECT_EQ(o.notes[0].Shown(VNOTE_BODY), u"after a blank line");
     }},
    {"note_not_a_note.vnt", OSIF_ERROR_EOF, 0,
     [](const NoteOutcome&, const pimtest::CapturedLog& log) {
       EXPECT_TRUE(log.Has("OSIF:  Error - vNote does not have a BEGIN tag"));
     }},
};

class VNoteFixtureTest : public pimtest::PimTest, public ::testing::WithParamInterface<NoteFixture> {};

TEST_P(VNoteFixtureTest, ReadsFixtureIntoRecords) {
  const NoteFixture& f = GetParam();
  pimtest::CapturedLog log;
  const NoteOutcome outcome = ParseNotesText(pimtest::Fixture(f.file));
  EXPECT_EQ(outcome.result, f.result);
  ASSERT_EQ(outcome.notes.size(), f.notes);
  for (const Note& n : outcome.notes) EXPECT_EQ(n.store, OSIF_STORE_NOTES);
  f.check(outcome, log);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VNoteFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<NoteFixture>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(VNoteTokenTest, NamesInAnyCaseAndNothingElse) {
  const std::pair<const char*, int> cases[] = {
      {"BEGIN", VNOTE_TOKEN_BEGIN},   {"x-irmc-luid", VNOTE_TOKEN_X_IRMC_LUID}, {"Version", VNOTE_TOKEN_VERSION},
      {"DCREATED", VNOTE_TOKEN_DCREATED}, {"last-modified", VNOTE_TOKEN_LAST_MODIFIED},
      {"SUMMARY", VNOTE_TOKEN_SUMMARY}, {"body", VNOTE_TOKEN_BODY}, {"CATEGORIES", VNOTE_TOKEN_CATEGORIES},
      {"CLASS", VNOTE_TOKEN_CLASS},   {"END", VNOTE_TOKEN_END},  {"BODYX", VNOTE_TOKEN_UNKNOWN},
      {"", VNOTE_TOKEN_UNKNOWN},      {nullptr, VNOTE_TOKEN_UNKNOWN},
  };
  for (const auto& [name, token] : cases) EXPECT_EQ(GetVNoteTokenId(name), token) << (name ? name : "(none)");
}

}  // namespace
