// The provider database cipher: the exact bytes of a known text, round trips of the fixture,
// and the codes of files that are missing, empty, short, tampered or too large.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dialup/provider_cipher.h"
#include "dialup/provider_key.h"
#include "platform/crypto/crypto.h"
#include "platform/text/code_page.h"
#include "tests/dialup/dialup_test_support.h"

namespace {

using dialuptest::DialupTest;
using dialuptest::kInstallDir;

std::u16string W(const std::string& path) { return zel::text::AnsiToWide(path); }

std::vector<std::string> g_traced;
// The trace callback is a plain function without a context argument, so the lines go to a global.
// Each is copied, because the pointer belongs to the caller.
void Collect(LPCSTR line) { g_traced.emplace_back(line); }

class ProviderCipherTest : public DialupTest {
 protected:
  void SetUp() override {
    DialupTest::SetUp();
    g_traced.clear();
  }
  // ReadAndDecryptFile's code, the plain text kept when it succeeded.
  DWORD Decrypt(const std::string& path, std::string* plain = nullptr) {
    // Starts as null so that the failure branch can check that no buffer was handed out. On
    // success the caller owns the buffer and releases it with free; the length leaves out the
    // closing NUL. On failure *plain keeps its earlier contents.
    char* text = nullptr;
    DWORD length = 0;
    const DWORD error = ReadAndDecryptFile(W(path).c_str(), &text, Collect, &length);
    if (error == ERROR_SUCCESS) {
      EXPECT_EQ(text[length], '\0');
      if (plain) plain->assign(text, length);
      std::free(text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
    return error;
  }
};

// Computed once with OpenSSL's EVP RC2-CBC: key the first 16 bytes of SHA-1 of the built-in
// phrase and its NUL, 40 effective bits, zero IV, PKCS#5 padding.
TEST_F(ProviderCipherTest, KnownTextGivesTheExactBytesWithTheBuiltInPhrase) {
  WriteFile("C:\\plain.xml", "<providers/>");
  ASSERT_EQ(EncryptFileW(W("C:\\plain.xml").c_str(), W("C:\\cipher.bin").c_str(), Collect), ERROR_SUCCESS);
  // The 12 characters of the text and 4 bytes of padding make two blocks of 8. The bytes are
  // listed one by one because a string literal would end at the '\x00' in the second block.
  const std::string expected = {'\x22', '\x10', '\x2a', '\x1e', '\xc5', '\x76', '\x13', '\x61',
                                '\x2f', '\xbd', '\x94', '\x00', '\x28', '\x51', '\xff', '\x19'};
  EXPECT_EQ(ReadFile("C:\\cipher.bin"), expected);
  EXPECT_TRUE(g_traced.empty());
}

TEST_F(ProviderCipherTest, FixtureRoundTripsThroughBothFileCalls) {
  const std::string fixture = Fixture("providers.xml");
  WriteFile("C:\\in.xml", fixture);
  ASSERT_EQ(EncryptFileW(W("C:\\in.xml").c_str(), W("C:\\mid.bin").c_str(), Collect), ERROR_SUCCESS);
  // The padding adds 1 to 8 bytes, so the size grows even when it is a multiple of 8 already: 12
  // bytes become 16, and 16 become 24.
  EXPECT_EQ(ReadFile("C:\\mid.bin").size(), (fixture.size() / 8 + 1) * 8);
  std::string plain;
  EXPECT_EQ(Decrypt("C:\\mid.bin", &plain), ERROR_SUCCESS);
  EXPECT_EQ(plain, fixture);
  ASSERT_EQ(DecryptFileW(W("C:\\mid.bin").c_str(), W("C:\\out.xml").c_str(), Collect), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile("C:\\out.xml"), fixture);
}

TEST_F(ProviderCipherTest, ThePhraseSettingChangesTheKey) {
  WriteFile("C:\\in.xml", "<providers/>");
  ASSERT_EQ(EncryptFileW(W("C:\\in.xml").c_str(), W("C:\\default.bin").c_str(), Collect), ERROR_SUCCESS);
  // The setting is imported between two encipherings in the same process, so the phrase must be
  // read again for each call and not kept from the first.
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\PhoneIf]\n"
                              "\"ProviderKeyRoot\"=\"a phrase of this installation's own\"\n"),
            ERROR_SUCCESS);
  EXPECT_EQ(ProviderKeyRoot(), "a phrase of this installation's own");
  ASSERT_EQ(EncryptFileW(W("C:\\in.xml").c_str(), W("C:\\own.bin").c_str(), Collect), ERROR_SUCCESS);
  EXPECT_NE(ReadFile("C:\\own.bin"), ReadFile("C:\\default.bin"));
  std::string plain;
  EXPECT_EQ(Decrypt("C:\\own.bin", &plain), ERROR_SUCCESS);
  EXPECT_EQ(plain, "<providers/>");
  // The file made with the built-in phrase no longer deciphers (its padding fails, or at
  // best yields other bytes).
  const DWORD other = Decrypt("C:\\default.bin", &plain);
  // Both halves are needed. When Decrypt fails, plain still holds "<providers/>" from the call
  // before, and the code has to show the failure; when the padding happens to fit, the code is
  // success and the text has to differ.
  EXPECT_TRUE(other == NTE_BAD_DATA || plain != "<providers/>");
}

TEST_F(ProviderCipherTest, BadFilesGetTheirCodesAndATrace) {
  WriteFile("C:\\in.xml", "<providers><provider ID=\"1\" APN=\"a\"/></providers>");
  ASSERT_EQ(EncryptFileW(W("C:\\in.xml").c_str(), W("C:\\good.bin").c_str(), Collect), ERROR_SUCCESS);
  std::string tampered = ReadFile("C:\\good.bin");
  // Changing one byte of the last cipher block garbles that whole block when deciphered, and the
  // padding with it. Key and text are fixed, so the outcome is the same on every run.
  tampered.back() ^= 0x55;
  WriteFile("C:\\tampered.bin", tampered);
  // Five bytes are less than one 8-byte block, so there is nothing complete to decipher.
  WriteFile("C:\\short.bin", tampered.substr(0, 5));
  WriteFile("C:\\empty.bin", "");
  WriteFile("C:\\huge.bin", "x");
  // One byte over the limit, so the file is refused for its size while it is being read and never
  // gets as far as deciphering.
  std::filesystem::resize_file(Host("C:\\huge.bin"), kMaxCipherFileBytes + 1);  // sparse
  // The trace prints the code as a signed decimal number: NTE_BAD_DATA is 0x80090005, which reads
  // as -2146893819. The line number in the text tells which step failed.
  struct Case {
    const char* path;
    DWORD error;
    const char* trace;
  } cases[] = {
      {"C:\\missing.bin", ERROR_OPEN_FAILED, "***** ReadFile failed on line  1. error=110"},
      {"C:\\empty.bin", ERROR_SEEK, "***** ReadFile failed on line  2. error=132"},
      {"C:\\huge.bin", ERROR_NOT_ENOUGH_MEMORY, "***** ReadFile failed on line  4. error=8"},
      {"C:\\short.bin", NTE_BAD_DATA, "***** DecryptData failed on line  5. error=-2146893819"},
      {"C:\\tampered.bin", NTE_BAD_DATA, "***** DecryptData failed on line  5. error=-2146893819"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since the comparison below expects exactly one line per failure.
    g_traced.clear();
    EXPECT_EQ(Decrypt(c.path), c.error) << c.path;
    EXPECT_EQ(g_traced, std::vector<std::string>{c.trace}) << c.path;
  }
}

TEST_F(ProviderCipherTest, AFailedDecipheringLeavesTheOutputFileAsItWas) {
  WriteFile("C:\\out.xml", "earlier contents");
  WriteFile("C:\\short.bin", "12345");
  // The output may be opened only once deciphering has succeeded, or the earlier contents would be
  // lost. This call also shows that a null trace function is accepted.
  EXPECT_EQ(DecryptFileW(W("C:\\short.bin").c_str(), W("C:\\out.xml").c_str(), nullptr), NTE_BAD_DATA);
  EXPECT_EQ(ReadFile("C:\\out.xml"), "earlier contents");
  WriteFile("C:\\in.xml", "<providers/>");
  EXPECT_EQ(EncryptFileW(W("C:\\in.xml").c_str(), W("C:\\no such folder\\out.bin").c_str(), Collect),
            ERROR_CANNOT_MAKE);
  // The input is good and only the output's folder is missing. The line comes from this call,
  // because the one before had no trace function.
  EXPECT_EQ(g_traced.back(), "***** EncryptFile failed on line  3. error=82");
}

}  // namespace
