// Change notification: which changes signal a watch's event (filter, subtree), that a watch
// fires once, and that closing its handle ends it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/kernel/sync.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"

using zel::registry::ScopedTestRegistry;

namespace {

// Arms a change watch on HKCU\Software\Watched, makes a change and polls an event to see whether
// the watch fired. The table test builds a new registry, event and watch for each case, so one
// case's change cannot reach the next; the fixture tests start from one seeded set. The polls do
// not wait, so the signal has to be up by the time the changing call returns.
const DWORD kOne = 1;

// Writes 1, the value the seed already gives "v". The table expects a signal all the same, so a
// set counts as a change even when the data stays equal.
LSTATUS SetValue(const char16_t* path, const char16_t* name) {
  return SHSetValueW(HKEY_CURRENT_USER, path, name, REG_DWORD, &kOne, 4);
}

// Also succeeds for a key that already exists, which lets the table check that merely opening one
// through a create gives no signal.
LSTATUS CreateKey(HKEY root, const char16_t* path) {
  HKEY key = nullptr;
  const LSTATUS rc = RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (key != nullptr) RegCloseKey(key);
  return rc;
}

// A timeout of 0 polls without blocking. The events here are manual-reset, so the poll does not
// use up the signal.
bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Child serves the subtree cases, and the HKLM key gives the other-hive case the same path to work
// under.
constexpr char kSeed[] =
    "Windows Registry Editor Version 5.00\n"
    "[HKEY_CURRENT_USER\\Software\\Watched\\Child]\n"
    "[HKEY_CURRENT_USER\\Software\\Watched]\n\"v\"=dword:1\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Watched]\n";

// A seeded registry, an event and a KEY_READ handle to HKCU\Software\Watched.
class RegistryNotify : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registry.Import(kSeed), ERROR_SUCCESS);
    event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Watched", 0, KEY_READ, &watched), ERROR_SUCCESS);
  }
  // Closes whatever handle the member holds at the end, so a test that closes it early must put a
  // live one back.
  void TearDown() override {
    RegCloseKey(watched);
    CloseHandle(event);
  }
  ScopedTestRegistry registry;
  HANDLE event = nullptr;
  HKEY watched = nullptr;
};

struct NotifyCase {
  const char* label;
  BOOL subtree;
  DWORD filter;
  std::function<LSTATUS()> change;
  bool signalled;
};

TEST(RegistryNotifyCases, SignalTheEventForMatchingChangesOnly) {
  const DWORD name = REG_NOTIFY_CHANGE_NAME;
  const DWORD lastSet = REG_NOTIFY_CHANGE_LAST_SET;
  // A change on the watched key, or a direct subkey added or deleted, counts without the subtree
  // flag. A child's value or a grandchild needs the flag, and the filter must match as well.
  const NotifyCase cases[] = {
      {"value set, last-set filter", FALSE, lastSet, [] { return SetValue(u"Software\\Watched", u"v"); }, true},
      {"value set, name filter", FALSE, name, [] { return SetValue(u"Software\\Watched", u"v"); }, false},
      {"value deleted", FALSE, lastSet,
       [] {
         HKEY key = nullptr;
         // Opens its own handle because the watching one has just KEY_NOTIFY, which does not allow
         // a delete.
         RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Watched", 0, KEY_SET_VALUE, &key);
         const LSTATUS rc = RegDeleteValueW(key, u"V");
         RegCloseKey(key);
         return rc;
       },
       true},
      {"child's value, subtree", TRUE, lastSet, [] { return SetValue(u"Software\\Watched\\Child", u"v"); }, true},
      {"child's value, no subtree", FALSE, lastSet, [] { return SetValue(u"Software\\Watched\\Child", u"v"); },
       false},
      {"subkey added, name filter", FALSE, name,
       [] { return CreateKey(HKEY_CURRENT_USER, u"Software\\Watched\\New"); }, true},
      {"subkey added, last-set filter", FALSE, lastSet,
       [] { return CreateKey(HKEY_CURRENT_USER, u"Software\\Watched\\New"); }, false},
      {"existing subkey opened by create", FALSE, name,
       [] { return CreateKey(HKEY_CURRENT_USER, u"Software\\Watched\\Child"); }, false},
      {"grandchild added, subtree", TRUE, name,
       [] { return CreateKey(HKEY_CURRENT_USER, u"Software\\Watched\\Child\\Deep"); }, true},
      {"grandchild added, no subtree", FALSE, name,
       [] { return CreateKey(HKEY_CURRENT_USER, u"Software\\Watched\\Child\\Deep"); }, false},
      {"subkey deleted", FALSE, name,
       [] { return RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\WATCHED\\child"); }, true},
      {"watched key deleted", FALSE, lastSet,
       [] { return RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Watched"); }, true},
      {"same path in another hive", TRUE, name | lastSet,
       [] { return CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Watched\\New"); }, false},
      {"value set by an import", FALSE, lastSet,
       [] {
         zel::registry::RegFileError error;
         return static_cast<LSTATUS>(zel::registry::ImportRegText(
             "Windows Registry Editor Version 5.00\n[HKCU\\Software\\Watched]\n\"w\"=\"x\"\n", &error));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTestRegistry registry;
    ASSERT_EQ(registry.Import(kSeed), ERROR_SUCCESS);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HKEY watched = nullptr;
    // KEY_NOTIFY alone is enough to arm a watch; no read right is needed.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Watched", 0, KEY_NOTIFY, &watched), ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, c.subtree, c.filter, event, TRUE), ERROR_SUCCESS);
    EXPECT_FALSE(Signalled(event));
    // The change itself must succeed, or a case that expects no signal would pass because nothing
    // had happened.
    EXPECT_EQ(c.change(), ERROR_SUCCESS);
    EXPECT_EQ(Signalled(event), c.signalled);
    RegCloseKey(watched);
    CloseHandle(event);
  }
}

TEST_F(RegistryNotify, AWatchFiresOnceAndEndsWithItsHandle) {
  ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(u"Software\\Watched", u"v"), ERROR_SUCCESS);
  EXPECT_TRUE(Signalled(event));
  // The manual-reset event would stay signalled from the first change and hide whether the second
  // one fired.
  ResetEvent(event);
  ASSERT_EQ(SetValue(u"Software\\Watched", u"v"), ERROR_SUCCESS);
  EXPECT_FALSE(Signalled(event));

  // Arms the watch again, since the first one is spent; otherwise the silence below would say
  // nothing about closing the handle.
  ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE), ERROR_SUCCESS);
  RegCloseKey(watched);
  // The new handle carries no watch, and it gives TearDown a live handle to close.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Watched", 0, KEY_READ, &watched), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(u"Software\\Watched", u"v"), ERROR_SUCCESS);
  EXPECT_FALSE(Signalled(event));
}

TEST_F(RegistryNotify, RefusesWhatItCannotWatch) {
  HKEY noNotify = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Watched", 0, KEY_QUERY_VALUE, &noNotify), ERROR_SUCCESS);
  // The filter and event are valid, so the missing notify right is what causes the refusal.
  EXPECT_EQ(RegNotifyChangeKeyValue(noNotify, FALSE, REG_NOTIFY_CHANGE_NAME, event, TRUE), ERROR_ACCESS_DENIED);
  RegCloseKey(noNotify);
  // From here each call spoils one argument of an otherwise good request: an empty filter, no
  // event, then the synchronous form.
  EXPECT_EQ(RegNotifyChangeKeyValue(watched, FALSE, 0, event, TRUE), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_NAME, nullptr, TRUE), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_NAME, event, FALSE), ERROR_NOT_SUPPORTED);
}

}  // namespace
