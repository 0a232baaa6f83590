// Encrypted registry values: round trips through the user's root and through a subkey (the
// machine's key set), stored values that are not records for the name, the size rule, which
// calls make the key set, a key set that fails to open staying whole, and the traces.
#include "config/encrypted_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/crypto/crypto.h"
#include "platform/debug/debug_output.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "sim/world.h"
#include "tests/platform/file/sandbox.h"

namespace {

constexpr WCHAR kSubkey[] = u"Software\\Veltrix\\BTConfig\\Secrets";

class EncryptedValueTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSubkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_subkey, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(m_subkey);
    SandboxTest::TearDown();
  }
  static DWORD Set(HKEY key, LPCWSTR name, DWORD type, const void* data, DWORD size) {
    return BtRegSetEncryptedValue(key, name, 0, type, static_cast<const BYTE*>(data), size);
  }
  static std::vector<BYTE> Raw(HKEY key, LPCWSTR name, DWORD* type = nullptr) {
    BYTE buffer[4096];
    DWORD size = sizeof buffer, stored = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &stored, buffer, &size), ERROR_SUCCESS);
    if (type != nullptr) *type = stored;
    return std::vector<BYTE>(buffer, buffer + size);
  }
  static void PutRaw(HKEY key, LPCWSTR name, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  HKEY m_subkey = nullptr;
};

TEST_F(EncryptedValueTest, RoundTripOverTheTypesThroughTheUserRootAndASubkey) {
  const DWORD number = 0x12345678;
  const unsigned long long quad = 0x1122334455667788ull;
  const BYTE binary[] = {0, 1, 0, 2, 0xFF};
  struct Case {
    const WCHAR* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  const auto wide = [](std::u16string_view text, size_t extraNuls) {
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                            reinterpret_cast<const BYTE*>(text.data() + text.size()));
    bytes.insert(bytes.end(), extraNuls * 2, 0);
    return bytes;
  };
  const Case cases[] = {
      {u"Text", REG_SZ, wide(u"a 32-character secret value here", 1)},
      {u"Number", REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&number),
                                               reinterpret_cast<const BYTE*>(&number) + 4)},
      {u"Quad", REG_QWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&quad),
                                             reinterpret_cast<const BYTE*>(&quad) + 8)},
      {u"Bytes", REG_BINARY, std::vector<BYTE>(std::begin(binary), std::end(binary))},
      {u"Multi", REG_MULTI_SZ, wide(std::u16string(u"one\0two", 7), 2)},
      {u"Empty", REG_BINARY, {}},
      {u"Wide name \u00e9", REG_SZ, wide(u"x", 1)},
  };
  for (HKEY key : {HKEY_CURRENT_USER, m_subkey}) {
    for (const Case& c : cases) {
      ASSERT_EQ(Set(key, c.name, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS) << c.type;
      DWORD storedType = 0;
      const std::vector<BYTE> stored = Raw(key, c.name, &storedType);
      EXPECT_EQ(storedType, static_cast<DWORD>(REG_BINARY));
      if (c.data.size() >= 4) {
        EXPECT_EQ(std::search(stored.begin(), stored.end(), c.data.begin(), c.data.end()), stored.end())
            << "plain data in the stored value";
      }
      BYTE out[256];
      std::memset(out, 0xCC, sizeof out);
      DWORD type = 0xdeadbeef, size = sizeof out;
      ASSERT_EQ(BtRegQueryEncryptedValue(key, c.name, nullptr, &type, out, &size), ERROR_SUCCESS);
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(std::vector<BYTE>(out, out + size), c.data);
    }
  }
  EXPECT_TRUE(BtIsUserKeyContainerExist()) << "HKEY_CURRENT_USER itself uses the user's key set";
  EXPECT_TRUE(BtIsMachineKeyContainerExist()) << "a key below it uses the machine's";
}

TEST_F(EncryptedValueTest, ValuesThatAreNoRecordForTheNameAreDecryptionFailures) {
  const char secret[] = "0123456789abcdef0123456789abcdef";
  ASSERT_EQ(Set(m_subkey, u"Secret", REG_SZ, secret, sizeof secret), ERROR_SUCCESS);
  const std::vector<BYTE> good = Raw(m_subkey, u"Secret");
  const auto withDword = [&](size_t offset, DWORD value) {
    std::vector<BYTE> blob = good;
    std::memcpy(blob.data() + offset, &value, 4);
    return blob;
  };
  DWORD total = 0, keyBlob = 0;
  std::memcpy(&total, good.data(), 4);
  std::memcpy(&keyBlob, good.data() + 4, 4);
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
  };
  const Case cases[] = {
      {"total one more", REG_BINARY, withDword(0, total + 1)},
      {"total one less", REG_BINARY, withDword(0, total - 1)},
      {"a byte cut off", REG_BINARY, std::vector<BYTE>(good.begin(), good.end() - 1)},
      {"fewer than 12 bytes", REG_BINARY, std::vector<BYTE>(good.begin(), good.begin() + 11)},
      {"a key blob above the total", REG_BINARY, withDword(4, total)},
      {"a key blob that wraps around", REG_BINARY, withDword(4, 0xFFFFFFF8u)},
      {"a cipher size off by one", REG_BINARY, withDword(8 + keyBlob, total - 12 - keyBlob + 1)},
      {"a plain REG_SZ", REG_SZ, std::vector<BYTE>(good.begin(), good.end())},
      {"nothing at all", REG_BINARY, {}},
  };
  for (const Case& c : cases) {
    PutRaw(m_subkey, u"Tampered", c.type, c.data);
    BYTE out[256];
    DWORD size = sizeof out, type = 0xdeadbeef;
    EXPECT_EQ(BtRegQueryEncryptedValue(m_subkey, u"Tampered", nullptr, &type, out, &size), ERROR_DECRYPTION_FAILED)
        << c.what;
    EXPECT_EQ(size, sizeof out) << c.what;
    EXPECT_EQ(type, 0xdeadbeefu) << c.what;
  }
  // The blob of one value under another name.
  PutRaw(m_subkey, u"Other", REG_BINARY, good);
  BYTE out[256];
  DWORD size = sizeof out;
  EXPECT_EQ(BtRegQueryEncryptedValue(m_subkey, u"Other", nullptr, nullptr, out, &size), ERROR_DECRYPTION_FAILED);
  EXPECT_EQ(BtRegQueryEncryptedValue(m_subkey, u"Missing", nullptr, nullptr, out, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(BtRegQueryEncryptedValue(HKEY_CURRENT_USER, u"Secret", nullptr, nullptr, out, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(EncryptedValueTest, ABufferOneByteShortIsMoreDataWithTheLengthUnchanged) {
  const BYTE data[32] = {1, 2, 3};
  ASSERT_EQ(Set(m_subkey, u"Value", REG_BINARY, data, sizeof data), ERROR_SUCCESS);
  BYTE out[32];
  std::memset(out, 0xCC, sizeof out);
  DWORD size = 31, type = 0xdeadbeef;
  EXPECT_EQ(BtRegQueryEncryptedValue(m_subkey, u"Value", nullptr, &type, out, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 31u);
  EXPECT_EQ(type, 0xdeadbeefu);
  EXPECT_EQ(out[0], 0xCC);
  size = 32;
  EXPECT_EQ(BtRegQueryEncryptedValue(m_subkey, u"Value", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS)
      << "a length that fits without a buffer";
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(BtRegQueryEncryptedValue(m_subkey, u"Value", nullptr, nullptr, out, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(EncryptedValueTest, AWriteMakesTheKeySetAReadNeverDoes) {
  EXPECT_FALSE(BtIsUserKeyContainerExist());
  const char secret[] = "pin";
  // A blob from elsewhere, read before this user has a key set.
  ASSERT_EQ(Set(m_subkey, u"Foreign", REG_SZ, secret, sizeof secret), ERROR_SUCCESS);
  PutRaw(HKEY_CURRENT_USER, u"Foreign", REG_BINARY, Raw(m_subkey, u"Foreign"));
  BYTE out[16];
  DWORD size = sizeof out;
  EXPECT_EQ(BtRegQueryEncryptedValue(HKEY_CURRENT_USER, u"Foreign", nullptr, nullptr, out, &size),
            ERROR_DECRYPTION_FAILED);
  EXPECT_FALSE(BtIsUserKeyContainerExist());
  ASSERT_EQ(Set(HKEY_CURRENT_USER, u"Own", REG_SZ, secret, sizeof secret), ERROR_SUCCESS);
  EXPECT_TRUE(BtIsUserKeyContainerExist());
}

TEST_F(EncryptedValueTest, AKeySetThatFailsToOpenIsNeverDeleted) {
  const char first[] = "first secret";
  ASSERT_EQ(Set(HKEY_CURRENT_USER, u"First", REG_SZ, first, sizeof first), ERROR_SUCCESS);
  zel::debug::ScopedCapture capture;
  m_world->SetFault("crypto.keyset", std::int64_t{NTE_KEYSET_ENTRY_BAD});
  EXPECT_EQ(Set(HKEY_CURRENT_USER, u"Second", REG_SZ, first, sizeof first), ERROR_ENCRYPTION_FAILED);
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"encryptKeyValue: CryptAcquireContext failed. keyset=0x0, "
                                                      "Error=-2146893798 (0x8009001a)\n"});
  m_world->ClearFault("crypto.keyset");
  BYTE out[32];
  DWORD size = sizeof out;
  ASSERT_EQ(BtRegQueryEncryptedValue(HKEY_CURRENT_USER, u"First", nullptr, nullptr, out, &size), ERROR_SUCCESS)
      << "what was stored before still reads";
  EXPECT_STREQ(reinterpret_cast<char*>(out), first);
}

TEST_F(EncryptedValueTest, NamesTooLongForTheRecordAreRefused) {
  const std::u16string longest(259, u'n'), tooLong(260, u'n');
  const BYTE data[] = {7};
  EXPECT_EQ(Set(m_subkey, longest.c_str(), REG_BINARY, data, 1), ERROR_SUCCESS);
  EXPECT_EQ(Set(m_subkey, tooLong.c_str(), REG_BINARY, data, 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(m_subkey, u"NoData", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(EncryptedValueTest, ContainerRoutinesAndTheirTraces) {
  zel::debug::ScopedCapture capture;
  EXPECT_FALSE(BtIsMachineKeyContainerExist());
  EXPECT_FALSE(BtIsUserKeyContainerExist());
  EXPECT_FALSE(BtDeleteMachineKeyContainer());
  EXPECT_FALSE(BtDeleteUserKeyContainers());
  EXPECT_EQ(BtInitializeMachineKeyContainer(), 0u);
  EXPECT_EQ(BtInitializeUserKeyContainer(), 0u);
  EXPECT_EQ(BtInitializeUserKeyContainer(), NTE_EXISTS);
  EXPECT_EQ(BtInitializeMachineKeyContainer(), NTE_EXISTS);
  EXPECT_TRUE(BtIsMachineKeyContainerExist());
  EXPECT_TRUE(BtDeleteMachineKeyContainer());
  EXPECT_TRUE(BtDeleteUserKeyContainers());
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{
                "BtIsMachineKeyContainerExist: CryptAcquireContext failed.Error=-2146893802 (0x80090016)\n",
                "BtDeleteMachineKeyContainer: CryptAcquireContext failed.Error=-2146893802(0x80090016)\n",
                "BtDeleteUserKeyContainers: CryptAcquireContext failed.Error=-2146893802(0x80090016)\n",
                "BtInitializeUserKeyContainer: CryptAcquireContext failed.Error=-2146893809 (0x8009000f)\n",
                "BtInitializeMachineKeyContainer: CryptAcquireContext failed.Error=-2146893809 (0x8009000f)\n",
            }));
}

}  // namespace
