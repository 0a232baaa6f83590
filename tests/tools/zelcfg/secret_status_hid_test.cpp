// "zelcfg secret set|get" (the value from standard input, shown only with --show), "zelcfg
// status ADDR" through the status library stand-in, and "zelcfg hid [ADDR]"'s lookup, in
// process over the built-in world, with the key sets in a sandbox folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "platform/file/folder_layout.h"
#include "platform/registry/registry.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using zelcfg_test::FailureCase;
using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// Drives the secret, status and hid commands in-process against the fixture's private registry.
// Each test gets a fresh temporary folder as the sandbox for the file layout, so key sets made by
// one test are not met by the next. Secrets are fed through a replaced std::cin, while status
// dialogs are answered by a scripted presenter that the test installs itself. Expected texts are
// mostly compared whole, so output wording is part of what is checked.
class SecretStatusHidTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, which is why the pattern is a mutable string and
    // m_root is copied from it only afterwards. The assertion leaves SetUp before the sandbox is
    // switched on if no folder could be made.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelcfg-secret-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    zel::file::UseSandbox(m_root);
  }
  void TearDown() override {
    // The default layout comes back before the folder is deleted, so the layout never points at a
    // removed folder. The error_code overload keeps a failed removal from throwing out of
    // TearDown.
    zel::file::UseDefaultLayout();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  // Lends std::cin the buffer of a local stream for one Run. The old buffer must be put back
  // before returning, because the local one dies with this function. Setting a buffer also clears
  // the stream's state, so an end of input reached in one run does not carry over to the next.
  Outcome RunWithInput(std::vector<std::string> args, const std::string& input) const {
    std::istringstream in(input);
    std::streambuf* previous = std::cin.rdbuf(in.rdbuf());
    const Outcome r = Run(std::move(args));
    std::cin.rdbuf(previous);
    return r;
  }

  std::string m_root;
};

TEST_F(SecretStatusHidTest, ASecretGoesInFromStandardInputAndShowsOnlyWhenAsked) {
  const Outcome set = RunWithInput({"secret", "set", "HKCU\\Software\\Veltrix\\Secrets", "Token"}, "s3cret value\n");
  ASSERT_EQ(set.code, kExitOk) << set.err;
  // "s3cret value" is 12 characters; with a terminator that makes 13 UTF-16 units, or 26 bytes.
  // The newline that ended the input is therefore not stored.
  EXPECT_EQ(set.out, "stored 'Token' encrypted (26 bytes of data)\n");
  const Outcome get = Run({"secret", "get", "HKCU\\Software\\Veltrix\\Secrets", "Token"});
  ASSERT_EQ(get.code, kExitOk) << get.err;
  EXPECT_EQ(get.out, "VALUE     Token\nDECRYPTS  yes\nTYPE      REG_SZ\nLENGTH    26 bytes\n");
  // Without --show the type and length may appear, but no part of the value.
  EXPECT_EQ(get.out.find("s3cret"), std::string::npos);
  const Outcome shown = Run({"secret", "get", "HKCU\\Software\\Veltrix\\Secrets", "Token", "--show"});
  EXPECT_NE(shown.out.find("DATA      s3cret value\n"), std::string::npos) << shown.out;
  // The user's own root uses the user's key set.
  ASSERT_EQ(RunWithInput({"secret", "set", "HKCU", "Pin"}, "1234").code, kExitOk);
  EXPECT_EQ(Run({"secret", "get", "HKCU", "Pin"}).code, kExitOk);
}

// The value is written straight through the registry API, bypassing "secret set", so it exists but
// was never encrypted. The table goes to the output and the reason to the error stream, so this
// case cannot join an ExpectOneLineFailures table, which demands empty output.
TEST_F(SecretStatusHidTest, AValueThatDoesNotDecryptSaysSo) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Secrets", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const BYTE plain[] = {'x', 0};
  RegSetValueExW(key, u"Plain", 0, REG_SZ, plain, sizeof plain);
  RegCloseKey(key);
  const Outcome r = Run({"secret", "get", "HKCU\\Software\\Veltrix\\Secrets", "Plain"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.out, "VALUE     Plain\nDECRYPTS  no\n");
  EXPECT_EQ(r.err, "zelcfg: 'Plain' is not a value encrypted for this name with this key set\n");
}

// A value given as an argument is refused as a usage error; it has to come from standard input. An
// unknown root key is also a usage error (2), whereas a well-formed key that does not exist is a
// failure (1).
TEST_F(SecretStatusHidTest, WrongSecretArgumentsGiveOneLine) {
  const FailureCase cases[] = {
      {{"secret"}, kExitUsage, "zelcfg: usage: zelcfg secret set KEY NAME < VALUE | secret get KEY NAME [--show]\n"},
      {{"secret", "set", "HKCU", "Name", "value-on-the-command-line"}, kExitUsage,
       "zelcfg: usage: zelcfg secret set KEY NAME < VALUE | secret get KEY NAME [--show]\n"},
      {{"secret", "get", "NOWHERE\\Key", "Name"}, kExitUsage,
       "zelcfg: the key must start with a root key such as HKCU or HKLM\n"},
      {{"secret", "get", "HKCU\\Missing", "Name"}, kExitFailure,
       "zelcfg: cannot open 'HKCU\\Missing': not found\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(SecretStatusHidTest, StatusShowsTheDialogOfTheDefaultLibrary) {
  auto presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter scoped(presenter);
  // The answer is queued before anything runs, since the dialog opens and closes inside Run.
  presenter->AnswerButton(1);
  const Outcome missing = Run({"status", kPhone});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_NE(missing.err.find("DefaultStatusDll"), std::string::npos) << missing.err;
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n"
                              "\"DefaultStatusDll\"=\"zelstatus.dll\"\n"),
            ERROR_SUCCESS);
  const Outcome shown = Run({"status", kPhone});
  ASSERT_EQ(shown.code, kExitOk) << shown.err;
  EXPECT_EQ(shown.out, "status library zelstatus.dll answered 0\n");
  // Counts dialogs over both runs: exactly one means that the first run, with no library
  // configured, failed without showing any.
  ASSERT_EQ(presenter->Shown().size(), 1u);
  EXPECT_NE(presenter->Shown()[0].model.text.find(u"(02:5a:11:c0:10:01)"), std::u16string::npos);
}

TEST_F(SecretStatusHidTest, HidWithoutAnActionTellsWhetherADeviceIsInstalled) {
  EXPECT_EQ(Run({"hid"}).out, "HID device installed: no\n") << "the built-in world has no HID device";
  EXPECT_EQ(Run({"hid", kPhone}).out, "HID device installed: no\n");
  const FailureCase cases[] = {
      {{"hid", "phone"}, kExitUsage, "zelcfg: 'phone' is not a device address (like 00:1a:7d:da:71:13)\n"},
      {{"status", "phone"}, kExitUsage, "zelcfg: 'phone' is not a device address (like 00:1a:7d:da:71:13)\n"},
  };
  ExpectOneLineFailures(cases);
}

}  // namespace
}  // namespace zelcfg
