// Enumeration by index: a walk in order continues from the handle's cursor, the answer is
// always the entry at that index now (whoever changed the key), and a walk costs O(N).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"

using zel::registry::ScopedTestRegistry;

namespace {

// Reads the subkeys and values of one key by index and compares the names with those a fresh walk
// should find. Each test starts with an empty registry object of its own, opens the shared parent
// key and fills it through small helpers or one import. Two table-driven tests change the key
// through a second handle between indices 1 and 2, a third jumps between indices, and the last
// compares the times of a short and a long walk. Status codes are turned into marker strings, so a
// walk that ends early shows up as a plain name mismatch.
constexpr char16_t kParent[] = u"Software\\Enum";

// Creates the key on the first call and opens the same one on later calls, so two calls give two
// separate handles, each able to have its own walk.
HKEY OpenParent() {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kParent, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

// Closing the handle leaves the new subkey in place. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void AddSubkey(HKEY parent, const char16_t* name) {
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyW(parent, name, &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
}

void SetValue(HKEY key, const char16_t* name) {
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
}

std::u16string SubkeyAt(HKEY key, DWORD index) {
  WCHAR name[64];
  // Goes in as the room in characters, terminator included, and comes back as the length without
  // it, which is why the string is built from exactly cch characters.
  DWORD cch = 64;
  const LSTATUS rc = RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr);
  if (rc == ERROR_NO_MORE_ITEMS) return u"(end)";
  return rc == ERROR_SUCCESS ? std::u16string(name, cch) : u"(error)";
}

// The end of the list and a real error give the same marker here, since the tests read values only
// at indices that should exist.
std::u16string ValueAt(HKEY key, DWORD index) {
  WCHAR name[64];
  DWORD cch = 64;
  const LSTATUS rc = RegEnumValueW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr);
  return rc == ERROR_SUCCESS ? std::u16string(name, cch) : u"(none)";
}

// A change made through a second handle after the walk has read indices 0 and 1.
struct ChangeCase {
  const char* label;
  // A plain function pointer, so the lambdas in the tables can capture nothing and get the handle
  // as their argument.
  void (*change)(HKEY other);
  const char16_t* atIndex2;  // what a fresh walk finds there after the change
};

// Subkeys come in name order. With "A" deleted the list is B, C, D, E and index 2 is D, while
// stepping on from B would give C. With "0" added it is 0, A, B, C and so on, so index 2 is B, a
// name the walker has already returned.
TEST(RegistryEnumeration, SubkeysAfterAChangeThroughAnotherHandleAreTheCurrentOnes) {
  const ChangeCase cases[] = {
      {"nothing", [](HKEY) {}, u"C"},
      {"an earlier one deleted", [](HKEY other) { ASSERT_EQ(RegDeleteKeyW(other, u"A"), ERROR_SUCCESS); }, u"D"},
      {"one added before the walk's place", [](HKEY other) { AddSubkey(other, u"0"); }, u"B"},
      {"one added right after it", [](HKEY other) { AddSubkey(other, u"Bb"); }, u"Bb"},
      {"the next one deleted", [](HKEY other) { ASSERT_EQ(RegDeleteKeyW(other, u"C"), ERROR_SUCCESS); }, u"D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTestRegistry registry;
    const HKEY walker = OpenParent();
    const HKEY other = OpenParent();
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) AddSubkey(other, name);
    EXPECT_EQ(SubkeyAt(walker, 0), u"A");
    EXPECT_EQ(SubkeyAt(walker, 1), u"B");
    c.change(other);
    // The other handle has not walked yet, so its answer confirms the table before the walker's is
    // held against it.
    EXPECT_EQ(SubkeyAt(other, 2), c.atIndex2);
    EXPECT_EQ(SubkeyAt(walker, 2), c.atIndex2);
    RegCloseKey(walker);
    RegCloseKey(other);
  }
}

// Values keep the order they were first set in, not name order: "v0" lands behind "v5", and
// rewriting "v1" moves nothing, so index 2 stays "v3" in both cases.
TEST(RegistryEnumeration, ValuesAfterAChangeThroughAnotherHandleAreTheCurrentOnes) {
  const ChangeCase cases[] = {
      {"nothing", [](HKEY) {}, u"v3"},
      {"an earlier one deleted", [](HKEY other) { ASSERT_EQ(RegDeleteValueW(other, u"v1"), ERROR_SUCCESS); }, u"v4"},
      {"one added (it goes last)", [](HKEY other) { SetValue(other, u"v0"); }, u"v3"},
      {"an earlier one rewritten (it keeps its place)", [](HKEY other) { SetValue(other, u"v1"); }, u"v3"},
      {"the next one deleted", [](HKEY other) { ASSERT_EQ(RegDeleteValueW(other, u"v3"), ERROR_SUCCESS); }, u"v4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTestRegistry registry;
    const HKEY walker = OpenParent();
    const HKEY other = OpenParent();
    for (const char16_t* name : {u"v1", u"v2", u"v3", u"v4", u"v5"}) SetValue(other, name);
    EXPECT_EQ(ValueAt(walker, 0), u"v1");
    EXPECT_EQ(ValueAt(walker, 1), u"v2");
    c.change(other);
    EXPECT_EQ(ValueAt(other, 2), c.atIndex2);
    EXPECT_EQ(ValueAt(walker, 2), c.atIndex2);
    RegCloseKey(walker);
    RegCloseKey(other);
  }
}

// Skips ahead, goes back, then jumps to the last of four entries and one past it, so no step but
// the final one follows its predecessor.
TEST(RegistryEnumeration, AWalkOutOfOrderStillAnswersByIndex) {
  ScopedTestRegistry registry;
  const HKEY key = OpenParent();
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) AddSubkey(key, name);
  EXPECT_EQ(SubkeyAt(key, 2), u"C");
  EXPECT_EQ(SubkeyAt(key, 0), u"A");
  EXPECT_EQ(SubkeyAt(key, 3), u"D");
  EXPECT_EQ(SubkeyAt(key, 4), u"(end)");
  EXPECT_EQ(SubkeyAt(HKEY_CURRENT_USER, 0), u"Software");  // a predefined root walks too
  EXPECT_EQ(SubkeyAt(HKEY_CURRENT_USER, 1), u"(end)");
  RegCloseKey(key);
}

// The fastest of three whole walks by index over `count` subkeys, in seconds.
double WalkSeconds(HKEY key, DWORD count) {
  double best = 1e9;
  // The minimum of several runs is least disturbed by other load on the machine.
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    DWORD index = 0;
    WCHAR name[64];
    for (;; ++index) {
      // Set again for each call, because the call replaces it with the length of the name it
      // returned.
      DWORD cch = 64;
      if (RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
    // The loop stops on any failure, so the count tells a true end from an error halfway.
    EXPECT_EQ(index, count);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

TEST(RegistryEnumeration, AWalkOfThreeTimesTheSubkeysTakesAboutThreeTimesAsLong) {
  ScopedTestRegistry registry;
  const HKEY key = OpenParent();
  // Added in one import. A walk that counts the entries before each index costs 9 times as
  // much for 3 times the entries; one that continues from its place about 3 times.
  std::string text = "Windows Registry Editor Version 5.00\n";
  // The first 3,000 go to Small and the other 9,000 to Large. Counting from 100000 keeps every
  // name at seven characters, K100000 to K111999, so only the number of entries differs.
  for (int i = 0; i < 12000; ++i)
    text += "[HKEY_CURRENT_USER\\Software\\Enum\\" + std::string(i < 3000 ? "Small" : "Large") + "\\K" +
            std::to_string(100000 + i) + "]\n";
  ASSERT_EQ(registry.Import(text), ERROR_SUCCESS);
  HKEY small = nullptr, large = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key, u"Small", 0, KEY_READ, &small), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(key, u"Large", 0, KEY_READ, &large), ERROR_SUCCESS);
  const double smallSeconds = WalkSeconds(small, 3000);
  const double largeSeconds = WalkSeconds(large, 9000);
  // Six lies between the 3 of a linear walk and the 9 of a quadratic one, which leaves a factor of
  // two for timing noise.
  EXPECT_LT(largeSeconds, 6 * smallSeconds) << smallSeconds << " s for 3,000, " << largeSeconds << " s for 9,000";
  RegCloseKey(small);
  RegCloseKey(large);
  RegCloseKey(key);
}

}  // namespace
