// CryptoAPI over OpenSSL: contexts, SHA-1, the RC2 key a hash derives (40 effective bits),
// the final block's padding, and the failures callers rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/crypto/crypto.h"

namespace {

// Exercises the hash and cipher calls through handles the fixture holds: a verify-only context in
// m_prov, and m_hash and m_key, which most tests fill through DeriveFrom. A test then encrypts or
// decrypts in place in a local buffer, with the length going in and coming back through one
// variable. The refusals are checked by return value, by GetLastError read straight after the
// failing call, and often by an output that must keep its starting value. TearDown destroys the
// key and the hash before it releases the context they came from.
class CryptoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(CryptAcquireContextA(&m_prov, nullptr, MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  }
  void TearDown() override {
    // Zero means the test made no such object, as in the SHA-1 test, which has no key.
    if (m_key) CryptDestroyKey(m_key);
    if (m_hash) CryptDestroyHash(m_hash);
    EXPECT_TRUE(CryptReleaseContext(m_prov, 0));
  }
  // An RC2 key from the SHA-1 of the bytes.
  void DeriveFrom(const void* bytes, DWORD size) {
    // A failed ASSERT leaves this helper but not the calling test. The handles are overwritten, so
    // a test calls this once and with m_hash still zero.
    ASSERT_TRUE(CryptCreateHash(m_prov, CALG_SHA1, 0, 0, &m_hash));
    ASSERT_TRUE(CryptHashData(m_hash, static_cast<const BYTE*>(bytes), size, 0));
    ASSERT_TRUE(CryptDeriveKey(m_prov, CALG_RC2, m_hash, CRYPT_EXPORTABLE, &m_key));
  }
  HCRYPTPROV m_prov = 0;
  HCRYPTHASH m_hash = 0;
  HCRYPTKEY m_key = 0;
};

TEST(CryptContext, OnlyVerifyContextsOfTheEnhancedOrStrongProvider) {
  struct Case {
    const char* container;
    const char* provider;
    DWORD type;
    DWORD flags;
    DWORD error;  // 0: acquired
  } cases[] = {
      {nullptr, MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, 0},
      {nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, 0},
      {nullptr, MS_STRONG_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, 0},
      {nullptr, "Some Other Provider", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, NTE_KEYSET_NOT_DEF},
      {nullptr, MS_ENHANCED_PROV_A, 24, CRYPT_VERIFYCONTEXT, NTE_PROV_TYPE_NOT_DEF},
      {nullptr, MS_ENHANCED_PROV_A, PROV_RSA_FULL, 0, NTE_BAD_KEYSET},
      {"container", MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, NTE_BAD_KEYSET},
  };
  for (const Case& c : cases) {
    // A made-up handle value, so that a refused call which wrote to its output would show below.
    HCRYPTPROV prov = 0xdeadbeef;
    const BOOL ok = CryptAcquireContextA(&prov, c.container, c.provider, c.type, c.flags);
    if (c.error == 0) {
      ASSERT_TRUE(ok) << (c.provider ? c.provider : "(default)");
      EXPECT_TRUE(CryptReleaseContext(prov, 0));
      EXPECT_FALSE(CryptReleaseContext(prov, 0));  // released once only
      EXPECT_EQ(GetLastError(), NTE_BAD_UID);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(prov, 0xdeadbeefu);
    }
  }
}

TEST_F(CryptoTest, Sha1ValueAndItsSizeQuery) {
  ASSERT_TRUE(CryptCreateHash(m_prov, CALG_SHA1, 0, 0, &m_hash));
  ASSERT_TRUE(CryptHashData(m_hash, reinterpret_cast<const BYTE*>("abc"), 3, 0));
  DWORD size = 0;
  ASSERT_TRUE(CryptGetHashParam(m_hash, HP_HASHVAL, nullptr, &size, 0));
  EXPECT_EQ(size, 20u);
  // Four bytes cannot hold the 20-byte value. The filler shows that no partial value is copied,
  // while size still comes back as the 20 bytes needed.
  BYTE small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  size = sizeof small;
  EXPECT_FALSE(CryptGetHashParam(m_hash, HP_HASHVAL, small, &size, 0));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(small[0], 0xAA);
  BYTE value[20] = {};
  size = sizeof value;
  ASSERT_TRUE(CryptGetHashParam(m_hash, HP_HASHVAL, value, &size, 0));
  const BYTE expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                             0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_EQ(std::memcmp(value, expected, 20), 0);
  EXPECT_FALSE(CryptHashData(m_hash, reinterpret_cast<const BYTE*>("d"), 1, 0));  // finished
  EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
}

// Computed once with OpenSSL's EVP RC2-CBC (EVP_CTRL_SET_RC2_KEY_BITS 40), key = the first 16
// bytes of SHA-1("abc\0"), IV zero, PKCS#5 padding.
TEST_F(CryptoTest, Rc2KeyOfAHashHasFortyEffectiveBitsKnownAnswer) {
  // Size 4 takes in the literal's terminating zero; hashing three bytes would give another key and
  // miss the known answer.
  DeriveFrom("abc", 4);
  DWORD bits = 0;
  DWORD size = sizeof bits;
  ASSERT_TRUE(CryptGetKeyParam(m_key, KP_EFFECTIVE_KEYLEN, reinterpret_cast<BYTE*>(&bits), &size, 0));
  EXPECT_EQ(bits, 40u);
  // The two lengths differ: the key holds 16 bytes (128 bits), of which RC2 makes 40 bits
  // effective.
  ASSERT_TRUE(CryptGetKeyParam(m_key, KP_KEYLEN, reinterpret_cast<BYTE*>(&bits), &size, 0));
  EXPECT_EQ(bits, 128u);

  BYTE data[32] = {};
  std::memcpy(data, "0123456789abcdef", 16);
  DWORD length = 16;
  // Sixteen bytes already fill two blocks, so the final call adds a whole block of padding and
  // length goes from 16 to 24. The 32-byte buffer leaves room for that.
  ASSERT_TRUE(CryptEncrypt(m_key, 0, TRUE, 0, data, &length, sizeof data));
  const std::vector<BYTE> expected = {0xc0, 0xcf, 0x4a, 0x08, 0x49, 0x22, 0xaf, 0xd9, 0xfd, 0x3f, 0xbf, 0xdc,
                                      0x3f, 0xaa, 0x9a, 0x25, 0xef, 0x3b, 0x67, 0x47, 0x2a, 0x50, 0x01, 0x52};
  ASSERT_EQ(length, 24u);
  EXPECT_EQ(std::vector<BYTE>(data, data + length), expected);

  ASSERT_TRUE(CryptDecrypt(m_key, 0, TRUE, 0, data, &length));  // the chain was reset by the final block
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "0123456789abcdef");
}

TEST_F(CryptoTest, FinalBlockAlwaysPadsToTheNextMultipleOfEight) {
  DeriveFrom("k", 1);
  for (DWORD plain : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 100u}) {
    // Padding adds 1 to 8 bytes, so 8 spare bytes are enough for any of these lengths.
    std::vector<BYTE> buffer(plain + 8, 0x5A);
    DWORD length = plain;
    DWORD asked = plain;
    // With a null buffer the call encrypts nothing and turns the plain length in asked into the
    // size needed.
    ASSERT_TRUE(CryptEncrypt(m_key, 0, TRUE, 0, nullptr, &asked, 0));
    ASSERT_TRUE(CryptEncrypt(m_key, 0, TRUE, 0, buffer.data(), &length, static_cast<DWORD>(buffer.size())));
    // Integer division drops the partial block before one is added: 0 and 7 give 8, 8 and 9 give
    // 16, 100 gives 104.
    EXPECT_EQ(length, (plain / 8 + 1) * 8) << plain;
    EXPECT_EQ(asked, length);
    // The same key serves all the rounds, so each final call has to leave the chain at its start
    // for the next one.
    ASSERT_TRUE(CryptDecrypt(m_key, 0, TRUE, 0, buffer.data(), &length));
    EXPECT_EQ(length, plain);
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + plain), std::vector<BYTE>(plain, 0x5A));
  }
}

TEST_F(CryptoTest, ShortBufferTellsTheSizeAndLeavesTheDataAlone) {
  DeriveFrom("k", 1);
  BYTE data[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  DWORD length = 8;
  // Eight plain bytes need 16 with padding, but the buffer is given as 8.
  EXPECT_FALSE(CryptEncrypt(m_key, 0, TRUE, 0, data, &length, sizeof data));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(std::memcmp(data, "abcdefgh", 8), 0);
}

TEST_F(CryptoTest, BadPaddingOrLengthIsBadData) {
  DeriveFrom("k", 1);
  BYTE data[16] = "attack at dawn";
  // Fourteen characters, without the terminating zero, pad to exactly the 16 bytes of the buffer.
  DWORD length = 14;
  ASSERT_TRUE(CryptEncrypt(m_key, 0, TRUE, 0, data, &length, sizeof data));
  // In CBC a changed ciphertext bit garbles the whole block it lies in. Key and text are fixed, so
  // the garbled padding is the same on each run.
  data[15] ^= 0x01;  // the last block's padding no longer checks out
  EXPECT_FALSE(CryptDecrypt(m_key, 0, TRUE, 0, data, &length));
  EXPECT_EQ(GetLastError(), NTE_BAD_DATA);
  EXPECT_EQ(length, 16u);
  // Ciphertext has at least one block and comes in whole blocks, so zero is refused like 5 and 12,
  // and the length stays as it was passed.
  for (DWORD bad : {0u, 5u, 12u}) {
    DWORD n = bad;
    EXPECT_FALSE(CryptDecrypt(m_key, 0, TRUE, 0, data, &n));
    EXPECT_EQ(GetLastError(), NTE_BAD_DATA) << bad;
    EXPECT_EQ(n, bad);
  }
}

TEST_F(CryptoTest, ChainedBlocksEqualOneFinalCall) {
  DeriveFrom("k", 1);
  BYTE whole[24] = "0123456789abcdef";
  DWORD wholeLength = 16;
  ASSERT_TRUE(CryptEncrypt(m_key, 0, TRUE, 0, whole, &wholeLength, sizeof whole));
  BYTE parts[24] = "0123456789abcdef";
  DWORD first = 8;
  // A call that is not final adds no padding: 8 bytes in, 8 bytes out, so a buffer size of 8 is
  // enough. The chain is kept for the next call.
  ASSERT_TRUE(CryptEncrypt(m_key, 0, FALSE, 0, parts, &first, 8));
  DWORD rest = 8;
  // The last 8 bytes grow to 16, which makes 8 + 16 = 24, the same as the single call. The bytes
  // match only if this call continues the chain from the first block.
  ASSERT_TRUE(CryptEncrypt(m_key, 0, TRUE, 0, parts + 8, &rest, 16));
  EXPECT_EQ(first + rest, wholeLength);
  EXPECT_EQ(std::memcmp(parts, whole, wholeLength), 0);
  // Without the final flag there is no padding to fill up a block, so a length that is no multiple
  // of 8 is an error.
  DWORD odd = 5;
  EXPECT_FALSE(CryptEncrypt(m_key, 0, FALSE, 0, parts, &odd, sizeof parts));
  EXPECT_EQ(GetLastError(), NTE_BAD_LEN);
}

TEST_F(CryptoTest, UnknownAlgorithmsAndHandlesFail) {
  HCRYPTHASH hash = 0xdeadbeef;
  EXPECT_FALSE(CryptCreateHash(m_prov, 0x800C, 0, 0, &hash));  // SHA-256 is not offered
  EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);
  EXPECT_EQ(hash, 0xdeadbeefu);
  DeriveFrom("k", 1);
  HCRYPTKEY key = 0xdeadbeef;
  EXPECT_FALSE(CryptDeriveKey(m_prov, 0x6801 /* RC4 */, m_hash, 0, &key));
  EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);
  EXPECT_EQ(key, 0xdeadbeefu);
  // A live handle of the wrong kind is refused with the code of the kind that was wanted:
  // NTE_BAD_HASH here, NTE_BAD_KEY for the hash passed to CryptEncrypt below.
  EXPECT_FALSE(CryptDeriveKey(m_prov, CALG_RC2, m_key /* not a hash */, 0, &key));
  EXPECT_EQ(GetLastError(), NTE_BAD_HASH);
  DWORD length = 8;
  BYTE data[16] = {};
  EXPECT_FALSE(CryptEncrypt(m_hash /* not a key */, 0, TRUE, 0, data, &length, sizeof data));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEY);
}

}  // namespace
