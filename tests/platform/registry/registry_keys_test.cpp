// Keys: creation and opening (case, dispositions, paths), deletion rules, enumeration order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"

using zel::registry::ScopedTestRegistry;

namespace {

// Exercises how keys are created, found, deleted and listed, both below the predefined hives and
// through opened handles. The fixture imports no data, so the tests build the tree they need with
// its helpers, which create keys with full access and gather subkey names by index. Some tests
// hold on to a handle after it is closed, after its key is deleted or after the registry is
// replaced, to pin down which error such a handle gives.
class RegistryKeys : public ::testing::Test {
 protected:
  // The caller owns the returned handle and must close it. A failed create is reported through
  // EXPECT and the test goes on, so the result can then be null.
  HKEY Create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                              disposition),
              ERROR_SUCCESS);
    return key;
  }
  void CreateAndClose(HKEY parent, const char16_t* path) { RegCloseKey(Create(parent, path)); }

  // Walks the index upward until ERROR_NO_MORE_ITEMS. Another error is reported and also ends the
  // loop, which has no other bound.
  std::vector<std::u16string> Subkeys(HKEY key) {
    std::vector<std::u16string> names;
    // Holds the longest name that PathRules accepts, 255 characters, and its NUL.
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
      // The count goes in as the buffer size and comes out as the name's length, so it is set anew
      // each round. Left at 2 after "10", it would be too small for "Alpha".
      DWORD cch = 256;
      const LSTATUS rc = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      if (rc != ERROR_SUCCESS) break;
      names.emplace_back(name, cch);
    }
    return names;
  }

  ScopedTestRegistry registry;
};

TEST_F(RegistryKeys, OpensInAnyLetterCaseAndKeepsTheStoredCase) {
  CreateAndClose(HKEY_CURRENT_USER, u"Software\\Veltrix");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\VELTRIX", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
  // One entry in the stored spelling shows that the upper-case open neither renamed the key nor
  // made a second one.
  EXPECT_EQ(Subkeys(software), std::vector<std::u16string>{u"Veltrix"});
  RegCloseKey(software);
}

TEST_F(RegistryKeys, CreateReportsNewThenExistingAndCreatesParents) {
  DWORD disposition = 0;
  // One call makes all the missing levels, and the disposition describes the last of them.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Devices\\0", &disposition));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"software\\VELTRIX\\devices\\0", &disposition));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // This level was made as a parent by the first call, so it already counts as existing.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\Veltrix", &disposition));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Devices", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryKeys, HivesAreSeparate) {
  CreateAndClose(HKEY_CURRENT_USER, u"Software\\OnlyUser");
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS}) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(hive, u"Software\\OnlyUser", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
  }
}

TEST_F(RegistryKeys, OpenOfAMissingKeyAnswersFileNotFound) {
  CreateAndClose(HKEY_CURRENT_USER, u"Software");
  // Starts as a non-null dummy, so the check for null below proves that a failed open writes to
  // the output.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // A path whose first part is already missing gives the same answer as one missing just its last
  // part.
  EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Missing\\Deeper", &key), ERROR_FILE_NOT_FOUND);
}

struct PathCase {
  const char16_t* path;
  LSTATUS create;
};

TEST_F(RegistryKeys, PathRules) {
  // The limit applies to one path component, not to the whole path: maxPath has 9 + 255 = 264
  // characters and is accepted, while a single name of 256 is refused.
  const std::u16string longName(256, u'k');
  const std::u16string maxName(255, u'k');
  const std::u16string longPath = u"Software\\" + longName;
  const std::u16string maxPath = u"Software\\" + maxName;
  // The last two entries point into the strings above, which must outlive the table.
  const PathCase cases[] = {
      {u"Software\\Trailing\\", ERROR_SUCCESS},
      {u"\\Leading", ERROR_BAD_PATHNAME},
      {u"Software\\\\Double", ERROR_BAD_PATHNAME},
      {maxPath.c_str(), ERROR_SUCCESS},
      {longPath.c_str(), ERROR_INVALID_PARAMETER},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PathCase& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              c.create);
    if (key != nullptr) RegCloseKey(key);
  }
  HKEY key = nullptr;
  // The key is found without the trailing backslash, so that backslash added no empty component.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Trailing", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryKeys, EmptySubkeyOpensTheSameKey) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Veltrix");
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(parent, u"", 0, KEY_ALL_ACCESS, &again), ERROR_SUCCESS);
  // An empty subkey given to RegOpenKeyExW yields a second handle to the same key, and each of the
  // two needs its own close.
  EXPECT_NE(again, parent);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(again, u"Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  // The value was written through the other handle, so finding it here shows that both name one
  // key.
  EXPECT_EQ(RegQueryValueExW(parent, u"Flag", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKeyW(parent, nullptr, &same), ERROR_SUCCESS);
  // With a null subkey RegOpenKeyW hands back the handle it was given. It must not be closed
  // separately, as that would close parent twice.
  EXPECT_EQ(same, parent);
  RegCloseKey(again);
  RegCloseKey(parent);
}

TEST_F(RegistryKeys, InvalidHandlesAreRefused) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Closed");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  HKEY sub = nullptr;
  // The handle is checked before the path, so the answer is not file-not-found although "x" was
  // never created.
  EXPECT_EQ(RegOpenKeyExW(key, u"x", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // predefined keys never close
}

TEST_F(RegistryKeys, HandlesFromAnEarlierRegistryAreInvalid) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Before");
  // Replaces the registry while the handle is open. The key's contents go with the old registry,
  // as the failed reopen below shows.
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  // This differs from ERROR_KEY_DELETED, which a handle gets when its key is deleted within the
  // same registry.
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  HKEY reopened = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Before", 0, KEY_READ, &reopened), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeys, DeleteKeyRefusesAKeyWithSubkeys) {
  CreateAndClose(HKEY_CURRENT_USER, u"Software\\Veltrix\\Child");
  // The refusal leaves both keys in place; the parent can go once the child has been deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\VELTRIX\\child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);  // a root stays
}

TEST_F(RegistryKeys, TreeDeletionsRemoveEverythingBelow) {
  // The remove member is a plain function pointer, so its lambdas cannot capture. The flag
  // keyRemains tells whether Software\Tree itself should survive the call.
  struct Case {
    const char* name;
    LSTATUS (*remove)();
    bool keyRemains;
  };
  const Case cases[] = {
      {"RegDeleteTreeW with a subkey", [] { return RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree"); }, false},
      {"SHDeleteKeyW", [] { return SHDeleteKeyW(HKEY_CURRENT_USER, u"software\\tree"); }, false},
      {"RegDeleteTreeW on the key itself",
       [] {
         HKEY key = nullptr;
         RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tree", 0, KEY_ALL_ACCESS, &key);
         // A null subkey empties the key behind the handle but leaves the key itself, unlike the
         // call that names it by path.
         const LSTATUS rc = RegDeleteTreeW(key, nullptr);
         RegCloseKey(key);
         return rc;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the tree for each case, with a value at the top and one two levels down.
    HKEY leaf = Create(HKEY_CURRENT_USER, u"Software\\Tree\\A\\B");
    const DWORD v = 7;
    RegSetValueExW(leaf, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(leaf);
    HKEY tree = Create(HKEY_CURRENT_USER, u"Software\\Tree");
    RegSetValueExW(tree, u"top", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(tree);

    EXPECT_EQ(c.remove(), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tree\\A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    const LSTATUS treeOpen = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tree", 0, KEY_READ, &key);
    EXPECT_EQ(treeOpen, c.keyRemains ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (treeOpen == ERROR_SUCCESS) {
      // A surviving key must have lost its own values as well as its subkeys.
      EXPECT_EQ(RegQueryValueExW(key, u"top", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
      RegCloseKey(key);
    }
    // Clears the key that the last case leaves behind, which the check after the loop needs. The
    // status is ignored because the other cases have already removed it.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree");
  }
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeys, AHandleToADeletedKeyAnswersKeyDeleted) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Gone");
  // An open handle does not hold up the deletion; the handle outlives its key.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Gone"), ERROR_SUCCESS);
  const DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
  // Re-creating the path makes a new key; the old handle still names the deleted one.
  CreateAndClose(HKEY_CURRENT_USER, u"Software\\Gone");
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  RegCloseKey(key);
}

TEST_F(RegistryKeys, SubkeysEnumerateInCaseInsensitiveOrder) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Order");
  for (const char16_t* name : {u"beta", u"Alpha", u"_under", u"Gamma", u"10", u"9", u"ALPHA2", u"\u00e9t\u00e9"})
    CreateAndClose(parent, name);
  // Names compare by their upper-case characters, not as numbers: "10" comes before "9", and "_"
  // (U+005F) follows "Gamma" because it lies after "Z" (U+005A). Comparing in lower case would put
  // "_under" before "Alpha".
  const std::vector<std::u16string> expected = {u"10", u"9", u"Alpha", u"ALPHA2", u"beta", u"Gamma", u"_under",
                                                u"\u00e9t\u00e9"};
  EXPECT_EQ(Subkeys(parent), expected);
  WCHAR name[8];
  EXPECT_EQ(RegEnumKeyW(parent, 2, name, 8), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Alpha");
  // There are eight names, so index 8 is the first one past the end.
  EXPECT_EQ(RegEnumKeyW(parent, 8, name, 8), ERROR_NO_MORE_ITEMS);
  RegCloseKey(parent);
}

TEST_F(RegistryKeys, DeletingIndexZeroDuringAWalkMovesToTheNext) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Walk");
  for (const char16_t* name : {u"a", u"b", u"c"}) CreateAndClose(parent, name);
  std::vector<std::u16string> deleted;
  WCHAR name[16];
  DWORD cch = 16;
  // The index stays at 0 because each deletion moves the remaining names down by one. Counting up
  // would skip "b".
  while (RegEnumKeyExW(parent, 0, name, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    deleted.emplace_back(name, cch);
    // ASSERT is needed to end the loop: if the delete failed, index 0 would return the same name
    // for ever.
    ASSERT_EQ(RegDeleteKeyW(parent, name), ERROR_SUCCESS);
    // The call left 1 here, the length of "a", and the next name needs room for 2 with its NUL.
    cch = 16;
  }
  EXPECT_EQ(deleted, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(Subkeys(parent).empty());
  RegCloseKey(parent);
}

TEST_F(RegistryKeys, EnumerationWithASmallNameBufferAnswersMoreData) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Small");
  CreateAndClose(parent, u"LongerName");
  WCHAR name[16] = u"untouched";
  DWORD cch = 10;  // needs 11 with the NUL
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // A buffer that is too small is left alone, not filled with a cut-off name.
  EXPECT_EQ(std::u16string(name), u"untouched");
  cch = 11;
  FILETIME written{};
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &cch, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
  // The count comes back without the NUL: 11 went in and 10 comes out.
  EXPECT_EQ(cch, 10u);
  // The struct was zeroed beforehand, so a non-zero high half shows that a time was filled in.
  EXPECT_NE(written.dwHighDateTime, 0u);
  // RegEnumKeyW takes the size by value; 10 is again one short of the name with its NUL.
  EXPECT_EQ(RegEnumKeyW(parent, 0, name, 10), ERROR_MORE_DATA);
  RegCloseKey(parent);
}

}  // namespace
