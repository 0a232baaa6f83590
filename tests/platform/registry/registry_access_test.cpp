// Access: the mask kept on each handle, read-only hives (a non-administrator), and the
// recorder's log of opens, creates, sets and deletes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"

using zel::registry::RecordedRegCall;
using zel::registry::RegCall;
using zel::registry::ScopedTestRegistry;
using zel::registry::SetHiveReadOnly;

namespace {

// Checks which registry calls a handle's access mask and a hive's read-only switch let through,
// and what the recorder notes about them. The fixture seeds the same Software\Veltrix tree in HKCU
// and HKLM, so mask tests and hive tests work on like data. Two tests run the shared table of
// writes and compare the status codes; the others call the API directly. The recorder test depends
// on the exact number and order of its calls.
const DWORD kOne = 1;
// kOne has static storage, so the pointer stays valid for the whole run. Callers pass a size of 4,
// the bytes of one DWORD.
const BYTE* OneBytes() { return reinterpret_cast<const BYTE*>(&kOne); }

// Pairs a trace label with a write that hands back its raw status, so one entry can be expected to
// succeed in one test and be refused in another.
struct WriteCase {
  const char* label;
  std::function<LSTATUS(HKEY)> write;
};

// Each write, given a handle to Software\Veltrix (which holds value "v" and subkey "Sub").
const WriteCase kWrites[] = {
    {"RegSetValueExW", [](HKEY k) { return RegSetValueExW(k, u"v", 0, REG_DWORD, OneBytes(), 4); }},
    {"RegDeleteValueW", [](HKEY k) { return RegDeleteValueW(k, u"v"); }},
    {"RegCreateKeyExW of a new key",
     [](HKEY k) {
       HKEY sub = nullptr;
       // Asks just KEY_READ for the new key, so a refusal comes from the creation itself. In a
       // read-only hive a write mask is refused even for an existing key.
       const LSTATUS rc = RegCreateKeyExW(k, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr);
       if (sub != nullptr) RegCloseKey(sub);
       return rc;
     }},
};

class RegistryAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder test finds its own open at index 0, so it relies on this import leaving no
    // entries in the log.
    ASSERT_EQ(registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_CURRENT_USER\\Software\\Veltrix\\Sub]\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Sub]\n"
                              "[HKEY_CURRENT_USER\\Software\\Veltrix]\n\"v\"=dword:00000001\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrix]\n\"v\"=dword:00000001\n"),
              ERROR_SUCCESS);
  }
  // Returns a handle that the caller must close. It uses EXPECT because a gtest ASSERT cannot be
  // used in a function that returns a value.
  HKEY Open(HKEY hive, REGSAM access) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(hive, u"Software\\Veltrix", 0, access, &key), ERROR_SUCCESS);
    return key;
  }
  ScopedTestRegistry registry;
};

TEST_F(RegistryAccess, AReadOnlyHandleCannotWrite) {
  for (const auto& c : kWrites) {
    SCOPED_TRACE(c.label);
    // The refused attempt comes first: a delete that went through here would leave no "v" for the
    // second attempt to remove.
    HKEY key = Open(HKEY_CURRENT_USER, KEY_READ);
    EXPECT_EQ(c.write(key), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    key = Open(HKEY_CURRENT_USER, KEY_READ | KEY_WRITE);
    EXPECT_EQ(c.write(key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
}

TEST_F(RegistryAccess, AWriteOnlyHandleCannotRead) {
  // KEY_SET_VALUE carries neither the query nor the enumerate right, so both reads below must fail
  // although "v" and "Sub" exist.
  HKEY key = Open(HKEY_CURRENT_USER, KEY_SET_VALUE);
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  WCHAR name[8];
  // Index 0 is the seeded "Sub", so the refusal is due to the mask and not to running out of
  // items.
  EXPECT_EQ(RegEnumKeyW(key, 0, name, 8), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, OneBytes(), 4), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryAccess, WowViewFlagsAreAcceptedAndIgnored) {
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    // Both views must reach the same seeded value, since the import wrote it once without naming a
    // view.
    HKEY key = Open(HKEY_LOCAL_MACHINE, KEY_READ | view);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 1u);
    RegCloseKey(key);
  }
}

TEST_F(RegistryAccess, AReadOnlyHiveRefusesEveryChange) {
  SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_TRUE(zel::registry::IsHiveReadOnly(HKEY_LOCAL_MACHINE));
  EXPECT_FALSE(zel::registry::IsHiveReadOnly(HKEY_CURRENT_USER));
  for (const auto& c : kWrites) {
    SCOPED_TRACE(c.label);
    // The mask of this handle would refuse the writes by itself. The calls on the predefined
    // handle below show the switch at work, because that handle accepts writes once the switch is
    // off.
    HKEY key = Open(HKEY_LOCAL_MACHINE, KEY_READ);
    EXPECT_EQ(c.write(key), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // The hive root has no value "v", yet the delete answers access denied and not file-not-found,
    // so the access check comes before the lookup.
    EXPECT_EQ(c.write(HKEY_LOCAL_MACHINE), ERROR_ACCESS_DENIED);
  }
  HKEY key = nullptr;
  // Asking for write access fails even for an existing key; reading still works.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Other", &key), ERROR_ACCESS_DENIED);
  // Sub is a leaf on purpose: deleting a key that has subkeys also answers ERROR_ACCESS_DENIED,
  // which would hide the cause.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Sub"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHSetValueW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix", u"v", REG_DWORD, &kOne, 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry.Import("Windows Registry Editor Version 5.00\n[HKLM\\Software\\Veltrix]\n\"v\"=dword:2\n"),
            ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix", &key), ERROR_SUCCESS);  // maximum allowed: read
  DWORD v = 0, size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
  // The refused import carried 2, so reading 1 shows that it changed nothing.
  EXPECT_EQ(v, 1u);
  RegCloseKey(key);
  // The other hives are untouched by the switch.
  EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"v", 0, REG_DWORD, OneBytes(), 4), ERROR_SUCCESS);
  // The same predefined handle accepts writes again at once, with nothing to reopen.
  SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"v", 0, REG_DWORD, OneBytes(), 4), ERROR_SUCCESS);
}

TEST_F(RegistryAccess, TheRecorderLogsOpensCreatesSetsAndDeletes) {
  HKEY key = nullptr;
  // The import stored "Veltrix"; the different spelling here lets the log show whose spelling it
  // keeps.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VELTRIX", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, OneBytes(), 4), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Made", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, OneBytes(), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"Count"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Made"), ERROR_SUCCESS);
  // Sub and "v" are still below the key, but the whole removal counts as one log entry.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Veltrix"), ERROR_SUCCESS);

  const auto calls = registry.Calls();
  // Closes are not logged: one open, one create, two sets and three deletions make 7. ASSERT stops
  // the test here because the checks below index up to 6.
  ASSERT_EQ(calls.size(), 7u);
  const auto expect = [&](size_t i, RegCall call, std::u16string key, std::u16string value, REGSAM access,
                          LSTATUS result) {
    SCOPED_TRACE(::testing::Message() << "call " << i);
    EXPECT_EQ(calls[i].call, call);
    EXPECT_EQ(calls[i].key, key);
    EXPECT_EQ(calls[i].value, value);
    EXPECT_EQ(calls[i].access, access);
    EXPECT_EQ(calls[i].result, result);
  };
  // The path is logged as the caller spelled it, after the full hive name.
  expect(0, RegCall::OpenKey, u"HKEY_CURRENT_USER\\Software\\VELTRIX", u"", KEY_READ, ERROR_SUCCESS);
  // A refused call is logged too, under the path its handle was opened with. Access is 0 for calls
  // that take no mask.
  expect(1, RegCall::SetValue, u"HKEY_CURRENT_USER\\Software\\VELTRIX", u"v", 0, ERROR_ACCESS_DENIED);
  expect(2, RegCall::CreateKey, u"HKEY_CURRENT_USER\\Software\\Veltrix\\Made", u"", KEY_WRITE, ERROR_SUCCESS);
  expect(3, RegCall::SetValue, u"HKEY_CURRENT_USER\\Software\\Veltrix\\Made", u"Count", 0, ERROR_SUCCESS);
  expect(4, RegCall::DeleteValue, u"HKEY_CURRENT_USER\\Software\\Veltrix\\Made", u"Count", 0, ERROR_SUCCESS);
  expect(5, RegCall::DeleteKey, u"HKEY_CURRENT_USER\\Software\\Veltrix\\Made", u"", 0, ERROR_SUCCESS);
  expect(6, RegCall::DeleteTree, u"HKEY_CURRENT_USER\\Software\\Veltrix", u"", 0, ERROR_SUCCESS);
  EXPECT_EQ(calls[3].type, REG_DWORD);
  registry.ClearCalls();
  // The local copy taken above is unaffected by the clearing, so the log has to be asked for
  // again.
  EXPECT_TRUE(registry.Calls().empty());
}

}  // namespace
