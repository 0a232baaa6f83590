// Test support for the PIM tests.
#include "tests/pim/pim_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "core/udp_log.h"
#include "pim/code_pages.h"
#include "pim/object_name.h"
#include "pim/osif_log.h"
#include "pim/prop_convert.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"

namespace pimtest {

namespace {

// Runs the contact and calendar readers on a stream and turns each record they pass to their
// callback into strings and numbers that outlive it. ParseCards and ParseCalendars give the reader
// Collect together with the address of a local ParseOutcome; Collect appends one ObjectSnapshot
// per call, built through SnapshotLists and SnapshotProp, and the reader's own return code goes
// into result. Log text takes a separate path: an observer appends it to g_logLines, which is
// shared by the whole process and touched only under g_logMutex. PimTest puts the sandbox,
// code-page cache and trace level in place before a test body runs.
std::mutex g_logMutex;
std::vector<std::string> g_logLines;

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A node without text is stored as "", so positions in params and values still match the node
// positions in the live lists.
PropSnapshot SnapshotProp(tagProp* prop) {
  PropSnapshot s;
  s.flags = prop->dwFlags;
  for (tagString* p = prop->pParams; p != nullptr; p = p->pNext) s.params.emplace_back(p->pszText ? p->pszText : "");
  for (tagString* v = prop->pValues; v != nullptr; v = v->pNext) s.values.emplace_back(v->pszText ? v->pszText : "");
  // Both attachment fields stay unset when there is no attachment or its path has no host form.
  // The bytes are read here because the file may be gone once the record is released.
  if (prop->pAttachment != nullptr && prop->pAttachment->pszPath != nullptr) {
    std::string host;
    if (zel::file::ToHostPath(prop->pAttachment->pszPath, &host) == ERROR_SUCCESS) {
      s.attachmentPath = host;
      s.attachmentContent = ReadHostFile(host);
    }
  }
  s.codePage = prop->uCodePage;  // before a conversion settles it
  // Needs the live property, so it cannot be put off until after the callback; wide ends up as
  // long as values.
  for (size_t i = 0; i < s.values.size(); ++i) s.wide.push_back(PropToSTR(prop, i));
  return s;
}

// Taking the array by reference keeps its length N, so the result has one entry per list, empty
// ones included, and list indexes stay valid for ObjectSnapshot::List.
template <size_t N>
std::vector<std::vector<PropSnapshot>> SnapshotLists(tagProp* (&lists)[N]) {
  std::vector<std::vector<PropSnapshot>> out(N);
  for (size_t i = 0; i < N; ++i)
    for (tagProp* p = lists[i]; p != nullptr; p = p->pNext) out[i].push_back(SnapshotProp(p));
  return out;
}

// userData must point to a ParseOutcome. The store decides which part of the record is read: the
// phonebook uses card, and every other store is read as cal.
void Collect(tOSIF_STOREID store, tagvObject* object, tOSIF_ERROR status, void* userData) {
  auto* outcome = static_cast<ParseOutcome*>(userData);
  ObjectSnapshot s;
  s.store = store;
  s.status = status;
  s.luid = object->szLuid;
  s.version = object->szVersion;
  if (store == OSIF_STORE_PHONEBOOK) {
    s.lists = SnapshotLists(object->card.pLists);
  } else {
    s.entryType = object->cal.bEntryType;
    s.allDay = object->cal.bAllDayEvent;
    s.callerText = object->cal.szCallerText;
    s.lists = SnapshotLists(object->cal.pLists);
  }
  WCHAR name[512];
  osif_GetObjectName(store, object, name, 512);
  s.name = name;
  outcome->objects.push_back(std::move(s));
}

// Returns null when no temporary file can be made; otherwise the caller closes the stream. The
// rewind matters because writing leaves the position at the end, where a reader would find
// nothing.
FILE* StreamOf(std::string_view text) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

}  // namespace

// Keep one instance alive at a time: a second one would empty the lines of the first, and
// whichever is destroyed first removes the observer for both.
CapturedLog::CapturedLog() {
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.clear();
  }
  zel::core::SetLogMsgObserver([](int, std::string_view text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(text);
  });
}

CapturedLog::~CapturedLog() { zel::core::SetLogMsgObserver(nullptr); }

std::vector<std::string> CapturedLog::Lines() const {
  std::lock_guard<std::mutex> lock(g_logMutex);
  return g_logLines;
}

bool CapturedLog::Has(std::string_view line) const { return Count(line) > 0; }

size_t CapturedLog::Count(std::string_view line) const {
  std::lock_guard<std::mutex> lock(g_logMutex);
  size_t n = 0;
  // Compares whole lines, not parts of them, so a test has to give the full text with its prefix.
  for (const std::string& l : g_logLines) n += l == line ? 1 : 0;
  return n;
}

void PimTest::SetUp() {
  // Must be a writable array, since mkdtemp replaces the six X characters in place.
  char pattern[] = "/tmp/pimtest-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  m_sandbox = pattern;
  zel::file::UseSandbox(m_sandbox.string());
  zel::pim::ResetCodePageCacheForTest();
  goep_trace_level = OSIF_TRACE_LEVEL_DEFAULT;
}

void PimTest::TearDown() {
  zel::pim::ResetCodePageCacheForTest();
  zel::file::UseDefaultLayout();
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the teardown.
  std::filesystem::remove_all(m_sandbox, ignored);
}

// Both arguments go into the .reg text as they are, so quotes and backslashes must come already
// escaped. The cache is reset after the import so that a code page read earlier in the test does
// not hide the new value.
void PimTest::SetGeneralString(const char* name, const char* value) {
  std::ostringstream reg;
  reg << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n\""
      << name << "\"=\"" << value << "\"\n";
  ASSERT_EQ(m_registry.Import(reg.str()), ERROR_SUCCESS);
  zel::pim::ResetCodePageCacheForTest();
}

// An absent property or value gives "", but a list index outside the layout throws from List.
std::string ObjectSnapshot::Value(int list, size_t i, size_t p) const {
  const auto& props = List(list);
  if (props.size() <= p || props[p].values.size() <= i) return "";
  return props[p].values[i];
}

std::u16string ObjectSnapshot::Wide(int list, size_t i, size_t p) const {
  const auto& props = List(list);
  if (props.size() <= p || props[p].wide.size() <= i) return u"";
  return props[p].wide[i];
}

ParseOutcome ParseCards(FILE* file) {
  ParseOutcome outcome;
  outcome.result = OSIF_ParseVCards(file, Collect, &outcome);
  return outcome;
}

ParseOutcome ParseCalendars(FILE* file, const char16_t* callerText) {
  ParseOutcome outcome;
  outcome.result = OSIF_ParseVCalendars(file, callerText, Collect, &outcome);
  return outcome;
}

ParseOutcome ParseCardsText(std::string_view text) {
  FILE* f = StreamOf(text);
  // Without a temporary file the outcome is the default one: OSIF_SUCCESS and no objects.
  if (f == nullptr) return {};
  ParseOutcome outcome = ParseCards(f);
  std::fclose(f);
  return outcome;
}

ParseOutcome ParseCalendarsText(std::string_view text, const char16_t* callerText) {
  FILE* f = StreamOf(text);
  if (f == nullptr) return {};
  ParseOutcome outcome = ParseCalendars(f, callerText);
  std::fclose(f);
  return outcome;
}

// A file that cannot be opened gives an empty string, not a failure.
std::string Fixture(const char* name) { return ReadHostFile(std::string(PIM_TEST_DATA_DIR) + "/" + name); }

}  // namespace pimtest
