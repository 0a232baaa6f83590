// Send-to targets: each class's key, defaults and values, and the level group that compares
// and copies "Installed" only.
#include "config/sendto_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Runs the send-to classes through the test registry, where each target has a subkey of the path
// below, named after itself. The shared base class holds the "Installed" switch, and the Internet
// Explorer class adds two picture options that are saved after it. Comparison and assignment at
// the level of the shared base look at the switch alone, while the root settings class compares
// the key.
constexpr char16_t kSendTo[] = u"Software\\Veltrix\\BTConfig\\SendTo";

TEST(SendToTargets, EachTargetSavesItsInstalledSwitchUnderItsOwnName) {
  zel::registry::ScopedTestRegistry reg;
  std::vector<std::unique_ptr<CBTSendToCfg>> targets;
  targets.push_back(std::make_unique<CBTSendToIExplorerCfg>());
  targets.push_back(std::make_unique<CBTSendToNotesCfg>());
  targets.push_back(std::make_unique<CBTSendToAccessCfg>());
  targets.push_back(std::make_unique<CBTSendToVisio2002Cfg>());
  targets.push_back(std::make_unique<CBTSendToPowerPointCfg>());
  targets.push_back(std::make_unique<CBTSendToExcelCfg>());
  targets.push_back(std::make_unique<CBTSendToProjectCfg>());
  targets.push_back(std::make_unique<CBTSendToWordCfg>());
  targets.push_back(std::make_unique<CBTSendToOutlookCfg>());
  // Paired with the targets above by position, so both lists must be extended in the same order.
  const std::vector<std::u16string> names = {
      u"InternetExplorer", u"Notes", u"Access", u"Visio2002", u"PowerPoint", u"Excel", u"Project", u"Word", u"Outlook"};
  for (size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(std::u16string(targets[i]->m_szKeyName), names[i]);
    EXPECT_EQ(targets[i]->m_hBaseKey, HKEY_CURRENT_USER);
    EXPECT_EQ(targets[i]->m_dwInstalled, 0u);
    targets[i]->m_dwInstalled = 1;
    // Called through the base pointer, as the loop knows no concrete class; the key name set by
    // each constructor decides where the value lands.
    ASSERT_EQ(targets[i]->Save(), ERROR_SUCCESS);
    const auto stored = GetValue(HKEY_CURRENT_USER, std::u16string(kSendTo) + u"\\" + names[i], u"Installed");
    ASSERT_TRUE(stored.has_value()) << i;
    EXPECT_EQ(stored->type, REG_DWORD);
  }
  // A fresh object starts with 0, so the 1 must come from the registry.
  CBTSendToWordCfg word;
  ASSERT_EQ(word.Read(), ERROR_SUCCESS);
  EXPECT_EQ(word.m_dwInstalled, 1u);
}

TEST(SendToIExplorer, PictureOptionsFollowInstalledAndRoundTrip) {
  zel::registry::ScopedTestRegistry reg;
  CBTSendToIExplorerCfg out;
  EXPECT_EQ(out.m_dwSendPictures, 1u);
  EXPECT_EQ(out.m_dwPromptForPictures, 0u);
  // All three fields are moved away from their defaults of 0, 1 and 0, so none can pass the
  // re-read by staying untouched.
  out.m_dwInstalled = 1;
  out.m_dwSendPictures = 0;
  out.m_dwPromptForPictures = 1;
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  std::vector<std::u16string> order;
  for (const auto& call : reg.Calls())
    if (call.call == zel::registry::RegCall::SetValue) order.push_back(call.value);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Installed", u"SendPictures", u"PromptForPictures"}));

  CBTSendToIExplorerCfg in;
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(in.m_dwInstalled, 1u);
  EXPECT_EQ(in.m_dwSendPictures, 0u);
  EXPECT_EQ(in.m_dwPromptForPictures, 1u);
}

TEST(SendToLevelGroup, ComparesAndCopiesInstalledOnly) {
  CBTSendToIExplorerCfg a;
  CBTSendToIExplorerCfg b;
  b.m_dwSendPictures = 0;
  b.SetKeyName(u"Other");
  EXPECT_TRUE(a == b);  // neither the key nor the picture options count
  // The root comparison sees the changed key name, which the level group ignored.
  EXPECT_FALSE(static_cast<const CBTCfg&>(a) == static_cast<const CBTCfg&>(b));
  b.m_dwInstalled = 1;
  EXPECT_TRUE(a != b);

  CBTSendToCfg& target = a;
  // Both sides have the shared base type, so its assignment runs and not that of the derived
  // class. The switch goes from 0 to 1, but a keeps its own key and its picture option of 1,
  // although b holds 0 there.
  target = static_cast<const CBTSendToCfg&>(b);
  EXPECT_EQ(a.m_dwInstalled, 1u);
  EXPECT_EQ(std::u16string(a.m_szKeyName), u"InternetExplorer");
  EXPECT_EQ(a.m_dwSendPictures, 1u);
}

}  // namespace
