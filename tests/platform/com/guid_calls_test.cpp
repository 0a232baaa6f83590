// CLSIDFromString's exact text form and CoCreateGuid's scripted and random ids.
#include "platform/com/guid_calls.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/win_error.h"

namespace {

TEST(ClsidFromString, OnlyTheBracedFormReads) {
  struct Case {
    const char16_t* text;
    HRESULT hr;
  } cases[] = {
      {u"{B4809678-1C71-48ad-9EA3-460B68E79D3C}", S_OK},
      {u"B4809678-1C71-48ad-9EA3-460B68E79D3C", CO_E_CLASSSTRING},
      {u"{B4809678-1C71-48ad-9EA3-460B68E79D3C", CO_E_CLASSSTRING},
      {u"{B4809678-1C71-48ad-9EA3-460B68E79D3C}x", CO_E_CLASSSTRING},
      {u"{B4809678-1C71-48ad-9EA3_460B68E79D3C}", CO_E_CLASSSTRING},
      {u"{B4809678-1C71-48ad-9EA3-460B68E79D3G}", CO_E_CLASSSTRING},
      {u"{B48096", CO_E_CLASSSTRING},
      {u"", CO_E_CLASSSTRING},
  };
  for (const auto& c : cases) {
    CLSID id;
    std::memset(&id, 0xEE, sizeof id);
    EXPECT_EQ(CLSIDFromString(c.text, &id), c.hr) << std::u16string(c.text).size();
    if (c.hr == S_OK) {
      EXPECT_EQ(id, (CLSID{0xB4809678, 0x1C71, 0x48AD, {0x9E, 0xA3, 0x46, 0x0B, 0x68, 0xE7, 0x9D, 0x3C}}));
    } else {
      EXPECT_EQ(id, CLSID{});
    }
  }
  CLSID id;
  EXPECT_EQ(CLSIDFromString(nullptr, &id), E_INVALIDARG);
}

TEST(CoCreateGuid, ScriptedIdsFirstThenRandomVersionFourIds) {
  const GUID scripted = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  zel::com::ScriptNextGuids({scripted});
  GUID a{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  EXPECT_EQ(a, scripted);
  GUID b{};
  GUID c{};
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  ASSERT_EQ(CoCreateGuid(&c), S_OK);
  EXPECT_FALSE(b == c);
  EXPECT_EQ(b.Data3 >> 12, 4);
  EXPECT_EQ(b.Data4[0] & 0xC0, 0x80);
  zel::com::ScriptGuidFailure(E_OUTOFMEMORY);
  GUID d = scripted;
  EXPECT_EQ(CoCreateGuid(&d), E_OUTOFMEMORY);
  EXPECT_EQ(d, scripted);
  zel::com::ScriptGuidFailure(std::nullopt);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

}  // namespace
