// Comparison of two key trees: values by name, type and data, subkeys recursively.
#include "config/key_tree_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Seeds two identical trees under the current user, applies one change to tree B and checks
// whether KeyTreesEqual notices it. Each table row carries its change as a function, so the test
// body stays the same for every kind of difference, and the unchanged row shows that equal trees
// do compare as equal.
const std::u16string kA = u"Software\\Veltrix\\Test\\A";
const std::u16string kB = u"Software\\Veltrix\\Test\\B";

void SeedTree(const std::u16string& root) {
  SetDword(HKEY_CURRENT_USER, root, u"One", 1);
  SetValue(HKEY_CURRENT_USER, root, u"Big", REG_BINARY, std::vector<BYTE>(3000, 7));
  SetValue(HKEY_CURRENT_USER, root + u"\\Child\\Grandchild", u"Text", REG_SZ, WideBytes(u"x", true));
}

// Both handles start as null, so a key that fails to open gives false and is not closed, while an
// opened one is closed on either result.
bool Compare() {
  HKEY a = nullptr, b = nullptr;
  RegOpenKeyExW(HKEY_CURRENT_USER, kA.c_str(), 0, KEY_READ, &a);
  RegOpenKeyExW(HKEY_CURRENT_USER, kB.c_str(), 0, KEY_READ, &b);
  const bool equal = a != nullptr && b != nullptr && zel::config::KeyTreesEqual(a, b);
  if (a != nullptr) RegCloseKey(a);
  if (b != nullptr) RegCloseKey(b);
  return equal;
}

struct TreeCase {
  const char* label;
  void (*change)();  // applied to tree B
  bool equal;
};

class KeyTrees : public ::testing::TestWithParam<TreeCase> {};

TEST_P(KeyTrees, DifferAtAnyLevel) {
  zel::registry::ScopedTestRegistry reg;
  SeedTree(kA);
  SeedTree(kB);
  GetParam().change();
  EXPECT_EQ(Compare(), GetParam().equal);
}

// The extra value and the extra subkey exist only in B, so a comparison that merely walked A's
// names would miss them.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTrees,
    ::testing::Values(TreeCase{"Same", [] {}, true},
                      TreeCase{"ValueData", [] { SetDword(HKEY_CURRENT_USER, kB, u"One", 2); }, false},
                      TreeCase{"ValueType",
                               [] {
                                 // These are the bytes of the DWORD 1 in little-endian order, so
                                 // the type is the only difference.
                                 SetValue(HKEY_CURRENT_USER, kB, u"One", REG_BINARY, {1, 0, 0, 0});
                               },
                               false},
                      TreeCase{"ExtraValue", [] { SetDword(HKEY_CURRENT_USER, kB, u"Two", 2); }, false},
                      TreeCase{"DeepValue",
                               [] {
                                 // Same length as the seeded "x", so only the data differs, two
                                 // levels down.
                                 SetValue(HKEY_CURRENT_USER, kB + u"\\Child\\Grandchild", u"Text", REG_SZ,
                                          WideBytes(u"y", true));
                               },
                               false},
                      TreeCase{"ExtraSubkey", [] { CreateKey(HKEY_CURRENT_USER, kB + u"\\Other"); }, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
