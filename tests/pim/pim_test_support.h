// Test support for the PIM readers and conversions: a private registry, file sandbox and
// fresh code-page cache per test, captured LogMsg lines, and snapshots of the records the
// readers hand to their callback (which are released when the callback returns).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pim/osif_types.h"
#include "platform/registry/test_registry.h"

namespace pimtest {

// Collects every LogMsg line while alive.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  std::vector<std::string> Lines() const;
  bool Has(std::string_view line) const;
  size_t Count(std::string_view line) const;
};

// Every PIM test: an empty in-memory registry, a sandbox folder as drive C (temporary files
// land there), code pages read afresh, all messages sent.
class PimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Seeds HKCU "Software\Veltrix\BTConfig\General" with a string value.
  void SetGeneralString(const char* name, const char* value);
  std::filesystem::path SandboxDir() const { return m_sandbox; }

  zel::registry::ScopedTestRegistry m_registry;

 private:
  std::filesystem::path m_sandbox;
};

struct PropSnapshot {
  DWORD flags = 0;
  std::vector<std::string> params;
  std::vector<std::string> values;
  std::optional<std::string> attachmentPath;     // host path
  std::optional<std::string> attachmentContent;  // the file's bytes while the record lived
  UINT codePage = 0;
  std::vector<std::u16string> wide;  // each value as PropToBSTR shows it
};

struct ObjectSnapshot {
  tOSIF_STOREID store = OSIF_STORE_PHONEBOOK;
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  std::string luid;
  std::string version;
  BYTE entryType = 0;
  BYTE allDay = 0;
  std::u16string callerText;
  std::vector<std::vector<PropSnapshot>> lists;  // by list index of the store's layout
  std::u16string name;                           // osif_GetObjectName

  const std::vector<PropSnapshot>& List(int index) const { return lists.at(static_cast<size_t>(index)); }
  // Value i of property p of the list (raw, and as wide text), or "" when absent.
  std::string Value(int list, size_t i = 0, size_t p = 0) const;
  std::u16string Wide(int list, size_t i = 0, size_t p = 0) const;
};

struct ParseOutcome {
  tOSIF_ERROR result = OSIF_SUCCESS;
  std::vector<ObjectSnapshot> objects;
};

// Parses a stream, a text or a file of tests/pim/data with the contact or calendar reader.
ParseOutcome ParseCards(FILE* file);
ParseOutcome ParseCalendars(FILE* file, const char16_t* callerText = u"");
ParseOutcome ParseCardsText(std::string_view text);
ParseOutcome ParseCalendarsText(std::string_view text, const char16_t* callerText = u"");
std::string Fixture(const char* name);

}  // namespace pimtest
