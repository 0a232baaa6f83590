// Key containers: their life cycle on disk (user and machine apart, 0600 files in folders
// others cannot write), refusing planted or damaged files, the "crypto.keyset" fault, the
// exchange pair that persists and is never replaced, random RC2 keys and their SIMPLEBLOB
// export and import.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/crypto.h"
#include "sim/world.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Drives named key containers through the CryptoAPI calls and checks the error codes along with
// the files left in a sandbox. Acquire and Create open contexts on one container name, FileOf
// works out the file that belongs to it, and ExportSessionKey wraps a new RC2 key for the tests
// that import it. A new container holds no exchange pair, so CryptGenKey with AT_KEYEXCHANGE has
// to come before any wrapping. What one context stores reaches another through the container's
// file, which is why tests release a context and acquire it again.
constexpr char kName[] = "Test Container";
// The folders of the sandbox's local and common application data.
constexpr char kUserFolder[] = "Users/user/AppData/Local/Veltrix/Crypto/Keys";
constexpr char kMachineFolder[] = "ProgramData/Veltrix/Crypto/MachineKeys";

// The helpers that return values check with EXPECT, because gtest's ASSERT works only in void
// functions. After a failed check the test goes on, possibly with a zero handle.
class KeyContainerTest : public zel::file::SandboxTest {
 protected:
  // The flags decide what happens: 0 opens an existing container, CRYPT_NEWKEYSET makes one and
  // CRYPT_DELETEKEYSET removes it. CRYPT_MACHINE_KEYSET turns to the machine's set instead of the
  // user's.
  BOOL Acquire(HCRYPTPROV* prov, DWORD flags, const char* name = kName) {
    return CryptAcquireContextA(prov, name, MS_DEF_PROV_A, PROV_RSA_FULL, flags);
  }
  // The caller releases the context. A second call for the same set in one test would fail with
  // NTE_EXISTS, since releasing a context keeps the container.
  HCRYPTPROV Create(DWORD flags = 0) {
    HCRYPTPROV prov = 0;
    EXPECT_TRUE(Acquire(&prov, CRYPT_NEWKEYSET | flags)) << std::hex << GetLastError();
    return prov;
  }
  // The container's file: the hex of its name.
  std::string FileOf(const char* folder) const {
    std::string hex;
    // Two lowercase digits per byte, high half first: 'T' is 0x54 and gives "54", the space gives
    // "20". The unsigned type keeps the shifted index within 0 to 15 for bytes above 0x7F too.
    for (unsigned char c : std::string(kName)) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[c >> 4];
      hex += kHex[c & 15];
    }
    return std::string(folder) + "/" + hex + ".key";
  }
  mode_t ModeOf(const std::string& relative) const {
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link would not pass with the mode of its
    // target. The mask below drops the file type bits.
    EXPECT_EQ(lstat(Host(relative).c_str(), &st), 0) << relative;
    return st.st_mode & 0777;
  }
  // A random exportable RC2 key, exported under the context's exchange key.
  std::vector<BYTE> ExportSessionKey(HCRYPTPROV prov, HCRYPTKEY* session, DWORD flags = CRYPT_EXPORTABLE) {
    // The context must hold an exchange pair by now. The session key stays open and belongs to the
    // caller, while the exchange handle is closed here.
    HCRYPTKEY exchange = 0;
    EXPECT_TRUE(CryptGetUserKey(prov, AT_KEYEXCHANGE, &exchange));
    EXPECT_TRUE(CryptGenKey(prov, CALG_RC2, flags, session));
    DWORD size = 0;
    // The first export, with a null buffer, only fetches the size; the second fills the blob.
    EXPECT_TRUE(CryptExportKey(*session, exchange, SIMPLEBLOB, 0, nullptr, &size));
    std::vector<BYTE> blob(size);
    EXPECT_TRUE(CryptExportKey(*session, exchange, SIMPLEBLOB, 0, blob.data(), &size));
    CryptDestroyKey(exchange);
    return blob;
  }

  // gtest builds a new fixture object per test, so each test has its own world to set faults in.
  sim::ScopedWorld m_world;
};

TEST_F(KeyContainerTest, LifeCycleOfUserAndMachineKeySetsApart) {
  HCRYPTPROV prov = 0xdeadbeef;
  EXPECT_FALSE(Acquire(&prov, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
  EXPECT_EQ(prov, 0xdeadbeefu);

  // Releasing the context leaves the container in place, which the NTE_EXISTS below confirms.
  ASSERT_TRUE(CryptReleaseContext(Create(), 0));
  EXPECT_FALSE(Acquire(&prov, CRYPT_NEWKEYSET));
  EXPECT_EQ(GetLastError(), NTE_EXISTS);
  EXPECT_FALSE(Acquire(&prov, CRYPT_MACHINE_KEYSET)) << "the machine's key set is another one";
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);

  ASSERT_TRUE(Acquire(&prov, 0));
  HCRYPTKEY key = 0xdeadbeef;
  // Opening or creating a container makes no key pair; there is none until CryptGenKey is asked
  // for it.
  EXPECT_FALSE(CryptGetUserKey(prov, AT_KEYEXCHANGE, &key));
  EXPECT_EQ(GetLastError(), NTE_NO_KEY);
  EXPECT_EQ(key, 0xdeadbeefu);
  ASSERT_TRUE(CryptReleaseContext(prov, 0));

  // Deleting succeeds without handing out a context. prov still held the released handle, so the
  // zero shows that the call wrote it, and there is nothing to release.
  ASSERT_TRUE(Acquire(&prov, CRYPT_DELETEKEYSET));
  EXPECT_EQ(prov, 0u);
  EXPECT_FALSE(HostExists(FileOf(kUserFolder)));
  EXPECT_FALSE(Acquire(&prov, CRYPT_DELETEKEYSET));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
  EXPECT_FALSE(Acquire(&prov, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
}

TEST_F(KeyContainerTest, FilesAreTheOwnersAloneInFoldersOthersCannotWrite) {
  CryptReleaseContext(Create(), 0);
  CryptReleaseContext(Create(CRYPT_MACHINE_KEYSET), 0);
  EXPECT_EQ(ModeOf(kUserFolder), 0700u);
  // The mask picks the write bits of group and others: 0755 & 022 is 0 and passes, 0775 & 022 is
  // 020 and fails. Reading by others is allowed here, unlike in the user's folder.
  EXPECT_EQ(ModeOf(kMachineFolder) & 022, 0u);
  EXPECT_EQ(ModeOf(FileOf(kUserFolder)), 0600u);
  EXPECT_EQ(ModeOf(FileOf(kMachineFolder)), 0600u);
}

TEST_F(KeyContainerTest, PlantedOrDamagedContainersAreRefused) {
  CryptReleaseContext(Create(), 0);
  HCRYPTPROV prov = 0;
  // The file exists but its content is no container, which gives another code than the
  // NTE_BAD_KEYSET of a container that is absent.
  WriteHostFile(FileOf(kUserFolder), "not a key");
  EXPECT_FALSE(Acquire(&prov, 0));
  EXPECT_EQ(GetLastError(), NTE_KEYSET_ENTRY_BAD);

  std::filesystem::remove(Host(FileOf(kUserFolder)));
  WriteHostFile("elsewhere.key", "");
  // A link in the container's place is a matter of permission, not of content: the code is
  // NTE_PERM and not NTE_KEYSET_ENTRY_BAD, although the target is an empty file.
  std::filesystem::create_symlink(Host("elsewhere.key"), Host(FileOf(kUserFolder)));
  EXPECT_FALSE(Acquire(&prov, 0));
  EXPECT_EQ(GetLastError(), NTE_PERM);

  // The link goes first, so that the folder's mode is what decides the next call and not an entry
  // that already exists.
  std::filesystem::remove(Host(FileOf(kUserFolder)));
  std::filesystem::permissions(Host(kUserFolder), std::filesystem::perms::group_read, std::filesystem::perm_options::add);
  EXPECT_FALSE(Acquire(&prov, CRYPT_NEWKEYSET)) << "a folder others may read is not private";
  EXPECT_EQ(GetLastError(), NTE_PERM);
}

TEST_F(KeyContainerTest, TheKeysetFaultFailsOpeningWithItsCode) {
  CryptReleaseContext(Create(), 0);
  HCRYPTPROV prov = 0;
  // A numeric fault value is the error to report; this one equals NTE_PERM. It needs 64 bits
  // because it is above the largest signed 32-bit number.
  m_world->SetFault("crypto.keyset", std::int64_t{0x80090010});
  EXPECT_FALSE(Acquire(&prov, 0));
  EXPECT_EQ(GetLastError(), NTE_PERM);
  // A fault that is merely switched on names no code, and opening then reports
  // NTE_KEYSET_ENTRY_BAD.
  m_world->SetFault("crypto.keyset", true);
  EXPECT_FALSE(Acquire(&prov, 0));
  EXPECT_EQ(GetLastError(), NTE_KEYSET_ENTRY_BAD);
  m_world->ClearFault("crypto.keyset");
  // The faults did not touch the stored container, so it opens again once they are cleared.
  EXPECT_TRUE(Acquire(&prov, 0));
  CryptReleaseContext(prov, 0);
}

TEST_F(KeyContainerTest, TheExchangePairIsStoredAndUnwrapsWhatItWrapped) {
  HCRYPTPROV prov = Create();
  HCRYPTKEY exchange = 0;
  // The upper 16 bits of the flags carry the key length, here 1024 bits. The wrapped key in the
  // blob is as long as the modulus, 1024 / 8 = 128 bytes, after 12 bytes of header.
  ASSERT_TRUE(CryptGenKey(prov, AT_KEYEXCHANGE, 1024 << 16, &exchange));
  CryptDestroyKey(exchange);
  HCRYPTKEY session = 0;
  const std::vector<BYTE> blob = ExportSessionKey(prov, &session);
  ASSERT_EQ(blob.size(), 12u + 128u);
  // The blob type, the version and two reserved bytes, then the key's algorithm and the wrapping
  // algorithm as 32-bit numbers, low byte first. The import test below patches bytes 0, 1, 5 and 9
  // of this layout.
  const BYTE header[] = {0x01, 0x02, 0x00, 0x00, 0x02, 0x66, 0x00, 0x00, 0x00, 0xA4, 0x00, 0x00};
  EXPECT_TRUE(std::equal(std::begin(header), std::end(header), blob.begin()));
  BYTE data[16] = "secret";
  // Seven bytes take in the terminating zero, which the comparison after decryption also counts.
  DWORD length = 7;
  ASSERT_TRUE(CryptEncrypt(session, 0, TRUE, 0, data, &length, sizeof data));
  // With the session key and its context gone, the data can be decrypted further down only with
  // the key unwrapped from the blob.
  CryptDestroyKey(session);
  CryptReleaseContext(prov, 0);

  // Another context of the same container reads the pair back from its file.
  ASSERT_TRUE(Acquire(&prov, 0));
  HCRYPTKEY imported = 0;
  // No unwrapping key is passed, so the container's own exchange pair is used. The flags are 0, so
  // the imported key may not be exported again.
  ASSERT_TRUE(CryptImportKey(prov, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &imported));
  ASSERT_TRUE(CryptDecrypt(imported, 0, TRUE, 0, data, &length));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), std::string("secret", 7));
  DWORD bits = 0, size = sizeof bits;
  ASSERT_TRUE(CryptGetKeyParam(imported, KP_KEYLEN, reinterpret_cast<BYTE*>(&bits), &size, 0));
  EXPECT_EQ(bits, 128u);
  HCRYPTKEY exchange2 = 0;
  DWORD none = 0;
  EXPECT_FALSE(CryptExportKey(imported, exchange2, SIMPLEBLOB, 0, nullptr, &none)) << "imported without CRYPT_EXPORTABLE";
  CryptDestroyKey(imported);
  CryptReleaseContext(prov, 0);
}

TEST_F(KeyContainerTest, ExportTellsItsSizeAndRefusesKeysThatMayNotLeave) {
  HCRYPTPROV prov = Create();
  HCRYPTKEY exchange = 0, session = 0;
  ASSERT_TRUE(CryptGenKey(prov, AT_KEYEXCHANGE, 512 << 16, &exchange));
  ASSERT_TRUE(CryptGenKey(prov, CALG_RC2, CRYPT_EXPORTABLE, &session));
  BYTE small[20];
  std::memset(small, 0xAB, sizeof small);
  // Twenty bytes hold the header but not the wrapped key; the size needed is 12 + 512 / 8 = 76.
  DWORD size = sizeof small;
  EXPECT_FALSE(CryptExportKey(session, exchange, SIMPLEBLOB, 0, small, &size));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(size, 76u) << "12 bytes of header and a 512-bit modulus";
  EXPECT_EQ(small[0], 0xAB);
  HCRYPTKEY fixed = 0;
  ASSERT_TRUE(CryptGenKey(prov, CALG_RC2, 0, &fixed));
  // A key made without CRYPT_EXPORTABLE is refused even when just the size is asked for.
  EXPECT_FALSE(CryptExportKey(fixed, exchange, SIMPLEBLOB, 0, nullptr, &size));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEY_STATE);
  HCRYPTKEY bad = 0xdeadbeef;
  // A length of 200 bits in the upper half of the flags is refused as bad flags, and the handle is
  // left alone.
  EXPECT_FALSE(CryptGenKey(prov, CALG_RC2, 200 << 16, &bad));
  EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
  EXPECT_EQ(bad, 0xdeadbeefu);
  for (HCRYPTKEY k : {exchange, session, fixed}) EXPECT_TRUE(CryptDestroyKey(k));
  CryptReleaseContext(prov, 0);
}

TEST_F(KeyContainerTest, ImportRefusesBlobsOfAnotherShape) {
  HCRYPTPROV prov = Create();
  HCRYPTKEY exchange = 0;
  ASSERT_TRUE(CryptGenKey(prov, AT_KEYEXCHANGE, 512 << 16, &exchange));
  CryptDestroyKey(exchange);
  HCRYPTKEY session = 0;
  const std::vector<BYTE> good = ExportSessionKey(prov, &session);
  CryptDestroyKey(session);
  struct Case {
    const char* what;
    size_t offset;  // the byte changed, or the new size when resize
    int value;      // -1: resize to offset
    DWORD error;
  } cases[] = {
      {"not a SIMPLEBLOB", 0, 0x06, NTE_BAD_TYPE},
      {"another version", 1, 0x03, NTE_BAD_DATA},
      {"another key algorithm", 5, 0x68, NTE_BAD_ALGID},
      {"another wrapping algorithm", 9, 0x24, NTE_BAD_ALGID},
      {"a byte short", good.size() - 1, -1, NTE_BAD_DATA},
      {"shorter than its header", 11, -1, NTE_BAD_DATA},
      {"a byte long", good.size() + 1, -1, NTE_BAD_DATA},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> blob = good;
    // A case either cuts or extends the blob or patches one byte. The good blob has 12 + 64 = 76
    // bytes, so the sizes tried are 75, 11 and 77, where resize fills the extra byte with zero.
    if (c.value < 0) blob.resize(c.offset);
    else blob[c.offset] = static_cast<BYTE>(c.value);
    HCRYPTKEY key = 0xdeadbeef;
    EXPECT_FALSE(CryptImportKey(prov, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(key, 0xdeadbeefu) << c.what;
  }
  CryptReleaseContext(prov, 0);
}

TEST_F(KeyContainerTest, TwoContextsMakingTheFirstPairShareIt) {
  HCRYPTPROV first = Create();
  HCRYPTPROV second = 0;
  ASSERT_TRUE(Acquire(&second, 0));  // opened while the container has no pair yet
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptGenKey(first, AT_KEYEXCHANGE, 512 << 16, &key));
  CryptDestroyKey(key);
  // This succeeds although the container has had a pair since the call before: the second context
  // takes over the stored pair instead of making its own.
  ASSERT_TRUE(CryptGenKey(second, AT_KEYEXCHANGE, 512 << 16, &key));
  CryptDestroyKey(key);
  HCRYPTKEY session = 0;
  const std::vector<BYTE> blob = ExportSessionKey(first, &session);
  CryptDestroyKey(session);
  HCRYPTKEY imported = 0;
  EXPECT_TRUE(CryptImportKey(second, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &imported))
      << "the second context did not replace the pair the first one wraps with";
  CryptDestroyKey(imported);
  CryptReleaseContext(first, 0);
  CryptReleaseContext(second, 0);
}

TEST_F(KeyContainerTest, VerifyContextsHoldNoKeyPairs) {
  HCRYPTPROV prov = 0;
  ASSERT_TRUE(CryptAcquireContextA(&prov, nullptr, MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  HCRYPTKEY key = 0;
  // There is no container to keep a pair in, so making one fails with NTE_BAD_KEYSET, while asking
  // for one below fails with NTE_NO_KEY.
  EXPECT_FALSE(CryptGenKey(prov, AT_KEYEXCHANGE, 0, &key));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
  EXPECT_FALSE(CryptGetUserKey(prov, AT_KEYEXCHANGE, &key));
  EXPECT_EQ(GetLastError(), NTE_NO_KEY);
  EXPECT_TRUE(CryptGenKey(prov, CALG_RC2, 0, &key)) << "random session keys need no container";
  CryptDestroyKey(key);
  CryptReleaseContext(prov, 0);
}

}  // namespace
